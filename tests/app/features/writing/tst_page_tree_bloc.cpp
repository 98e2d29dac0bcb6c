/*
 * Runs the page tree bloc against a seeded store and compares what it publishes with trees written
 * as short text. Each test row gets a fresh Tree, which owns the store, the use cases, the bloc
 * and a list of the states published so far. Tests add events, wait in settle() for the work those
 * events start, and then read the current state or the list. Store changes are made through the
 * bloc's own operations or behind its back, and a fetch, a refresh or a sync notice then makes the
 * bloc read again.
 */
#include "app/features/writing/page_tree_bloc.h"
#include "app/features/writing/writing_fixture.h"
#include "support/tree_text.h"

#include <QSignalSpy>
#include <QTest>

using testsupport::NotebookSeed;
using testsupport::PageSeed;
using testsupport::StorySeed;

// deleting_data() keeps values of this enum in a QTest column and deleting() fetches them back by
// type, which goes through Qt's metatype system.
Q_DECLARE_METATYPE(WritingItemType)

namespace {

// ann's notebook "nb" with stories s0 and s1 (s1 holds pages, a group with a
// sub-page, a page with two sub-pages, and a page and a story in the bin),
// and her default notebook with story d1; bob has a story of his own.
struct Tree {
    // Members are built in the order they are declared and destroyed in reverse. The store
    // therefore comes first, the use cases built from it next, and the bloc that takes them all
    // after those. Moving the bloc up would hand it objects that are not constructed yet.
    testsupport::ReposityFixture f;
    GetPageListByParentUseCase byParent{f.pages};
    GetStoryListByNotebookUseCase stories{f.stories};
    GetPageListByStoryUseCase byStory{f.pages};
    GetWritingItemUseCase get{f.notebooks, f.stories, f.pages};
    DeleteWritingItemUseCase remove{f.notebooks, f.stories, f.pages};
    CreateWritingItemUseCase create{f.notebooks, f.stories, f.pages};
    UpdateWritingItemUseCase update{f.notebooks, f.stories, f.pages};
    GetNotebookListByUserUseCase notebooks{f.notebooks};
    ExportPageUseCase exportPage{f.pages};
    ExportStoryUseCase exportStory{f.stories};
    ExportNotebookUseCase exportNotebook{f.notebooks};
    GetOnDemandPageListUseCase onDemand{f.pages, f.stories};
    // The bloc gets a function that reads this member at the time of the call, so the member has
    // to be declared before the bloc and live as long as it does.
    QString user = "ann";
    PageTreeBloc bloc{byParent,   stories,     byStory,        get,
                      remove,     create,      update,         notebooks,
                      exportPage, exportStory, exportNotebook, onDemand,
                      [this] { return user; }};
    // Each published state in order. Tests that count or inspect states clear the list first, so
    // that those of their own preparation are left out.
    QList<PageTreeState> seen;

    Tree()
    {
        f.seed(NotebookSeed{.id = "nb", .title = "Novels"});
        // Siblings are seeded out of order on purpose: s1 (order 1) before s0 (order 0), A before
        // B, K2 before K1. A tree that followed the order of insertion would not match the
        // expected texts.
        f.seed(StorySeed{.id = "s1", .notebook = "nb", .order = 1, .title = "One"});
        f.seed(StorySeed{.id = "s0", .notebook = "nb", .order = 0, .title = "Zero"});
        // Status -1 puts an item in the bin. The story sx, the page X and the sub-page KX are
        // stored that way and must be absent from each expected tree.
        f.seed(StorySeed{.id = "sx", .notebook = "nb", .status = -1, .order = 2});
        f.seed(PageSeed{.id = "A", .story = "s1", .order = 1, .title = "A"});
        f.seed(PageSeed{.id = "B", .story = "s1", .order = 0, .title = "B"});
        f.seed(PageSeed{.id = "G", .story = "s1", .type = 1, .order = 2, .title = "G"});
        f.seed(PageSeed{.id = "G1", .story = "s1", .parent = "G", .title = "G1"});
        f.seed(PageSeed{.id = "P", .story = "s1", .order = 3, .title = "P"});
        f.seed(PageSeed{.id = "K2", .story = "s1", .parent = "P", .order = 1, .title = "K2"});
        f.seed(PageSeed{.id = "K1", .story = "s1", .parent = "P", .order = 0, .title = "K1"});
        f.seed(PageSeed{.id = "X", .story = "s1", .status = -1, .order = 4, .title = "X"});
        f.seed(PageSeed{.id = "KX", .story = "s1", .parent = "P", .status = -1, .order = 2});
        // A story seeded without a notebook belongs to its author's default notebook, as d1 does
        // here for ann and "bobs" below for bob.
        f.seed(StorySeed{.id = "d1", .title = "Default"});
        f.seed(PageSeed{.id = "D", .story = "d1", .title = "D"});
        f.seed(PageSeed{
            .id = "C", .story = "d1", .order = 1, .title = "C", .sync = SyncItemStatus::onDemand});
        f.seed(StorySeed{.id = "bobs", .author = "bob", .title = "bobs"});
        // The listener keeps a bare pointer to this Tree, so the Tree must not be moved and no
        // work may still be publishing when it is destroyed; cleanup() waits for that.
        bloc.listen(&bloc,
                    [this](const PageTreeState&, const PageTreeState& next) { seen << next; });
    }

    bool settle() { return testsupport::settle(bloc); }

    // Adds one fetch and waits for it. The result only says whether the bloc came to rest, so
    // callers still have to check the state it ended in.
    bool fetch(const QString& pageId, const QString& notebookId, const QString& userId)
    {
        bloc.add(PageTreeFetched{.pageId = pageId, .notebookId = notebookId, .userId = userId});
        return settle();
    }
};

// The tree as text; "#" marks a group, "~" a page whose content is on the
// account.
QString render(const PageTreeNodes& nodes)
{
    // The shared renderer writes the key, "=label" when the label differs from the key, "+" for an
    // open row and the children in brackets. The callback adds the marks that depend on page data,
    // so a new group shows as "id=Group#".
    return testsupport::renderTree<PageTreeNode>(nodes, [](const PageTreeValue::Node& node) {
        QString marks;
        if (node.data.pageType == PageType::group)
            marks += u'#';
        if (node.data.isOnDemand)
            marks += u'~';
        return marks;
    });
}

// Follows from the seeds sorted by order: s0 (0), s1 (1), and inside s1 B (0), A (1), G (2), P
// (3). P holds K1 (0) before K2 (1). X, KX and sx are in the bin and drop out, and no row carries
// "+", so nothing is open.
const QString nbTree = QStringLiteral("s0=Zero s1=One(B A G#(G1) P(K1 K2))");
const QString defaultTree = QStringLiteral("d1=Default(D C~)");

} // namespace

// The page tree built from the real store, the events that show an edited
// tree, and the plain operations the tree's actions call.
class TestPageTreeBloc : public QObject {
    Q_OBJECT

    std::unique_ptr<Tree> t;

  private slots:
    // QTest calls this before each data row as well as before each plain test, so edits to the
    // store never reach the next row.
    void init() { t = std::make_unique<Tree>(); }
    void cleanup()
    {
        // A test may end with a build still running. Waiting here keeps that build from publishing
        // into a Tree that is being destroyed.
        QVERIFY(t->settle());
        t.reset();
    }

    void build_data()
    {
        QTest::addColumn<QString>("pageId");
        QTest::addColumn<QString>("notebookId");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("tree");
        QTest::addColumn<QString>("notebook"); // "id title"

        QTest::newRow("a notebook") << ""
                                    << "nb"
                                    << "ann" << nbTree << "nb Novels";
        // The page id alone is enough: with notebook and user left empty, the build finds nb
        // through the story that K1 belongs to.
        QTest::newRow("around a sub-page") << "K1"
                                           << ""
                                           << "" << nbTree << "nb Novels";
        // The default notebook has neither id nor title, so the joined "id title" text is a single
        // space.
        QTest::newRow("around a page of the default notebook") << "D"
                                                               << ""
                                                               << "" << defaultTree << " ";
        QTest::newRow("the default notebook of a user") << ""
                                                        << ""
                                                        << "ann" << defaultTree << " ";
        QTest::newRow("another user's default notebook") << ""
                                                         << ""
                                                         << "bob"
                                                         << "bobs"
                                                         << " ";
        // With no page, notebook or user there is nothing to read, yet the fetch still ends as
        // loaded, with an empty tree.
        QTest::newRow("nobody") << ""
                                << ""
                                << ""
                                << ""
                                << " ";
        // No stored page has the id "zz", so the build falls back on the notebook named in the
        // event. The id still becomes the selection, as build() checks for each row.
        QTest::newRow("a missing page keeps the event's notebook")
            << "zz"
            << "nb"
            << "ann" << nbTree << "nb Novels";
        // An unknown notebook keeps its id in the state, with an empty title and no stories. The
        // expected text therefore ends in a space.
        QTest::newRow("a missing notebook") << ""
                                            << "gone"
                                            << "ann"
                                            << ""
                                            << "gone ";
    }
    void build()
    {
        QFETCH(QString, pageId);
        QFETCH(QString, notebookId);
        QFETCH(QString, userId);
        QFETCH(QString, tree);
        QFETCH(QString, notebook);
        QVERIFY(t->fetch(pageId, notebookId, userId));
        const PageTreeState& s = t->bloc.state();
        QCOMPARE(s.status, PageTreeStatus::loaded);
        QCOMPARE(render(s.treeList), tree);
        QCOMPARE(s.notebook.id + u' ' + s.notebook.title, notebook);
        QCOMPARE(s.selectedPageId, pageId);
        // A build leaves this field unset. It is PageTreeReloaded that fills it, as
        // editedTreesShowWithoutTheStore() shows.
        QVERIFY(!s.updated);
    }

    void nodesCarryWhatTheViewsNeed()
    {
        // Only s1 gets an icon of its own, written straight to the store before the fetch. No icon
        // is set on s0 here, and it must show the book.
        t->f.db->write([&] {
            auto story = *t->f.story("s1");
            story.emojiIcon = QStringLiteral("🐉");
            t->f.db->stories().put(story);
        });
        QVERIFY(t->fetch("", "nb", "ann"));
        const PageTreeValue tree{t->bloc.state().treeList, {}};
        const auto s0 = tree.find("s0")->data;
        QCOMPARE(s0.icon, QString("📖"));
        QCOMPARE(tree.find("s1")->data.icon, QString("🐉"));
        QCOMPARE(s0.type, WritingItemType::story);
        QCOMPARE(s0.parentId, QString());
        // The parent flag says that a row has children, not that it is inside another one: s0 has
        // no pages and s1 has some. The same holds for P and A further down.
        QVERIFY(!tree.find("s0")->parent);
        QVERIFY(tree.find("s1")->parent);

        const auto p = *tree.find("P");
        QCOMPARE(p.label, QString("P"));
        QVERIFY(p.parent);
        QCOMPARE(p.data.type, WritingItemType::page);
        // P is not a child although its parentId is s1. The flag is set for pages below another
        // page or a group, such as G1, while parentId names the story for pages at its top level.
        QVERIFY(!p.data.isChild);
        QCOMPARE(p.data.parentId, QString("s1"));
        QCOMPARE(p.data.order, 3);
        QCOMPARE(p.data.syncStatsus, SyncItemStatus::synced);
        QVERIFY(!tree.find("A")->parent);

        const auto g1 = tree.find("G1")->data;
        QVERIFY(g1.isChild);
        QCOMPARE(g1.parentId, QString("G"));
        QCOMPARE(g1.pageType, PageType::page);
        QCOMPARE(tree.find("G")->data.pageType, PageType::group);
        for (const auto& node : t->bloc.state().treeList)
            QVERIFY(!node.expanded);
    }

    // A build that throws (here a stored page whose type no version knows)
    // still ends in a loaded tree, with the stories built before it.
    void aBrokenStoreStillEndsLoaded()
    {
        // The bad page makes the build of s1 fail. Since s0 sorts before s1 it is finished by
        // then, which is why the expected tree is "s0=Zero" and not empty.
        t->f.seed(PageSeed{.id = "bad", .story = "s1", .type = 9});
        // Has to be set up before the fetch that logs the message. QTest also fails the test if
        // the message never arrives, so this line checks that the failure is logged.
        QTest::ignoreMessage(QtCriticalMsg, "page tree: the tree could not be built");
        QVERIFY(t->fetch("", "nb", "ann"));
        QCOMPARE(t->bloc.state().status, PageTreeStatus::loaded);
        QCOMPARE(render(t->bloc.state().treeList), QString("s0=Zero"));
        QCOMPARE(t->bloc.state().notebook.id, QString("nb"));
    }

    // Of builds that overlap, the one asked for last is the one shown, and
    // the older one never shows at all.
    void theLatestBuildWins()
    {
        // There is no settle() between the two events, so the second arrives while the first build
        // is under way. Waiting in between would make two builds in a row, and both would be
        // shown.
        t->bloc.add(PageTreeFetched{.notebookId = "nb", .userId = "ann"});
        t->bloc.add(PageTreeFetched{.pageId = "D"});
        QVERIFY(t->settle());
        QStringList loaded;
        for (const PageTreeState& s : t->seen)
            if (s.status == PageTreeStatus::loaded)
                loaded << render(s.treeList);
        // Comparing the whole list rather than the last state catches a late result of the first
        // build: it would add nbTree as a second entry, before or after this one.
        QCOMPARE(loaded, QStringList{defaultTree});
    }

    // A sign-out drops the shown tree and every build begun before it: no
    // story or title of the signed-out writer comes back when it answers.
    void aSignOutDropsTheTreeAndTheBuildsUnderWay_data()
    {
        QTest::addColumn<bool>("shownBefore");
        QTest::newRow("a build under way") << false;
        QTest::newRow("a tree shown and a build under way") << true;
    }
    void aSignOutDropsTheTreeAndTheBuildsUnderWay()
    {
        QFETCH(bool, shownBefore);
        if (shownBefore) {
            QVERIFY(t->fetch("A", "", ""));
            QCOMPARE(render(t->bloc.state().treeList), nbTree);
        }
        // The page D starts a build of the other notebook, and the sign-out follows at once. If
        // that build were still published, the state would hold defaultTree instead of being
        // empty.
        t->bloc.add(PageTreeFetched{.pageId = "D"});
        t->bloc.signOut();
        QVERIFY(t->settle());
        QCOMPARE(t->bloc.state(), PageTreeState{});
        // A sync that names the signed-out writer's stories builds nothing.
        t->bloc.followSync(SyncAppliedPages{.storyIds = {"s1", "d1"}});
        // Without this wait the comparison could run before a wrongly started read had published
        // anything, and the test would pass for the wrong reason.
        QVERIFY(t->settle());
        QCOMPARE(t->bloc.state(), PageTreeState{});
    }

    // Each row first fetches with the first two columns and then refreshes with the target. The
    // last two columns describe the state after the refresh, whose source is the target page, else
    // the selected page, else the notebook on show.
    void refresh_data()
    {
        QTest::addColumn<QString>("pageId");
        QTest::addColumn<QString>("notebookId");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("tree");
        QTest::addColumn<QString>("selected");
        // The rows shown open around the selected page stay open.
        QTest::newRow("around the selected page")
            << "K1"
            << ""
            << "" << QStringLiteral("s0=Zero s1=One+(B A G#(G1) P+(K1+ K2))") << "K1";
        // The target replaces both the selection K1 and the notebook on show. The new tree is
        // drawn with no row open, unlike the row above, where s1, P and K1 itself are open.
        QTest::newRow("around a target page") << "K1"
                                              << ""
                                              << "D" << defaultTree << "D";
        QTest::newRow("nothing selected: the notebook on show") << ""
                                                                << "nb"
                                                                << "" << nbTree << "";
        QTest::newRow("nothing selected: the default notebook") << ""
                                                                << ""
                                                                << "" << defaultTree << "";
    }
    void refresh()
    {
        QFETCH(QString, pageId);
        QFETCH(QString, notebookId);
        QFETCH(QString, target);
        QFETCH(QString, tree);
        QFETCH(QString, selected);
        QVERIFY(t->fetch(pageId, notebookId, "ann"));
        t->f.seed(PageSeed{.id = "new", .story = "zz"}); // in no story shown
        t->bloc.add(PageTreeRefresh{.targetPageId = target});
        QVERIFY(t->settle());
        QCOMPARE(render(t->bloc.state().treeList), tree);
        QCOMPARE(t->bloc.state().selectedPageId, selected);
    }

    // The open page's story was deleted for good: a later refresh (a page
    // restored from the bin, say) stays on the notebook on show, every time.
    void aRefreshAfterTheSelectedPageWentStaysOnTheNotebook_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("story"); // deleted with its pages
        QTest::addColumn<QString>("tree");
        QTest::addColumn<QString>("notebook");
        // K1 goes together with s1, so the refresh can no longer find the notebook through the
        // selected page. It has to use the notebook already in the state, where s0 is left.
        QTest::newRow("a notebook") << "K1"
                                    << "s1"
                                    << "s0=Zero"
                                    << "nb";
        QTest::newRow("the default notebook") << "D"
                                              << "d1"
                                              << "d2=Second"
                                              << "";
    }
    void aRefreshAfterTheSelectedPageWentStaysOnTheNotebook()
    {
        QFETCH(QString, selected);
        QFETCH(QString, story);
        QFETCH(QString, tree);
        QFETCH(QString, notebook);
        // Gives the default notebook a story that outlives d1. It has no notebook, so the row
        // about nb is not affected by it.
        t->f.seed(StorySeed{.id = "d2", .order = 1, .title = "Second"});
        // Only the page id is passed, so the notebook that later refreshes rely on must have been
        // put into the state by this build.
        QVERIFY(t->fetch(selected, "", ""));
        QVERIFY(testsupport::waitFor(t->bloc.deleteItem(story, WritingItemType::story)).success);
        // The second round starts from the state the first one left. A refresh that found the
        // notebook once but did not keep it would pass the first round and fail the second.
        for (int round = 0; round < 2; ++round) {
            t->bloc.add(PageTreeRefresh{});
            QVERIFY(t->settle());
            QCOMPARE(t->bloc.state().status, PageTreeStatus::loaded);
            QCOMPARE(t->bloc.state().notebook.id, notebook);
            QCOMPARE(render(t->bloc.state().treeList), tree);
        }
    }

    void editedTreesShowWithoutTheStore()
    {
        QVERIFY(t->fetch("", "nb", "ann"));
        const PageTreeValue tree{t->bloc.state().treeList, {}};
        // Yields a node list in which s1, P and K2 itself are open, the rows on the path to K2.
        // The unopened list is still in tree.nodes, and the later events use it to close the rows
        // again.
        const PageTreeNodes opened = tree.expandedTo("K2");
        t->seen.clear();

        t->bloc.add(PageSelected{.pageId = "K2", .treeList = opened});
        t->bloc.add(PageTreeReloaded{.treeList = opened});
        t->bloc.add(PageTreeReloaded{.treeList = opened});
        t->bloc.add(PageTreeReloaded{.treeList = tree.nodes, .selectedPageId = "A"});
        t->bloc.add(PageSelected{.pageId = "B", .treeList = tree.nodes});
        t->bloc.add(NotebookUpdated{.notebook = Notebook{.title = "Renamed", .id = "nb"}});
        QVERIFY(t->settle());

        // Six events must give exactly six states. A build would add a loading state and a loaded
        // one, so the count also shows that none of these events starts a build.
        QCOMPARE(t->seen.size(), 6);
        QCOMPARE(render(t->seen[0].treeList), QString("s0=Zero s1=One+(B A G#(G1) P+(K1 K2+))"));
        QCOMPARE(t->seen[0].selectedPageId, QString("K2"));
        QVERIFY(!t->seen[0].updated);
        // The same list reloaded twice is two states; the selection stays.
        QVERIFY(t->seen[1].updated && t->seen[2].updated);
        // The two reloads carry equal lists and the same selection, so this field is what tells
        // the second state from the first.
        QVERIFY(*t->seen[1].updated != *t->seen[2].updated);
        QCOMPARE(t->seen[2].selectedPageId, QString("K2"));
        QCOMPARE(t->seen[3].selectedPageId, QString("A"));
        QCOMPARE(render(t->seen[3].treeList), nbTree);
        // Selecting a page unsets the mark that the reload before it had left.
        QVERIFY(!t->seen[4].updated);
        QCOMPARE(t->seen[5].status, PageTreeStatus::notebookUpdated);
        QCOMPARE(t->seen[5].notebook.title, QString("Renamed"));
        // A notebook update replaces the notebook and the status and leaves the rows as they were.
        QCOMPARE(t->seen[5].treeList, t->seen[4].treeList);
    }

    // A sync that changed the shown tree: it is read again without the
    // placeholder, the selection and the open rows kept; a sync of other
    // stories and notebooks publishes nothing.
    void followsASyncQuietly()
    {
        QVERIFY(t->fetch("", "nb", "ann"));
        const PageTreeValue tree{t->bloc.state().treeList, {}};
        t->bloc.add(PageSelected{.pageId = "K2", .treeList = tree.expandedTo("K2")});
        QVERIFY(t->settle());
        // From here the store changes without the bloc being told: A is renamed, B is deleted and
        // N is added with order 5, behind P. The bloc learns of it only through followSync().
        Page renamed = t->f.page("A")->toEntity();
        renamed.title = QStringLiteral("A2");
        QVERIFY(testsupport::waitFor(t->f.pages.updateMany({renamed})).success);
        testsupport::waitFor(t->f.pages.deleteMany({QStringLiteral("B")}));
        t->f.seed(PageSeed{.id = "N", .story = "s1", .order = 5, .title = "N"});
        t->seen.clear();

        // Neither d1 nor "other" is part of the notebook on show, so this sync must not publish a
        // state.
        t->bloc.followSync(SyncAppliedPages{.storyIds = {"d1"}, .notebookIds = {"other"}});
        QVERIFY(t->settle());
        QCOMPARE(t->seen.size(), 0);

        t->bloc.followSync(SyncAppliedPages{.pageIds = {"A", "B", "N"}, .storyIds = {"s1"}});
        QVERIFY(t->settle());
        // One state and not two: a fetch would publish loading first, and the views would swap the
        // tree for a placeholder.
        QCOMPARE(t->seen.size(), 1);
        QCOMPARE(t->seen[0].status, PageTreeStatus::loaded);
        // A shows as "A=A2" because its label now differs from its key, B is gone and N comes
        // last. The plus signs on s1, P and K2 were set by the selection above and have to survive
        // the new read.
        QCOMPARE(render(t->seen[0].treeList), QString("s0=Zero s1=One+(A=A2 G#(G1) P+(K1 K2+) N)"));
        QCOMPARE(t->seen[0].selectedPageId, QString("K2"));
        QCOMPARE(t->seen[0].notebook.title, QString("Novels"));

        // The same sync again changes nothing on show.
        t->bloc.followSync(SyncAppliedPages{.storyIds = {"s1"}});
        QVERIFY(t->settle());
        QCOMPARE(t->seen.size(), 1);

        // The shown notebook renamed elsewhere.
        Notebook notebook = t->f.notebook("nb")->toEntity();
        notebook.title = QStringLiteral("Poems");
        QVERIFY(testsupport::waitFor(t->f.notebooks.updateMany({notebook})).success);
        // Names the notebook and no story. The title must change while the rows stay equal to
        // those of the state before.
        t->bloc.followSync(SyncAppliedPages{.notebookIds = {"nb"}});
        QVERIFY(t->settle());
        QCOMPARE(t->seen.size(), 2);
        QCOMPARE(t->seen[1].notebook.title, QString("Poems"));
        QCOMPARE(t->seen[1].treeList, t->seen[0].treeList);
    }

    // A sync during a build, which may have read the store before the sync
    // wrote it: the tree follows it once the build is shown.
    void aSyncDuringABuildIsFollowedAfterIt()
    {
        QSignalSpy synced(&t->bloc, &PageTreeBloc::itemsSynced);
        t->bloc.add(PageTreeFetched{.notebookId = "nb", .userId = "ann"});
        // Read before any settle(), so loading has to be published while the event is being added.
        // It also proves that the sync below arrives during the build.
        QCOMPARE(t->bloc.state().status, PageTreeStatus::loading);
        t->f.seed(PageSeed{.id = "N", .story = "s0", .title = "N"});
        t->bloc.followSync(SyncAppliedPages{.pageIds = {"N"}, .storyIds = {"s0"}});
        // The signal is sent from within followSync(), even with a build under way. Only the new
        // read of the tree waits for the build to end.
        QCOMPARE(synced.size(), 1);
        QVERIFY(t->settle());
        // N was seeded after the build had begun. Its place under s0 is certain only if the tree
        // is read again after the build.
        QCOMPARE(render(t->bloc.state().treeList),
                 QString("s0=Zero(N) s1=One(B A G#(G1) P(K1 K2))"));
        QCOMPARE(t->bloc.state().status, PageTreeStatus::loaded);
    }

    void createdItemsAppearInTheNextBuild()
    {
        // The spaces around the title are trimmed, and the empty icon is stored as the book, as
        // the next checks show. The trimmed title appears in the expected tree below.
        const auto story = testsupport::waitFor(t->bloc.createStory("", "nb", " Three ", "ann"));
        QVERIFY(story.success && story.data);
        QCOMPARE(story.data->emojiIcon.value_or(""), QString("📖"));
        const QString s = story.data->id;
        const auto page = testsupport::waitFor(t->bloc.createPage(s, "Top", "ann"));
        const auto group = testsupport::waitFor(t->bloc.createGroup(s, "Group", "ann"));
        // The last argument names the parent page and is left out for pages at the top level of
        // the story, as with "Top".
        const auto sub = testsupport::waitFor(t->bloc.createPage(s, "Sub", "ann", page.data->id));
        QVERIFY(page.data && group.data && sub.data);
        QVERIFY(t->fetch("", "nb", "ann"));
        // The new ids are known only at run time, so the text is filled in from the results. They
        // differ from the titles, hence the "id=title" form. The new story follows s1, and inside
        // it "Top" precedes "Group", the order in which they were created.
        const QString expected = QStringLiteral("%1 %2=Three(%3=Top(%4=Sub) %5=Group#)")
                                     .arg(nbTree, s, page.data->id, sub.data->id, group.data->id);
        QCOMPARE(render(t->bloc.state().treeList), expected);

        const auto notebook =
            testsupport::waitFor(t->bloc.createNotebook("", "ocean", "Poems", "ann"));
        QVERIFY(notebook.data);
        const auto listed = testsupport::waitFor(t->bloc.getNotebookList("ann"));
        // The notebook just created is listed ahead of the seeded one.
        QCOMPARE(testsupport::idsOf(*listed.data), (QStringList{notebook.data->id, "nb"}));
    }

    // Links and drafts are drawn as group rows and edited with the group
    // dialog: a new title keeps their content and status.
    void editingAGroupRowKeepsItsContent_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("group") << int(PageType::group);
        QTest::newRow("link") << int(PageType::externalLink);
        QTest::newRow("draft") << int(PageType::draft);
    }
    void editingAGroupRowKeepsItsContent()
    {
        QFETCH(int, type);
        // The address is stored as content in all three rows. A dialog that saved a fresh group
        // instead of changing the stored page would lose it, and the type along with it.
        t->f.seed(PageSeed{.id = "R",
                           .story = "s1",
                           .type = type,
                           .title = "Old",
                           .content = "https://example.org"});
        QVERIFY(testsupport::waitFor(t->bloc.updateGroup("R", " New ")).success);
        const auto stored = *t->f.page("R");
        QCOMPARE(stored.title, QString("New"));
        QCOMPARE(stored.content, QString("https://example.org"));
        QCOMPARE(stored.type, type);
        QCOMPARE(stored.status, 0);
        // The edit has to be marked as not yet synced, or the new title would look the same as one
        // already on the account.
        QCOMPARE(stored.syncStatus, SyncItemStatus::updated);
        // An id that is not stored gives a result without success, which the caller has to check.
        QVERIFY(!testsupport::waitFor(t->bloc.updateGroup("zz", "x")).success);
    }

    void updatesOfStoriesAndNotebooks()
    {
        // Both calls take plain strings in an order of their own: icon, id, title for a story, and
        // id, style, title after a leading empty string for a notebook. Swapped arguments would
        // still compile, and the checks below would catch them.
        QVERIFY(testsupport::waitFor(t->bloc.updateStory("🐉", "s1", " Uno ")).success);
        QVERIFY(testsupport::waitFor(t->bloc.updateNotebook("", "nb", "ocean", "Tales")).success);
        QCOMPARE(t->f.story("s1")->title, QString("Uno"));
        QCOMPARE(*t->f.story("s1")->emojiIcon, QString("🐉"));
        // The update passes no notebook, so the story must keep the one it is in.
        QCOMPARE(t->f.story("s1")->notebook->id, QString("nb"));
        QCOMPARE(t->f.notebook("nb")->title, QString("Tales"));
        QCOMPARE(*t->f.notebook("nb")->style, QString("ocean"));
        QCOMPARE(t->f.notebook("nb")->syncStatus, SyncItemStatus::updated);
    }

    void deleting_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<WritingItemType>("type");
        QTest::addColumn<QString>("bin");  // ids in the bin afterwards
        QTest::addColumn<QString>("gone"); // ids no longer stored
        // Pages are only marked with status -1 and stay in the store, while deleting a story or a
        // notebook removes it with what it holds. That is why each row fills just one of the two
        // id columns.
        QTest::newRow("a page goes to the bin with its sub-pages")
            << "P" << WritingItemType::page << "P K1 K2"
            << "";
        QTest::newRow("a story goes for good") << "s1" << WritingItemType::story << ""
                                               << "s1 A P K1";
        QTest::newRow("a notebook goes for good") << "nb" << WritingItemType::notebook << ""
                                                  << "nb s0 s1 A";
    }
    void deleting()
    {
        QFETCH(QString, id);
        QFETCH(WritingItemType, type);
        QFETCH(QString, bin);
        QFETCH(QString, gone);
        QVERIFY(testsupport::waitFor(t->bloc.deleteItem(id, type)).success);
        // Splitting an empty text would otherwise give one empty id, and looking that up would
        // fail rows that expect nothing in the bin.
        for (const QString& page : bin.split(u' ', Qt::SkipEmptyParts))
            QCOMPARE(t->f.page(page)->status, -1);
        // The column mixes pages, stories and notebooks, so each id is looked up in all three
        // stores. The message names the id that was still found.
        for (const QString& item : gone.split(u' ', Qt::SkipEmptyParts))
            QVERIFY2(!t->f.page(item) && !t->f.story(item) && !t->f.notebook(item),
                     qPrintable(item));
    }
};

// Runs under a QCoreApplication, so no window system is needed. The test class is declared in this
// source file, which is why the moc output is included below it.
QTEST_GUILESS_MAIN(TestPageTreeBloc)
#include "tst_page_tree_bloc.moc"
