/*
 * Drives the page repository on a new database for each test and compares the stored pages, their
 * versions and the lists with exact expectations. Pages are seeded as records or made through
 * create(), then changed by the writer's path, update(), or by the account's, updateMany() and
 * updateFromAccount(). The small helpers type(), pull() and tellAll() string these into the
 * stories the version tests tell. The sync status ties the parts together: it decides which list a
 * push reads, whether replaced text is news for the writer, and what an acknowledgement may mark.
 * Time moves by the fixture's clock, so intervals are tested to the millisecond.
 */
#include "core/object_id.h"
#include "data/reposities/reposity_fixture.h"
#include "domain/core/errors.h"
#include "domain/core/restore_refusal.h"
#include "support/refusing_vfs.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

using testsupport::idsOf;
using testsupport::NotebookSeed;
using testsupport::PageSeed;
using testsupport::StorySeed;

Q_DECLARE_METATYPE(SyncItemStatus)

namespace {

// A page with neither id nor order, so that create() has to supply both. The story and the parent
// carry just their ids, and an empty parent is left unset, which makes the page a top-level one.
Page newPage(const QString& story, const QString& parent = {})
{
    Page p;
    p.story = Story{.id = story};
    if (!parent.isEmpty())
        p.parent = Page{.id = parent};
    p.author = User{.id = QStringLiteral("ann")};
    return p;
}

} // namespace

// The page repository over a real database: the tree and its orders, edits
// and their version snapshots, deletions with their cascades, the recycle
// bin, the search, and the operations of the sync engine.
class TestPageReposity : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::ReposityFixture> f;

    // Story s1: three live top-level pages, one live sub-page under p1, two
    // top-level pages in the recycle bin.
    void seedStory()
    {
        // The live top-level pages hold the orders 0 to 2 and the binned ones 3 and 4, so an
        // appended page gets 3 if the bin is ignored and 5 if it is not. p3 has an empty parent
        // instead of none and must count as top-level all the same.
        f->seed(PageSeed{.id = "p1", .story = "s1", .type = 1, .order = 0});
        f->seed(PageSeed{.id = "p2", .story = "s1", .order = 1});
        f->seed(PageSeed{.id = "p3", .story = "s1", .parent = "", .order = 2});
        f->seed(PageSeed{.id = "c1", .story = "s1", .parent = "p1", .order = 0});
        f->seed(PageSeed{.id = "b1", .story = "s1", .status = -1, .order = 3});
        f->seed(PageSeed{.id = "b2", .story = "s1", .status = -1, .order = 4});
    }

    // What a list of the user's recycle bin holds, as Clear takes it.
    QStringList binIds(const QString& userId)
    {
        // The ids cover the whole bin with its groups, which the listed items leave out.
        // clearRestorePageList() is given exactly these ids.
        return testsupport::waitFor(f->pages.getRestorePageList({.userId = userId})).data->binIds;
    }

    // The page's versions as "title: content", newest first.
    QStringList versionTexts(const QString& pageId)
    {
        // Keeps the order in which getVersionList() answers, so the tests that use this check the
        // order of the history as well as its texts.
        QStringList texts;
        const QList<PageVersion> versions =
            *testsupport::waitFor(f->pages.getVersionList(pageId)).data;
        for (const PageVersion& v : versions)
            texts << v.title + u": "_qs + v.content;
        return texts;
    }
    // The pages whose replaced unsent text the writer has not been told of.
    QStringList untoldPages()
    {
        // Asks for ann's pages. A page appears once here even when several of its unsent texts
        // were replaced.
        QStringList ids;
        const QList<ReplacedPage> pages =
            *testsupport::waitFor(f->pages.getUntoldReplacements("ann")).data;
        for (const ReplacedPage& page : pages)
            ids << page.pageId;
        return ids;
    }
    // The writer types `content` into the page: an edit not sent yet.
    void type(const QString& pageId, const QString& content)
    {
        // Starts from the stored page, so nothing but the text and the status changes. It saves
        // with the default interval, which means that the call itself may record a version.
        Page edit = f->page(pageId)->toEntity();
        edit.content = content;
        edit.syncStatus = SyncItemStatus::updated;
        QVERIFY(testsupport::waitFor(f->pages.update(edit)).success);
    }
    // Another machine's text of the page comes with a pull.
    void pull(const QString& pageId, const QString& content)
    {
        // The incoming page has status synced, as one from the account has. updateMany() keeps the
        // text it replaces as a version before it writes the new one.
        Page incoming = f->page(pageId)->toEntity();
        incoming.content = content;
        incoming.syncStatus = SyncItemStatus::synced;
        QVERIFY(testsupport::waitFor(f->pages.updateMany({incoming})).success);
    }
    void tellAll()
    {
        // The mark is set by version id, not by page id. A text replaced later gets another
        // version and is therefore still news.
        QStringList ids;
        const QList<ReplacedPage> pages =
            *testsupport::waitFor(f->pages.getUntoldReplacements("ann")).data;
        for (const ReplacedPage& page : pages)
            ids += page.versionIds;
        QVERIFY(testsupport::waitFor(f->pages.markReplacementsTold(ids)).success);
    }

    int versionCount(const QString& pageId)
    {
        // The cast gives QCOMPARE two values of the same type, since the expected counts are plain
        // int.
        return static_cast<int>(testsupport::waitFor(f->pages.getVersionList(pageId)).data->size());
    }

  private slots:
    // A new database for each test function and each data row: the versions, removal records and
    // sent copies of one row cannot reach the next.
    void init() { f = std::make_unique<testsupport::ReposityFixture>(); }
    void cleanup() { f.reset(); }

    void treeListsAndAppendOrder()
    {
        seedStory();
        // c1 is live and in the story but has a parent, so it belongs to the second list alone. b1
        // and b2 are in neither list, because they are in the bin.
        QCOMPARE(idsOf(*testsupport::waitFor(f->pages.getListByStory({.storyId = "s1"})).data),
                 (QStringList{"p1", "p2", "p3"}));
        QCOMPARE(idsOf(*testsupport::waitFor(f->pages.getListByParent({.parentId = "p1"})).data),
                 QStringList{"c1"});

        // After the live siblings: binned pages and sub-pages are none of a
        // top-level page's, and a sub-page follows the pages of its parent.
        const auto top = testsupport::waitFor(f->pages.create(newPage("s1")));
        // The live top-level orders end at 2, so the new page gets 3. Under p1 the one child has
        // order 0, so the next gets 1.
        QCOMPARE(top.data->order, 3);
        const auto sub = testsupport::waitFor(f->pages.create(newPage("s1", "p1")));
        QCOMPARE(sub.data->order, 1);
        QCOMPARE(f->page(sub.data->id)->parent->id, QString("p1"));

        Page placed = newPage("s1");
        // An order that the caller sets is stored as given, with no regard to the gap after 3. In
        // a story without pages the numbering starts at 0.
        placed.order = 7;
        QCOMPARE(testsupport::waitFor(f->pages.create(placed)).data->order, 7);
        QCOMPARE(testsupport::waitFor(f->pages.create(newPage("elsewhere"))).data->order, 0);
    }

    // A story built in steps, as a writer builds one from the tree: "+x" adds
    // the page x at the top level, "+G/x" adds x under G, "-x" puts x in the
    // recycle bin. The tree read back lists every parent's pages in the order
    // they were added, whatever was deleted in between.
    void appendedPagesFollowTheirSiblings_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("tree");
        // The orders before the deletions are a 0, b 1, c 2, d 3. With a and b gone, e has to
        // follow d's 3. Counting the two live pages would give e the order 2 and put it before d.
        QTest::newRow("top-level pages after deletions") << "+a +b +c +d -a -b +e +f"
                                                         << "c() d() e() f()";
        // G/1 and G/2 have the orders 0 and 1 within G, so G/3 gets 2 whatever happened to a and
        // b. Numbering that mixed the two levels would fail here.
        QTest::newRow("a group's chapters after top-level deletions")
            << "+a +b +G +G/1 +G/2 -a -b +G/3 +G/4"
            << "G(1 2 3 4)";
        QTest::newRow("top-level pages added between a group's chapters")
            << "+G +G/1 +a +b +G/2 -a -b +G/3"
            << "G(1 2 3)";
        // Inside G just G/3 is left, with order 2, so G/4 and G/5 get 3 and 4. G keeps its place
        // between a and b.
        QTest::newRow("chapters deleted inside the group")
            << "+a +G +G/1 +G/2 +G/3 -G/1 -G/2 +b +G/4 +G/5"
            << "a() G(3 4 5) b()";
        QTest::newRow("two groups filled in turns") << "+G +H +G/1 +H/1 +x +G/2 -x +H/2 +G/3"
                                                    << "G(1 2 3) H(1 2)";
        // Deleting G takes G/1 along, so neither shows. K is appended after H, and H/2 still finds
        // H/1 before it.
        QTest::newRow("a group deleted and another added") << "+G +G/1 +H +H/1 -G +K +K/1 +H/2"
                                                           << "H(1 2) K(1)";
    }
    void appendedPagesFollowTheirSiblings()
    {
        QFETCH(QString, steps);
        QFETCH(QString, tree);
        for (const QString& step : steps.split(u' ')) {
            // The id is the whole path: "+G/1" gives the name "G/1" and the parent "G". For "+a"
            // the section before the last slash is empty, and newPage() then sets no parent.
            const QString name = step.mid(1);
            const QString parent = name.section(u'/', 0, -2);
            if (step.startsWith(u'-')) {
                // A soft deletion, so the record stays stored with its order. The append must look
                // past it.
                QVERIFY(testsupport::waitFor(f->pages.delete_(name, true)).success);
                continue;
            }
            Page page = newPage("s1", parent);
            page.id = name;
            QCOMPARE(testsupport::waitFor(f->pages.create(page)).data->id, name);
        }
        // Groups and plain pages alike are branches. The last part of a child's id is enough for
        // the picture: G with G/3 and G/4 reads "G(3 4)".
        const auto read = testsupport::waitFor(f->pages.getTreeByStory({.storyId = "s1"}));
        QStringList shape;
        for (const PageBranch& b : *read.data) {
            QStringList children;
            for (const Page& child : b.children)
                children << child.id.section(u'/', -1);
            shape << b.page.id + u'(' + children.join(u' ') + u')';
        }
        QCOMPARE(shape.join(u' '), tree);
    }

    // The tree's one read gives what its two lists give, page for page and
    // in their orders, as far as the tree shows them; the page texts it
    // leaves unread, and a page opened on its own still has them.
    void treeByStory_oneReadGivesTheTwoLists()
    {
        // Gives each page a text, a published text and a description of its own, so that a field
        // the tree read by mistake would show. The last two are put straight into the stored
        // record after seeding.
        const auto seed = [&](PageSeed s, const QString& published = {}) {
            s.content = u"text of "_qs + s.id;
            PageModel m = f->seed(s);
            m.publishContent = published.isEmpty() ? u"published "_qs + s.id : published;
            m.description = u"about "_qs + s.id;
            f->db->write([&] { f->db->pages().put(m); });
        };
        // A child stored before its group, ties in order, another author,
        // a child filed under another story, a grandchild (not shown),
        // binned pages and children of a binned page, an unknown parent.
        seed({.id = "c4", .story = "s1", .parent = "p1", .order = 3});
        // Expected at the top level are p2 with order 0, p3 and p4 with 1, and p1 with 2. The tie
        // is settled in the order of storing, and bob's p4 counts because a story's tree does not
        // filter by author.
        seed({.id = "p1", .story = "s1", .type = 1, .order = 2, .title = "Group"});
        seed({.id = "p2", .story = "s1", .order = 0, .sync = SyncItemStatus::updated});
        seed({.id = "p3", .story = "s1", .parent = "", .order = 1});
        seed({.id = "p4", .story = "s1", .order = 1, .author = "bob"});
        // Under p1 the orders are c2 1, c4 3 and c1 5, although c4 was stored first. c3 would lead
        // with 0, but it is in the bin.
        seed({.id = "c1", .story = "s1", .parent = "p1", .order = 5});
        seed({.id = "c2", .story = "s1", .parent = "p1", .type = 1, .order = 1});
        seed({.id = "c3", .story = "s1", .parent = "p1", .status = -1, .order = 0});
        // A child goes by its parent and not by its own story, so d1 of story s2 appears under p2.
        seed({.id = "d1", .story = "s2", .parent = "p2", .order = 9});
        // The tree has two levels: g1 under c1 is left out. So are e1, whose parent is in the bin,
        // and u1, whose parent does not exist. None of them may move up to the top level.
        seed({.id = "g1", .story = "s1", .parent = "c1", .order = 0});
        seed({.id = "b1", .story = "s1", .status = -1, .order = 0});
        seed({.id = "e1", .story = "s1", .parent = "b1", .order = 0});
        seed({.id = "u1", .story = "s1", .parent = "zz", .order = 0});
        seed({.id = "q1", .story = "s2", .order = 0});

        // The qualified name calls the base class's version instead of the override, so both ways
        // run on the same records. The plain call below takes the repository's own.
        const DataResponse<QList<PageBranch>> listed =
            testsupport::waitFor(f->pages.PageReposity::getTreeByStory({.storyId = "s1"}));
        const DataResponse<QList<PageBranch>> read =
            testsupport::waitFor(f->pages.getTreeByStory({.storyId = "s1"}));
        QVERIFY(read.success && read.data);
        const auto shape = [](const QList<PageBranch>& branches) {
            QStringList out;
            for (const PageBranch& b : branches)
                out << b.page.id + u'(' + idsOf(b.children).join(u' ') + u')';
            return out.join(u' ');
        };
        // The first comparison fixes the right answer, the second holds the base version to it.
        // Without the first, both could be wrong in the same way.
        QCOMPARE(shape(*read.data), u"p2(d1) p3() p4() p1(c2 c4 c1)"_qs);
        QCOMPARE(shape(*read.data), shape(*listed.data));

        // What the tree shows of a page, the same either way; the rest, and
        // the text above all, is not read.
        const auto shown = [](const Page& p) {
            // Copies just the fields the tree shows and leaves the others at their defaults. The
            // comparison of two copies then ignores what the one read does not fetch.
            Page t{.title = p.title, .status = p.status, .order = p.order, .type = p.type};
            t.id = p.id;
            t.parent = p.parent;
            t.story = p.story;
            t.syncStatus = p.syncStatus;
            return t;
        };
        const auto compare = [&](const Page& one, const Page& other) {
            // Checks first that the other way did read the text. Otherwise the empty fields below
            // would prove nothing about what was left unread.
            QCOMPARE(other.content, u"text of "_qs + other.id);
            QVERIFY2(shown(one) == shown(other), qPrintable(one.toString()));
            QVERIFY(one.content.isEmpty() && one.publishContent.isEmpty());
            QVERIFY(one.description.isEmpty() && !one.author);
        };
        // Indexing the second list with the first one's positions is possible because the shapes
        // were found equal above, so both have the same branches and children.
        for (qsizetype i = 0; i < read.data->size(); ++i) {
            const PageBranch& branch = read.data->at(i);
            compare(branch.page, listed.data->at(i).page);
            for (qsizetype c = 0; c < branch.children.size(); ++c)
                compare(branch.children.at(c), listed.data->at(i).children.at(c));
        }
        // By the order above the first branch is p2 and the last is the group p1, whose first
        // child is c2.
        QCOMPARE(read.data->first().page.syncStatus, SyncItemStatus::updated);
        QCOMPARE(read.data->first().page.story->id, u"s1"_qs);
        QCOMPARE(read.data->last().children.first().parent->id, u"p1"_qs);
        QCOMPARE(read.data->last().page.title, u"Group"_qs);
        QCOMPARE(read.data->last().page.type, PageType::group);

        QCOMPARE(testsupport::waitFor(f->pages.get("c1")).data->content, u"text of c1"_qs);
        // A story without pages has an empty tree, which is an answer and no failure.
        QCOMPARE(testsupport::waitFor(f->pages.getTreeByStory({.storyId = "none"})).data->size(),
                 0);
    }

    void createMany_countsInsideItsTransaction()
    {
        seedStory();
        // Both pages come without an order. The second has to see the first one of the same call:
        // with orders worked out beforehand both would get 3 instead of 3 and 4.
        Page a = newPage("s1");
        a.id = "n1";
        a.syncStatus = SyncItemStatus::onDemand;
        a.created = DateTime::parse(u"2020-01-01T00:00:00Z");
        Page b = newPage("s1");
        b.id = "n2";
        QCOMPARE(testsupport::waitFor(f->pages.createMany({a, b})).data, true);
        QCOMPARE(f->page("n1")->order, 3);
        QCOMPARE(f->page("n2")->order, 4);
        // The server's times are not kept; the caller's status is.
        QCOMPARE(f->page("n1")->created, f->clock.now());
        QCOMPARE(f->page("n1")->syncStatus, SyncItemStatus::onDemand);
        // An empty list is done at once and counts as a success.
        QCOMPARE(testsupport::waitFor(f->pages.createMany({})).data, true);

        // Sub-pages of one list, under the group p1 and its page c1 (order 0).
        Page x = newPage("s1", "p1");
        // c1 has order 0, so x gets 1 and y gets 2. The numbering goes by the parent here as it
        // does in create().
        x.id = "x";
        Page y = newPage("s1", "p1");
        y.id = "y";
        QCOMPARE(testsupport::waitFor(f->pages.createMany({x, y})).data, true);
        QCOMPARE(f->page("x")->order, 1);
        QCOMPARE(f->page("y")->order, 2);
    }

    void create_idTitleAndTimes()
    {
        // The title is trimmed, while the text keeps its spaces, since those may be the writer's
        // own.
        Page p = newPage("s1");
        p.title = "  Chapter  ";
        p.content = "  kept  ";
        p.created = DateTime::parse(u"2020-01-01T00:00:00Z");
        const Page stored = *testsupport::waitFor(f->pages.create(p)).data;
        QVERIFY(ObjectId::isValid(stored.id));
        QCOMPARE(stored.title, QString("Chapter"));
        QCOMPARE(stored.content, QString("  kept  "));
        QCOMPARE(stored.created, f->clock.now());
        QCOMPARE(stored.updated, f->clock.now());
        QCOMPARE(f->page(stored.id)->title, QString("Chapter"));

        p.id = "given";
        // An id given by the caller is kept, where the page above got a new valid one.
        QCOMPARE(testsupport::waitFor(f->pages.create(p)).data->id, QString("given"));
        // The id is unique: a second record of it is refused, and nothing of
        // it is stored.
        p.title = "twin";
        QVERIFY_THROWS_EXCEPTION(DatabaseError, testsupport::waitFor(f->pages.create(p)));
        QCOMPARE(f->page("given")->title, QString("Chapter"));
    }

    void update_writesOnlyItsFields_data()
    {
        QTest::addColumn<SyncItemStatus>("stored");
        QTest::addColumn<SyncItemStatus>("given");
        QTest::addColumn<SyncItemStatus>("expected");
        // A created page stays created even when the edit says synced. Otherwise it would leave
        // the list of new pages without the account having it.
        QTest::newRow("created stays created")
            << SyncItemStatus::created << SyncItemStatus::synced << SyncItemStatus::created;
        QTest::newRow("created stays created when updated")
            << SyncItemStatus::created << SyncItemStatus::updated << SyncItemStatus::created;
        // A page the account knows takes the status it is given, in both directions.
        QTest::newRow("updated takes synced")
            << SyncItemStatus::updated << SyncItemStatus::synced << SyncItemStatus::synced;
        QTest::newRow("synced takes updated")
            << SyncItemStatus::synced << SyncItemStatus::updated << SyncItemStatus::updated;
    }
    void update_writesOnlyItsFields()
    {
        QFETCH(SyncItemStatus, stored);
        QFETCH(SyncItemStatus, given);
        QFETCH(SyncItemStatus, expected);
        // Neither the parent "g" nor the story "s1" is stored. The edit must leave both references
        // as they are, whether or not they lead anywhere.
        f->seed(PageSeed{
            .id = "p", .story = "s1", .parent = "g", .order = 4, .title = "Old", .sync = stored});
        const PageModel before = *f->page("p");
        f->clock.advanceMs(5000);

        // Changes far more than an edit may write. Of all this, the title, the text, the page's
        // status and its sync status may arrive, the title trimmed and the sync status by the
        // row's rule.
        Page edit = before.toEntity();
        edit.title = "  New title ";
        edit.content = "new text";
        edit.status = -1;
        edit.syncStatus = given;
        edit.order = 9;
        edit.type = PageType::group;
        edit.parent = Page{.id = "other"};
        edit.story = Story{.id = "s9"};
        edit.author = User{.id = "bob"};
        edit.created = DateTime::parse(u"2020-01-01T00:00:00Z");
        edit.isPublished = true;
        edit.shareStatus = 2;
        edit.description = "changed";
        QCOMPARE(testsupport::waitFor(f->pages.update(edit)).success, true);

        // Built from the record as it was, plus the fields an edit writes and the new stamp. A
        // changed order, parent, type, author or description makes the comparison fail.
        PageModel want = before;
        want.title = "New title";
        want.content = "new text";
        want.status = -1;
        want.updated = f->clock.now();
        want.syncStatus = expected;
        const PageModel after = *f->page("p");
        QCOMPARE(after.toEntity(), want.toEntity());
        QCOMPARE(after.created, before.created);
    }

    void update_ofMissingPageStoresNothing()
    {
        Page p = newPage("s1");
        p.id = "nobody";
        p.content = "text";
        // A missing page is a plain "no": success is false, but there is neither data nor a
        // failure to report. No version may be left behind for a page that does not exist.
        const auto r = testsupport::waitFor(f->pages.update(p));
        QCOMPARE(r.success, false);
        QVERIFY(!r.data && !r.failure);
        QCOMPARE(f->db->pages().count(), 0);
        QCOMPARE(f->db->pageVersions().count(), 0);
    }

    // Each row saves the page at the given offsets (ms after the first save)
    // and counts the versions recorded.
    void snapshots_data()
    {
        QTest::addColumn<std::optional<int>>("interval");
        QTest::addColumn<QList<qint64>>("saves");
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("versions");
        // Left empty, so that update() falls back on its own interval. The rows that use it show
        // that this is 60000 ms: 59999 is too early, 60000 is due.
        const std::optional<int> byDefault;
        QTest::newRow("first save") << byDefault << QList<qint64>{0} << "x" << 1;
        // An empty text gives no version, not even when the interval has passed.
        QTest::newRow("empty content") << byDefault << QList<qint64>{0, 70000} << "" << 0;
        QTest::newRow("before the interval") << byDefault << QList<qint64>{0, 59999} << "x" << 1;
        QTest::newRow("at the interval") << byDefault << QList<qint64>{0, 60000} << "x" << 2;
        // Versions fall due at 0 and at 60000. The save at 90000 is 30000 after the newest
        // version, so there are 2. Measured from the previous save, the gaps would be 30000 each
        // and the count would stay at 1.
        QTest::newRow("from the newest version, not the last save")
            << byDefault << QList<qint64>{0, 30000, 60000, 90000} << "x" << 2;
        // With an interval of 0 each save is a version, even two within the same millisecond and
        // with the same text.
        QTest::newRow("interval 0") << std::optional<int>(0) << QList<qint64>{0, 0, 1} << "x" << 3;
        // The save at 999 is one millisecond short of the interval and the one at 1000 is due, so
        // the first and the last save are recorded.
        QTest::newRow("own interval")
            << std::optional<int>(1000) << QList<qint64>{0, 999, 1000} << "x" << 2;
    }
    void snapshots()
    {
        QFETCH(std::optional<int>, interval);
        QFETCH(QList<qint64>, saves);
        QFETCH(QString, content);
        QFETCH(int, versions);
        // Seeding writes the page without a version, so the first save finds no earlier one and
        // records its text whatever the interval.
        Page p = f->seed(PageSeed{.id = "p", .story = "s1"}).toEntity();
        p.content = content;
        qint64 at = 0;
        for (qint64 offset : saves) {
            // The offsets count from the first save, while the clock takes steps. For 0, 30000 and
            // 60000 it is moved by 0, 30000 and 30000.
            f->clock.advanceMs(offset - at);
            at = offset;
            QVERIFY(testsupport::waitFor(f->pages.update(p, interval)).success);
        }
        QCOMPARE(versionCount("p"), versions);
    }

    void snapshots_keepAtMostFifty()
    {
        // Interval 0 records each of the 51 saves, one more than the limit. The oldest, "v1", has
        // to go, which leaves "v51" down to "v2".
        Page p = f->seed(PageSeed{.id = "p", .story = "s1"}).toEntity();
        for (int i = 1; i <= 51; ++i) {
            p.content = QString("v%1").arg(i);
            f->clock.advanceMs(1);
            testsupport::waitFor(f->pages.update(p, 0));
        }
        const QList<PageVersion> list = *testsupport::waitFor(f->pages.getVersionList("p")).data;
        QCOMPARE(list.size(), 50);
        QCOMPARE(list.first().content, QString("v51"));
        QCOMPARE(list.last().content, QString("v2"));
    }

    // Saves after the clock was set back: the newest version is dated after
    // them, and a snapshot falls due at once and then once per interval, as
    // before; the times stored stay as the clock gave them.
    void snapshots_afterTheClockWentBack_data()
    {
        QTest::addColumn<qint64>("setBackMs");
        QTest::addColumn<qint64>("everyMs");
        QTest::addColumn<int>("versions"); // after the first one, before the set-back
        // The first version is at 0 and the clock goes back to -300 s. Save 5 comes at +5 s, just
        // after that first version, but 61 s after the version of save 4, so it is due. Measured
        // against the version with the latest date it would not be.
        QTest::newRow("5 min, saves 61 s apart") << qint64(300'000) << qint64(61'000) << 10;
        QTest::newRow("3 h, saves 61 s apart") << qint64(10'800'000) << qint64(61'000) << 10;
        // The first save after the set-back is due at once. The other nine follow within 9 s of
        // it, well inside the interval, so one version is added.
        QTest::newRow("3 h, saves 1 s apart") << qint64(10'800'000) << qint64(1000) << 1;
    }
    void snapshots_afterTheClockWentBack()
    {
        QFETCH(qint64, setBackMs);
        QFETCH(qint64, everyMs);
        QFETCH(int, versions);
        f->seed(PageSeed{.id = "p", .story = "s1"});
        type("p", u"Before 之前"_qs);
        QCOMPARE(versionCount("p"), 1);
        const DateTime first = f->clock.now();
        // The clock jumps back before the saves, which dates the one stored version up to three
        // hours ahead of them.
        f->clock.advanceMs(-setBackMs);
        QList<DateTime> saved;
        for (int i = 1; i <= 10; ++i) {
            f->clock.advanceMs(everyMs);
            saved << f->clock.now();
            type("p", QStringLiteral("after the set-back %1 ✍️").arg(i));
        }
        const QList<PageVersion> list = *testsupport::waitFor(f->pages.getVersionList("p")).data;
        // The list goes by the order of making: the version from before the set-back is last
        // although its date may be the latest.
        QCOMPARE(list.size(), 1 + versions);
        QCOMPARE(list.last().created, first);
        // With 10 versions the newest is from the tenth save, saved.at(9). With 1 it is from the
        // first save, saved.at(0), and the later saves changed just the page.
        QCOMPARE(list.first().created, saved.at(versions - 1));
        QCOMPARE(list.first().content,
                 QStringLiteral("after the set-back %1 ✍️").arg(versions));
    }

    // While another machine types on in a page, each pull keeps the text it
    // replaces; the version of this machine's words that a pull replaced
    // unsent outlasts the limit, whether the writer was told of it or not,
    // and the oldest of the others make room.
    void versionLimit_keepsReplacedUnsentText_data()
    {
        QTest::addColumn<bool>("told");
        QTest::newRow("not told") << false;
        QTest::newRow("told") << true;
    }
    void versionLimit_keepsReplacedUnsentText()
    {
        QFETCH(bool, told);
        const QString mine = u"My unsent words, 我写的字 🌙\nsecond line"_qs;
        f->seed(PageSeed{.id = "p", .story = "s1", .title = "T", .content = "sent words"});
        // No version exists yet, so this edit is recorded at once. The pull that follows replaces
        // the same text while it is still unsent, which makes it news for the writer and protects
        // its version.
        type("p", mine);
        pull("p", "theirs 0");
        QCOMPARE(untoldPages(), QStringList{"p"});
        if (told)
            tellAll();
        for (int i = 1; i <= 70; ++i) {
            // The steps of 10 s are shorter than the interval. These versions come from the pulls,
            // which keep what they replace at whatever time.
            f->clock.advanceMs(10'000);
            pull("p", QStringLiteral("theirs %1").arg(i));
        }
        const QStringList texts = versionTexts("p");
        // Pull 1 keeps "theirs 0", and so on up to pull 70, which keeps "theirs 69". With the
        // writer's own that makes 71 versions, of which 50 may stay: the protected one and the
        // newest 49 of the others, "theirs 21" to "theirs 69".
        QCOMPARE(texts.size(), PageReposityImpl::kMaxVersions);
        QVERIFY(texts.contains(u"T: "_qs + mine));
        QCOMPARE(texts.first(), u"T: theirs 69"_qs);
        // Going over the limit must not change the mark either: what was told stays told, and what
        // was not still waits.
        QCOMPARE(untoldPages(), told ? QStringList{} : QStringList{"p"});
        // Only the oldest of the others went.
        QCOMPARE(texts.at(texts.size() - 2), u"T: theirs 21"_qs);
    }

    // A page whose every version keeps replaced unsent text holds one more
    // at each replacement: none of them goes.
    void versionLimit_mayBeExceededByReplacedUnsentText()
    {
        f->seed(PageSeed{.id = "p", .story = "s1", .title = "T", .content = "sent"});
        // The clock stands still, so the interval gives a snapshot in the first round alone. That
        // one already holds "mine 0" and the pull does not add it again, hence 52 versions after
        // 52 rounds and not 53.
        for (int i = 0; i < PageReposityImpl::kMaxVersions + 2; ++i) {
            type("p", QStringLiteral("mine %1").arg(i));
            pull("p", QStringLiteral("theirs %1").arg(i));
        }
        const QStringList texts = versionTexts("p");
        QCOMPARE(texts.size(), PageReposityImpl::kMaxVersions + 2);
        // The rounds run from 0 to 51. The oldest is still there, because the limit may not drop a
        // version that keeps replaced unsent text.
        QCOMPARE(texts.first(), u"T: mine 51"_qs);
        QCOMPARE(texts.last(), u"T: mine 0"_qs);
    }

    // History lists the versions in the order they were made, whatever the
    // clock said: after a set-back, its first entry is the text the last
    // pull replaced, and with 50 versions stored the limit drops the oldest
    // made, keeping both unsent texts that pulls replaced in turn.
    void versionsFollowTheOrderTheyWereMade()
    {
        f->seed(PageSeed{.id = "p", .story = "s1", .title = "T", .content = "sent"});
        // The steps of 61 s are just over the interval, so each draft becomes a version and the
        // limit is reached exactly.
        for (int i = 1; i <= PageReposityImpl::kMaxVersions; ++i) {
            f->clock.advanceMs(61'000);
            type("p", QStringLiteral("draft %1").arg(i));
        }
        QCOMPARE(versionCount("p"), PageReposityImpl::kMaxVersions);
        // The drafts span 50 times 61 s, about 51 minutes. Three hours back is before them all, so
        // sorting by date would put the new versions at the end of the list, where the limit takes
        // from.
        f->clock.advanceMs(-3 * 3600'000);
        // Typed after the set-back, this is recorded at once, and "draft 1" makes room for it. The
        // pull finds the text already kept and adds no second version.
        type("p", u"first unsent, 第一"_qs);
        pull("p", "theirs 1");
        QCOMPARE(versionTexts("p").first(), u"T: first unsent, 第一"_qs);
        f->clock.advanceMs(10'000);
        // Just 10 s after the last version this edit is not recorded by itself. The pull keeps it
        // when it replaces it, and "draft 2" goes.
        type("p", u"second unsent, 第二"_qs);
        pull("p", "theirs 2");

        const QList<PageVersion> list = *testsupport::waitFor(f->pages.getVersionList("p")).data;
        QCOMPARE(list.size(), PageReposityImpl::kMaxVersions);
        // Two unsent texts and the drafts 50 down to 3 make 2 + 48 = 50 versions.
        QCOMPARE(list.at(0).content, u"second unsent, 第二"_qs);
        QCOMPARE(list.at(1).content, u"first unsent, 第一"_qs);
        QCOMPARE(list.at(2).content, u"draft 50"_qs);
        QCOMPARE(list.last().content, u"draft 3"_qs);
        // Shown with the times the clock gave them.
        QVERIFY(*list.at(0).created < *list.at(2).created);
        // Both unsent texts still wait for the writer, but they are of one page, which is listed
        // once.
        QCOMPARE(untoldPages(), QStringList{"p"});
    }

    // The account's copy of a page stored over a differing text here keeps
    // that text as a version first; text not sent yet waits for the writer
    // to be told, as a pull's does. The account's text itself is the page's.
    void updateFromAccount_keepsTheTextItReplaces_data()
    {
        QTest::addColumn<SyncItemStatus>("stored");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QStringList>("versions"); // newest first
        QTest::addColumn<bool>("told");
        QTest::addColumn<SyncItemStatus>("after");
        const QString mine = u"mine 我的 🌧\nline two"_qs;
        // The replaced text is the newest version now, so the account's text gets none of its own
        // within the interval. It is the page's text.
        QTest::newRow("unsent edit")
            << SyncItemStatus::updated << mine << QStringList{u"T: "_qs + mine} << true
            << SyncItemStatus::synced;
        // The page stays created although the account's copy says synced. In this
        // updateFromAccount() follows update() and not updateMany(), which does take synced.
        QTest::newRow("unsent new page")
            << SyncItemStatus::created << mine << QStringList{u"T: "_qs + mine} << true
            << SyncItemStatus::created;
        // Text that was sent is kept as well, but the writer is not told of it.
        QTest::newRow("synced text")
            << SyncItemStatus::synced << mine << QStringList{u"T: "_qs + mine} << false
            << SyncItemStatus::synced;
        // (The usual first snapshot of the text.)
        QTest::newRow("the same text")
            << SyncItemStatus::updated << u"theirs 他们的"_qs << QStringList{u"T: theirs 他们的"_qs}
            << false << SyncItemStatus::synced;
        // The page holds no text here yet, so there is nothing to keep. The one version is the
        // first snapshot of the text that arrives.
        QTest::newRow("text only on the account")
            << SyncItemStatus::onDemand << QString() << QStringList{u"T: theirs 他们的"_qs} << false
            << SyncItemStatus::synced;
    }
    void updateFromAccount_keepsTheTextItReplaces()
    {
        QFETCH(SyncItemStatus, stored);
        QFETCH(QString, content);
        QFETCH(QStringList, versions);
        QFETCH(bool, told);
        QFETCH(SyncItemStatus, after);
        f->seed(PageSeed{.id = "p",
                         .story = "s1",
                         .order = 2,
                         .title = "T",
                         .content = content,
                         .sync = stored});
        // The copy also brings another order, which must not be taken: the page stays at 2.
        Page account = f->page("p")->toEntity();
        account.content = u"theirs 他们的"_qs;
        account.order = 9;
        account.syncStatus = SyncItemStatus::synced;
        QVERIFY(testsupport::waitFor(f->pages.updateFromAccount(account)).success);

        const PageModel page = *f->page("p");
        QCOMPARE(page.content, u"theirs 他们的"_qs);
        QCOMPARE(page.syncStatus, after);
        QCOMPARE(page.order, 2);
        QCOMPARE(versionTexts("p"), versions);
        QCOMPARE(untoldPages(), told ? QStringList{"p"} : QStringList{});

        // A page not stored here is refused and not created.
        account.id = "nowhere";
        QVERIFY(!testsupport::waitFor(f->pages.updateFromAccount(account)).success);
        QVERIFY(!f->page("nowhere"));
    }

    // Text saved within the interval of the newest version is kept at once;
    // the same text twice, an empty page or a page not stored adds nothing.
    void keepVersion()
    {
        Page p = f->seed(PageSeed{.id = "p", .story = "s1"}).toEntity();
        p.content = QStringLiteral("first");
        QVERIFY(testsupport::waitFor(f->pages.update(p)).success);
        // One second after the first version an ordinary save records none, so "typed since" is
        // just on the page until keepVersion() is called.
        f->clock.advanceMs(1000);
        p.content = QStringLiteral("typed since");
        QVERIFY(testsupport::waitFor(f->pages.update(p)).success);
        QCOMPARE(versionCount("p"), 1);

        QVERIFY(testsupport::waitFor(f->pages.keepVersion("p")).success);
        const QList<PageVersion> list = *testsupport::waitFor(f->pages.getVersionList("p")).data;
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.first().content, QStringLiteral("typed since"));
        QCOMPARE(list.first().pageId, QStringLiteral("p"));

        // The newest version already has this text. The call succeeds all the same, because what
        // it promises is true.
        QVERIFY(testsupport::waitFor(f->pages.keepVersion("p")).success);
        QCOMPARE(versionCount("p"), 2);

        f->seed(PageSeed{.id = "empty", .story = "s1"});
        // An empty page is a success without a version, while a page not stored is a failure.
        QVERIFY(testsupport::waitFor(f->pages.keepVersion("empty")).success);
        QCOMPARE(versionCount("empty"), 0);

        QVERIFY(!testsupport::waitFor(f->pages.keepVersion("nowhere")).success);
        QCOMPARE(versionCount("nowhere"), 0);
    }

    void delete_cascadesToSubPages_data()
    {
        QTest::addColumn<bool>("soft");
        QTest::newRow("soft") << true;
        QTest::newRow("hard") << false;
    }
    void delete_cascadesToSubPages()
    {
        QFETCH(bool, soft);
        f->seed(PageSeed{.id = "g", .story = "s1", .type = 1});
        f->seed(PageSeed{.id = "c1", .story = "s1", .parent = "g"});
        // Already in the bin before its group is deleted. It has to go along, or a hard deletion
        // would leave a page whose parent no longer exists.
        f->seed(PageSeed{.id = "c2", .story = "s1", .parent = "g", .status = -1});
        f->seed(PageSeed{.id = "other", .story = "s1"});
        QCOMPARE(testsupport::waitFor(f->pages.delete_("g", soft)).success, true);
        for (const char* id : {"g", "c1", "c2"}) {
            const auto record = f->page(id);
            // After a hard deletion the record itself is gone, so there is nothing further to
            // compare.
            if (!soft) {
                QVERIFY2(!record, id);
                continue;
            }
            // A soft deletion marks the group and its sub-pages alike, with the sync status that
            // puts them on the list of deletions for the account.
            QCOMPARE(record->status, -1);
            QCOMPARE(record->syncStatus, SyncItemStatus::deleted);
            QCOMPARE(record->updated, f->clock.now());
        }
        QCOMPARE(f->page("other")->status, 0);
        QCOMPARE(f->page("other")->syncStatus, SyncItemStatus::synced);
    }

    void delete_edgeCases()
    {
        f->seed(PageSeed{.id = "p", .story = "s1"});
        // An empty id means nothing to do and succeeds. It must not match a page without a parent,
        // which is why p is looked at again below.
        QCOMPARE(testsupport::waitFor(f->pages.delete_("", true)).success, true);
        QCOMPARE(testsupport::waitFor(f->pages.delete_("nobody", true)).success, false);
        QCOMPARE(testsupport::waitFor(f->pages.delete_("nobody", false)).success, false);
        QCOMPARE(f->page("p")->status, 0);

        // Some ids not stored: the others are still deleted, the answer false.
        f->seed(PageSeed{.id = "q", .story = "s1"});
        QCOMPARE(testsupport::waitFor(f->pages.deleteMany({"p", "nobody", "q"}, false)).success,
                 false);
        QVERIFY(!f->page("p") && !f->page("q"));
        // No ids, no work: a success, as with an empty id.
        QCOMPARE(testsupport::waitFor(f->pages.deleteMany({})).success, true);
    }

    void deleteByStories_reachesEveryPageOfTheStories()
    {
        seedStory();
        f->seed(PageSeed{.id = "x", .story = "s2", .author = "bob"});
        f->seed(PageSeed{.id = "keep", .story = "s3"});
        // The story holds 6 pages, and x and keep make 8. Empty story ids are skipped and delete
        // nothing.
        QCOMPARE(testsupport::waitFor(f->pages.deleteByStories({"", ""}, false)).success, true);
        QCOMPARE(f->db->pages().count(), 8);
        // The empty id between the two does not stop the call. 7 pages go, among them the
        // sub-page, the two in the bin and bob's, since deletion by story does not look at parent,
        // status or author.
        QCOMPARE(testsupport::waitFor(f->pages.deleteByStories({"s1", "", "s2"}, false)).success,
                 true);
        QCOMPARE(f->db->pages().count(), 1);
        QVERIFY(f->page("keep"));
        // A story without pages has nothing to delete, which is a success.
        QCOMPARE(testsupport::waitFor(f->pages.deleteByStories({"empty"}, true)).success, true);
    }

    void recycleBin_pagesAndTotals_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QStringList>("expected");
        // The page put in last comes first. No limit is given, so the default of 10 cuts the list:
        // b24 to b15.
        QTest::newRow("first ten") << 0 << QStringList{"b24", "b23", "b22", "b21", "b20",
                                                       "b19", "b18", "b17", "b16", "b15"};
        QTest::newRow("last five") << 20 << QStringList{"b4", "b3", "b2", "b1", "b0"};
        // Past the end there are no items, but the total is still 25, so a view can tell an empty
        // bin from an offset too far.
        QTest::newRow("past the end") << 30 << QStringList{};
    }
    void recycleBin_pagesAndTotals()
    {
        QFETCH(int, offset);
        QFETCH(QStringList, expected);
        f->seed(StorySeed{.id = "s1", .title = "My story"});
        for (int i = 0; i < 25; ++i)
            f->seed(PageSeed{.id = QString("b%1").arg(i), .story = "s1", .status = -1});
        // A group, another user's page and a live page. None of them may show among the items or
        // raise the total of 25.
        f->seed(PageSeed{.id = "group", .story = "s1", .status = -1, .type = 1});
        f->seed(PageSeed{.id = "bob", .story = "s1", .status = -1, .author = "bob"});
        f->seed(PageSeed{.id = "live", .story = "s1"});
        const auto r =
            *testsupport::waitFor(f->pages.getRestorePageList({.userId = "ann", .offset = offset}))
                 .data;
        QCOMPARE(r.total, 25);
        QCOMPARE(idsOf(r.items), expected);
        // The bin shows where a page came from, so each item carries its story's title and not
        // just the id.
        for (const Page& p : r.items)
            QCOMPARE(p.story->title, QString("My story"));
    }

    void recycleBin_storyNotStoredAndEmptying()
    {
        // The story "gone" is not stored. Its page is listed nonetheless, with the story's id and
        // no title, so that the writer can still remove it.
        f->seed(PageSeed{.id = "b", .story = "gone", .status = -1});
        f->seed(PageSeed{.id = "g", .story = "gone", .status = -1, .type = 1});
        f->seed(PageSeed{.id = "bob", .story = "gone", .status = -1, .author = "bob"});
        const auto list =
            *testsupport::waitFor(f->pages.getRestorePageList({.userId = "ann"})).data;
        QCOMPARE(list.items.size(), 1);
        QCOMPARE(list.items.first().story->id, QString("gone"));
        QCOMPARE(list.items.first().story->title, QString());

        // Groups are not listed, but emptying removes them too.
        QCOMPARE(testsupport::waitFor(f->pages.clearRestorePageList("ann", binIds("ann"))).success,
                 true);
        QVERIFY(!f->page("b") && !f->page("g"));
        // The other user's bin is left alone, though his page is of the same story.
        QVERIFY(f->page("bob"));
        QCOMPARE(binIds("ann"), QStringList());
        QCOMPARE(testsupport::waitFor(f->pages.clearRestorePageList("ann", {})).success, true);
    }

    // Clear removes the pages of the list the writer saw: not one that a
    // pull put into the bin after the list was read, nor a listed one that
    // left the bin since.
    void recycleBin_clearRemovesWhatWasListed()
    {
        f->seed(StorySeed{.id = "s1"});
        f->seed(PageSeed{.id = "b", .story = "s1", .status = -1});
        f->seed(PageSeed{.id = "g", .story = "s1", .status = -1, .type = 1});
        f->seed(PageSeed{.id = "back", .story = "s1", .status = -1});
        // Still live when the list is read. Its unsent text is what would be lost if Clear emptied
        // the bin as it is at the time of the call.
        f->seed(PageSeed{.id = "late",
                         .story = "s1",
                         .content = u"typed here, 未发送"_qs,
                         .sync = SyncItemStatus::updated});
        // The list as the writer sees it, read before the two changes below. The comparison uses
        // sets because the order of the ids does not matter here.
        const QStringList listed = binIds("ann");
        QCOMPARE(QSet<QString>(listed.cbegin(), listed.cend()), (QSet<QString>{"b", "g", "back"}));

        // After the list was read, the account's deletion puts "late" into the bin and a restore
        // takes "back" out of it.
        QCOMPARE(*testsupport::waitFor(f->pages.deleteManyFromAccount({"late"})).data,
                 QStringList{"late"});
        QVERIFY(testsupport::waitFor(f->pages.restore("back")).success);
        QVERIFY(testsupport::waitFor(f->pages.clearRestorePageList("ann", listed)).success);
        // b and g were listed and are still in the bin, so they go. "back" was listed but is live,
        // and "late" is in the bin but was not listed: both stay.
        QVERIFY(!f->page("b") && !f->page("g"));
        QCOMPARE(f->page("back")->status, 0);
        QCOMPARE(f->page("late")->status, -1);
        QCOMPARE(f->page("late")->content, u"typed here, 未发送"_qs);
        QCOMPARE(binIds("ann"), QStringList{"late"});
    }

    void restore_bringsBackItsGroup()
    {
        f->seed(StorySeed{.id = "s1"});
        // The restore needs the stored story, the binned group and a second binned page of the
        // group, c2, which was not asked for.
        f->seed(PageSeed{
            .id = "g", .story = "s1", .status = -1, .type = 1, .sync = SyncItemStatus::deleted});
        f->seed(PageSeed{.id = "c",
                         .story = "s1",
                         .parent = "g",
                         .status = -1,
                         .sync = SyncItemStatus::deleted});
        f->seed(PageSeed{.id = "c2", .story = "s1", .parent = "g", .status = -1});
        f->clock.advanceMs(1000);
        // Restoring c alone would leave it under a group in the bin, where the tree does not show
        // it, so g comes back with it. c2 stays in the bin.
        QCOMPARE(testsupport::waitFor(f->pages.restore("c")).success, true);
        for (const char* id : {"c", "g"}) {
            QCOMPARE(f->page(id)->status, 0);
            // Status updated puts both on the list a push reads. Without it the account would go
            // on holding them as deleted.
            QCOMPARE(f->page(id)->syncStatus, SyncItemStatus::updated);
            QCOMPARE(f->page(id)->updated, f->clock.now());
        }
        QCOMPARE(f->page("c2")->status, -1);
        // c is live but a sub-page, so the top-level list shows its group.
        QCOMPARE(idsOf(*testsupport::waitFor(f->pages.getListByStory({.storyId = "s1"})).data),
                 QStringList{"g"});
        QCOMPARE(testsupport::waitFor(f->pages.restore("nobody")).success, false);
    }

    void restore_putsThePageWhereItShows_data()
    {
        QTest::addColumn<int>("storyStatus");
        QTest::addColumn<int>("notebookStatus");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("notebookAfter");
        QTest::newRow("live story") << 0 << 0 << ""
                                    << "nb";
        // The story's notebook is live, so the story returns to it.
        QTest::newRow("deleted story comes back") << -1 << 0 << ""
                                                  << "nb";
        // The empty name stands for a story without a notebook. Its old one is deleted, and a
        // story put back there would not show.
        QTest::newRow("into the default notebook, its own is deleted") << -1 << -1 << ""
                                                                       << "";
        // The parent "gone" is not stored, while the story is live and stays as it is.
        QTest::newRow("its group is gone: to the top level") << 0 << 0 << "gone"
                                                             << "nb";
    }

    // A restored page shows in the tree: a deleted story comes back with it
    // (to the default notebook when its own is deleted too), and a page
    // whose group is gone goes to its story's top level.
    void restore_putsThePageWhereItShows()
    {
        QFETCH(int, storyStatus);
        QFETCH(int, notebookStatus);
        QFETCH(QString, parent);
        QFETCH(QString, notebookAfter);
        f->seed(NotebookSeed{.id = "nb", .status = notebookStatus});
        f->seed(StorySeed{.id = "s", .notebook = "nb", .status = storyStatus});
        f->seed(PageSeed{.id = "p", .story = "s", .parent = parent, .status = -1});
        QVERIFY(testsupport::waitFor(f->pages.restore("p")).success);
        QCOMPARE(f->story("s")->status, 0);
        // A story that was live is not touched and stays synced. One that was brought back has
        // changed and must be sent.
        QCOMPARE(f->story("s")->syncStatus,
                 storyStatus == 0 ? SyncItemStatus::synced : SyncItemStatus::updated);
        QCOMPARE(f->story("s")->notebook ? f->story("s")->notebook->id : QString(), notebookAfter);
        // This list holds top-level pages, so finding p in it also proves that the missing parent
        // was dropped.
        QCOMPARE(idsOf(*testsupport::waitFor(f->pages.getListByStory({.storyId = "s"})).data),
                 QStringList{"p"});
    }

    void restore_saysWhyItCannot_data()
    {
        QTest::addColumn<bool>("storyStored");
        QTest::addColumn<QString>("page");
        QTest::addColumn<qint64>("why");
        // The id "removed" is not stored, as if the page had been deleted for good after the bin
        // was shown. The code differs from that of a missing story, so a view can say which it
        // was.
        QTest::newRow("page gone meanwhile")
            << true << "removed" << qint64(RestoreRefusal::pageGone);
        QTest::newRow("story gone") << false << "p" << qint64(RestoreRefusal::storyGone);
    }

    // A restore that cannot put the page anywhere changes nothing and says why.
    void restore_saysWhyItCannot()
    {
        QFETCH(bool, storyStored);
        QFETCH(QString, page);
        QFETCH(qint64, why);
        // In the second row the story is left out, so p points to one that does not exist, and
        // there is nothing to bring back with it.
        if (storyStored)
            f->seed(StorySeed{.id = "s"});
        f->seed(PageSeed{.id = "p", .story = "s", .status = -1});
        const DataResponse<bool> restored = testsupport::waitFor(f->pages.restore(page));
        QVERIFY(!restored.success);
        QVERIFY(restored.failure);
        QCOMPARE(restored.failure->errorCode, why);
        // The refusal comes before a change is made: the page is still in the bin and can be tried
        // again.
        QCOMPARE(f->page("p")->status, -1);
    }

    void search_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("expected");
        // "%" and "_" are wildcards of SQL's LIKE. Taken as such, either would match a page with a
        // text of one character or more, and the row would list nearly all of them.
        QTest::newRow("percent is no wildcard") << "%" << QStringList{"pct"};
        QTest::newRow("underscore is no wildcard") << "_" << QStringList{"snake"};
        // Trimmed, the keyword is "night". It finds "a night out", but not "Night falls", nor the
        // title "Night".
        QTest::newRow("case-sensitive, trimmed") << "  night " << QStringList{"lower"};
        QTest::newRow("title or content") << "Night" << QStringList{"upper", "titled"};
        // Spaces alone trim to an empty keyword, which lists the live pages. As in the other rows,
        // the results come in the order of storing.
        QTest::newRow("empty matches every live page")
            << "   " << QStringList{"pct", "snake", "lower", "upper", "titled"};
    }
    void search()
    {
        QFETCH(QString, keyword);
        QFETCH(QStringList, expected);
        f->seed(PageSeed{.id = "pct", .story = "s", .content = "it was 100% true"});
        f->seed(PageSeed{.id = "snake", .story = "s", .content = "snake_case"});
        f->seed(PageSeed{.id = "lower", .story = "s", .content = "a night out"});
        f->seed(PageSeed{.id = "upper", .story = "s", .content = "Night falls"});
        f->seed(PageSeed{.id = "titled", .story = "s", .title = "Night"});
        // These three hold "%", "_" and "night", so each would turn up in several rows if the bin,
        // the groups or other users' pages were not left out.
        f->seed(PageSeed{.id = "binned", .story = "s", .status = -1, .content = "% _ night"});
        f->seed(PageSeed{.id = "group", .story = "s", .type = 1, .title = "% _ night"});
        f->seed(PageSeed{.id = "bob", .story = "s", .author = "bob", .content = "% _ night"});
        const auto r = *testsupport::waitFor(
                            f->pages.search({.userId = "ann", .keyword = keyword, .limit = 100}))
                            .data;
        QCOMPARE(idsOf(r.items), expected);
        // The total is counted apart from the items. It must apply the same conditions, or a view
        // would offer pages of results that do not exist.
        QCOMPARE(r.total, expected.size());
    }

    void search_pagesWithTotal()
    {
        for (int i = 0; i < 7; ++i)
            f->seed(PageSeed{.id = QString("p%1").arg(i), .story = "s", .content = "word"});
        // Of the 7 matches the offset skips p0 to p4. The limit of 10 reaches past the end and
        // gives the two that are left, and the total still says 7.
        const auto r =
            *testsupport::waitFor(
                 f->pages.search({.userId = "ann", .keyword = "word", .offset = 5, .limit = 10}))
                 .data;
        QCOMPARE(idsOf(r.items), (QStringList{"p5", "p6"}));
        QCOMPARE(r.total, 7);
    }

    void recentPages()
    {
        for (int i = 0; i < 12; ++i)
            f->seed(PageSeed{.id = QString("p%1").arg(i), .story = "s"});
        // Stored after the twelve pages and so the newest of all. They would come first if the bin
        // and the groups were not left out.
        f->seed(PageSeed{.id = "binned", .story = "s", .status = -1});
        f->seed(PageSeed{.id = "group", .story = "s", .type = 1});
        QCOMPARE(testsupport::waitFor(f->pages.getUserRecentPage("ann")).data->id, QString("p11"));
        const QStringList recent =
            idsOf(*testsupport::waitFor(f->pages.getUserRecentPageList("ann")).data);
        // The list ends at 10 pages, newest first, so of p11 to p0 the two oldest are missing.
        QCOMPARE(recent.size(), 10);
        QCOMPARE(recent.first(), QString("p11"));
        QCOMPARE(recent.last(), QString("p2"));
        const auto none = testsupport::waitFor(f->pages.getUserRecentPage("nobody"));
        // A user without pages is no error: the call succeeds and has no page to give.
        QVERIFY(none.success && !none.data);
    }

    // The row names the stored status of a page that the account changed. The
    // replaced text is kept whatever the status: a synced one too, which
    // another machine's later push may have overwritten on the account. The
    // kept edit is the newest version, so the incoming text, which the page
    // itself holds, waits for the next interval.
    void updateMany_keepsAnUnsentEdit_data()
    {
        QTest::addColumn<SyncItemStatus>("stored");
        QTest::addColumn<QStringList>("versions");
        QTest::newRow("unsent edit is kept")
            << SyncItemStatus::updated << QStringList{"my unsent edit"};
        QTest::newRow("unsent new page is kept")
            << SyncItemStatus::created << QStringList{"my unsent edit"};
        QTest::newRow("synced text is kept too")
            << SyncItemStatus::synced << QStringList{"my unsent edit"};
    }
    void updateMany_keepsAnUnsentEdit()
    {
        QFETCH(SyncItemStatus, stored);
        QFETCH(QStringList, versions);
        // The page was seeded, not saved, so it has no version yet. Whatever the history shows
        // afterwards comes from the update of the batch.
        const PageModel before = f->seed(PageSeed{
            .id = "p", .story = "s1", .order = 3, .content = "my unsent edit", .sync = stored});
        Page incoming = before.toEntity();
        incoming.content = "server text";
        incoming.title = " From server ";
        incoming.order = 8;
        incoming.syncStatus = SyncItemStatus::synced;
        // A page not stored here comes first in the batch. It must be passed over without being
        // created and without stopping the one behind it.
        Page unknown = incoming;
        unknown.id = "unknown";
        const QList<Page> batch{unknown, incoming};
        QCOMPARE(testsupport::waitFor(f->pages.updateMany(batch)).data, true);

        const PageModel after = *f->page("p");
        QCOMPARE(after.content, QString("server text"));
        QCOMPARE(after.title, QString("From server"));
        // A created page too becomes synced here: a copy from the account proves that the account
        // has it. update() would keep it created.
        QCOMPARE(after.syncStatus, SyncItemStatus::synced);
        // The order is not taken from the incoming page, which asked for 8.
        QCOMPARE(after.order, 3);
        QVERIFY(!f->page("unknown"));
        QStringList contents;
        const auto list = testsupport::waitFor(f->pages.getVersionList("p"));
        for (const PageVersion& v : *list.data)
            contents << v.content;
        QCOMPARE(contents, versions);
    }

    // An incoming change that replaces text or a title not sent yet keeps
    // them as a version that waits for the writer to be told, until told;
    // what was sent, or what the change leaves as it was, is no news.
    void updateMany_tellsOfWhatWasNotSent_data()
    {
        QTest::addColumn<SyncItemStatus>("stored");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("incomingTitle");
        QTest::addColumn<QString>("incomingContent");
        QTest::addColumn<bool>("told");
        QTest::addColumn<QString>("keptTitle");
        QTest::addColumn<QStringList>("versions"); // title: content, newest first
        const auto unsent = SyncItemStatus::updated;
        // The kept title is empty because the titles agree: the writer lost text, not a title.
        QTest::newRow("unsent text") << unsent << 0 << "T"
                                     << "mine"
                                     << "T"
                                     << "theirs" << true << "" << QStringList{"T: mine"};
        // The incoming title is trimmed to "Theirs" before it is compared and stored. The text is
        // the same, and the version keeps it along with the old title.
        QTest::newRow("unsent title") << unsent << 0 << "Mine"
                                      << "same"
                                      << " Theirs "
                                      << "same" << true << "Mine" << QStringList{"Mine: same"};
        // An ordinary snapshot passes over an empty text. Here the version is made nonetheless,
        // because the title is what would be lost.
        QTest::newRow("unsent title of an empty page")
            << unsent << 0 << "Mine"
            << ""
            << "Theirs"
            << "" << true << "Mine" << QStringList{"Mine: "};
        QTest::newRow("unsent text and title of a new page")
            << SyncItemStatus::created << 0 << "Mine"
            << "mine"
            << "Theirs"
            << "theirs" << true << "Mine" << QStringList{"Mine: mine"};
        // Replaced text is kept as a version here as well, but it had been sent, so the writer is
        // not told.
        QTest::newRow("sent text") << SyncItemStatus::synced << 0 << "Mine"
                                   << "mine"
                                   << "Theirs"
                                   << "theirs" << false << "" << QStringList{"Mine: mine"};
        // (The usual snapshot of the text, a minute after none.)
        QTest::newRow("unsent, and the same comes")
            << unsent << 0 << "T"
            << "mine"
            << " T "
            << "mine" << false << "" << QStringList{"T: mine"};
        // A group has no text and no history, so its replaced title is neither kept nor reported.
        QTest::newRow("a group's unsent title") << unsent << 1 << "Mine"
                                                << ""
                                                << "Theirs"
                                                << "" << false << "" << QStringList{};
    }
    void updateMany_tellsOfWhatWasNotSent()
    {
        QFETCH(SyncItemStatus, stored);
        QFETCH(int, type);
        QFETCH(QString, title);
        QFETCH(QString, content);
        QFETCH(QString, incomingTitle);
        QFETCH(QString, incomingContent);
        QFETCH(bool, told);
        QFETCH(QString, keptTitle);
        QFETCH(QStringList, versions);
        const PageModel before = f->seed(PageSeed{.id = "p",
                                                  .story = "s1",
                                                  .type = type,
                                                  .title = title,
                                                  .content = content,
                                                  .sync = stored});
        // Another writer's page on this machine is not this writer's news.
        f->seed(PageSeed{.id = "q",
                         .story = "s1",
                         .author = "bob",
                         .content = "b",
                         .sync = SyncItemStatus::updated});
        Page incoming = before.toEntity();
        incoming.title = incomingTitle;
        incoming.content = incomingContent;
        Page other = f->page("q")->toEntity();
        other.content = "c";
        QVERIFY(testsupport::waitFor(f->pages.updateMany({incoming, other})).success);

        QStringList kept;
        const QList<PageVersion> list = *testsupport::waitFor(f->pages.getVersionList("p")).data;
        for (const PageVersion& v : list)
            kept << v.title + u": "_qs + v.content;
        QCOMPARE(kept, versions);
        const auto untold = [&] {
            return *testsupport::waitFor(f->pages.getUntoldReplacements("ann")).data;
        };
        const QList<ReplacedPage> replaced = untold();
        QCOMPARE(replaced.size(), told ? 1 : 0);
        // The rest follows one replacement from being told to the next, which needs a first one.
        if (!told)
            return;
        QCOMPARE(replaced.first().pageId, QStringLiteral("p"));
        // The page's title as it is now, next to the one that was replaced. The message to the
        // writer can name both.
        QCOMPARE(replaced.first().title, incomingTitle.trimmed());
        QCOMPARE(replaced.first().keptTitle, keptTitle);
        QCOMPARE(replaced.first().versionIds.size(), 1);

        // Told once, and only what was told: the next replacement is news.
        QVERIFY(testsupport::waitFor(f->pages.markReplacementsTold(replaced.first().versionIds))
                    .success);
        QCOMPARE(untold().size(), 0);
        Page again = f->page("p")->toEntity();
        // The clock has not moved since the last version, so this save records none. It is the
        // replacement that follows which must keep the text.
        again.content = "typed again";
        QVERIFY(testsupport::waitFor(f->pages.update(again)).success);
        again.content = "theirs again";
        QVERIFY(testsupport::waitFor(f->pages.updateMany({again})).success);
        const QList<ReplacedPage> next = untold();
        QCOMPARE(next.size(), 1);
        // The second replacement has a version of its own and does not bring the told one back.
        QVERIFY(!next.first().versionIds.contains(replaced.first().versionIds.first()));
    }

    void syncLists()
    {
        // One page for each list, and one of bob's that must stay out of ann's. "hard" is marked
        // deleted already, as a page in the bin is before it is removed for good.
        f->seed(PageSeed{.id = "new", .story = "s", .sync = SyncItemStatus::created});
        f->seed(PageSeed{.id = "changed", .story = "s", .sync = SyncItemStatus::updated});
        f->seed(PageSeed{.id = "soft", .story = "s"});
        f->seed(PageSeed{.id = "hard", .story = "s", .sync = SyncItemStatus::deleted});
        f->seed(
            PageSeed{.id = "bob", .story = "s", .author = "bob", .sync = SyncItemStatus::created});
        testsupport::waitFor(f->pages.delete_("soft", true));
        testsupport::waitFor(f->pages.delete_("hard", false));
        QCOMPARE(idsOf(*testsupport::waitFor(f->pages.getCreatedListForSync("ann")).data),
                 QStringList{"new"});
        QCOMPARE(idsOf(*testsupport::waitFor(f->pages.getUpdatedListForSync("ann")).data),
                 QStringList{"changed"});
        // A page deleted for good still goes to the account as deleted, until
        // the account has acknowledged that.
        QCOMPARE(*testsupport::waitFor(f->pages.getDeletedListForSync("ann")).data,
                 (QStringList{"soft", "hard"}));
        // The record is gone, and asking for it is a success without data. What the list of
        // deletions still knows comes from a separate record of removed items.
        const auto missing = testsupport::waitFor(f->pages.get("hard"));
        QVERIFY(missing.success && !missing.data);
        // The page had not been sent, yet its removal is listed too, and just for its own author.
        testsupport::waitFor(f->pages.delete_("bob", false));
        QCOMPARE(*testsupport::waitFor(f->pages.getDeletedListForSync("ann")).data,
                 (QStringList{"soft", "hard"}));
        QCOMPARE(*testsupport::waitFor(f->pages.getDeletedListForSync("bob")).data,
                 QStringList{"bob"});

        // Pulled again meanwhile, it is not brought back.
        Page incoming{.id = "hard", .author = User{.id = "ann"}, .story = Story{.id = "s"}};
        Page other{.id = "other", .author = User{.id = "ann"}, .story = Story{.id = "s"}};
        QVERIFY(testsupport::waitFor(f->pages.createMany({incoming, other})).success);
        QVERIFY(!f->page("hard"));
        QVERIFY(f->page("other"));

        // Acknowledged, neither goes again; the page in the bin stays there
        // with the time it went in.
        const std::optional<DateTime> binned = f->page("soft")->updated;
        // The two are acknowledged in different ways: "hard" loses its record of removal, while
        // "soft" still has a page, which leaves the list but not the bin.
        QVERIFY(testsupport::waitFor(f->pages.acknowledgeDeletions({"hard", "soft"})).success);
        QCOMPARE(*testsupport::waitFor(f->pages.getDeletedListForSync("ann")).data, QStringList());
        QCOMPARE(f->page("soft")->status, -1);
        QCOMPARE(f->page("soft")->updated, binned);
        QCOMPARE(*testsupport::waitFor(f->pages.getDeletedListForSync("bob")).data,
                 QStringList{"bob"});
        // What is left is the removal of bob's page, which no one has acknowledged yet.
        QCOMPARE(f->db->removedItems().count(), 1);
        // Emptied from the bin later, it is no deletion for the account.
        QVERIFY(testsupport::waitFor(f->pages.clearRestorePageList("ann", binIds("ann"))).success);
        QVERIFY(!f->page("soft"));
        QCOMPARE(*testsupport::waitFor(f->pages.getDeletedListForSync("ann")).data, QStringList());
    }

    // The acknowledgement marks a page synced only when the stored page is
    // still the one pushed: a change of any property since, even within the
    // same clock tick, keeps it updated and its stored text as it is. Texts
    // compare exactly (no normalisation, no case folding), outside the BMP too.
    void markSyncedIfUnchanged_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("change"); // what happens after the push
        QTest::addColumn<QString>("then");   // the text stored after the edit
        QTest::addColumn<bool>("marked");
        // The last two characters lie outside the BMP and take two UTF-16 units each.
        const QString chinese = u"窗外下着雨，城市的灯光在水面上闪烁。😀𠀀"_qs;
        QTest::newRow("unchanged") << chinese << ""
                                   << "" << true;
        QTest::newRow("long unchanged") << QString(300'000, u'字') + chinese << ""
                                        << "" << true;
        // Appends one character, so the lengths differ already. The rows below need a closer look.
        QTest::newRow("text edited") << chinese << "content" << chinese + u"x"_qs << false;
        // Both emoji have the same length and share their first UTF-16 unit, D83D. They differ in
        // the second, DE00 against DE01, so a comparison that stopped at the first would call them
        // equal.
        QTest::newRow("text of one character edited")
            << chinese << "content" << QString(chinese).replace(u"😀"_qs, u"😁"_qs) << false;
        QTest::newRow("case differs") << u"Abc"_qs << "content" << u"abc"_qs << false;
        // 100000 units each, equal up to the last one: a comparison of lengths or of a beginning
        // would not find the edit.
        QTest::newRow("same length, last unit differs")
            << QString(100'000, u'a') << "content" << QString(99'999, u'a') + u"b"_qs << false;
        QTest::newRow("title edited") << chinese << "title" << chinese << false;
        QTest::newRow("moved") << chinese << "order" << chinese << false;
    }
    void markSyncedIfUnchanged()
    {
        QFETCH(QString, stored);
        QFETCH(QString, change);
        QFETCH(QString, then);
        QFETCH(bool, marked);
        f->seed(PageSeed{.id = "p",
                         .story = "s",
                         .title = "t",
                         .content = stored,
                         .sync = SyncItemStatus::updated});
        // What is pushed is the page as the list gave it, and this same copy is what the
        // acknowledgement brings back for comparison.
        const QList<Page> pushed =
            *testsupport::waitFor(f->pages.getUpdatedListForSync("ann")).data;
        QCOMPARE(pushed.size(), 1);
        // The clock stands still: the edit's stamp equals the pushed one.
        if (change == u"content" || change == u"title") {
            // The edit starts from the pushed copy and changes one field. As the stamps are equal,
            // the field alone can tell the two apart.
            Page edit = pushed.first();
            if (change == u"content")
                edit.content = then;
            else
                edit.title = u"t2"_qs;
            edit.syncStatus = SyncItemStatus::updated;
            QVERIFY(testsupport::waitFor(f->pages.update(edit)).success);
        } else if (change == u"order") {
            // Puts the order straight into the record, which leaves the stamp and the sync status
            // as they were. The change can be seen in the order and nowhere else.
            f->db->write([&] {
                PageModel m = *f->page("p");
                m.order = 5;
                f->db->pages().put(m);
            });
        }
        // The answer names the pages that were marked. A page changed since is missing from it and
        // goes with the next push.
        const QStringList done = *testsupport::waitFor(f->pages.markSyncedIfUnchanged(pushed)).data;
        QCOMPARE(done, marked ? QStringList{"p"} : QStringList{});
        const PageModel after = *f->page("p");
        QCOMPARE(after.syncStatus, marked ? SyncItemStatus::synced : SyncItemStatus::updated);
        // Marking may not write the pushed text back over the newer one.
        QCOMPARE(after.content, change == u"content" ? then : stored);
        QCOMPARE(after.title, change == u"title" ? u"t2"_qs : u"t"_qs);
    }

    void ownCopies_areKnownAfterARestart_data()
    {
        QTest::addColumn<QString>("since"); // what happens after the copy went
        QTest::addColumn<QString>("copy");  // which copy the account sends back
        QTest::addColumn<bool>("own");
        QTest::addColumn<SyncItemStatus>("status");
        QTest::addColumn<QString>("text");
        const QString sent = u"窗外下着雨，the rain on the pane 🌧️"_qs;
        const QString typed = sent + u"\nand she wrote on"_qs;
        QTest::newRow("unchanged since") << ""
                                         << "sent" << true << SyncItemStatus::synced << sent;
        // The copy is known as this machine's own, but the page has moved on, so it stays updated
        // and the longer text is still to be sent.
        QTest::newRow("typed since") << "typed"
                                     << "sent" << true << SyncItemStatus::updated << typed;
        QTest::newRow("moved since") << "moved"
                                     << "sent" << true << SyncItemStatus::updated << sent;
        // The text differs from what was sent, so the copy is not this machine's, and taking own
        // copies leaves the page alone.
        QTest::newRow("another machine's copy")
            << ""
            << "elsewhere" << false << SyncItemStatus::updated << sent;
        // Both copies were kept as sent. As the second did not come back, the account may still
        // hold the first, so that one must still be known.
        QTest::newRow("the first of two copies sent, the second lost on the way")
            << "typed, sent again"
            << "sent" << true << SyncItemStatus::updated << typed;
        // Once the second copy has come back, the account holds that one. The first is an old
        // state and is no longer known.
        QTest::newRow("the first copy again after the second came back")
            << "typed, sent again, second back"
            << "sent" << false << SyncItemStatus::synced << typed;
        // The text from elsewhere replaced the page here, which ends the validity of the copy sent
        // before.
        QTest::newRow("a copy sent before another machine's change")
            << "changed elsewhere"
            << "sent" << false << SyncItemStatus::synced << u"elsewhere"_qs;
    }

    // What this machine sends of a page is kept with it: the account's copy
    // of it, brought back to a repository started anew on the same store (a
    // restart), is known for this machine's own. It marks the page synced
    // only when nothing changed since the copy went, and writes nothing over
    // it, keeps no version. A copy the account holds no longer (another
    // machine's change came since, or a later copy came back) is not.
    void ownCopies_areKnownAfterARestart()
    {
        QFETCH(QString, since);
        QFETCH(QString, copy);
        QFETCH(bool, own);
        QFETCH(SyncItemStatus, status);
        QFETCH(QString, text);
        // The same two texts as in the data function above. They must be changed together, since
        // the rows compare the stored text with them.
        const QString sent = u"窗外下着雨，the rain on the pane 🌧️"_qs;
        const QString typed = sent + u"\nand she wrote on"_qs;
        f->seed(PageSeed{.id = "p", .story = "s", .title = "Rain", .content = "rain"});
        const auto edit = [&](const QString& content) {
            Page page = f->page("p")->toEntity();
            page.content = content;
            page.syncStatus = SyncItemStatus::updated;
            QVERIFY(testsupport::waitFor(f->pages.update(page)).success);
        };
        const auto toSend = [&] {
            return *testsupport::waitFor(f->pages.getUpdatedListForSync("ann")).data;
        };
        // The order of a real push: edit, read the list, keep what is about to go. The copy is
        // kept before an answer can come back.
        edit(sent);
        const QList<Page> first = toSend();
        QVERIFY(testsupport::waitFor(f->pages.keepSent(first)).success);
        // Holds for three of the rows. The clock moves by 1 ms, so the second text also has a
        // later stamp than the copy sent.
        if (since.startsWith(u"typed")) {
            f->clock.advanceMs(1);
            edit(typed);
        }
        if (since.contains(u"sent again")) {
            const QList<Page> second = toSend();
            QVERIFY(testsupport::waitFor(f->pages.keepSent(second)).success);
            if (since.endsWith(u"back")) {
                // The running repository takes the second copy back, which marks the page synced
                // and settles the first copy along with it.
                const QStringList back = *testsupport::waitFor(f->pages.takeOwnCopies(second)).data;
                QCOMPARE(back, QStringList{"p"});
            }
        } else if (since == u"moved") {
            // Changes the order alone, behind the repository's back: the sync status is still
            // updated and the text is the one sent.
            f->db->write([&] {
                PageModel m = *f->page("p");
                m.order = 5;
                f->db->pages().put(m);
            });
        } else if (since == u"changed elsewhere") {
            Page theirs = f->page("p")->toEntity();
            theirs.content = u"elsewhere"_qs;
            theirs.syncStatus = SyncItemStatus::synced;
            QVERIFY(testsupport::waitFor(f->pages.updateMany({theirs})).success);
        }
        // Counted before the copy comes back, so that versions made by the steps above do not
        // matter.
        const qsizetype versions = versionTexts("p").size();

        // A second repository on the same store knows nothing from the memory of the first. What
        // it recognises must have been read from the database.
        PageReposityImpl restarted{f->local, nullptr, &f->dialog, f->clock};
        Page incoming = first.first();
        if (copy == u"elsewhere")
            incoming.content = u"the rain on the pane, written elsewhere"_qs;
        // The copy arrives as synced, with the sent text or, in one row, another. The page may
        // become synced by it just where nothing has changed since.
        incoming.syncStatus = SyncItemStatus::synced;
        const QStringList taken = *testsupport::waitFor(restarted.takeOwnCopies({incoming})).data;
        QCOMPARE(taken, own ? QStringList{"p"} : QStringList{});
        QCOMPARE(f->page("p")->syncStatus, status);
        QCOMPARE(f->page("p")->content, text);
        // An own copy replaces nothing and a foreign one is left for the ordinary update, so in
        // neither case is a version added here.
        QCOMPARE(versionTexts("p").size(), versions);
    }

    // A store that refuses to keep what was sent (a full disk) still lets
    // this run know it; a restart does not.
    void ownCopies_theStoreRefusedAreKnownToTheRun()
    {
        using testsupport::RefusingVfs;
        // Installed first, and the fixture made by init() is then replaced, so that the database
        // under test is opened with the refusing layer in place.
        RefusingVfs& disk = RefusingVfs::install();
        f = std::make_unique<testsupport::ReposityFixture>();
        f->seed(PageSeed{.id = "p",
                         .story = "s",
                         .title = "Rain",
                         .content = u"雨 rain"_qs,
                         .sync = SyncItemStatus::updated});
        const QList<Page> sent = *testsupport::waitFor(f->pages.getUpdatedListForSync("ann")).data;
        const int refused = disk.refusedWrites();
        // The disk is full just while the sent copy is kept. keepSent() still reports success,
        // because a push must not fail for want of this record.
        disk.setMode(RefusingVfs::Mode::full);
        QVERIFY(testsupport::waitFor(f->pages.keepSent(sent)).success);
        disk.setMode(RefusingVfs::Mode::pass);
        // Proves that a write was really refused. Without this the test would also pass if
        // keepSent() had written nothing at all.
        QVERIFY(disk.refusedWrites() > refused);
        PageReposityImpl restarted{f->local, nullptr, &f->dialog, f->clock};
        // The restarted repository is asked first. It does not know the copy and so leaves the
        // page as it is, still updated, for the one that does.
        QCOMPARE(*testsupport::waitFor(restarted.takeOwnCopies(sent)).data, QStringList{});
        QCOMPARE(*testsupport::waitFor(f->pages.takeOwnCopies(sent)).data, QStringList{"p"});
        QCOMPARE(f->page("p")->syncStatus, SyncItemStatus::synced);
    }

    // A push sends the lists in order: a new group created before its new
    // sub-page must come first, whatever its type or time.
    void syncLists_keepInsertionOrder_data()
    {
        QTest::addColumn<SyncItemStatus>("sync");
        QTest::newRow("created") << SyncItemStatus::created;
        QTest::newRow("updated") << SyncItemStatus::updated;
        QTest::newRow("deleted") << SyncItemStatus::deleted;
    }
    void syncLists_keepInsertionOrder()
    {
        QFETCH(SyncItemStatus, sync);
        // The deleted list is tested with pages that are in the bin, the other two with live ones.
        const int status = sync == SyncItemStatus::deleted ? -1 : 0;
        // Groups stand at both ends, with the sub-page between them. Sorting by type would bring
        // the two groups together, and sorting by newest first would turn the list around.
        f->seed(PageSeed{.id = "group", .story = "s", .status = status, .type = 1, .sync = sync});
        f->seed(
            PageSeed{.id = "sub", .story = "s", .parent = "group", .status = status, .sync = sync});
        f->seed(PageSeed{.id = "later", .story = "s", .status = status, .type = 1, .sync = sync});
        const QStringList expected{"group", "sub", "later"};
        // The deleted list answers with ids, so it is compared directly, while the other two give
        // pages.
        if (sync == SyncItemStatus::created)
            QCOMPARE(idsOf(*testsupport::waitFor(f->pages.getCreatedListForSync("ann")).data),
                     expected);
        else if (sync == SyncItemStatus::updated)
            QCOMPARE(idsOf(*testsupport::waitFor(f->pages.getUpdatedListForSync("ann")).data),
                     expected);
        else
            QCOMPARE(*testsupport::waitFor(f->pages.getDeletedListForSync("ann")).data, expected);
    }

    // A record stored with null texts (by an older program) has empty texts:
    // the empty search finds it and counts it.
    void search_emptyKeywordFindsNullTexts()
    {
        f->seed(PageSeed{.id = "plain", .story = "s", .content = "words"});
        f->seed(PageSeed{.id = "nulls", .story = "s"});
        {
            // Sets the NULLs by plain SQL on the fixture's own connection, found by its file path.
            // The false keeps the lookup from opening connections, and the block lets go of the
            // handles before the search.
            QSqlDatabase db;
            for (const QString& name : QSqlDatabase::connectionNames())
                if (QSqlDatabase::database(name, false).databaseName() == f->db->path())
                    db = QSqlDatabase::database(name, false);
            QSqlQuery q(db);
            QVERIFY(q.exec(
                R"(UPDATE "Page" SET "title" = NULL, "content" = NULL WHERE "id" = 'nulls')"));
        }
        const auto r =
            *testsupport::waitFor(f->pages.search({.userId = "ann", .keyword = "", .limit = 100}))
                 .data;
        // In SQL a comparison with NULL is not true, so a condition on the bare columns would drop
        // this record. The items and the total must both treat NULL as an empty text.
        QCOMPARE(idsOf(r.items), (QStringList{"plain", "nulls"}));
        QCOMPARE(r.total, 2);
    }

    void getListFromJson()
    {
        // One record is wrapped in "data" and one is bare, and both forms are read. The story
        // comes as an id alone and becomes a story that holds just that id.
        const QList<Page> pages = f->pages.getListFromJson(
            {R"({"data": {"_id": "a", "title": "T", "story": "s1"}})", R"({"_id": "b"})"});
        QCOMPARE(idsOf(pages), (QStringList{"a", "b"}));
        QCOMPARE(pages.first().story->id, QString("s1"));
        // Without a status in the JSON the page starts as created. A caller that takes pages from
        // the account sets the status itself.
        QCOMPARE(pages.first().syncStatus, SyncItemStatus::created);
        // "[1]" is valid JSON but no object, and is refused with an exception at the call, before
        // a task exists.
        QVERIFY_THROWS_EXCEPTION(TypeError, f->pages.getListFromJson({"[1]"}));
    }
};

// Runs with a QCoreApplication and no window system. The moc file included after it is needed
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPageReposity)
#include "tst_page_reposity.moc"
