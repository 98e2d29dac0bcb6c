/*
 * Builds and keeps the tree of one notebook's stories, pages and sub-pages, and passes the
 * writer's create, update, delete and export calls on to the use cases. onEvent() sends each event
 * to the handle() for its type: a fetch resets the state and builds anew, while a sync builds
 * behind the tree on show and replaces it only if something differs. Both take a number from
 * _fetches and compare it after waiting, so a newer build or signOut() makes an older one give up.
 * Syncs that come during a fetch gather in _missedSync and are replayed after it, and _openRows
 * carries open rows from one fetch to the next.
 */
#include "app/features/writing/page_tree_bloc.h"

#include "app/core/timing/delays.h"
#include "app/features/writing/writing_item_lookup.h"
#include "core/utils/logger.h"

#include <QHash>
#include <QPointer>
#include <QScopeGuard>

#include <utility>

namespace {

const QString kStoryIcon = QStringLiteral("📖");

// No icon chosen takes the store's default icon.
std::optional<QString> chosenIcon(const QString& icon)
{
    return icon.isEmpty() ? std::nullopt : std::optional<QString>(icon);
}

QString storyIdOf(const Page& page)
{
    return page.story ? page.story->id : QString();
}

PageTreeValue::Node subPageNode(const Page& page, const QString& parentId)
{
    // The key is the page's id, which is how collectOpen() and reopen() match a row with the same
    // row of a later build.
    return PageTreeValue::Node{
        .key = page.id,
        .label = page.title,
        .data = PageTreeNode{.type = WritingItemType::page,
                             .id = page.id,
                             .icon = kStoryIcon,
                             .isChild = true,
                             .parentId = parentId,
                             .syncStatsus = page.syncStatus,
                             .pageType = page.type,
                             .order = page.order,
                             .isOnDemand = page.syncStatus == SyncItemStatus::onDemand}};
}

PageTreeValue::Node pageNode(const Page& page, const QString& storyId, PageTreeNodes children)
{
    // A top-level page is a sub-page row with two differences: it is not marked as a child, and
    // its parentId holds the story's id instead of a page's.
    PageTreeValue::Node node = subPageNode(page, storyId);
    node.data.isChild = false;
    // Must be read before the next line moves the children away.
    node.parent = !children.isEmpty();
    node.children = std::move(children);
    return node;
}

PageTreeValue::Node storyNode(const Story& story, PageTreeNodes children)
{
    const QString icon = story.emojiIcon.value_or(QString());
    // The children are copied, not moved, because .parent is worked out from the same list after
    // .children is set. A missing emoji and an empty one both end in the default icon.
    return PageTreeValue::Node{.key = story.id,
                               .label = story.title,
                               .children = children,
                               .expanded = false,
                               .parent = !children.isEmpty(),
                               .data = PageTreeNode{.type = WritingItemType::story,
                                                    .id = story.id,
                                                    .icon = icon.isEmpty() ? kStoryIcon : icon,
                                                    .isChild = false,
                                                    .parentId = QString(),
                                                    .syncStatsus = story.syncStatus,
                                                    .pageType = PageType::page,
                                                    .order = story.order,
                                                    .isOnDemand = false}};
}

void collectOpen(const PageTreeNodes& nodes, QHash<QString, bool>& open)
{
    for (const PageTreeValue::Node& node : nodes) {
        // Closed rows are recorded too, so that a row the writer closed overwrites its earlier
        // open entry. With only open rows stored, it would spring open again at the next build.
        open.insert(node.key, node.expanded);
        collectOpen(node.children, open);
    }
}

void reopen(PageTreeNodes& nodes, const QHash<QString, bool>& open)
{
    for (PageTreeValue::Node& node : nodes) {
        // A row without an entry, such as a newly created page, keeps the value it was built with.
        node.expanded = open.value(node.key, node.expanded);
        reopen(node.children, open);
    }
}

// A tree read again, with the rows that were open still open.
PageTreeNodes withOpenRowsOf(const PageTreeNodes& shown, PageTreeNodes read)
{
    QHash<QString, bool> open;
    collectOpen(shown, open);
    reopen(read, open);
    return read;
}

} // namespace

PageTreeBloc::PageTreeBloc(GetPageListByParentUseCase& getPageListByParent,
                           GetStoryListByNotebookUseCase& getStoryListByNotebook,
                           GetPageListByStoryUseCase& getPageListByStory,
                           GetWritingItemUseCase& getWritingItem,
                           DeleteWritingItemUseCase& deleteWritingItem,
                           CreateWritingItemUseCase& createWritingItem,
                           UpdateWritingItemUseCase& updateWritingItem,
                           GetNotebookListByUserUseCase& getNotebookListByUser,
                           ExportPageUseCase& exportPage, ExportStoryUseCase& exportStory,
                           ExportNotebookUseCase& exportNotebook,
                           GetOnDemandPageListUseCase& getOnDemandPageList,
                           CurrentUserId currentUserId, const Clock& clock, QObject* parent)
    : Bloc(PageTreeState{}, parent), _getPageListByParent(getPageListByParent),
      _getStoryListByNotebook(getStoryListByNotebook), _getPageListByStory(getPageListByStory),
      _getWritingItem(getWritingItem), _deleteWritingItem(deleteWritingItem),
      _createWritingItem(createWritingItem), _updateWritingItem(updateWritingItem),
      _getNotebookListByUser(getNotebookListByUser), _exportPage(exportPage),
      _exportStory(exportStory), _exportNotebook(exportNotebook),
      _getOnDemandPageList(getOnDemandPageList), _currentUserId(std::move(currentUserId)),
      _clock(clock)
{
}

QCoro::Task<void> PageTreeBloc::onEvent(PageTreeEvent event)
{

    // Moving the event into the handler's by-value parameter puts it in that coroutine's own
    // frame, where it lasts across every suspension.
    QCoro::Task<void> handler = std::visit([this](auto& e) { return handle(std::move(e)); }, event);
    co_await std::move(handler);
}

// Entries are added or overwritten and not cleared here, so the rows of a notebook shown earlier
// keep theirs until signOut().
void PageTreeBloc::onChange(const PageTreeState&, const PageTreeState& next)
{
    // What the tree shows open: the rows the writer opened and the path to
    // the open page, which the view opens on every build.
    if (next.status == PageTreeStatus::loaded)
        collectOpen(
            PageTreeValue{next.treeList, next.selectedPageId}.expandedTo(next.selectedPageId),
            _openRows);
}

QCoro::Task<void> PageTreeBloc::handle(PageTreeFetched event)
{
    // The bloc can be destroyed while this coroutine waits. The pointer then turns null, and
    // isLatest tests it first because reading _fetches would touch a dead object.
    QPointer<PageTreeBloc> self(this);
    // If this fetch takes 5 and another starts during a wait and takes 6, the check 5 == 6 fails
    // here and this one returns without emitting its tree.
    const quint64 fetch = ++_fetches;
    const auto isLatest = [&] { return self && fetch == _fetches; };
    // Holds the build's number instead of a flag, so an older fetch that ends late cannot clear
    // the mark of a newer one.
    _buildUnderWay = fetch;
    // However it ends, a build that is still the latest is no longer under way.
    const auto ended = qScopeGuard([&] {
        if (self && _buildUnderWay == fetch)
            _buildUnderWay = 0;
    });

    emitState(PageTreeState{});
    Notebook notebook{.id = event.notebookId};
    QString userId = event.userId;
    PageTreeNodes built;
    try {
        // A stored page decides over the event: its author becomes the user and its story's
        // notebook the notebook. When the page is not found, the event's own notebook and user
        // stay in force; when only the story is not found, the event's notebook stays but the user
        // is already the author.
        if (!event.pageId.isEmpty()) {
            const std::optional<Page> page = co_await findWritingItem<Page>(
                _getWritingItem, WritingItemType::page, event.pageId);
            if (!isLatest())
                co_return;
            if (page) {
                userId = page->author ? page->author->id : QString();
                const std::optional<Story> story = co_await findWritingItem<Story>(
                    _getWritingItem, WritingItemType::story, storyIdOf(*page));
                if (!isLatest())
                    co_return;
                if (story)
                    notebook = story->notebook.value_or(Notebook{});
            }
        }
        // Up to here the notebook may carry nothing but an id, so the stored one is read for the
        // rest. If it is not found, the partial one is kept.
        if (!notebook.id.isEmpty()) {
            const std::optional<Notebook> found = co_await findWritingItem<Notebook>(
                _getWritingItem, WritingItemType::notebook, notebook.id);
            if (!isLatest())
                co_return;
            if (found)
                notebook = *found;
        }
        // The stories are written straight into built rather than returned, so those finished
        // before an exception are still there for the code after the catch.
        QCoro::Task<bool> building = _buildTree(notebook.id, userId, isLatest, &built);
        const bool current = co_await std::move(building);
        if (!current)
            co_return;
        // Holds the finished tree back for a set time, so the reset state stays on show at least
        // that long.
        co_await Delays::wait(Delays::pageTreeLoadMs);
    } catch (...) {
        // The stories built so far show, rather than a placeholder that
        // never ends.
        Logger::error(QStringLiteral("page tree: the tree could not be built"),
                      std::current_exception());
    }
    // Needed after the try block because neither the wait at its end nor the catch has checked
    // whether a newer build took over.
    if (!isLatest())
        co_return;
    PageTreeState next = state().withStatus(PageTreeStatus::loaded);
    next.selectedPageId = event.pageId;
    // Rows come out of the build closed, so the remembered ones are opened before the tree is
    // published.
    reopen(built, _openRows);
    next.treeList = std::move(built);
    next.notebook = notebook;
    emitState(std::move(next));
    // Cleared before the event below is added, since the sync handler puts its event aside again
    // for as long as this is not zero.
    _buildUnderWay = 0;
    // The exchange empties the collection while handing it over, so the same ids are not replayed
    // after the next fetch.
    if (!_missedSync.isEmpty())
        add(PageTreeSynced{std::exchange(_missedSync, {})});
}

// Appends one row per story to built and returns false as soon as isLatest fails, in which case
// built may be half filled and the caller must drop it. The caller has to keep built alive until
// the task ends, as it is written after each wait.
QCoro::Task<bool> PageTreeBloc::_buildTree(QString notebookId, QString userId,
                                           std::function<bool()> isLatest, PageTreeNodes* built)
{
    const StoryListParams storyParams{.userId = userId, .notebookId = notebookId};
    const DataResponse<QList<Story>> stories = co_await _getStoryListByNotebook.call(storyParams);
    if (!isLatest())
        co_return false;
    // A failed read counts as no stories: the build still returns true, with nothing appended.
    const QList<Story> storyList = stories.success && stories.data ? *stories.data : QList<Story>{};
    for (const Story& story : storyList) {
        // The story's pages and their sub-pages in one read, with only
        // what the tree shows of them.
        const PageListParams pageParams{.offset = 0, .limit = 10, .storyId = story.id};
        const DataResponse<QList<PageBranch>> branches =
            co_await _getPageListByStory.tree(pageParams);
        if (!isLatest())
            co_return false;
        PageTreeNodes pageNodes;
        // A story whose read brought no data still gets its row, only without children.
        for (const PageBranch& branch : branches.data.value_or(QList<PageBranch>{})) {
            PageTreeNodes childNodes;
            for (const Page& child : branch.children)
                childNodes.append(subPageNode(child, branch.page.id));
            pageNodes.append(pageNode(branch.page, story.id, std::move(childNodes)));
        }
        // Appended once its pages are complete, so an exception in a later story leaves only whole
        // stories behind.
        built->append(storyNode(story, std::move(pageNodes)));
    }
    co_return true;
}

void PageTreeBloc::signOut()
{
    // Taking a number without starting a build makes each build still running fail its next
    // isLatest check, so no tree of the former user is published after the reset below.
    ++_fetches;
    _buildUnderWay = 0;
    // Waiting sync ids and open rows belong to the user who leaves, and would otherwise be applied
    // to the next one's first tree.
    _missedSync = {};
    _openRows.clear();
    emitState(PageTreeState{});
}

void PageTreeBloc::followSync(const SyncAppliedPages& applied)
{
    // The signal goes out for each sync, whether or not the tree shows any of the items; that test
    // is made later, when the event is handled.
    Q_EMIT itemsSynced(applied);
    add(PageTreeSynced{applied});
}

bool PageTreeBloc::_showsAnyOf(const SyncAppliedPages& applied) const
{
    // Compares the notebook on show and then the top-level rows, whose keys are story ids. The
    // page ids take no part in the answer.
    if (applied.notebookIds.contains(state().notebook.id))
        return true;
    for (const PageTreeValue::Node& story : state().treeList)
        if (applied.storyIds.contains(story.key))
            return true;
    return false;
}

QCoro::Task<void> PageTreeBloc::handle(PageTreeSynced event)
{
    // Going on would take a new number and make the running fetch give up. The ids are merged
    // instead, so three syncs during one fetch come back as a single event once its tree is on
    // show.
    if (_buildUnderWay != 0 || state().status == PageTreeStatus::loading) {
        SyncAppliedPages& missed = _missedSync;
        missed.pageIds += event.applied.pageIds;
        missed.storyIds += event.applied.storyIds;
        missed.notebookIds += event.applied.notebookIds;
        co_return;
    }
    if (!_showsAnyOf(event.applied))
        co_return;
    QPointer<PageTreeBloc> self(this);
    // Unlike a fetch, this build does not set _buildUnderWay, so another sync that concerns the
    // tree simply takes the next number and replaces it.
    const quint64 fetch = ++_fetches;
    const auto isLatest = [&] { return self && fetch == _fetches; };
    // A copy, because state() may change during the waits. It serves as the base of the next state
    // and as the measure of whether anything else changed the tree meanwhile.
    const PageTreeState before = state();
    Notebook notebook = before.notebook;
    PageTreeNodes built;
    try {
        if (!notebook.id.isEmpty()) {
            const std::optional<Notebook> found = co_await findWritingItem<Notebook>(
                _getWritingItem, WritingItemType::notebook, notebook.id);
            if (!isLatest())
                co_return;
            if (found)
                notebook = *found;
        }
        const QString userId = _currentUserId ? _currentUserId() : QString();
        QCoro::Task<bool> building = _buildTree(notebook.id, userId, isLatest, &built);
        const bool current = co_await std::move(building);
        // False means a newer build or a sign-out has taken over, so this one leaves the state
        // alone.
        if (!current)
            co_return;
    } catch (...) {
        // The tree on show stays: it is what the store held before.
        Logger::error(QStringLiteral("page tree: the tree could not follow a sync"),
                      std::current_exception());
        co_return;
    }
    if (state() != before) {
        // The writer changed the tree meanwhile: build it again over theirs.
        add(std::move(event));
        co_return;
    }
    // Must come before the comparison below: new rows are closed, so a tree with one open row
    // would differ from an unchanged build and be published for nothing.
    built = withOpenRowsOf(before.treeList, std::move(built));
    if (built == before.treeList && notebook == before.notebook)
        co_return;
    PageTreeState next = before.withStatus(PageTreeStatus::loaded);
    next.treeList = std::move(built);
    next.notebook = notebook;
    // A new time sets this state apart from the one before it, even if the clock has not moved on.
    next.updated = _nextUpdateTime();
    emitState(std::move(next));
}

QCoro::Task<void> PageTreeBloc::handle(PageSelected event)
{
    // Takes no number from _fetches, so a sync build under way goes on, finds the state changed at
    // its end and starts again over this tree.
    PageTreeState next = state().withStatus(PageTreeStatus::loaded);
    next.selectedPageId = event.pageId;
    next.treeList = std::move(event.treeList);
    emitState(std::move(next));
    co_return;
}

QCoro::Task<void> PageTreeBloc::handle(PageTreeRefresh event)
{
    // An empty target stands for the page already selected, so a refresh without arguments keeps
    // the selection.
    const QString target =
        event.targetPageId.isEmpty() ? state().selectedPageId : event.targetPageId;
    // Nothing selected, or a page that is no longer stored (its story was
    // deleted for good): the notebook on show again, of the signed-in user,
    // instead of a tree of nobody's stories.
    PageTreeFetched fetch{.pageId = target,
                          .notebookId = state().notebook.id,
                          .userId = _currentUserId ? _currentUserId() : QString()};
    // Queued as an ordinary fetch, which gives it the same numbering and sync handling as any
    // other. The notebook and user set above count only where the page lookup does not replace
    // them.
    add(std::move(fetch));
    co_return;
}

QCoro::Task<void> PageTreeBloc::handle(PageTreeReloaded event)
{
    PageTreeState next = state().withStatus(PageTreeStatus::loaded);
    next.treeList = std::move(event.treeList);
    // An empty id means no change of selection, not that the selection is cleared.
    if (!event.selectedPageId.isEmpty())
        next.selectedPageId = event.selectedPageId;
    next.updated = _nextUpdateTime();
    emitState(std::move(next));
    co_return;
}

QCoro::Task<void> PageTreeBloc::handle(NotebookUpdated event)
{
    // The tree is left as it is. As the status is not loaded, onChange() does not record open rows
    // for this state.
    PageTreeState next = state().withStatus(PageTreeStatus::notebookUpdated);
    next.notebook = std::move(event.notebook);
    emitState(std::move(next));
    co_return;
}

DateTime PageTreeBloc::_nextUpdateTime()
{
    // Two reloads within one tick of the clock are still two states.
    const DateTime now = _clock.now();
    const std::optional<DateTime>& last = state().updated;
    // With a last time of 1000 microseconds, a clock that reads 1000 or has been set back to 990
    // gives 1001, and one that reads 1500 gives 1500. The result is thus later than the current
    // state's time in each case.
    if (last && now.microsecondsSinceEpoch() <= last->microsecondsSinceEpoch())
        return DateTime::fromMicrosecondsSinceEpoch(last->microsecondsSinceEpoch() + 1);
    return now;
}

template <typename T>
QCoro::Task<DataResponse<T>> PageTreeBloc::_create(WritingItemType type, T item)
{
    // Kept as a local of the coroutine, so the parameters live until the awaited call is done.
    const WritingItemParams params{.type = type, .item = WritingItem(std::move(item))};
    const DataResponse<WritingItem> created = co_await _createWritingItem.call(params);
    DataResponse<T> out{.success = created.success, .failure = created.failure};
    // The reply holds a variant, so the item is taken out only if it is of the type asked for.
    // Otherwise data stays empty while success and failure are passed on as they came.
    if (created.data)
        if (const T* stored = std::get_if<T>(&*created.data))
            out.data = *stored;
    co_return out;
}

QCoro::Task<DataResponse<Notebook>> PageTreeBloc::createNotebook(QString emojiIcon, QString style,
                                                                 QString title, QString userId)
{
    Notebook notebook{.author = User{.id = userId}, .title = title, .status = 0};
    notebook.emojiIcon = chosenIcon(emojiIcon);
    notebook.style = style;
    // This method is no coroutine itself, so its locals end at the return. That is fine because
    // _create() takes the item by value and keeps it in its own frame.
    return _create(WritingItemType::notebook, std::move(notebook));
}

QCoro::Task<DataResponse<Story>> PageTreeBloc::createStory(QString emojiIcon, QString notebookId,
                                                           QString title, QString userId)
{
    Story story{.title = title, .status = 0, .order = -1, .author = User{.id = userId}};
    // Only the id is filled in: the notebook here serves as a reference to the stored one.
    story.notebook = Notebook{.id = notebookId};
    story.emojiIcon = chosenIcon(emojiIcon);
    return _create(WritingItemType::story, std::move(story));
}

QCoro::Task<DataResponse<Page>> PageTreeBloc::createGroup(QString storyId, QString title,
                                                          QString userId)
{
    // A group is stored as a page of type group, so it goes through the same creation path as
    // createPage() but gets no parent.
    Page group{.title = title, .status = 0, .order = -1, .type = PageType::group};
    group.author = User{.id = userId};
    group.story = Story{.id = storyId};
    return _create(WritingItemType::page, std::move(group));
}

QCoro::Task<DataResponse<Page>> PageTreeBloc::createPage(QString storyId, QString title,
                                                         QString userId, QString parentId)
{
    Page page{.title = title, .status = 0, .order = -1, .type = PageType::page};
    page.author = User{.id = userId};
    page.story = Story{.id = storyId};
    page.parent = Page{.id = parentId};
    return _create(WritingItemType::page, std::move(page));
}

QCoro::Task<DataResponse<bool>> PageTreeBloc::updateNotebook(QString emojiIcon, QString id,
                                                             QString style, QString title)
{
    Notebook notebook{.title = title, .status = 0, .id = id};
    notebook.emojiIcon = chosenIcon(emojiIcon);
    notebook.style = style;
    // Marks the item as changed locally, as the other two updates do with theirs.
    notebook.syncStatus = SyncItemStatus::updated;
    return _updateWritingItem.call(
        WritingItemParams{.type = WritingItemType::notebook, .item = WritingItem(notebook)});
}

QCoro::Task<DataResponse<bool>> PageTreeBloc::updateStory(QString emojiIcon, QString id,
                                                          QString title)
{
    Story story{.title = title, .status = 0, .order = -1, .id = id};
    story.emojiIcon = chosenIcon(emojiIcon);
    story.syncStatus = SyncItemStatus::updated;
    return _updateWritingItem.call(
        WritingItemParams{.type = WritingItemType::story, .item = WritingItem(story)});
}

QCoro::Task<DataResponse<bool>> PageTreeBloc::updateGroup(QString id, QString title)
{
    // Rows drawn as groups are also links and drafts, whose content and
    // status are the writer's: only the title changes.
    QPointer<PageTreeBloc> self(this);
    // The stored page is read first and then written back whole, so the fields not touched below
    // keep their stored values.
    std::optional<Page> page =
        co_await findWritingItem<Page>(_getWritingItem, WritingItemType::page, id);
    // A page that is not found and a bloc destroyed during the read both give a plain failure
    // without details, and nothing is written.
    if (!self || !page)
        co_return DataResponse<bool>{.success = false};
    page->title = title;
    page->syncStatus = SyncItemStatus::updated;
    const WritingItemParams params{.type = WritingItemType::page, .item = WritingItem(*page)};
    co_return co_await _updateWritingItem.call(params);
}

QCoro::Task<DataResponse<bool>> PageTreeBloc::deleteItem(QString id, WritingItemType type)
{
    // Pages go to the recycle bin; stories and notebooks go for good.
    return _deleteWritingItem.call(
        WritingItemParams{.type = type, .id = id, .isSoftDelete = type == WritingItemType::page});
}

QCoro::Task<DataResponse<QList<Notebook>>> PageTreeBloc::getNotebookList(QString userId)
{
    return _getNotebookListByUser.call(std::move(userId));
}

QCoro::Task<DataResponse<bool>> PageTreeBloc::exportPage(QString pageId, ExportOptions options)
{
    return _exportPage.call(
        ExportParams{.id = pageId, .userId = "", .options = std::move(options)});
}

QCoro::Task<DataResponse<bool>> PageTreeBloc::exportStory(QString storyId, ExportOptions options)
{
    return _exportStory.call(
        ExportParams{.id = storyId, .userId = "", .options = std::move(options)});
}

QCoro::Task<DataResponse<bool>> PageTreeBloc::exportNotbook(QString notebookId, QString userId,
                                                            ExportOptions options)
{
    // Of the three exports, this is the one that passes a user id on.
    return _exportNotebook.call(
        ExportParams{.id = notebookId, .userId = userId, .options = std::move(options)});
}

QCoro::Task<DataResponse<QList<Page>>> PageTreeBloc::onDemandPagesOf(WritingItemType type,
                                                                     QString id, QString userId)
{
    // The type goes along with the id, since the id alone does not tell which kind of item it
    // belongs to.
    return _getOnDemandPageList.call(WritingItemParams{.type = type, .id = id, .userId = userId});
}
