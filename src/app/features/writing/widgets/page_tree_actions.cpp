/*
 * Carries out what the writer picks in the page tree: it builds the context menus and runs the
 * adding, editing, deleting, exporting and syncing behind them. Most changes go the same way: a
 * dialog or confirmation, a call to one of the two blocs, then a new tree made from the current
 * one and sent to the tree bloc by _reload(). The tree itself is not kept here but asked for
 * through _treeValue whenever it is needed. Work that waits holds a QPointer to this object and
 * stops when it has gone.
 */
#include "app/features/writing/widgets/page_tree_actions.h"

#include "app/features/writing/page_tree_bloc.h"
#include "app/features/writing/widgets/export_notice.h"
#include "app/features/writing/widgets/export_run.h"
#include "app/features/writing/widgets/notebook_list_dialog.h"
#include "app/features/writing/widgets/writing_item_dialogs.h"
#include "app/features/writing/writing_bloc.h"
#include "app/l10n/ux_localizations.h"
#include "app/widgets/dialog/confirm_dialog.h"
#include "app/widgets/dialog/dialog_host.h"
#include "app/widgets/dialog/styled_dialog.h"
#include "app/widgets/dialog/styled_loading.h"
#include "app/widgets/dialog/styled_toast.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/logger.h"
#include "domain/core/errors.h"

#include <QPointer>
#include <QTimer>

namespace {

using Node = PageTreeValue::Node;
using Glyph = Icons::Glyph;

// Stands in for a story without an icon of its own, and is the icon given to new pages and groups.
const QString bookIcon = QStringLiteral("📖");

// Builds the row for an item that has just been saved. The key and data.id are set to the same id,
// and order and sync status are overwritten whatever the caller put in data.
Node newNode(const QString& id, const QString& title, PageTreeNode data)
{
    data.id = id;
    data.order = 0;
    data.syncStatsus = SyncItemStatus::synced;
    return Node{.key = id, .label = title, .data = data};
}

// Closes the loading card when a download ends, whatever it ends in: the
// page shown, a load failure, or a handler that ended without a state of
// its own (a failure equal to the state shown emits nothing).
class DownloadWatch : public QObject {
  public:
    DownloadWatch(WritingBloc& writing, QString id, QObject* parent)
        : QObject(parent), _writing(&writing), _id(std::move(id))
    {
        writing.listen(this, [this](const WritingState&, const WritingState& next) {
            // A load failure ends the watch whichever page it concerns, but a loaded state counts
            // only for the page asked for: another page opening meanwhile leaves the card up.
            if (next.isPageLoadFail() ||
                (next.status == WritingStatus::loaded && next.currentPage.id == _id))
                end();
        });
        connect(&_poll, &QTimer::timeout, this, [this] {
            // Covers the ends that no state announces: the bloc has been destroyed, or it has no
            // handler left running.
            if (!_writing || _writing->runningHandlers() == 0)
                end();
        });
        // The first check comes from the event loop after 50 ms, thus after _download() has added
        // its event. A check made right here could find no handler running and close the card too
        // early.
        _poll.start(50);
    }

  private:
    void end()
    {
        // deleteLater() leaves the object alive until the event loop gets to it, so a state and a
        // timer tick can both arrive here. Without the flag the second would dismiss again and
        // could close a loading card shown since.
        if (_ended)
            return;
        _ended = true;
        _poll.stop();
        StyledLoading::dismiss();
        deleteLater();
    }

    // A QPointer, because the timer may still tick after the bloc has been destroyed.
    QPointer<WritingBloc> _writing;
    QString _id;
    QTimer _poll;
    bool _ended = false;
};

} // namespace

// Takes the tree as a function and not as a value, so that an action that ends after a dialog or a
// wait builds on the tree as it is then.
PageTreeActions::PageTreeActions(PageTreeBloc& tree, WritingBloc& writing, WritingContext context,
                                 std::function<PageTreeValue()> treeValue, QObject* parent)
    : QObject(parent), _tree(tree), _writing(writing), _context(std::move(context)),
      _treeValue(std::move(treeValue))
{
}

// The default notebook has an empty id and gets two entries, add story and export. A notebook with
// an id gets four, with edit and delete besides.
QList<DesktopContextMenuItem> PageTreeActions::notebookMenu(const Notebook& notebook)
{
    const UxLocalizations l10n;
    QList<DesktopContextMenuItem> items;
    items << DesktopContextMenuItem{Glyph::plus, l10n.addItem(l10n.story()),
                                    [this, id = notebook.id] { addStory(id); }};
    if (!notebook.id.isEmpty())
        items << DesktopContextMenuItem{Glyph::edit, l10n.edit(),
                                        [this, notebook] { editNotebook(notebook); }};
    items << DesktopContextMenuItem{Glyph::exportFile, l10n.export_(),
                                    [this, id = notebook.id] { exportNotebook(id); }};
    if (!notebook.id.isEmpty())
        items << DesktopContextMenuItem{Glyph::trash, l10n.delete_(),
                                        [this, notebook] { deleteNotebook(notebook); }};
    return items;
}

// Chooses the entries by the kind of row: a story gets five, any row that is neither story nor
// page gets none, and pages are split further below by pageType, isOnDemand and isChild.
QList<DesktopContextMenuItem> PageTreeActions::rowMenu(const Node& node)
{
    const UxLocalizations l10n;
    QList<DesktopContextMenuItem> items;
    const PageTreeNode& data = node.data;
    if (data.type == WritingItemType::story) {
        items << DesktopContextMenuItem{Glyph::plus, l10n.addItem(l10n.page()),
                                        [this, node] { addPage(node); },
                                        QStringLiteral("Ctrl+Alt+N")}
              << DesktopContextMenuItem{Glyph::plus, l10n.addItem(l10n.group()),
                                        [this, node] { addGroup(node); }}
              << DesktopContextMenuItem{Glyph::edit, l10n.edit(), [this, node] { editStory(node); }}
              << DesktopContextMenuItem{Glyph::exportFile, l10n.export_(),
                                        [this, id = node.key] { exportStory(id); }}
              << DesktopContextMenuItem{Glyph::trash, l10n.delete_(),
                                        [this, node] { deleteStory(node); }};
        return items;
    }
    if (data.type != WritingItemType::page)
        return items;
    // A sub-page has no add entry: the tree holds one level of sub-pages.
    const DesktopContextMenuItem addChild{Glyph::plus, l10n.addItem(l10n.childPage()),
                                          [this, node] { addSubPage(node); }};
    // Rows whose pageType is not page are edited as groups, yet deleted through deletePage(),
    // because their item type is still page.
    if (data.pageType != PageType::page) {
        if (!data.isChild)
            items << addChild;
        items << DesktopContextMenuItem{Glyph::edit, l10n.edit(), [this, node] { editGroup(node); }}
              << DesktopContextMenuItem{Glyph::trash, l10n.delete_(),
                                        [this, node] { deletePage(node); }};
        return items;
    }
    // Returns before the add entry is considered, so an on-demand page has an empty menu even at
    // the top level.
    if (data.isOnDemand)
        return items;
    if (!data.isChild)
        items << addChild;
    // A top-level page ends up with six items, counting the divider and the add entry; a sub-page
    // has five.
    items << DesktopContextMenuItem{Glyph::exportFile, l10n.export_(),
                                    [this, id = node.key] { exportPage(id); },
                                    QStringLiteral("Ctrl+Alt+E")}
          << DesktopContextMenuItem{Glyph::trash, l10n.delete_(),
                                    [this, node] { deletePage(node); }}
          << DesktopContextMenuItem::divider()
          << DesktopContextMenuItem{Glyph::upload, l10n.syncToCloud(),
                                    [this, node] { sendToAccount(node); }}
          << DesktopContextMenuItem{Glyph::download, l10n.syncToLocal(),
                                    [this, node] { fetchFromAccount(node); }};
    return items;
}

// The action runs only if this object still exists when the writer confirms. Callers rely on that
// when their actions capture a plain this, so do not call action() without the check.
void PageTreeActions::_confirm(const QString& message, std::function<void()> action)
{
    QPointer<PageTreeActions> self(this);
    StyledDialog::show(new ConfirmDialog(message, [self, action = std::move(action)] {
        if (self)
            action();
    }));
}

void PageTreeActions::_confirmOnline(const QString& message, std::function<void()> action)
{
    // Tested before the question is put, so that the writer is not asked to confirm something that
    // cannot start.
    if (!_context.connected()) {
        StyledToast::info(UxLocalizations().deviceOffline());
        return;
    }
    _confirm(message, std::move(action));
}

void PageTreeActions::_reload(const PageTreeNodes& nodes, const QString& selectedPageId)
{
    _tree.add(PageTreeReloaded{.treeList = nodes, .selectedPageId = selectedPageId});
}

void PageTreeActions::addStory(const QString& notebookId)
{
    QPointer<PageTreeActions> self(this);
    StyledDialog::show(new StoryDialog(
        _tree, _context.currentUserId(), notebookId, std::nullopt, [self](const Story& story) {
            if (!self)
                return;
            // The icon may be missing or present but empty; value_or() turns both into an empty
            // string, and the book takes its place.
            const QString icon = story.emojiIcon.value_or(QString());
            PageTreeNode data{.type = WritingItemType::story,
                              .icon = icon.isEmpty() ? bookIcon : icon,
                              .pageType = PageType::page};
            // Read when the story has been saved and not when the dialog opened, so changes made
            // to the tree in between are kept. The new story goes to the end of the top level.
            PageTreeNodes nodes = self->_treeValue().nodes;
            nodes.append(newNode(story.id, story.title, data));
            self->_reload(nodes);
            StyledToast::success(UxLocalizations().addSuccess());
        }));
}

// The story is both the row to append to and the story of the new page, and the parent page id is
// left empty.
void PageTreeActions::addPage(const Node& story)
{
    fireAndForget(_addPage(story, story.key, QString(), false),
                  QStringLiteral("PageTreeActions.addPage"));
}

void PageTreeActions::addSubPage(const Node& node)
{
    // For a top-level page, parentId is the key of its story, which is what _addPage() needs as
    // storyId. For a sub-page it would be the key of another page, so these are turned away here
    // as well as in the menu.
    if (node.data.isChild)
        return;
    fireAndForget(_addPage(node, node.data.parentId, node.key, true),
                  QStringLiteral("PageTreeActions.addSubPage"));
}

// Example: under story S, page P is made with parentId S. A sub-page Q of P is then created with
// storyId S and parentId P, and its row hangs below P with isChild set. The parameters are values
// because the coroutine goes on after its caller has returned.
QCoro::Task<void> PageTreeActions::_addPage(Node parent, QString storyId, QString parentId,
                                            bool isChild)
{
    QPointer<PageTreeActions> self(this);
    const UxLocalizations l10n;
    const DataResponse<Page> made =
        co_await _tree.createPage(storyId, l10n.untitledPage(), _context.currentUserId(), parentId);
    if (!self || !made.success || !made.data)
        co_return;
    const Page& page = *made.data;
    PageTreeNode data{.type = WritingItemType::page,
                      .icon = bookIcon,
                      .isChild = isChild,
                      .parentId = parent.key,
                      .pageType = PageType::page,
                      .isOnDemand = isChild && page.syncStatus == SyncItemStatus::onDemand};
    // Read after the wait, so the page is added to the tree as it is now.
    const PageTreeValue tree = _treeValue();
    const PageTreeValue grown =
        tree.withNodes(tree.appended(parent.key, newNode(page.id, page.title, data)));
    // The path to the new row is expanded and the row selected, and PageFetched then opens the
    // page in the writing screen.
    _reload(grown.expandedTo(page.id), page.id);
    _writing.add(PageFetched{.pageId = page.id});
    StyledToast::success(l10n.addSuccess());
}

// The dialog creates the group and hands it back, so nothing is created here, unlike in
// _addPage(). The new row is selected, but the writing screen is left as it is.
void PageTreeActions::addGroup(const Node& story)
{
    QPointer<PageTreeActions> self(this);
    StyledDialog::show(new GroupDialog(_tree, _context.currentUserId(), story.key, std::nullopt,
                                       [self, storyKey = story.key](const Page& group) {
                                           if (!self)
                                               return;
                                           PageTreeNode data{.type = WritingItemType::page,
                                                             .icon = bookIcon,
                                                             .parentId = storyKey,
                                                             .pageType = PageType::group};
                                           // The tree is read inside the callback: it may have
                                           // changed while the dialog was open.
                                           const PageTreeValue tree = self->_treeValue();
                                           const PageTreeValue grown = tree.withNodes(tree.appended(
                                               storyKey, newNode(group.id, group.title, data)));
                                           self->_reload(grown.expandedTo(group.id), group.id);
                                           StyledToast::success(UxLocalizations().addSuccess());
                                       }));
}

// Shared by the story and group edits. It changes the row's label and, if one is given, its icon,
// then sends the whole tree again. An empty icon means "leave it", which is how editGroup() keeps
// the icon of the row.
void PageTreeActions::_retitle(const QString& id, const QString& title, const QString& icon)
{
    const PageTreeValue tree = _treeValue();
    std::optional<Node> found = tree.find(id);
    // Gone from the tree meanwhile: the item is saved, the tree stays.
    if (!found)
        return;
    // Only what the row shows: a link's or a draft's row keeps the rest.
    found->label = title;
    if (!icon.isEmpty())
        found->data.icon = icon;
    _reload(tree.replaced(id, *found));
    StyledToast::success(UxLocalizations().updateSuccess());
}

void PageTreeActions::editStory(const Node& node)
{
    QPointer<PageTreeActions> self(this);
    // Filled from the row alone: title, id and icon are what the tree knows of a story.
    Story story;
    story.title = node.label;
    story.id = node.key;
    story.emojiIcon = node.data.icon;
    StyledDialog::show(new StoryDialog(
        _tree, _context.currentUserId(), QString(), story, [self](const Story& saved) {
            if (self)
                self->_retitle(saved.id, saved.title, saved.emojiIcon.value_or(QString()));
        }));
}

void PageTreeActions::editGroup(const Node& node)
{
    QPointer<PageTreeActions> self(this);
    Page group;
    group.title = node.label;
    group.id = node.key;
    StyledDialog::show(new GroupDialog(_tree, _context.currentUserId(), QString(), group,
                                       [self](const Page& saved) {
                                           if (self)
                                               self->_retitle(saved.id, saved.title, QString());
                                       }));
}

void PageTreeActions::editNotebook(const Notebook& notebook)
{
    QPointer<PageTreeActions> self(this);
    Notebook edited;
    edited.title = notebook.title;
    edited.id = notebook.id;
    edited.emojiIcon = notebook.emojiIcon;
    edited.style = notebook.style;
    StyledDialog::show(
        new NotebookDialog(_tree, _context.currentUserId(), edited, [self](const Notebook& saved) {
            if (!self)
                return;
            // A notebook is not passed through _retitle(): the tree bloc gets the saved record as
            // NotebookUpdated and no new node list is sent from here.
            self->_tree.add(NotebookUpdated{.notebook = saved});
            StyledToast::success(UxLocalizations().updateSuccess());
        }));
}

// Serves groups as well as pages, since rowMenu() sends both here.
void PageTreeActions::deletePage(const Node& node)
{
    _confirm(UxLocalizations().confirmDelete(), [this, node] {
        fireAndForget(_delete(node, WritingItemType::page),
                      QStringLiteral("PageTreeActions.deletePage"));
    });
}

void PageTreeActions::deleteStory(const Node& node)
{
    _confirm(UxLocalizations().confirmDeleteStory(), [this, node] {
        fireAndForget(_delete(node, WritingItemType::story),
                      QStringLiteral("PageTreeActions.deleteStory"));
    });
}

// The order matters: pending typing is saved, the item is deleted from the store, and only when
// that has succeeded are the tree and the writing screen told. A failed delete leaves both as they
// were. The node is a value, so it keeps its children for the search further down.
QCoro::Task<void> PageTreeActions::_delete(Node node, WritingItemType type)
{
    QPointer<PageTreeActions> self(this);
    // The open page's typing reaches its record (and the bin) first.
    QCoro::Task<void> flushed = _writing.flushPendingSave();
    co_await std::move(flushed);
    if (!self)
        co_return;
    const DataResponse<bool> done = co_await _tree.deleteItem(node.key, type);
    if (!self || !done.success)
        co_return;
    // Both waits are over by now, so the row is taken out of the current tree and not out of one
    // read before them.
    const PageTreeValue tree = _treeValue();
    _reload(tree.removed(node.key));
    _writing.add(WritingItemDeleted{.id = node.key, .type = type});
    // The open page may be a sub-page of the deleted one: it is gone too.
    const QString open = _writing.state().currentPage.id;
    // The first event names the deleted item alone. If page P is deleted while its sub-page Q is
    // open, a tree holding just the node P is searched for Q, and a second event names Q. With P
    // itself open, or nothing open, the first event is enough. Stories skip this step.
    if (type == WritingItemType::page && !open.isEmpty() && open != node.key) {
        const PageTreeValue deleted{PageTreeNodes{node}, {}};
        if (deleted.find(open))
            _writing.add(WritingItemDeleted{.id = open, .type = type});
    }
    StyledToast::success(UxLocalizations().deleteSuccess());
}

void PageTreeActions::deleteNotebook(const Notebook& notebook)
{
    _confirm(UxLocalizations().confirmDeleteNotebook(), [this, id = notebook.id] {
        fireAndForget(_deleteNotebook(id), QStringLiteral("PageTreeActions.deleteNotebook"));
    });
}

// Saves pending typing first, as _delete() does. Afterwards there is no row to remove: the tree on
// show may belong to the notebook that has gone, so it is fetched anew without naming a notebook,
// and the writing screen is emptied whichever page was open.
QCoro::Task<void> PageTreeActions::_deleteNotebook(QString id)
{
    QPointer<PageTreeActions> self(this);
    QCoro::Task<void> flushed = _writing.flushPendingSave();
    co_await std::move(flushed);
    if (!self)
        co_return;
    const DataResponse<bool> done = co_await _tree.deleteItem(id, WritingItemType::notebook);
    if (!self || !done.success)
        co_return;
    _tree.add(PageTreeFetched{.userId = _context.currentUserId()});
    _writing.add(WritingItemEmpty{});
    StyledToast::success(UxLocalizations().deleteSuccess());
}

void PageTreeActions::exportPage(const QString& id)
{
    // The three exports differ in the type, the ids and the bloc method they pass. _export()
    // receives that call as a function and leaves it to the run to supply the options.
    _export(WritingItemType::page, id, QString(),
            [this, id](ExportOptions options) { return _tree.exportPage(id, std::move(options)); });
}

void PageTreeActions::exportStory(const QString& id)
{
    _export(WritingItemType::story, id, QString(), [this, id](ExportOptions options) {
        return _tree.exportStory(id, std::move(options));
    });
}

void PageTreeActions::exportNotebook(const QString& id)
{
    // Read once, so the run and the call to the bloc are sure to use the same user.
    const QString user = _context.currentUserId();
    _export(WritingItemType::notebook, id, user, [this, id, user](ExportOptions options) {
        return _tree.exportNotbook(id, user, std::move(options));
    });
}

void PageTreeActions::_export(WritingItemType type, const QString& id, const QString& userId,
                              std::function<QCoro::Task<DataResponse<bool>>(ExportOptions)> start)
{
    // The run holds the holders, which outlive this view; the export itself
    // is asked of the tree's holder only while this view lives.
    QPointer<PageTreeActions> self(this);
    fireAndForget(runExport(ExportRun{
                      .writing = _writing,
                      .tree = _tree,
                      .type = type,
                      .id = id,
                      .userId = userId,
                      .isConnected = [context = _context] { return context.connected(); },
                      .export_ = [self, start = std::move(start)](
                                     ExportOptions options) -> QCoro::Task<DataResponse<bool>> {
                          // start captures a plain this, so it must not be called once this object
                          // has gone. The run then gets a success whose data is false, not a
                          // failure.
                          if (!self)
                              co_return DataResponse<bool>{.success = true, .data = false};
                          QCoro::Task<DataResponse<bool>> exporting = start(std::move(options));
                          co_return co_await std::move(exporting);
                      }}),
                  QStringLiteral("PageTreeActions.export"));
}

void PageTreeActions::sendToAccount(const Node& page)
{
    _confirmOnline(UxLocalizations().confirmSyncToCloud(), [this, id = page.key] {
        fireAndForget(_upload(id), QStringLiteral("PageTreeActions.sendToAccount"));
    });
}

QCoro::Task<void> PageTreeActions::_upload(QString id)
{
    QPointer<PageTreeActions> self(this);
    // Starts out as a failure, so an exception caught by the last handler below falls through to
    // the error toast.
    DataResponse<bool> done{.success = false};
    try {
        QCoro::Task<DataResponse<bool>> uploading = _writing.uploadPage(id);
        done = co_await std::move(uploading);
    } catch (const TransportError& e) {
        // The hooks have told why nothing went: the connection.
        Logger::info(QStringLiteral("PageTreeActions.sendToAccount: the page was not sent: %1")
                         .arg(QString::fromUtf8(e.what())));
        co_return;
    } catch (...) {
        // The writer meant to put her words on the account: she hears that
        // they are not there.
        Logger::error(QStringLiteral("PageTreeActions.sendToAccount"), std::current_exception());
    }
    if (!self)
        co_return;
    const UxLocalizations l10n;
    if (done.success)
        StyledToast::success(l10n.syncSuccess());
    else
        StyledToast::fail(l10n.syncError());
}

// Asks first and passes refetch as true, whereas download() starts at once with refetch false and
// without the connection check.
void PageTreeActions::fetchFromAccount(const Node& page)
{
    _confirmOnline(UxLocalizations().confirmSyncToLocal(),
                   [this, id = page.key] { _download(id, true); });
}

void PageTreeActions::download(const Node& page)
{
    _download(page.key, false);
}

// The order counts: the card is shown, then the watch starts to listen, and only then is the event
// added. A watch made after the event could miss a state sent at once, and one that ended before
// the card was shown would leave it standing.
void PageTreeActions::_download(const QString& id, bool refetch)
{
    StyledLoading::show(UxLocalizations().downloading() + QStringLiteral("..."));
    new DownloadWatch(_writing, id, this);
    _writing.add(PageOnDemandFetched{.pageId = id, .refetch = refetch});
}

void PageTreeActions::showNotebookList()
{
    // The dialog receives its own copy of the context but shares both blocs, so a notebook chosen
    // there changes the same tree that the actions here work on.
    StyledDialog::show(NotebookListDialog::make(_tree, _writing, _context));
}

void PageTreeActions::refresh()
{
    // The same event that PageRestoreDialog sends after a page has been restored.
    _tree.add(PageTreeRefresh{});
}
