/*
 * Drives the page tree by mouse, keyboard, row menus and dialogs, then compares the tree widget,
 * its model and controller, the writing state and the store with what the action should have left
 * there. Every test builds its own Panel, a seeded workspace with the view in its window, so no
 * state passes from one test to the next. A test acts, waits on settle(), and then looks. Toasts,
 * closing dialogs and focus can arrive later still, so those checks mostly poll with the QTRY
 * macros. Failures and cancelled dialogs are brought about by setting the fixture's remote, save
 * dialog and online flag before the action.
 */
#include "app/features/writing/page_tree_model.h"
#include "app/features/writing/widgets/page_tree_actions.h"
#include "app/features/writing/widgets/page_tree_view.h"
#include "app/widgets/buttons/hover_icon_button.h"
#include "app/widgets/dialog/confirm_dialog.h"
#include "app/widgets/dialog/dialog_host.h"
#include "workspace_fixture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTreeView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using testsupport::Workspace;

// Lets the enum travel in a QVariant, which is how QTest carries the "type" column of the deleting
// rows to QFETCH. The macro specialises a Qt template, so it has to stand at global scope, outside
// the anonymous namespace below.
Q_DECLARE_METATYPE(WritingItemType)

namespace {

// The workspace fixture plus the view under test, with shortcuts for reading rows and running menu
// entries. It derives from Workspace so that tests reach the store, the state holders, the toasts
// and the view through one object.
struct Panel : Workspace {
    PageTreeView* view = nullptr;

    // An empty openPage skips open(), which leaves the tree unbuilt and the placeholder showing.
    // Tests use that to seed more pages first or to build the tree without a selected page. The
    // view is given a fixed size and shown before the page opens, as the click tests need real row
    // positions.
    explicit Panel(const QString& openPage = QStringLiteral("A"))
    {
        view = new PageTreeView(tree, writing, context, host.window.get());
        view->setGeometry(0, 0, 300, 640);
        view->show();
        if (!openPage.isEmpty())
            open(openPage);
    }

    // Reads the controller's side of a row, which is separate from what the QTreeView has
    // expanded; several tests compare both. The result is a value taken at the time of the call,
    // so ask again after each action. It is empty when the key is not in the tree.
    std::optional<PageTreeValue::Node> node(const QString& key) const
    {
        return view->treeController().find(key);
    }
    // The labels of a row's menu, a shortcut after a tab; "-" for a divider.
    QStringList menuOf(const QString& key) const
    {
        QStringList labels;
        const std::optional<PageTreeValue::Node> row = node(key);
        // A missing row gives one telltale entry, because an empty list already means a row that
        // exists but has no menu. Without it, a mistyped key would pass as "no menu".
        if (!row)
            return {QStringLiteral("no row")};
        for (const DesktopContextMenuItem& item : view->actions()->rowMenu(*row))
            labels << (item.isDivider()               ? QStringLiteral("-")
                       : item.shortcutLabel.isEmpty() ? item.label
                                                      : item.label + u'\t' + item.shortcutLabel);
        return labels;
    }
    // Presses an entry through its callback, without opening a QMenu. The label must match exactly
    // and without its shortcut; if nothing matches, nothing happens, so the caller has to check
    // the outcome. The row must exist, as the optional is dereferenced unchecked.
    void runMenu(const QString& key, const QString& label)
    {
        for (const DesktopContextMenuItem& item : view->actions()->rowMenu(*node(key)))
            if (item.label == label)
                item.onPressed();
    }
    // Gives false both when the top layer is not a ConfirmDialog and when the click fails, so a
    // caller wrapping it in QVERIFY also proves that the question was asked.
    bool confirmTop()
    {
        auto* confirm = top<ConfirmDialog>();
        return confirm && testsupport::clickButton(confirm, QStringLiteral("confirmButton"));
    }
};

// Lists the direct children only, in tree order. Callers take last() to find a node they have just
// added, which relies on new nodes being appended and on the list not being empty.
QStringList childKeys(const PageTreeValue::Node& node)
{
    QStringList keys;
    for (const auto& child : node.children)
        keys << child.key;
    return keys;
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot whose name ends in _data fills the
// table for the slot of the same name without that ending, which then runs once for each row, so
// the two names must change together.
class TestPageTreeView : public QObject {
    Q_OBJECT

  private slots:
    void placeholderUntilTheTreeIsBuilt();
    void typingATitleRenamesOneRowInPlace();
    void clicksOnRows_data();
    void clicksOnRows();
    void menusByRowKind_data();
    void menusByRowKind();
    void notebookMenu_data();
    void notebookMenu();
    void addPagesFromTheTree_data();
    void addPagesFromTheTree();
    void addStoryAndGroupThroughTheirDialogs();
    void editingALinkKeepsItsContentAndStatus();
    void deletingFromTheTree_data();
    void deletingFromTheTree();
    void exportFromTheTree_data();
    void exportFromTheTree();
    void onDemandDownloadCloseTheLoadingCard_data();
    void onDemandDownloadCloseTheLoadingCard();
    void offlineSendAndFetchAskNothing();
    void rebuildsKeepTheOpenedRows_data();
    void rebuildsKeepTheOpenedRows();
    void theOpenPagePathStaysOpenWhenAnotherPageOpens();
    void aBuiltTreeShowsTheOpenPageRow();
    void theKeyboardWalksAndOpensRows_data();
    void theKeyboardWalksAndOpensRows();
    void theButtonsAboveTheTreeTakeTheKeyboard();
    void theMenuKeysOpenTheRowsMenu_data();
    void theMenuKeysOpenTheRowsMenu();
};

// Starts without an open page to see the placeholder, then opens one and expects the same view to
// swap to the tree. The single top-level row is the story; pages are counted beneath it and so do
// not add to rowCount().
void TestPageTreeView::placeholderUntilTheTreeIsBuilt()
{
    Panel p{QString()};
    QVERIFY(p.view->isShowingPlaceholder());
    QVERIFY(p.open("A"));
    QVERIFY(!p.view->isShowingPlaceholder());
    QCOMPARE(p.view->model()->rowCount(), 1); // story s1
    QCOMPARE(p.view->notebookRow()->shownTitle(), QStringLiteral("Novels"));
    // The open page's path is open and the page selected.
    QVERIFY(p.view->tree()->isExpanded(p.view->model()->indexOf("s1")));
    QCOMPARE(p.view->model()->selectedKey(), QStringLiteral("A"));
}

// An edit of the title must reach the tree as a change to one row. A model reset or a remove and
// insert would show the same text but could lose the scroll position and the expanded rows.
void TestPageTreeView::typingATitleRenamesOneRowInPlace()
{
    Panel p;
    QTreeView* tree = p.view->tree();
    tree->resize(300, 80); // short enough to scroll
    // Scrolled to the very end, so that a jump back to the top or to the edited row would alter
    // the value compared at the end.
    tree->verticalScrollBar()->setValue(tree->verticalScrollBar()->maximum());
    const int scrolled = tree->verticalScrollBar()->value();
    // The spies are attached after the first build, so they count only what the edit below causes.
    QSignalSpy resets(p.view->model(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(p.view->model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(p.view->model(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(p.view->model(), &QAbstractItemModel::dataChanged);

    p.writing.add(PageUpdated{.title = "A new", .content = "a1", .pageId = "A"});
    QVERIFY(p.settle());

    QCOMPARE(resets.count(), 0);
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(removed.count(), 0);
    // Exactly one signal, whose first argument, the top-left index, is the row of A. A refresh of
    // the whole tree through dataChanged would fail here too.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex(), p.view->model()->indexOf("A"));
    QCOMPARE(p.view->model()->indexOf("A").data().toString(), QStringLiteral("A new"));
    QCOMPARE(tree->verticalScrollBar()->value(), scrolled);
    QCOMPARE(p.f.page("A")->title, QStringLiteral("A new"));
}

void TestPageTreeView::clicksOnRows_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("opened");  // the page the writing screen shows after
    QTest::addColumn<bool>("s1Expanded"); // the story's flag after
    QTest::addColumn<bool>("keyExpanded");

    // With no page selected; the path to a selected page opens on every build.
    QTest::newRow("a story flips open") << "s1"
                                        << "" << true << true;
    // The group row stays folded and A stays the open page, so a click on a group neither expands
    // nor opens it.
    QTest::newRow("a group does nothing") << "G"
                                          << "A" << true << false;
    QTest::newRow("a page opens") << "B"
                                  << "B" << true << true;
    QTest::newRow("a page with sub-pages opens and expands") << "P"
                                                             << "P" << true << true;
    QTest::newRow("a link opens like a page") << "L"
                                              << "L" << true << true;
}

void TestPageTreeView::clicksOnRows()
{
    QFETCH(QString, key);
    QFETCH(QString, opened);
    QFETCH(bool, s1Expanded);
    QFETCH(bool, keyExpanded);
    Panel p{opened.isEmpty() ? QString() : QStringLiteral("A")};
    // This case fetches the notebook with no page id. With A open, s1 would already be expanded
    // and the click would fold it, the opposite of what the row expects.
    if (opened.isEmpty()) {
        p.tree.add(PageTreeFetched{.notebookId = "nb", .userId = "ann"});
        QVERIFY(p.settle());
    }
    const QString storeBefore = p.f.page("A")->content;

    const QModelIndex index = p.view->model()->indexOf(key);
    // Item views take mouse events on their viewport, and visualRect() answers in viewport
    // coordinates, so the event must go there and not to the tree widget itself.
    QTest::mouseClick(p.view->tree()->viewport(), Qt::LeftButton, {},
                      p.view->tree()->visualRect(index).center());
    QVERIFY(p.settle());

    QCOMPARE(p.writing.state().currentPage.id, opened);
    QCOMPARE(p.node("s1")->expanded, s1Expanded);
    // The controller's flag and the widget's own expansion are kept apart, so each is checked; a
    // click that changed only one would be undone or ignored at the next build.
    QCOMPARE(p.view->tree()->isExpanded(p.view->model()->indexOf("s1")), s1Expanded);
    QCOMPARE(p.node(key)->expanded, keyExpanded);
    // Opening and clicking changes nothing in the store.
    QCOMPARE(p.f.page("A")->content, storeBefore);
    QCOMPARE(p.f.page("A")->syncStatus, SyncItemStatus::synced);
}

void TestPageTreeView::menusByRowKind_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("labels");
    const QString page = "Add Page\tCtrl+Alt+N";
    QTest::newRow("story") << "s1"
                           << QStringList{"Add Page\tCtrl+Alt+N", "Add Group", "Edit", "Export",
                                          "Delete"};
    // The divider sets the two sync entries apart from those that act on the page itself. Only
    // entries with a shortcut carry the tab and key text that menuOf() adds.
    QTest::newRow("top-level page")
        << "A" << QStringList{"Add Child Page", "Export\tCtrl+Alt+E", "Delete", "-",
                              "Sync To Cloud",  "Sync To Local"};
    QTest::newRow("sub-page: no add")
        << "K"
        << QStringList{"Export\tCtrl+Alt+E", "Delete", "-", "Sync To Cloud", "Sync To Local"};
    QTest::newRow("group") << "G" << QStringList{"Add Child Page", "Edit", "Delete"};
    QTest::newRow("link, drawn as a group")
        << "L" << QStringList{"Add Child Page", "Edit", "Delete"};
    QTest::newRow("content still on the account") << "C" << QStringList{};
}

// Checks the entries twice: as the list the actions offer, and through the menu the view really
// opens.
void TestPageTreeView::menusByRowKind()
{
    QFETCH(QString, key);
    QFETCH(QStringList, labels);
    Panel p("K"); // the sub-page's path open
    QStringList shown = p.menuOf(key);
    // The texts are the English table's; compare without case.
    for (QString& s : shown)
        s = s.toLower();
    for (QString& s : labels)
        s = s.toLower();
    QCOMPARE(shown, labels);
    QMenu* menu = p.view->openMenu(key);
    // A row without entries must give no menu at all rather than an empty popup. For C the list is
    // empty, so openMenu() has to return null; for the other rows it must not.
    QCOMPARE(menu != nullptr, !labels.isEmpty());
    if (menu)
        menu->close();
}

void TestPageTreeView::notebookMenu_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("entries");
    QTest::addColumn<QString>("title");
    QTest::newRow("a notebook") << "A" << 4 << "Novels";
    QTest::newRow("the default notebook: no edit, no delete") << "D" << 2 << "Default notebook";
}

// The page decides which notebook is on show: A lies in a named one, D in the default one. The
// default notebook offers two entries instead of four.
void TestPageTreeView::notebookMenu()
{
    QFETCH(QString, page);
    QFETCH(int, entries);
    QFETCH(QString, title);
    Panel p(page);
    QCOMPARE(p.view->actions()->notebookMenu(p.view->notebookRow()->notebook()).size(), entries);
    QCOMPARE(p.view->notebookRow()->shownTitle().toLower(), title.toLower());
    // A name of the writer's own stands for the default notebook.
    p.setting = DesktopSetting{.defaultNotebookName = "Mine"};
    // Handing the row its own notebook again makes it work out the title anew, now with the
    // changed setting. With D the title becomes "Mine"; with A it stays "Novels", so the setting
    // must not touch named notebooks.
    p.view->notebookRow()->setNotebook(p.view->notebookRow()->notebook());
    QCOMPARE(p.view->notebookRow()->shownTitle(), page == "D" ? QString("Mine") : title);
}

void TestPageTreeView::addPagesFromTheTree_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("parent"); // the new node's parent in the tree
    QTest::addColumn<bool>("isChild");
    QTest::newRow("a page of a collapsed story") << "s1"
                                                 << "s1" << false;
    QTest::newRow("a sub-page of a page") << "A"
                                          << "A" << true;
    QTest::newRow("a sub-page of a group") << "G"
                                           << "G" << true;
}

// Each way of adding a page must end the same: the page is stored under s1 with the default title,
// opened, selected and visible, with its parent and the story expanded.
void TestPageTreeView::addPagesFromTheTree()
{
    QFETCH(QString, row);
    QFETCH(QString, parent);
    QFETCH(bool, isChild);
    Panel p;
    // Folding the story first proves that adding a page opens it again; with s1 still expanded
    // from opening A, the later checks on the flag would pass by themselves.
    if (row == "s1") {
        p.view->setExpanded("s1", false);
        QVERIFY(p.settle());
        // The hover button of the story row.
        const QRect button = p.view->buttonRect("s1");
        QVERIFY(!button.isEmpty());
        QTest::mouseClick(p.view->tree()->viewport(), Qt::LeftButton, {}, button.center());
    } else {
        // The label is put together from the same localized texts as the menu, because runMenu()
        // compares it exactly.
        p.runMenu(row, UxLocalizations().addItem(UxLocalizations().childPage()));
    }
    QVERIFY(p.settle());

    // The new page's id is not known beforehand, so it is read from the writing state. That works
    // because adding a page also opens it, which the next check makes sure of by ruling out A.
    const QString opened = p.writing.state().currentPage.id;
    QVERIFY(opened != "A" && !opened.isEmpty());
    const auto stored = p.f.page(opened);
    QVERIFY(stored);
    QCOMPARE(stored->title, UxLocalizations().untitledPage());
    QCOMPARE(stored->story->id, QStringLiteral("s1"));
    const std::optional<PageTreeValue::Node> node = p.node(opened);
    QVERIFY(node);
    // A page directly under a story is not a child, though its tree parent is the story's node;
    // one under a page or a group is.
    QCOMPARE(node->data.isChild, isChild);
    QCOMPARE(childKeys(*p.node(parent)).last(), opened);
    QVERIFY(p.node(parent)->expanded);
    QVERIFY(p.node("s1")->expanded);
    QCOMPARE(p.view->model()->selectedKey(), opened);
    QTRY_VERIFY(p.toasts.contains(UxLocalizations().addSuccess()));
}

// Adding a story or a group goes through a dialog and, unlike adding a page, leaves A open in the
// writing screen.
void TestPageTreeView::addStoryAndGroupThroughTheirDialogs()
{
    Panel p;
    // A story: appended at the end, nothing opened.
    p.view->actions()->addStory("nb");
    auto* dialog = p.top<QWidget>();
    QVERIFY(dialog);
    auto* title = p.host.window->findChild<QWidget*>("storyDialog")->findChild<QLineEdit*>();
    QTest::keyClicks(title, "Two");
    QVERIFY(testsupport::clickButton(p.host.window->findChild<QWidget*>("storyDialog"),
                                     "confirmButton"));
    QVERIFY(p.settle());
    // One seeded story plus the new one makes two, and the new one is expected last.
    QTRY_COMPARE(p.view->treeController().nodes.size(), 2);
    const PageTreeValue::Node story = p.view->treeController().nodes.last();
    QCOMPARE(story.label, QStringLiteral("Two"));
    QCOMPARE(story.data.icon, QStringLiteral("📖"));
    QCOMPARE(p.f.story(story.key)->notebook->id, QStringLiteral("nb"));
    QCOMPARE(p.writing.state().currentPage.id, QStringLiteral("A"));
    // The first dialog has to be gone before the next one is opened, or its layer would still
    // count in the check on open layers further down.
    QTRY_COMPARE(p.host.openLayers(), 0);

    // A group: selected, the writing screen left as it was.
    p.runMenu("s1", UxLocalizations().addItem(UxLocalizations().group()));
    auto* groupDialog = p.host.window->findChild<QWidget*>("groupDialog");
    QVERIFY(groupDialog);
    QTest::keyClicks(groupDialog->findChild<QLineEdit*>(), "Part two");
    QVERIFY(testsupport::clickButton(groupDialog, "confirmButton"));
    QVERIFY(p.settle());
    QTRY_COMPARE(p.host.openLayers(), 0);
    const QString groupId = childKeys(*p.node("s1")).last();
    QCOMPARE(p.node(groupId)->label, QStringLiteral("Part two"));
    QCOMPARE(p.node(groupId)->data.pageType, PageType::group);
    // Selection and open page part here: the tree marks the new group while the writing state
    // still holds A.
    QCOMPARE(p.view->model()->selectedKey(), groupId);
    QCOMPARE(p.writing.state().currentPage.id, QStringLiteral("A"));
}

// A link is edited in the same dialog as a group, which has a title but no content to offer.
// Saving must therefore carry over the stored content, type and status instead of writing
// defaults.
void TestPageTreeView::editingALinkKeepsItsContentAndStatus()
{
    Panel p;
    p.runMenu("L", UxLocalizations().edit());
    auto* dialog = p.host.window->findChild<QWidget*>("groupDialog");
    QVERIFY(dialog);
    auto* title = dialog->findChild<QLineEdit*>();
    // Selects the old title so that the typed text replaces it; otherwise "Link" would be added to
    // what is already there.
    title->selectAll();
    QTest::keyClicks(title, "Link");
    QVERIFY(testsupport::clickButton(dialog, "confirmButton"));
    QVERIFY(p.settle());
    QTRY_COMPARE(p.host.openLayers(), 0);
    QCOMPARE(p.node("L")->label, QStringLiteral("Link"));
    const auto stored = p.f.page("L");
    QCOMPARE(stored->title, QStringLiteral("Link"));
    QCOMPARE(stored->content, QStringLiteral("https://example.org"));
    QCOMPARE(stored->type, 2);
    QCOMPARE(stored->status, 0);
    QTRY_VERIFY(p.toasts.contains(UxLocalizations().updateSuccess()));
}

void TestPageTreeView::deletingFromTheTree_data()
{
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("key");
    QTest::addColumn<WritingItemType>("type");
    QTest::addColumn<int>("storedStatus"); // -1 in the bin, -2 gone for good
    QTest::addColumn<WritingStatus>("writingAfter");

    // The writing state turns to deleted when the open page itself goes or something above it
    // does, as with K under P and A under s1. Deleting B while A is open leaves it loaded.
    QTest::newRow("the open page") << "A"
                                   << "A" << WritingItemType::page << -1 << WritingStatus::deleted;
    QTest::newRow("another page") << "A"
                                  << "B" << WritingItemType::page << -1 << WritingStatus::loaded;
    QTest::newRow("the parent of the open sub-page")
        << "K"
        << "P" << WritingItemType::page << -1 << WritingStatus::deleted;
    QTest::newRow("the open page's story")
        << "A"
        << "s1" << WritingItemType::story << -2 << WritingStatus::deleted;
}

// Runs the menu entry, confirms the question, and then looks at the tree, the store and the
// writing state, which all have to agree.
void TestPageTreeView::deletingFromTheTree()
{
    QFETCH(QString, open);
    QFETCH(QString, key);
    QFETCH(WritingItemType, type);
    QFETCH(int, storedStatus);
    QFETCH(WritingStatus, writingAfter);
    Panel p(open);
    p.runMenu(key, UxLocalizations().delete_());
    QVERIFY(p.confirmTop());
    QVERIFY(p.settle());

    QVERIFY(!p.node(key));
    // A deleted page is still found in the store with a changed status, while a deleted story is
    // not found any more, so storedStatus is compared for pages only.
    if (type == WritingItemType::page)
        QCOMPARE(p.f.page(key)->status, storedStatus);
    else
        QVERIFY(!p.f.story(key));
    QCOMPARE(p.writing.state().status, writingAfter);
    QTRY_VERIFY(p.toasts.contains(UxLocalizations().deleteSuccess()));
}

void TestPageTreeView::exportFromTheTree_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<QString>("toast");
    QTest::newRow("a page") << "A" << false << UxLocalizations().exportSuccess();
    QTest::newRow("a story") << "s1" << false << UxLocalizations().exportSuccess();
    QTest::newRow("a page, the save dialog closed") << "A" << true << QString();
}

// The save dialog must be asked exactly once in each case; only a chosen path leads to a toast.
void TestPageTreeView::exportFromTheTree()
{
    QFETCH(QString, key);
    QFETCH(bool, cancelled);
    QFETCH(QString, toast);
    Panel p;
    QTemporaryDir out;
    // Leaving the answer untouched plays the writer closing the save dialog. The temporary
    // directory is a local of the test, so it outlives the export and is removed with its contents
    // afterwards.
    if (!cancelled)
        p.f.dialog.answer = out.filePath("export");
    p.runMenu(key, UxLocalizations().export_());
    QVERIFY(p.settle());
    QTRY_COMPARE(p.f.dialog.calls, 1);
    if (!toast.isEmpty())
        QTRY_COMPARE(p.toasts, QStringList{toast});
    // Lets pending events run once more, so that a late second toast, or one after a cancelled
    // export, shows up in the exact comparison that follows.
    QTest::qWait(0);
    QCOMPARE(p.toasts, toast.isEmpty() ? QStringList() : QStringList{toast});
}

void TestPageTreeView::onDemandDownloadCloseTheLoadingCard_data()
{
    QTest::addColumn<bool>("onAccount");
    QTest::addColumn<bool>("transportFails");
    QTest::newRow("downloaded") << true << false;
    QTest::newRow("not on the account") << false << false;
    QTest::newRow("transport failure") << true << true;
}

// The loading card must go away on success, on a page the account does not have, and on a failed
// transfer alike; a card left behind would cover the window.
void TestPageTreeView::onDemandDownloadCloseTheLoadingCard()
{
    QFETCH(bool, onAccount);
    QFETCH(bool, transportFails);
    Panel p;
    if (!onAccount)
        p.remote.remote.clear();
    p.remote.transportFails = transportFails;
    // The closed gate holds the download, so the card can be seen while the request is under way.
    // Without it the card might come and go before the test looks.
    p.remote.gate.close();
    const QRect button = p.view->buttonRect("C");
    QVERIFY(!button.isEmpty());
    QTest::mouseClick(p.view->tree()->viewport(), Qt::LeftButton, {}, button.center());
    QTRY_VERIFY(p.host.host->isLoadingShown());
    p.remote.gate.open();
    QVERIFY(p.settle());
    QTRY_VERIFY(!p.host.host->isLoadingShown());
    if (onAccount && !transportFails) {
        QCOMPARE(p.f.page("C")->content, QStringLiteral("from the account"));
        QCOMPARE(p.f.page("C")->syncStatus, SyncItemStatus::synced);
        // Rebuilt from the store: the row has lost its download button.
        QVERIFY(p.view->buttonRect("C").isEmpty());
        QCOMPARE(p.view->model()->selectedKey(), QStringLiteral("C"));
    } else {
        // After either failure the page keeps its on-demand status, so it still counts as not
        // downloaded.
        QCOMPARE(p.f.page("C")->syncStatus, SyncItemStatus::onDemand);
    }
}

// Offline, both sync entries must stop at a toast, with no question on screen. Online, the same
// entry asks first and then uploads.
void TestPageTreeView::offlineSendAndFetchAskNothing()
{
    Panel p;
    p.online = false;
    for (const QString& entry : {UxLocalizations().syncToCloud(), UxLocalizations().syncToLocal()})
        p.runMenu("A", entry);
    QCOMPARE(p.host.openLayers(), 0);
    QTRY_COMPARE(p.toasts.count(UxLocalizations().deviceOffline()), 2);

    // Online: confirmed, sent, and marked synced as the text did not change.
    p.online = true;
    // Saving A marks it as updated, which gives the upload something to change: without this step
    // the final check for synced would already hold from the start.
    p.writing.add(PageUpdated{.title = "A", .content = "a1", .pageId = "A"});
    QVERIFY(p.settle());
    QCOMPARE(p.f.page("A")->syncStatus, SyncItemStatus::updated);
    p.runMenu("A", UxLocalizations().syncToCloud());
    QVERIFY(p.confirmTop());
    QVERIFY(p.settle());
    QTRY_VERIFY(p.toasts.contains(UxLocalizations().syncSuccess()));
    // One upload in all, which also shows that the offline attempt was not queued and sent later.
    QCOMPARE(p.remote.uploads.size(), 1);
    QCOMPARE(p.f.page("A")->syncStatus, SyncItemStatus::synced);
}

void TestPageTreeView::rebuildsKeepTheOpenedRows_data()
{
    QTest::addColumn<QString>("rebuild");
    QTest::newRow("a page downloaded from its row") << "download";
    QTest::newRow("the refresh button") << "refresh";
    QTest::newRow("another page opened from the recent pages") << "fetch";
}

// The writer's open rows stay open, and the row menus answer, whatever
// builds the tree again from the store.
void TestPageTreeView::rebuildsKeepTheOpenedRows()
{
    QFETCH(QString, rebuild);
    Panel p;
    QTreeView* tree = p.view->tree();
    // G and P start folded and are opened on the QTreeView itself, as a writer's click on the
    // arrow does, not through the view's setExpanded(). The flag must find its own way back to the
    // controller, since a rebuild starts from there.
    for (const QString& key : {QStringLiteral("G"), QStringLiteral("P")}) {
        QVERIFY(!tree->isExpanded(p.view->model()->indexOf(key)));
        tree->expand(p.view->model()->indexOf(key));
    }
    QVERIFY(p.settle());
    QVERIFY(p.node("G")->expanded);

    // A rebuild can start and end between two looks: its states say it ran.
    QSignalSpy rebuilt(&p.tree, &StateHolder::changed);
    if (rebuild == u"download") {
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, p.view->buttonRect("C").center());
    } else if (rebuild == u"refresh") {
        auto* refresh = p.view->findChild<QAbstractButton*>(QStringLiteral("refreshButton"));
        QVERIFY(refresh);
        QTest::mouseClick(refresh, Qt::LeftButton);
    } else {
        p.tree.add(PageTreeFetched{.pageId = "B"});
    }
    // Waits until the rebuild has at least begun. Calling settle() straight after the click could
    // return before any handler runs, and the checks would then look at the old tree.
    QTRY_VERIFY(!rebuilt.isEmpty() || p.tree.runningHandlers() > 0);
    QVERIFY(p.settle());
    QVERIFY(!p.view->isShowingPlaceholder());
    if (rebuild == u"download")
        QVERIFY(p.view->buttonRect("C").isEmpty()); // built again from the store

    // The flag in the controller and the state of the widget are both checked again, as a rebuild
    // could keep one and drop the other.
    for (const QString& key : {QStringLiteral("s1"), QStringLiteral("G"), QStringLiteral("P")}) {
        QVERIFY2(p.node(key)->expanded, qPrintable(key));
        QVERIFY2(tree->isExpanded(p.view->model()->indexOf(key)), qPrintable(key));
    }

    // The first right click on a row opens its menu.
    const QRect row = tree->visualRect(p.view->model()->indexOf("G1"));
    QVERIFY(row.isValid());
    // The event carries the position twice: relative to the viewport, to find the row, and in
    // screen coordinates, to place the menu.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, row.center(),
                                tree->viewport()->mapToGlobal(row.center()));
    QApplication::sendEvent(tree->viewport(), &menuEvent);
    QMenu* menu = nullptr;
    // The assignment stands inside the macro on purpose: the expression runs anew at each poll, so
    // menu is looked up again until one exists and is visible.
    QTRY_VERIFY((menu = p.view->findChild<QMenu*>()) && menu->isVisible());
    menu->close();
}

// The rows opened to show the open page are open on screen: they stay so
// when another page opens and the tree is built again.
void TestPageTreeView::theOpenPagePathStaysOpenWhenAnotherPageOpens()
{
    // K is a sub-page, so opening it unfolds P without any click. Opening B then takes away the
    // reason P was unfolded, and P must stay open all the same.
    Panel p{QStringLiteral("K")};
    QVERIFY(p.view->tree()->isExpanded(p.view->model()->indexOf("P")));
    QVERIFY(p.open("B"));
    QVERIFY(p.node("P")->expanded);
    QVERIFY(p.view->tree()->isExpanded(p.view->model()->indexOf("P")));
}

// After a start, the tree shows the open page's row, far down its story.
void TestPageTreeView::aBuiltTreeShowsTheOpenPageRow()
{
    // No page is opened yet, so the 200 extra pages are in the store before the first build. The
    // order grows with the number, and titles count from 1: N90 is "Page 91".
    Panel p{QString()};
    for (int i = 0; i < 200; ++i)
        p.f.seed(testsupport::PageSeed{.id = QStringLiteral("N%1").arg(i),
                          .story = "s1",
                          .order = 10 + i,
                          .title = QStringLiteral("Page %1").arg(i + 1),
                          .content = "n"});
    p.view->resize(300, 300);
    QVERIFY(p.open("N90"));
    QTreeView* tree = p.view->tree();
    const QModelIndex index = p.view->model()->indexOf("N90");
    QVERIFY(index.isValid());
    // Polled, because the scroll may follow the build with a delay. The whole row has to lie
    // inside the viewport, and the scroll bar check after it shows that this did take scrolling.
    QTRY_VERIFY(tree->viewport()->rect().contains(tree->visualRect(index)));
    QVERIFY(tree->verticalScrollBar()->value() > 0);

    // A keystroke in the title moves nothing.
    const int scrolled = tree->verticalScrollBar()->value();
    p.writing.add(PageUpdated{.title = "Page 91!", .content = "n", .pageId = "N90"});
    QVERIFY(p.settle());
    QCOMPARE(tree->verticalScrollBar()->value(), scrolled);
}

void TestPageTreeView::theKeyboardWalksAndOpensRows_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("current"); // the row the keyboard is on after
    QTest::addColumn<QString>("opened");  // the page open after
    QTest::addColumn<QString>("folder");  // a row with children
    QTest::addColumn<bool>("folderOpen"); // and whether it is open after

    const int down = Qt::Key_Down, right = Qt::Key_Right, enter = Qt::Key_Return;
    QTest::newRow("starts on the open page") << QList<int>{} << "A" << "A" << "P" << false;
    QTest::newRow("down and Enter opens") << QList<int>{down, enter} << "B" << "B" << "P" << false;
    QTest::newRow("keypad Enter opens")
        << QList<int>{down, int(Qt::Key_Enter)} << "B" << "B" << "P" << false;
    // Two steps down from A pass B and reach G. Enter moves nothing and opens nothing, so A stays
    // the open page.
    QTest::newRow("Enter on a group opens nothing")
        << QList<int>{down, down, enter} << "G" << "A" << "G" << false;
    // Three steps reach P only because G is folded and its children take up no steps. Right then
    // unfolds P while the keyboard stays on it and A stays open.
    QTest::newRow("right unfolds the sub-pages")
        << QList<int>{down, down, down, right} << "P" << "A" << "P" << true;
}

void TestPageTreeView::theKeyboardWalksAndOpensRows()
{
    QFETCH(QList<int>, keys);
    QFETCH(QString, current);
    QFETCH(QString, opened);
    QFETCH(QString, folder);
    QFETCH(bool, folderOpen);
    Panel p;
    QTreeView* tree = p.view->tree();
    QVERIFY(tree->focusPolicy() & Qt::TabFocus);
    // A widget gets keyboard focus only in the active window, so activation is awaited before the
    // focus is set.
    p.host.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(p.host.window.get()));
    tree->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(tree->hasFocus());
    for (int key : keys) {
        // The keypad's Enter is a key code of its own and comes with the keypad modifier on a real
        // keyboard, so it is sent that way; a handler that accepts only Return without modifiers
        // would miss it.
        QTest::keyClick(tree, Qt::Key(key),
                        key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QVERIFY(p.settle());
    }
    QCOMPARE(tree->currentIndex().data(PageTreeModel::KeyRole).toString(), current);
    QCOMPARE(p.writing.state().currentPage.id, opened);
    QCOMPARE(p.node(folder)->expanded, folderOpen);
    QCOMPARE(tree->isExpanded(p.view->model()->indexOf(folder)), folderOpen);
}

// Tab reaches the buttons above the tree in the order they are drawn, then
// the tree; each says what it is and shows that it has the keys, and Space
// presses it.
void TestPageTreeView::theButtonsAboveTheTreeTakeTheKeyboard()
{
    Panel p;
    p.host.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(p.host.window.get()));
    const QStringList drawn{"restorePageButton", "recentOpenButton", "addStoryButton",
                            "toggleNotebookButton", "refreshButton"};
    QList<HoverIconButton*> buttons;
    for (const QString& name : drawn) {
        auto* button = p.view->findChild<HoverIconButton*>(name);
        QVERIFY2(button, qPrintable(name));
        buttons << button;
    }
    // Names the focused widget, with "none" when nothing has focus, so that a broken Tab chain
    // shows in the compared list as a readable entry instead of a crash.
    const auto focused = [] {
        QWidget* widget = QApplication::focusWidget();
        return widget ? widget->objectName() : QStringLiteral("none");
    };
    QWindow* window = p.host.window->windowHandle();
    buttons.first()->setFocus(Qt::TabFocusReason);
    QStringList forward{focused()};
    // Runs once for each button, starting from the first: five Tabs give six names, the five
    // buttons and then the tree.
    for (qsizetype i = 1; i <= drawn.size(); ++i) {
        QTest::keyClick(window, Qt::Key_Tab);
        forward << focused();
    }
    QCOMPARE(forward, drawn + QStringList{"pageTree"});

    for (HoverIconButton* button : buttons) {
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(button);
        QCOMPARE(spoken->role(), QAccessible::Button);
        QVERIFY(!spoken->text(QAccessible::Name).isEmpty());
        QCOMPARE(spoken->text(QAccessible::Name), button->toolTip());
        // Takes the picture without focus first, then again with it. The two must differ, or a
        // keyboard user could not tell which button has the keys.
        button->clearFocus();
        const QImage resting = button->grab().toImage();
        button->setFocus(Qt::TabFocusReason);
        QVERIFY(button->hasFocus());
        QVERIFY2(button->grab().toImage() != resting, qPrintable(button->objectName()));
    }
    // Space on the recycle bin's button opens the bin.
    buttons.first()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(window, Qt::Key_Space);
    QTRY_COMPARE(p.host.host->layers().size(), 1);
}

void TestPageTreeView::theMenuKeysOpenTheRowsMenu_data()
{
    QTest::addColumn<QString>("opener");
    QTest::addColumn<int>("downs");       // rows down from the open page's
    QTest::addColumn<QString>("first");   // the entry active as the menu opens
    QTest::addColumn<QList<int>>("keys"); // then pressed in the menu
    QTest::addColumn<QString>("outcome");

    const int down = Qt::Key_Down, enter = Qt::Key_Return, escape = Qt::Key_Escape;
    QTest::newRow("Shift+F10 on a page, Escape")
        << "Shift+F10" << 0 << "Add Child Page" << QList<int>{escape} << "nothing";
    // Down twice from "Add Child Page" passes Export and lands on Delete, as the page's menu lists
    // them; a new entry above Delete would need another key here.
    QTest::newRow("the Menu key on a page, down to Delete and Return")
        << "Menu" << 0 << "Add Child Page" << QList<int>{down, down, enter} << "asks to delete";
    // X11 makes a context-menu event of the Menu key for the focused widget,
    // then sends the key itself, which the open menu gets.
    QTest::newRow("the Menu key as X11 sends it, on a group, Return")
        << "X11" << 2 << "Add Child Page" << QList<int>{enter} << "sub-page added";
    // Down and then up returns to the first entry, so Return adds a page to the story. The -1
    // stands for one step up from A to its story row.
    QTest::newRow("Shift+F10 on the story, up and down, Return")
        << "Shift+F10" << -1 << "Add Page\tCtrl+Alt+N" << QList<int>{down, int(Qt::Key_Up), enter}
        << "page added";
    // Five steps down from A, with G and P folded, must land on a row that has no menu, so first
    // is empty and no popup may appear.
    QTest::newRow("Shift+F10 on a page whose text is on the account: no menu")
        << "Shift+F10" << 5 << "" << QList<int>{} << "nothing";
}

// From the keyboard alone, a row's menu opens under the row with its first
// entry active; the arrows move, Return chooses, Escape closes, and the
// keys go back to the tree.
void TestPageTreeView::theMenuKeysOpenTheRowsMenu()
{
    QFETCH(QString, opener);
    QFETCH(int, downs);
    QFETCH(QString, first);
    QFETCH(QList<int>, keys);
    QFETCH(QString, outcome);
    Panel p;
    QTreeView* tree = p.view->tree();
    p.host.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(p.host.window.get()));
    tree->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(tree->hasFocus());
    QWindow* window = p.host.window->windowHandle();
    // The sign gives the direction and the absolute value the number of steps. Keys go to the
    // window rather than to a widget, so Qt passes them to the focused widget or, once the menu is
    // up, to the popup.
    for (int i = 0; i < std::abs(downs); ++i)
        QTest::keyClick(window, downs < 0 ? Qt::Key_Up : Qt::Key_Down);
    const QModelIndex row = tree->currentIndex();
    // The key is kept because the index may go stale once a menu entry adds a page; the checks
    // after the menu closes look the row up by this key.
    const QString rowKey = row.data(PageTreeModel::KeyRole).toString();
    const int childrenBefore = int(p.node(rowKey)->children.size());
    const QString openBefore = p.writing.state().currentPage.id;

    if (opener == u"Shift+F10") {
        QTest::keyClick(window, Qt::Key_F10, Qt::ShiftModifier);
    } else if (opener == u"Menu") {
        QTest::keyClick(window, Qt::Key_Menu);
    } else {
        QContextMenuEvent event(QContextMenuEvent::Keyboard, {}, {});
        QCoreApplication::sendEvent(window, &event);
        QTest::keyClick(window, Qt::Key_Menu);
    }
    // Looked up at once, without polling, so the menu has to be up when the key press returns. It
    // must also not block: a menu run with exec() would hold the test inside that press.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (first.isEmpty()) {
        QVERIFY(!menu);
    } else {
        QVERIFY(menu);
        QVERIFY(menu->isVisible());
        QVERIFY(menu->activeAction());
        QCOMPARE(menu->activeAction()->text().toLower(), first.toLower());
        // Just under the row the keyboard is on.
        const QRect shown(tree->viewport()->mapToGlobal(tree->visualRect(row).topLeft()),
                          tree->visualRect(row).size());
        // QRect::bottom() is the last pixel row inside the rectangle, so one more is the first
        // below it. A row 28 high at 100 ends at 127, and the menu starts at 128.
        QCOMPARE(menu->geometry().top(), shown.bottom() + 1);
        QVERIFY(menu->geometry().left() >= shown.left() &&
                menu->geometry().left() < shown.right());
    }
    for (int key : keys)
        QTest::keyClick(window, Qt::Key(key));
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QVERIFY(p.settle());

    const bool asks = outcome == u"asks to delete";
    QCOMPARE(p.top<ConfirmDialog>() != nullptr, asks);
    if (asks) {
        // Its Escape too gives the keys back to the tree.
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(p.host.host->layers().isEmpty());
        QVERIFY(p.settle());
        // Leaving the question with Escape must not delete anything, so the row is still there.
        QVERIFY(p.node(rowKey));
    }
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(tree));
    // Holds for "page added" and "sub-page added" alike. Both give the row one more child and open
    // the new page; with any other outcome the count and the open page stay as they were.
    const bool added = outcome.endsWith(u"added");
    QCOMPARE(p.node(rowKey)->children.size(), childrenBefore + (added ? 1 : 0));
    QCOMPARE(p.writing.state().currentPage.id != openBefore, added);
}

// Supplies main() with an application object for the tests. The moc output is included after it
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestPageTreeView)
#include "tst_page_tree_view.moc"
