/*
 * Runs the notebook repository on a database that is new for each test and checks the stored
 * records, not just the answers. A test seeds records through the fixture, calls one or more
 * repository operations, lets waitFor() run the returned task to its end, and then reads the
 * records back by id. Default seeds belong to the user "ann" and are live, so a test names an
 * author or a status where it wants a record to differ. Times come from the fixture's clock, which
 * lets a stamp be compared exactly with f->clock.now().
 */
#include "core/object_id.h"
#include "data/reposities/reposity_fixture.h"
#include "domain/core/errors.h"

#include <QTest>

using testsupport::idsOf;
using testsupport::NotebookSeed;
using testsupport::PageSeed;
using testsupport::StorySeed;

// The notebook repository over a real database: the list, what an edit
// writes, and deletion with its stories and their pages.
class TestNotebookReposity : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::ReposityFixture> f;

    // Notebook nb with a live and a softly deleted story, each with pages;
    // notebook keep with a story and a page of its own.
    void seedTree()
    {
        // The tree holds 2 notebooks, 3 stories and 4 pages, numbers that the counts in
        // delete_withoutANotebookTouchesNothing() rest on. Under nb, s2 is already deleted and
        // belongs to bob, and p2 is already in the bin, so a cascade that filtered by status or by
        // author would miss them.
        f->seed(NotebookSeed{.id = "nb"});
        f->seed(NotebookSeed{.id = "keep"});
        f->seed(StorySeed{.id = "s1", .notebook = "nb"});
        f->seed(StorySeed{.id = "s2", .notebook = "nb", .status = -1, .author = "bob"});
        f->seed(StorySeed{.id = "s3", .notebook = "keep"});
        f->seed(PageSeed{.id = "p1", .story = "s1"});
        f->seed(PageSeed{.id = "p2", .story = "s1", .status = -1});
        f->seed(PageSeed{.id = "p3", .story = "s2"});
        f->seed(PageSeed{.id = "p4", .story = "s3"});
    }

  private slots:
    // Qt Test calls init() before each test function and again before each data row, so tests can
    // reuse ids such as "nb" without meeting records of an earlier row.
    void init() { f = std::make_unique<testsupport::ReposityFixture>(); }
    void cleanup() { f.reset(); }

    void listByUser_newestChangeFirst()
    {
        f->seed(NotebookSeed{.id = "a"});
        f->seed(NotebookSeed{.id = "b"});
        // Neither of these may show in ann's list: one is softly deleted, the other is bob's.
        f->seed(NotebookSeed{.id = "gone", .status = -1});
        f->seed(NotebookSeed{.id = "bobs", .author = "bob"});
        QCOMPARE(idsOf(*testsupport::waitFor(f->notebooks.getListByUser("ann")).data),
                 (QStringList{"b", "a"}));
        // The update stamps the notebook anew, which is what moves "a" in front of "b".
        Notebook renamed = f->notebook("a")->toEntity();
        renamed.title = "Renamed";
        testsupport::waitFor(f->notebooks.update(renamed));
        QCOMPARE(idsOf(*testsupport::waitFor(f->notebooks.getListByUser("ann")).data),
                 (QStringList{"a", "b"}));
    }

    void create_idEmojiStyleAndTimes()
    {
        // The title is padded to show that it is trimmed, and the icon is left unset so that the
        // default one is filled in. The creation time given below is dropped for the clock's.
        Notebook n{.author = User{.id = "ann"}, .title = "  Drafts  ", .style = std::nullopt};
        n.created = DateTime::parse(u"2020-01-01T00:00:00Z");
        const Notebook stored = *testsupport::waitFor(f->notebooks.create(n)).data;
        QVERIFY(ObjectId::isValid(stored.id));
        QCOMPARE(stored.title, QString("Drafts"));
        QCOMPARE(stored.emojiIcon, QString("\U0001F4D3"));
        QCOMPARE(stored.created, f->clock.now());
        // The answer must equal what was stored, so a caller can go on with it without reading the
        // notebook again.
        QCOMPARE(f->notebook(stored.id)->toEntity(), stored);
        // Created without a colour it has none; an edit without one makes it "mint".
        QVERIFY(!f->notebook(stored.id)->style);
        testsupport::waitFor(f->notebooks.update(stored));
        QCOMPARE(f->notebook(stored.id)->style, QString("mint"));

        // An id that the caller gives is kept. An icon set to an empty text stays empty, unlike
        // the unset one above, which got the default.
        n.id = "given";
        n.emojiIcon = QString();
        QCOMPARE(testsupport::waitFor(f->notebooks.create(n)).data->id, QString("given"));
        QCOMPARE(f->notebook("given")->emojiIcon, QString(""));
        // A second notebook with the same id is an exception out of the awaited task, not an
        // answer with success false.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, testsupport::waitFor(f->notebooks.create(n)));
    }

    void update_writesOnlyItsFields_data()
    {
        QTest::addColumn<SyncItemStatus>("stored");
        QTest::addColumn<SyncItemStatus>("given");
        QTest::addColumn<SyncItemStatus>("expected");
        // A notebook in status created is what getCreatedListForSync() lists. If an edit turned it
        // into updated, it would leave that list before the account had ever received it.
        QTest::newRow("unsent notebook stays created")
            << SyncItemStatus::created << SyncItemStatus::updated << SyncItemStatus::created;
        QTest::newRow("synced takes updated")
            << SyncItemStatus::synced << SyncItemStatus::updated << SyncItemStatus::updated;
    }
    void update_writesOnlyItsFields()
    {
        QFETCH(SyncItemStatus, stored);
        QFETCH(SyncItemStatus, given);
        QFETCH(SyncItemStatus, expected);
        f->seed(NotebookSeed{.id = "nb", .title = "Old", .sync = stored});
        const NotebookModel before = *f->notebook("nb");
        // Moves the clock off the seed's time, so that the new stamp can be told from the old one.
        f->clock.advanceMs(5000);

        // The edit changes fields that update() writes as well as the author and the creation
        // time, which it must leave alone.
        Notebook edit = before.toEntity();
        edit.title = " New  ";
        edit.status = -1;
        edit.style = "coral";
        edit.emojiIcon = "x";
        edit.syncStatus = given;
        edit.author = User{.id = "bob"};
        edit.created = DateTime::parse(u"2020-01-01T00:00:00Z");
        QCOMPARE(testsupport::waitFor(f->notebooks.update(edit)).success, true);

        // The expected record starts from the stored one and takes over just the fields an edit
        // may write. Comparing the whole entity then also catches a field written by mistake.
        NotebookModel want = before;
        want.title = "New";
        want.status = -1;
        want.style = "coral";
        want.emojiIcon = "x";
        want.updated = f->clock.now();
        want.syncStatus = expected;
        QCOMPARE(f->notebook("nb")->toEntity(), want.toEntity());

        // An update is no insert: an unknown id gives success false and stores nothing.
        edit.id = "nobody";
        QCOMPARE(testsupport::waitFor(f->notebooks.update(edit)).success, false);
        QVERIFY(!f->notebook("nobody"));
    }

    void delete_takesItsStoriesAndTheirPages_data()
    {
        QTest::addColumn<bool>("soft");
        QTest::newRow("soft") << true;
        QTest::newRow("hard") << false;
    }
    void delete_takesItsStoriesAndTheirPages()
    {
        QFETCH(bool, soft);
        seedTree();
        QCOMPARE(testsupport::waitFor(f->notebooks.delete_("nb", soft)).success, true);
        if (soft) {
            QCOMPARE(f->notebook("nb")->status, -1);
            QCOMPARE(f->notebook("nb")->syncStatus, SyncItemStatus::deleted);
            // s2 was deleted before the call and is bob's, and it still has to be marked for the
            // sync.
            for (const char* id : {"s1", "s2"})
                QCOMPARE(f->story(id)->syncStatus, SyncItemStatus::deleted);
            // p2 was in the bin already and p3 hangs on the deleted story s2. Both are reached
            // like the live p1.
            for (const char* id : {"p1", "p2", "p3"}) {
                QCOMPARE(f->page(id)->status, -1);
                QCOMPARE(f->page(id)->syncStatus, SyncItemStatus::deleted);
            }
        } else {
            QVERIFY(!f->notebook("nb"));
            QVERIFY(!f->story("s1") && !f->story("s2"));
            QVERIFY(!f->page("p1") && !f->page("p2") && !f->page("p3"));
        }
        QCOMPARE(f->notebook("keep")->status, 0);
        QCOMPARE(f->story("s3")->status, 0);
        QCOMPARE(f->page("p4")->status, 0);
    }

    void delete_withoutANotebookTouchesNothing()
    {
        seedTree();
        // An empty id counts as done, an unknown one as failed. Both calls are hard deletions, so
        // a match by mistake would lower the counts below.
        QCOMPARE(testsupport::waitFor(f->notebooks.delete_("", false)).success, true);
        QCOMPARE(testsupport::waitFor(f->notebooks.delete_("nobody", false)).success, false);
        QCOMPARE(f->db->notebooks().count(), 2);
        QCOMPARE(f->db->stories().count(), 3);
        QCOMPARE(f->db->pages().count(), 4);
    }

    void deleteMany_doesNotCascade()
    {
        seedTree();
        // Without a second argument deleteMany() deletes softly: the record stays, with status -1.
        // Its stories and pages keep their status, unlike after delete_().
        QCOMPARE(testsupport::waitFor(f->notebooks.deleteMany({"nb"})).success, true);
        QCOMPARE(f->notebook("nb")->status, -1);
        QCOMPARE(f->notebook("nb")->syncStatus, SyncItemStatus::deleted);
        QCOMPARE(f->story("s1")->status, 0);
        QCOMPARE(f->page("p1")->status, 0);
        // One unknown id makes the answer false, yet the stored notebook of the same call is still
        // deleted.
        QCOMPARE(testsupport::waitFor(f->notebooks.deleteMany({"keep", "nobody"}, false)).success,
                 false);
        QVERIFY(!f->notebook("keep"));
        QCOMPARE(testsupport::waitFor(f->notebooks.deleteMany({})).success, true);
    }

    void syncOperations()
    {
        // One notebook for each of the three lists a push reads. The deleted list gives bare ids,
        // the other two give whole notebooks.
        f->seed(NotebookSeed{.id = "new", .sync = SyncItemStatus::created});
        f->seed(NotebookSeed{.id = "changed", .sync = SyncItemStatus::updated});
        f->seed(NotebookSeed{.id = "soft"});
        testsupport::waitFor(f->notebooks.delete_("soft", true));
        QCOMPARE(idsOf(*testsupport::waitFor(f->notebooks.getCreatedListForSync("ann")).data),
                 QStringList{"new"});
        QCOMPARE(idsOf(*testsupport::waitFor(f->notebooks.getUpdatedListForSync("ann")).data),
                 QStringList{"changed"});
        QCOMPARE(*testsupport::waitFor(f->notebooks.getDeletedListForSync("ann")).data,
                 QStringList{"soft"});

        // The sync engine's status is always taken, the server's times never.
        Notebook acknowledged = f->notebook("new")->toEntity();
        // Here created does turn into synced, which an edit through update() is not allowed to do.
        // The missing colour becomes "mint" as it does there.
        acknowledged.syncStatus = SyncItemStatus::synced;
        acknowledged.style.reset();
        testsupport::waitFor(f->notebooks.updateMany({acknowledged}));
        QCOMPARE(f->notebook("new")->syncStatus, SyncItemStatus::synced);
        QCOMPARE(f->notebook("new")->style, QString("mint"));

        // The record comes wrapped in "data" with its id as "_id". It passes through the same
        // rules as create(): the title is trimmed, the clock's time replaces the one sent, and the
        // default icon is filled in.
        const QList<Notebook> incoming = f->notebooks.getListFromJson(
            {R"({"data": {"_id": "srv", "title": " S ", "created": "2020-01-01T00:00:00"}})"});
        QCOMPARE(testsupport::waitFor(f->notebooks.createMany(incoming)).data, true);
        QCOMPARE(f->notebook("srv")->title, QString("S"));
        QCOMPARE(f->notebook("srv")->created, f->clock.now());
        QCOMPARE(f->notebook("srv")->emojiIcon, QString("\U0001F4D3"));
        // "3" is valid JSON but no object, and is refused at the call itself, with no task to wait
        // for.
        QVERIFY_THROWS_EXCEPTION(TypeError, f->notebooks.getListFromJson({"3"}));
    }
};

QTEST_GUILESS_MAIN(TestNotebookReposity)
#include "tst_notebook_reposity.moc"
