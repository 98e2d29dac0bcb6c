/*
 * Runs the story repository against a database built afresh for each test and judges it by the
 * rows left behind, not just by the replies. A test seeds stories and pages through the fixture
 * `f`, drives one coroutine call to its end with `waitFor`, then reads the rows back with
 * `f->story`, `f->page` or the table counts. The fixture's clock moves only when a test advances
 * it, so times can be compared exactly. Seeding has to come before the call under test, because
 * new orders, sync states and deletions all depend on what is already stored.
 */
#include "core/object_id.h"
#include "data/reposities/reposity_fixture.h"
#include "domain/core/errors.h"

#include <QTest>

using testsupport::idsOf;
using testsupport::NotebookSeed;
using testsupport::PageSeed;
using testsupport::StorySeed;

namespace {

// An empty notebook id stands for the default notebook, which the tests pass as "". Id, order,
// title and icon stay at their defaults, so `create` has to fill them in unless the test sets them
// first.
Story newStory(const QString& notebook, const QString& author = QStringLiteral("ann"))
{
    return Story{.author = User{.id = author}, .notebook = Notebook{.id = notebook}};
}

// A page repository whose page deletion fails, to show what the story's own
// transaction has done by then.
class FailingPages final : public PageReposityImpl {
  public:
    using PageReposityImpl::PageReposityImpl;
    // Replaces the call through which the story repository deletes the pages of its stories.
    // Everything else is inherited, so the failure strikes at that one step.
    QCoro::Task<DataResponse<bool>> deleteByStories(QStringList, bool) override
    {
        // The `co_return` below is never reached, but it makes this function a coroutine. The
        // exception is therefore held in the task and comes out where the task is awaited; without
        // it, the throw would leave the plain call itself.
        throw DatabaseError(QStringLiteral("disk full"));
        co_return DataResponse<bool>{};
    }
};

} // namespace

// The story repository over a real database: orders, what an edit writes,
// deletions with their pages, and the operations of the sync engine.
class TestStoryReposity : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::ReposityFixture> f;

    // Story s1 with five pages, two of them in the recycle bin and one a
    // sub-page; story s2 with a page of its own.
    void seedPages()
    {
        // Both stories share the notebook, so a deletion that reached beyond the given story to
        // its neighbours would show in s2 or in "other".
        f->seed(StorySeed{.id = "s1", .notebook = "nb"});
        f->seed(StorySeed{.id = "s2", .notebook = "nb"});
        f->seed(PageSeed{.id = "p1", .story = "s1", .type = 1});
        f->seed(PageSeed{.id = "p2", .story = "s1", .parent = "p1"});
        // Written by another user than the default one, which shows that deleting a story is not
        // limited to one author's pages.
        f->seed(PageSeed{.id = "p3", .story = "s1", .author = "bob"});
        f->seed(PageSeed{.id = "p4", .story = "s1", .status = -1, .sync = SyncItemStatus::deleted});
        f->seed(PageSeed{.id = "p5", .story = "s1", .status = -1, .sync = SyncItemStatus::deleted});
        f->seed(PageSeed{.id = "other", .story = "s2"});
    }

  private slots:
    // Qt Test calls this before every test function and again before every data row, so no row
    // sees the stories of the one before.
    void init() { f = std::make_unique<testsupport::ReposityFixture>(); }
    // Runs after a failed test too. Dropping the fixture here means the old one is gone before
    // `init` builds the next; the assignment there alone would build the new one first.
    void cleanup() { f.reset(); }

    void create_appendOrder_data()
    {
        QTest::addColumn<QString>("notebook");
        QTest::addColumn<int>("order");
        // "nb": two live stories and one deleted softly. Default notebook:
        // three of another user after one of this user, and one deleted.
        QTest::newRow("notebook") << "nb" << 2;
        // Orders in the default notebook run across users: bob's d3 holds 3, so ann's new story
        // gets 4. The deleted story at 9 does not count, or the answer would be 10.
        QTest::newRow("default notebook, after every user's") << "" << 4;
        QTest::newRow("empty notebook") << "fresh" << 0;
    }
    void create_appendOrder()
    {
        // Each row seeds the same stories and differs only in the notebook the new one goes to. In
        // "nb" the live orders are 0 and 1, so the next is 2; counting the deleted story at order
        // 2 would give 3.
        QFETCH(QString, notebook);
        QFETCH(int, order);
        f->seed(StorySeed{.id = "a", .notebook = "nb", .order = 0});
        f->seed(StorySeed{.id = "b", .notebook = "nb", .order = 1});
        f->seed(StorySeed{.id = "c", .notebook = "nb", .status = -1, .order = 2});
        int bobs = 0;
        for (const char* id : {"d1", "d2", "d3"})
            f->seed(StorySeed{.id = id, .order = ++bobs, .author = "bob"});
        f->seed(StorySeed{.id = "d4"});
        f->seed(StorySeed{.id = "gone", .status = -1, .order = 9});
        // This story carries no order of its own, which is what makes `create` append it. The
        // returned story and the stored row must agree on the number.
        const Story stored = *testsupport::waitFor(f->stories.create(newStory(notebook))).data;
        QCOMPARE(stored.order, order);
        QCOMPARE(f->story(stored.id)->order, order);
        QCOMPARE(f->story(stored.id)->notebook->id, notebook);

        // An order set by the caller is kept as given, even though it leaves a gap after the last
        // story.
        Story placed = newStory(notebook);
        placed.order = 7;
        QCOMPARE(testsupport::waitFor(f->stories.create(placed)).data->order, 7);
    }

    // Stories added to a notebook one by one ("+x"), some deleted between
    // ("-x" for good, "~x" softly): the notebook lists them in the order
    // they were added.
    void appendedStoriesFollowTheNotebook_data()
    {
        QTest::addColumn<QString>("notebook");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("listed");
        // The deletions come before the last additions on purpose. The first four stories take
        // orders 0 to 3, and removing a and b leaves two stories at 2 and 3. An order taken from
        // the count would put e at 2, level with c; one past the highest gives e 4 and f 5, which
        // keeps c, d, e, f.
        const QString steps = QStringLiteral("+a +b +c +d -a -b +e +f");
        const QStringList listed{"c", "d", "e", "f"};
        QTest::newRow("deleted for good") << "nb" << steps << listed;
        QTest::newRow("deleted softly") << "nb" << QString(steps).replace(u'-', u'~') << listed;
        QTest::newRow("the default notebook") << "" << steps << listed;
    }
    void appendedStoriesFollowTheNotebook()
    {
        QFETCH(QString, notebook);
        QFETCH(QString, steps);
        QFETCH(QStringList, listed);
        // A step is one sign followed by the story's id. The two kinds of deletion share a branch,
        // where the sign becomes the `soft` argument: "~a" passes true and "-a" passes false.
        for (const QString& step : steps.split(u' ')) {
            const QString name = step.mid(1);
            if (step.startsWith(u'+')) {
                Story story = newStory(notebook);
                story.id = name;
                QCOMPARE(testsupport::waitFor(f->stories.create(story)).data->id, name);
            } else {
                QVERIFY(
                    testsupport::waitFor(f->stories.delete_(name, step.startsWith(u'~'))).success);
            }
        }
        // The default notebook is read per user, the others by notebook id alone, hence two
        // different calls for the same check.
        const auto read = notebook.isEmpty()
                              ? testsupport::waitFor(f->stories.getListByDefaultNotebook("ann"))
                              : testsupport::waitFor(f->stories.getListByNotebook(notebook));
        QCOMPARE(idsOf(*read.data), listed);
    }

    void create_idEmojiTitleAndTimes()
    {
        Story s = newStory("nb");
        // The spaces and the old creation date are there to be changed: the title is stored
        // trimmed, and the date gives way to the clock's present time. With no id given, a valid
        // object id is generated.
        s.title = "  Saga  ";
        s.created = DateTime::parse(u"2020-01-01T00:00:00Z");
        const Story stored = *testsupport::waitFor(f->stories.create(s)).data;
        QVERIFY(ObjectId::isValid(stored.id));
        QCOMPARE(stored.title, QString("Saga"));
        QCOMPARE(stored.emojiIcon, QString("\U0001F4D6"));
        QCOMPARE(stored.created, f->clock.now());
        QCOMPARE(stored.updated, f->clock.now());
        // What `create` returns must equal what a later read gives, field by field, so a caller
        // can use the reply without reading the story again.
        QCOMPARE(f->story(stored.id)->toEntity(), stored);

        s.id = "given";
        // A null string is still a set value, unlike an icon left unset. Setting it means "no
        // icon", so it is stored as an empty string and the default icon is not put in.
        s.emojiIcon = QString();
        const Story plain = *testsupport::waitFor(f->stories.create(s)).data;
        QCOMPARE(plain.id, QString("given"));
        QCOMPARE(f->story("given")->emojiIcon, QString(""));
        // The id "given" is taken by now. A second insert throws; it neither overwrites the story
        // nor answers with `success` false.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, testsupport::waitFor(f->stories.create(s)));
    }

    void update_writesOnlyItsFields_data()
    {
        QTest::addColumn<SyncItemStatus>("stored");
        QTest::addColumn<SyncItemStatus>("given");
        QTest::addColumn<SyncItemStatus>("expected");
        // A story the account has not received yet must remain marked as created after an edit.
        // Marked as updated, it would move from the list of stories to create to the list of
        // changes, as `syncLists` shows those lists apart.
        QTest::newRow("unsent story stays created")
            << SyncItemStatus::created << SyncItemStatus::updated << SyncItemStatus::created;
        QTest::newRow("synced takes updated")
            << SyncItemStatus::synced << SyncItemStatus::updated << SyncItemStatus::updated;
        QTest::newRow("updated takes synced")
            << SyncItemStatus::updated << SyncItemStatus::synced << SyncItemStatus::synced;
    }
    void update_writesOnlyItsFields()
    {
        QFETCH(SyncItemStatus, stored);
        QFETCH(SyncItemStatus, given);
        QFETCH(SyncItemStatus, expected);
        f->seed(StorySeed{.id = "s", .notebook = "nb", .order = 5, .title = "Old", .sync = stored});
        // Taken before the clock moves, so that `updated` in the expected row differs from the
        // stored one by the 5000 ms and a forgotten timestamp is noticed.
        const StoryModel before = *f->story("s");
        f->clock.advanceMs(5000);

        // The edit changes fields of both kinds. Title, status, icon and sync status are meant to
        // be written; order, notebook, author and creation time are meant to be ignored.
        Story edit = before.toEntity();
        edit.title = "  New ";
        edit.status = -1;
        edit.emojiIcon.reset();
        edit.syncStatus = given;
        edit.order = 9;
        edit.notebook = Notebook{.id = "elsewhere"};
        edit.author = User{.id = "bob"};
        edit.created = DateTime::parse(u"2020-01-01T00:00:00Z");
        QCOMPARE(testsupport::waitFor(f->stories.update(edit)).success, true);

        // Starting from the old row and changing just the written fields makes the single
        // comparison below cover the ignored ones as well. The icon was unset in the edit, so the
        // default one is expected.
        StoryModel want = before;
        want.title = "New";
        want.status = -1;
        want.emojiIcon = QString("\U0001F4D6");
        want.updated = f->clock.now();
        want.syncStatus = expected;
        QCOMPARE(f->story("s")->toEntity(), want.toEntity());

        // An unknown id gives `success` false with neither a failure nor data, and no row is
        // inserted. Callers have to look at `success`, as nothing is thrown.
        Story missing = edit;
        missing.id = "nobody";
        const auto r = testsupport::waitFor(f->stories.update(missing));
        QVERIFY(!r.success && !r.failure && !r.data);
        QVERIFY(!f->story("nobody"));
    }

    void delete_takesEveryPageOfTheStory_data()
    {
        QTest::addColumn<bool>("soft");
        QTest::newRow("soft") << true;
        QTest::newRow("hard") << false;
    }
    void delete_takesEveryPageOfTheStory()
    {
        QFETCH(bool, soft);
        seedPages();
        // Moves the time on from the seeding, so the check on `updated` can tell a fresh timestamp
        // from the seeded one.
        f->clock.advanceMs(1000);
        QCOMPARE(testsupport::waitFor(f->stories.delete_("s1", soft)).success, true);
        if (soft) {
            QCOMPARE(f->story("s1")->status, -1);
            QCOMPARE(f->story("s1")->syncStatus, SyncItemStatus::deleted);
            QCOMPARE(f->story("s1")->updated, f->clock.now());
            // Includes p3 by bob and p4 and p5, which were in the recycle bin before the call, so
            // all five pages end in the same state.
            for (const char* id : {"p1", "p2", "p3", "p4", "p5"}) {
                QCOMPARE(f->page(id)->status, -1);
                QCOMPARE(f->page(id)->syncStatus, SyncItemStatus::deleted);
            }
        } else {
            QVERIFY(!f->story("s1"));
            // Six pages were seeded and five belong to s1, so the one left is "other".
            QCOMPARE(f->db->pages().count(), 1);
        }
        QCOMPARE(f->story("s2")->status, 0);
        QCOMPARE(f->page("other")->status, 0);
    }

    void delete_touchesNothingWithoutAStory()
    {
        seedPages();
        // An empty id counts as nothing to do and succeeds, while an id that matches no story
        // answers false in both modes. The counts below prove that none of the three calls reached
        // a row.
        QCOMPARE(testsupport::waitFor(f->stories.delete_("", false)).success, true);
        QCOMPARE(testsupport::waitFor(f->stories.delete_("nobody", false)).success, false);
        QCOMPARE(testsupport::waitFor(f->stories.delete_("nobody", true)).success, false);
        QCOMPARE(f->db->stories().count(), 2);
        QCOMPARE(f->db->pages().count(), 6);
        QCOMPARE(f->page("p1")->status, 0);
    }

    // The story's own transaction is committed before its pages are deleted.
    void delete_failingPagesLeaveTheStoryDeleted()
    {
        // Uses the fixture's own store, so `f->story` and the table counts see what this pair of
        // repositories does. `pages` is declared first because `stories` works through it and must
        // be destroyed before it.
        FailingPages pages(f->local, nullptr, nullptr, f->clock);
        StoryReposityImpl stories(f->local, pages, nullptr, f->clock);
        seedPages();
        QVERIFY_THROWS_EXCEPTION(DatabaseError, testsupport::waitFor(stories.delete_("s1", false)));
        // The exception reaches the caller, yet the story is gone and all six pages remain, p1 to
        // p5 without a story. A caller that catches the error can't take it to mean that nothing
        // changed.
        QVERIFY(!f->story("s1"));
        QCOMPARE(f->db->pages().count(), 6);
    }

    void deleteMany_deletesThePagesOfTheStoriesFound()
    {
        seedPages();
        f->seed(StorySeed{.id = "s3"});
        f->seed(PageSeed{.id = "p6", .story = "s3"});
        // With no second argument the deletion is soft. The unknown id in the middle turns
        // `success` to false but does not stop the work: s1 before it and s2 after it are both
        // deleted with their pages.
        const auto r = testsupport::waitFor(f->stories.deleteMany({"s1", "nobody", "s2"}));
        QCOMPARE(r.success, false);
        QCOMPARE(f->story("s1")->status, -1);
        QCOMPARE(f->story("s2")->syncStatus, SyncItemStatus::deleted);
        // Pages of a deleted story would otherwise stay live without one.
        QCOMPARE(f->page("p1")->status, -1);
        QCOMPARE(f->page("other")->status, -1);
        QCOMPARE(f->page("p6")->status, 0);

        QCOMPARE(testsupport::waitFor(f->stories.deleteMany({"s3"}, false)).success, true);
        QVERIFY(!f->story("s3") && !f->page("p6"));
        // An empty list succeeds, as the empty id does in `delete_`.
        QCOMPARE(testsupport::waitFor(f->stories.deleteMany({})).success, true);
    }

    void deleteByNotebook()
    {
        seedPages();
        // Already deleted and owned by another user. Deleting the notebook must take it all the
        // same, since it belongs there too.
        f->seed(StorySeed{.id = "binned", .notebook = "nb", .status = -1, .author = "bob"});
        f->seed(StorySeed{.id = "default"});
        f->seed(StorySeed{.id = "bobs default", .author = "bob"});
        // The default notebook is never deleted: "" would reach every user.
        QCOMPARE(testsupport::waitFor(f->stories.deleteByNotebook("", false)).success, true);
        // The five are s1, s2, "binned" and the two default stories. A notebook without stories
        // also succeeds below and changes nothing.
        QCOMPARE(f->db->stories().count(), 5);
        QCOMPARE(testsupport::waitFor(f->stories.deleteByNotebook("empty", false)).success, true);

        QCOMPARE(testsupport::waitFor(f->stories.deleteByNotebook("nb", false)).success, true);
        // The three stories of "nb" are gone and the two in the default notebook stay. All six
        // pages belonged to s1 and s2, so none is left.
        QCOMPARE(f->db->stories().count(), 2);
        QCOMPARE(f->db->pages().count(), 0);
    }

    void lists()
    {
        // Seeded against their order, so a list in order of insertion would fail.
        f->seed(StorySeed{.id = "n2", .notebook = "nb", .order = 2});
        f->seed(StorySeed{.id = "n1", .notebook = "nb", .order = 1, .author = "bob"});
        f->seed(StorySeed{.id = "nx", .notebook = "nb", .status = -1, .order = 0});
        f->seed(StorySeed{.id = "d2", .order = 2});
        f->seed(StorySeed{.id = "d1", .order = 1});
        f->seed(StorySeed{.id = "dx", .status = -1});
        f->seed(StorySeed{.id = "bob", .order = 0, .author = "bob"});
        // A notebook lists the stories of every author, here bob's n1 as well, while the default
        // notebook below is limited to the given user. Deleted stories appear in neither. The
        // extra parentheses around the expected lists keep the macro from splitting its arguments
        // at the comma.
        QCOMPARE(idsOf(*testsupport::waitFor(f->stories.getListByNotebook("nb")).data),
                 (QStringList{"n1", "n2"}));
        QCOMPARE(idsOf(*testsupport::waitFor(f->stories.getListByDefaultNotebook("ann")).data),
                 (QStringList{"d1", "d2"}));
        // Bob's story and the deleted nx both hold the lower order 0, yet neither may be picked
        // for ann.
        QCOMPARE(testsupport::waitFor(f->stories.getUserRecentStory("ann")).data->id,
                 QString("d1"));
        // Finding nothing is a success without data for the read calls, in contrast to `update`
        // and `delete_`, which answer false for an unknown id. Test `data` before using it.
        const auto none = testsupport::waitFor(f->stories.getUserRecentStory("nobody"));
        QVERIFY(none.success && !none.data);
        const auto missing = testsupport::waitFor(f->stories.get("nobody"));
        QVERIFY(missing.success && !missing.data);
    }

    void createMany_appendsInListOrder()
    {
        // The notebook ends at order 1, so the batch continues at 2, 3 and 4. If the next order
        // were worked out once for the whole batch, all three would get 2.
        f->seed(StorySeed{.id = "a", .notebook = "nb", .order = 0});
        f->seed(StorySeed{.id = "b", .notebook = "nb", .order = 1});
        QList<Story> incoming;
        for (const char* id : {"x", "y", "z"}) {
            Story s = newStory("nb");
            s.id = id;
            s.title = " T ";
            // A batch keeps the sync status it brings, so stories that came as synced are not
            // listed for sending. Title, creation time and icon are treated as in `create`.
            s.syncStatus = SyncItemStatus::synced;
            s.created = DateTime::parse(u"2020-01-01T00:00:00Z");
            incoming << s;
        }
        QCOMPARE(testsupport::waitFor(f->stories.createMany(incoming)).data, true);
        QCOMPARE(f->story("x")->order, 2);
        QCOMPARE(f->story("y")->order, 3);
        QCOMPARE(f->story("z")->order, 4);
        QCOMPARE(f->story("z")->title, QString("T"));
        QCOMPARE(f->story("z")->created, f->clock.now());
        QCOMPARE(f->story("z")->syncStatus, SyncItemStatus::synced);
        QCOMPARE(f->story("z")->emojiIcon, QString("\U0001F4D6"));
    }

    void updateMany_takesTheSyncStatusAlways()
    {
        f->seed(
            StorySeed{.id = "s", .notebook = "nb", .order = 3, .sync = SyncItemStatus::created});
        // Built from the stored row, so the changes under test are the three set below. The new
        // order 8 must be ignored, as in `update`.
        Story incoming = f->story("s")->toEntity();
        incoming.title = "Renamed";
        incoming.order = 8;
        incoming.syncStatus = SyncItemStatus::synced;
        Story unknown = incoming;
        unknown.id = "unknown";
        // The unknown story goes first to show that the batch carries on after it. It is skipped
        // without being inserted, and the reply is still true.
        const QList<Story> batch{unknown, incoming};
        QCOMPARE(testsupport::waitFor(f->stories.updateMany(batch)).data, true);
        // The stored status was created, which `update` protects from becoming updated; here the
        // incoming synced replaces it.
        QCOMPARE(f->story("s")->syncStatus, SyncItemStatus::synced);
        QCOMPARE(f->story("s")->title, QString("Renamed"));
        QCOMPARE(f->story("s")->order, 3);
        QVERIFY(!f->story("unknown"));
    }

    void syncLists()
    {
        f->seed(StorySeed{.id = "new", .sync = SyncItemStatus::created});
        f->seed(StorySeed{.id = "changed", .sync = SyncItemStatus::updated});
        f->seed(StorySeed{.id = "soft"});
        f->seed(StorySeed{.id = "bob", .author = "bob", .sync = SyncItemStatus::created});
        // Deleted through the repository instead of being seeded as deleted, so this also checks
        // that a soft deletion queues the story. The deleted list holds plain ids, where the other
        // two hold whole stories.
        testsupport::waitFor(f->stories.delete_("soft", true));
        QCOMPARE(idsOf(*testsupport::waitFor(f->stories.getCreatedListForSync("ann")).data),
                 QStringList{"new"});
        QCOMPARE(idsOf(*testsupport::waitFor(f->stories.getUpdatedListForSync("ann")).data),
                 QStringList{"changed"});
        QCOMPARE(*testsupport::waitFor(f->stories.getDeletedListForSync("ann")).data,
                 QStringList{"soft"});
    }

    // A story deleted for good from the page tree takes its pages with it,
    // and every one of them still goes to the account as deleted; none of
    // them shows in the recycle bin.
    void deletedForGoodIsStillPushed()
    {
        f->seed(StorySeed{.id = "gone"});
        f->seed(StorySeed{.id = "kept"});
        f->seed(PageSeed{.id = "p1", .story = "gone"});
        // In the recycle bin before its story is deleted. It has to lose its row like p1 and still
        // be reported as deleted.
        f->seed(
            PageSeed{.id = "p2", .story = "gone", .status = -1, .sync = SyncItemStatus::deleted});
        f->seed(PageSeed{.id = "p3", .story = "kept"});
        QVERIFY(testsupport::waitFor(f->stories.delete_("gone", false)).success);
        QVERIFY(!f->story("gone") && !f->page("p1") && !f->page("p2"));
        QCOMPARE(*testsupport::waitFor(f->stories.getDeletedListForSync("ann")).data,
                 QStringList{"gone"});
        // The rows are gone by now, so these ids come from a record kept apart from the page
        // table. p3 belongs to the kept story and must not appear.
        QCOMPARE(*testsupport::waitFor(f->pages.getDeletedListForSync("ann")).data,
                 (QStringList{"p1", "p2"}));
        QCOMPARE(
            testsupport::waitFor(f->pages.getRestorePageList({.userId = "ann"})).data->items.size(),
            0);

        // Acknowledging clears the story's id alone. The pages' ids stay queued until they are
        // acknowledged themselves; clearing them here would lose deletions not yet confirmed.
        QVERIFY(testsupport::waitFor(f->stories.acknowledgeDeletions({"gone"})).success);
        QCOMPARE(*testsupport::waitFor(f->stories.getDeletedListForSync("ann")).data,
                 QStringList());
        QCOMPARE(*testsupport::waitFor(f->pages.getDeletedListForSync("ann")).data,
                 (QStringList{"p1", "p2"}));
    }

    // A story that another machine deleted went there for good with its
    // pages: here too, and nothing of it is pushed back. Only the pages
    // holding text not sent from here stay, in the recycle bin under their
    // story's title, and are named.
    void deletedFromTheAccount()
    {
        f->seed(StorySeed{.id = "gone", .title = "Gone"});
        f->seed(StorySeed{.id = "clean"});
        f->seed(PageSeed{.id = "synced", .story = "gone", .content = "sent"});
        f->seed(PageSeed{.id = "unsent",
                         .story = "gone",
                         .content = "unsent words",
                         .sync = SyncItemStatus::updated});
        f->seed(PageSeed{.id = "new",
                         .story = "gone",
                         .content = "a new page",
                         .sync = SyncItemStatus::created});
        // Marked as changed but without text, so there are no words to save and it goes. "group"
        // below has both text and the mark, but its type of 1 excludes it as well.
        f->seed(PageSeed{.id = "blank", .story = "gone", .sync = SyncItemStatus::updated});
        f->seed(PageSeed{.id = "group",
                         .story = "gone",
                         .type = 1,
                         .content = "x",
                         .sync = SyncItemStatus::updated});
        f->seed(PageSeed{.id = "binned",
                         .story = "gone",
                         .status = -1,
                         .content = "deleted here",
                         .sync = SyncItemStatus::deleted});
        f->seed(PageSeed{.id = "other", .story = "clean", .content = "sent"});

        // An id with no story here does not make the call fail, unlike in `deleteMany`. The reply
        // names the pages that were kept.
        const DataResponse<QStringList> kept =
            testsupport::waitFor(f->stories.deleteManyFromAccount({"gone", "clean", "unknown"}));
        QVERIFY(kept.success);
        QCOMPARE(*kept.data, (QStringList{"unsent", "new"}));

        // The loops pass the id to the check, so a failure says which page was still there.
        for (const char* id : {"synced", "blank", "group", "binned", "other"})
            QVERIFY2(!f->page(id), id);
        QVERIFY(!f->story("clean"));
        // The story's row stays, in the recycle bin, because the kept pages still need it. "clean"
        // had no page to keep and is gone entirely.
        QCOMPARE(f->story("gone")->status, -1);
        for (const char* id : {"unsent", "new"}) {
            QCOMPARE(f->page(id)->status, -1);
            // Kept pages count as synced although their text was not sent. Left as created or
            // updated they would be sent again, and marked as deleted they would be reported as
            // deletions; the empty lists below check both.
            QCOMPARE(f->page(id)->syncStatus, SyncItemStatus::synced);
        }
        QCOMPARE(f->page("unsent")->content, QString("unsent words"));
        QVERIFY(testsupport::waitFor(f->stories.getDeletedListForSync("ann")).data->isEmpty());
        QVERIFY(testsupport::waitFor(f->pages.getDeletedListForSync("ann")).data->isEmpty());
        QVERIFY(testsupport::waitFor(f->pages.getUpdatedListForSync("ann")).data->isEmpty());
        QVERIFY(testsupport::waitFor(f->pages.getCreatedListForSync("ann")).data->isEmpty());
        // An ordinary deletion for good leaves a record to be sent. The account already knows of
        // this one, so no record may be written.
        QCOMPARE(f->db->removedItems().count(), 0);
        const auto bin = *testsupport::waitFor(f->pages.getRestorePageList({.userId = "ann"})).data;
        QCOMPARE(bin.total, 2);
        for (const Page& p : bin.items)
            QCOMPARE(p.story->title, QString("Gone"));
    }

    // The page an editor shows, all sent, stays in the recycle bin with its
    // story for the words the editor still holds; it is not named as unsent.
    void theOpenPageDeletedFromTheAccount()
    {
        f->seed(StorySeed{.id = "gone"});
        f->seed(StorySeed{.id = "also"});
        f->seed(PageSeed{.id = "open", .story = "gone", .content = "sent"});
        f->seed(PageSeed{.id = "closed", .story = "gone", .content = "sent"});
        f->seed(PageSeed{.id = "elsewhere", .story = "also", .content = "sent"});
        // The repository asks this function for the id of the open page. Only "open" is protected:
        // "closed" has the same story, text and state, and is removed.
        f->stories.setOpenPage([] { return QStringLiteral("open"); });

        const DataResponse<QStringList> kept =
            testsupport::waitFor(f->stories.deleteManyFromAccount({"gone", "also"}));
        QVERIFY(kept.success);
        // Being kept and being named are separate: "open" stays in the recycle bin, but the list
        // is for pages with unsent text.
        QVERIFY(kept.data->isEmpty());
        QCOMPARE(f->page("open")->status, -1);
        QCOMPARE(f->page("open")->syncStatus, SyncItemStatus::synced);
        QCOMPARE(f->story("gone")->status, -1);
        QVERIFY(!f->page("closed"));
        QVERIFY(!f->page("elsewhere"));
        QVERIFY(!f->story("also"));
        // Restoring the page brings its story back as well. Otherwise the page would be live under
        // a story that is still deleted.
        QVERIFY(testsupport::waitFor(f->pages.restore("open")).success);
        QCOMPARE(f->page("open")->status, 0);
        QCOMPARE(f->story("gone")->status, 0);
    }

    void getListFromJson()
    {
        // Both forms are accepted, the story wrapped in a "data" object and the bare story. A
        // missing order becomes -1, and a null notebook leaves the field unset instead of giving
        // an empty id.
        const QList<Story> stories = f->stories.getListFromJson(
            {R"({"data": {"_id": "a", "notebook": "nb"}})", R"({"_id": "b", "notebook": null})"});
        QCOMPARE(idsOf(stories), (QStringList{"a", "b"}));
        QCOMPARE(stories[0].notebook->id, QString("nb"));
        QCOMPARE(stories[0].order, -1);
        QVERIFY(!stories[1].notebook);
        // Valid JSON, but a string and not an object, so it is refused with a `TypeError` and not
        // skipped.
        QVERIFY_THROWS_EXCEPTION(TypeError, f->stories.getListFromJson({"\"text\""}));
    }
};

// Gives the test a main function with a core application and no GUI, so it runs without a display.
// The moc include has to follow the class, since `Q_OBJECT` is used in a source file and not in a
// header.
QTEST_GUILESS_MAIN(TestStoryReposity)
#include "tst_story_reposity.moc"
