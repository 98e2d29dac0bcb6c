#include "app/features/writing/writing_bloc.h"

#include "app/core/timing/delays.h"
#include "app/features/writing/writing_item_lookup.h"
#include "core/utils/logger.h"
#include "domain/core/store_refusal.h"

#include <QPointer>

namespace {

QString failureMessage(const std::optional<Failure>& failure)
{
    return failure ? failure->message : QString();
}

QString errorText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QString();
}

QString storyIdOf(const Page& page)
{
    return page.story ? page.story->id : QString();
}

QString parentIdOf(const Page& page)
{
    return page.parent ? page.parent->id : QString();
}

// Whether the state shows `pageId` in its editor: after a deletion or a
// notebook switch the state still names the page, but shows none.
// Why the store refused a save, as far as its error says.
SaveOutcome outcomeOf(const std::exception_ptr& error)
{
    if (!error)
        return SaveOutcome::failed;
    try {
        std::rethrow_exception(error);
    } catch (const StoreRefusalError& e) {
        switch (e.reason()) {
        case StoreRefusalError::Reason::diskFull:
            return SaveOutcome::diskFull;
        case StoreRefusalError::Reason::notWritable:
            return SaveOutcome::notWritable;
        }
    } catch (...) {
    }
    return SaveOutcome::failed;
}

bool showsPage(const WritingState& state, const QString& pageId)
{
    return state.currentPage.id == pageId && state.status != WritingStatus::deleted &&
           state.status != WritingStatus::empty;
}

} // namespace

WritingBloc::WritingBloc(GetRecentPageUseCase& getRecentPage, GetWritingItemUseCase& getWritingItem,
                         UpdateWritingItemUseCase& updateWritingItem,
                         GetRecentPageListUseCase& getRecentPageList, FetchPageUseCase& fetchPage,
                         GetPageVersionListUseCase& getPageVersionList,
                         KeepPageVersionUseCase& keepPageVersion, ExportPageUseCase& exportPage,
                         RestorePageUseCase& restorePage,
                         GetRestorePageListUseCase& getRestorePageList,
                         ClearRestorePageListUseCase& clearRestorePageList,
                         UploadPageUseCase& uploadPage, NoticeSink failNotice, QObject* parent)
    : Bloc(WritingState{}, parent), _getRecentPage(getRecentPage), _getWritingItem(getWritingItem),
      _updateWritingItem(updateWritingItem), _getRecentPageList(getRecentPageList),
      _fetchPage(fetchPage), _getPageVersionList(getPageVersionList),
      _keepPageVersion(keepPageVersion), _exportPage(exportPage), _restorePage(restorePage),
      _getRestorePageList(getRestorePageList), _clearRestorePageList(clearRestorePageList),
      _uploadPage(uploadPage), _failNotice(std::move(failNotice)),
      _pendingSave(
          [this](PageUpdated edit) { return _saveEdit(std::move(edit), EditFrom::typing); },
          [this](QCoro::Task<void> drain) { track(std::move(drain)); })
{
}

QCoro::Task<void> WritingBloc::flushPendingSave()
{
    return _pendingSave.flush();
}

PendingSaveFlusher WritingBloc::pendingSaveFlusher()
{
    return [self = QPointer<WritingBloc>(this)]() -> QCoro::Task<void> {
        if (self) {
            QCoro::Task<void> flushed = self->flushPendingSave();
            co_await std::move(flushed);
        }
    };
}

std::optional<UnstoredText> WritingBloc::unstored() const
{
    if (_pendingSave.holdsEverything())
        return std::nullopt;
    UnstoredText unstored{.reasonKey = unstoredMessageKey(_pendingSave.trouble())};
    if (unstored.reasonKey.isEmpty())
        unstored.reasonKey = unstoredMessageKey(SaveOutcome::failed);
    QStringList pages;
    for (const PageUpdated& edit : _pendingSave.refused())
        pages
            << QStringLiteral("page %1 (%2 characters)").arg(edit.pageId).arg(edit.content.size());
    unstored.summary = pages.isEmpty() ? QStringLiteral("the last typing of the open page")
                                       : pages.join(QStringLiteral(", "));
    return unstored;
}

QList<PageText> WritingBloc::unstoredTexts() const
{
    QList<PageText> texts;
    for (const PageUpdated& edit : _pendingSave.unheld())
        texts.append(PageText{.pageId = edit.pageId, .title = edit.title, .content = edit.content});
    return texts;
}

QSet<QString> WritingBloc::pagesTheStoreRefuses() const
{
    QSet<QString> ids;
    if (_pendingSave.trouble() == SaveOutcome::stored)
        return ids;
    for (const PageUpdated& edit : _pendingSave.unheld())
        ids.insert(edit.pageId);
    return ids;
}

void WritingBloc::signOut()
{
    ++_session;
    emitState(WritingState{});
}

QCoro::Task<void> WritingBloc::onEvent(WritingEvent event)
{
    const Live self = _live();
    const bool isSave = std::holds_alternative<PageUpdated>(event);
    std::exception_ptr error;
    try {
        QCoro::Task<void> handler =
            std::visit([this](auto& e) { return handle(std::move(e)); }, event);
        co_await std::move(handler);
    } catch (...) {
        error = std::current_exception();
    }
    if (!error)
        co_return;
    Logger::error(QStringLiteral("writing state: a handler failed"), error);
    // A save keeps its editor whatever happens; a load that broke off shows
    // the retry rather than a placeholder that never ends.
    if (self && !isSave)
        emitState(WritingState::pageLoadFail(errorText(error)));
}

QCoro::Task<std::optional<WritingState>> WritingBloc::_withContainers(Page page,
                                                                      WritingStatus status)
{
    QPointer<WritingBloc> self(this);
    Story story;
    Notebook notebook;
    auto findingStory =
        findWritingItem<Story>(_getWritingItem, WritingItemType::story, storyIdOf(page));
    const std::optional<Story> foundStory = co_await std::move(findingStory);
    if (!self)
        co_return std::nullopt;
    if (foundStory)
        story = *foundStory;
    if (story.notebook && !story.notebook->id.isEmpty()) {
        auto findingNotebook = findWritingItem<Notebook>(_getWritingItem, WritingItemType::notebook,
                                                         story.notebook->id);
        const std::optional<Notebook> foundNotebook = co_await std::move(findingNotebook);
        if (!self)
            co_return std::nullopt;
        if (foundNotebook)
            notebook = *foundNotebook;
    }
    WritingState next = state().withStatus(status);
    next.currentNotebook = notebook;
    next.currentStory = story;
    next.currentPage = std::move(page);
    co_return next;
}

QCoro::Task<void> WritingBloc::handle(PageFetched event)
{
    const Live self = _live();
    // What opens is what was typed, also when it is the page open now.
    QCoro::Task<void> flushed = flushPendingSave();
    co_await std::move(flushed);
    if (!self)
        co_return;
    // Opening again a page whose last save failed would replace the text in
    // its editor with the older text of the store.
    if (!_unsavedPageId.isEmpty() && event.pageId == _unsavedPageId &&
        state().currentPage.id == event.pageId)
        co_return;

    emitState(state().withStatus(WritingStatus::loading));
    // The page is read after the pause, so that what opens is what the
    // store holds then.
    co_await Delays::wait(Delays::pageLoadMs);
    if (!self)
        co_return;
    const WritingItemParams params{.type = WritingItemType::page, .id = event.pageId};
    const DataResponse<WritingItem> found = co_await _getWritingItem.call(params);
    if (!self)
        co_return;
    const Page* page = found.success && found.data ? std::get_if<Page>(&*found.data) : nullptr;
    if (!page) {
        emitState(WritingState::pageLoadFail(failureMessage(found.failure)));
        co_return;
    }
    add(PageLoaded{*page});
}

QCoro::Task<std::optional<Page>> WritingBloc::getStoredPage(QString pageId)
{
    // The editor of a page whose last save failed holds text the store
    // lacks: it is not replaced from the store.
    if (!_unsavedPageId.isEmpty() && pageId == _unsavedPageId)
        co_return std::nullopt;
    auto finding = findWritingItem<Page>(_getWritingItem, WritingItemType::page, pageId);
    std::optional<Page> page = co_await std::move(finding);
    co_return page;
}

QCoro::Task<void> WritingBloc::handle(PageLoaded event)
{
    // A first load that found no page would otherwise show a blank screen
    // with no way to try again.
    if (event.page.id.isEmpty()) {
        emitState(WritingState::pageLoadFail(QString()));
        co_return;
    }
    const Live self = _live();
    auto loading = _withContainers(std::move(event.page), WritingStatus::loaded);
    const std::optional<WritingState> next = co_await std::move(loading);
    if (self && next)
        emitState(*next);
}

QCoro::Task<void> WritingBloc::handle(PageOnDemandFetched event)
{
    const Live self = _live();
    // The download replaces the stored page: the typing before it is stored
    // first, in its order.
    QCoro::Task<void> flushed = flushPendingSave();
    co_await std::move(flushed);
    if (!self)
        co_return;
    const QString pageId = event.pageId;
    const DataResponse<Page> fetched = co_await _fetchPage.call(pageId);
    if (!self)
        co_return;
    if (!fetched.success || !fetched.data) {
        emitState(WritingState::pageLoadFail(failureMessage(fetched.failure)));
        co_return;
    }
    if (_afterDownload)
        _afterDownload();
    co_await Delays::wait(Delays::pageLoadMs);
    if (!self)
        co_return;
    // The store holds the downloaded text now, with the page's own place
    // (story, parent) that the account's copy may lack.
    Page page = *fetched.data;
    auto finding = findWritingItem<Page>(_getWritingItem, WritingItemType::page, page.id);
    const std::optional<Page> stored = co_await std::move(finding);
    if (!self)
        co_return;
    if (stored)
        page = *stored;
    page.syncStatus = SyncItemStatus::synced;
    // The downloaded page may belong to another story than the page open
    // before it.
    auto updating = _withContainers(page, WritingStatus::pageUpdated);
    const std::optional<WritingState> next = co_await std::move(updating);
    if (!self || !next)
        co_return;
    emitState(*next);
    emitState(state().withStatus(WritingStatus::loaded));
    if (event.refetch)
        add(PageFetched{page.id});
}

QCoro::Task<void> WritingBloc::handle(PageUpdated event)
{
    // The edit is stored also after a sign-out; only the page it would
    // open again belongs to the writer still signed in.
    QPointer<WritingBloc> self(this);
    const Live live = _live();
    // An edit from elsewhere (a restored version) comes after the typing.
    QCoro::Task<void> flushed = flushPendingSave();
    co_await std::move(flushed);
    if (!self)
        co_return;
    QCoro::Task<SaveOutcome> saving = _saveEdit(event, EditFrom::elsewhere);
    const bool saved = co_await std::move(saving) == SaveOutcome::stored;
    if (live && event.refetch && saved)
        add(PageFetched{event.pageId});
}

QCoro::Task<SaveOutcome> WritingBloc::_saveEdit(PageUpdated event, EditFrom from)
{
    if (event.pageId.isEmpty())
        co_return SaveOutcome::failed;
    QPointer<WritingBloc> self(this);
    bool saved = false;
    std::exception_ptr error;
    try {
        // The open page's own record, unless the page has been deleted
        // meanwhile or another page is open by now: then the stored record,
        // so that a save never takes a page out of the recycle bin.
        std::optional<Page> page;
        if (showsPage(state(), event.pageId)) {
            page = state().currentPage;
        } else {
            page = co_await findWritingItem<Page>(_getWritingItem, WritingItemType::page,
                                                  event.pageId);
            if (!self)
                co_return SaveOutcome::failed;
        }
        if (page) {
            page->title = event.title;
            page->content = event.content;
            page->syncStatus = SyncItemStatus::updated;
            const WritingItemParams params{.type = WritingItemType::page,
                                           .item = *page,
                                           .snapshotInterval = event.snapshotInterval};
            const DataResponse<bool> result = co_await _updateWritingItem.call(params);
            saved = result.success;
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return SaveOutcome::failed;
    _noteSave(event.pageId, saved, error, from);

    // The open page follows the edit only when it is the edited page.
    if (showsPage(state(), event.pageId)) {
        WritingState next = state().withStatus(WritingStatus::pageUpdated);
        next.currentPage.title = event.title;
        next.currentPage.content = event.content;
        emitState(next);
    }
    co_return saved ? SaveOutcome::stored : outcomeOf(error);
}

void WritingBloc::_noteSave(const QString& pageId, bool saved, std::exception_ptr error,
                            EditFrom from)
{
    if (saved) {
        _saveFailing = false;
        if (_unsavedPageId == pageId)
            _unsavedPageId.clear();
        return;
    }
    _unsavedPageId = pageId;
    if (_saveFailing)
        return;
    _saveFailing = true;
    const QString message = QStringLiteral("writing state: page %1 could not be saved").arg(pageId);
    if (error)
        Logger::error(message, error);
    else
        Logger::error(message, QStringLiteral("the page is not stored"));
    // Typing that the store refuses (a full disk, a folder that may not be
    // written) has the notice above the page, which says why and stays, and
    // its save is tried again on its own: a toast asking the writer to try
    // again would ask for what is under way.
    const bool refused = outcomeOf(error) != SaveOutcome::failed;
    if (_failNotice && !(from == EditFrom::typing && refused))
        _failNotice(QStringLiteral("updateFail"));
}

QCoro::Task<void> WritingBloc::handle(PageRefreshed)
{
    if (!state().currentPage.id.isEmpty())
        add(PageFetched{state().currentPage.id});
    co_return;
}

QCoro::Task<void> WritingBloc::handle(WritingItemDeleted event)
{
    if (event.id.isEmpty())
        co_return;
    const WritingState& now = state();
    bool current = false;
    switch (event.type) {
    case WritingItemType::notebook:
        current = now.currentNotebook.id == event.id;
        break;
    case WritingItemType::story:
        current = now.currentStory.id == event.id || storyIdOf(now.currentPage) == event.id;
        break;
    case WritingItemType::page:
        // A page is deleted with its sub-pages: an open sub-page goes too.
        current = now.currentPage.id == event.id || parentIdOf(now.currentPage) == event.id;
        break;
    }
    if (current)
        emitState(now.withStatus(WritingStatus::deleted));
}

QCoro::Task<void> WritingBloc::handle(WritingItemEmpty)
{
    emitState(state().withStatus(WritingStatus::empty));
    co_return;
}

QCoro::Task<Page> WritingBloc::getRecentPage(QString userId, QString pageTitle, QString storyTitle)
{
    const WritingItemParams params{.type = WritingItemType::page,
                                   .storyTitle = storyTitle,
                                   .pageTitle = pageTitle,
                                   .userId = userId};
    try {
        const DataResponse<Page> recent = co_await _getRecentPage.call(params);
        if (recent.success && recent.data)
            co_return *recent.data;
    } catch (...) {
        Logger::error(QStringLiteral("writing state: no recent page"), std::current_exception());
    }
    co_return Page{};
}

QCoro::Task<DataResponse<RecycleBinList>> WritingBloc::getRestorePageList(QString userId,
                                                                          int offset, int limit)
{
    return _getRestorePageList.call(
        PageListParams{.userId = userId, .keyword = "", .offset = offset, .limit = limit});
}

QCoro::Task<DataResponse<bool>> WritingBloc::restorePage(QString pageId)
{
    return _restorePage.call(std::move(pageId));
}

QCoro::Task<DataResponse<bool>> WritingBloc::clearRestorePageList(QString userId,
                                                                  QStringList pageIds)
{
    return _clearRestorePageList.call(
        RecycleBinClearParams{.userId = std::move(userId), .pageIds = std::move(pageIds)});
}

QCoro::Task<DataResponse<QList<Page>>> WritingBloc::getRecentPageList(QString userId)
{
    return _getRecentPageList.call(std::move(userId));
}

QCoro::Task<DataResponse<QList<PageVersion>>> WritingBloc::getPageVersionList(QString pageId)
{
    QCoro::Task<void> flushed = flushPendingSave();
    co_await std::move(flushed);
    QCoro::Task<DataResponse<QList<PageVersion>>> listed = _getPageVersionList.call(pageId);
    co_return co_await std::move(listed);
}

QCoro::Task<bool> WritingBloc::_keepVersion(QString pageId)
{
    QPointer<WritingBloc> self(this);
    QCoro::Task<void> flushed = flushPendingSave();
    co_await std::move(flushed);
    if (!self || pageId.isEmpty())
        co_return false;
    QCoro::Task<DataResponse<bool>> keeping = _keepPageVersion.call(pageId);
    const DataResponse<bool> kept = co_await std::move(keeping);
    co_return self&& kept.success;
}

QCoro::Task<bool> WritingBloc::keepOpenPageAsVersion()
{
    QPointer<WritingBloc> self(this);
    const QString pageId = state().currentPage.id;
    if (!showsPage(state(), pageId))
        co_return false;
    QCoro::Task<bool> keeping = _keepVersion(pageId);
    const bool kept = co_await std::move(keeping);
    // The version holds the stored text: after a failed save that is not
    // what the writer sees.
    co_return kept&& self&& _unsavedPageId != pageId;
}

QCoro::Task<bool> WritingBloc::restoreVersion(PageVersion version)
{
    QPointer<WritingBloc> self(this);
    QCoro::Task<bool> keeping = _keepVersion(version.pageId);
    const bool kept = co_await std::move(keeping);
    if (!self || !kept)
        co_return false;
    add(PageUpdated{.title = version.title,
                    .content = version.content,
                    .pageId = version.pageId,
                    .refetch = true});
    co_return true;
}

QCoro::Task<DataResponse<bool>> WritingBloc::exportCurrentPage(ExportOptions options)
{
    QPointer<WritingBloc> self(this);
    QCoro::Task<void> flushed = flushPendingSave();
    co_await std::move(flushed);
    if (!self)
        co_return DataResponse<bool>{.success = false};
    ExportParams params{.id = state().currentPage.id, .userId = "", .options = std::move(options)};
    QCoro::Task<DataResponse<bool>> exported = _exportPage.call(params);
    co_return co_await std::move(exported);
}

QCoro::Task<void> WritingBloc::downloadPages(QList<Page> pages,
                                             std::function<void(int done, int total)> progress)
{
    QPointer<WritingBloc> self(this);
    const int total = int(pages.size());
    bool openPageCame = false;
    bool anyCame = false;
    for (int i = 0; i < total; ++i) {
        if (progress)
            progress(i + 1, total);
        const QString pageId = pages.at(i).id;
        try {
            QCoro::Task<DataResponse<Page>> fetching = _fetchPage.call(pageId);
            const DataResponse<Page> fetched = co_await std::move(fetching);
            if (!self)
                co_return;
            if (fetched.success && fetched.data) {
                openPageCame = openPageCame || state().currentPage.id == pageId;
                anyCame = true;
            } else
                Logger::info(QStringLiteral("writing state: page %1 was not downloaded: %2")
                                 .arg(pageId, failureMessage(fetched.failure)));
        } catch (...) {
            // The connection failed: the pages after it would fail the same way.
            Logger::info(QStringLiteral("writing state: the download of %1 page(s) stopped: %2")
                             .arg(total - i)
                             .arg(errorText(std::current_exception())));
            break;
        }
    }
    if (!self)
        co_return;
    if (anyCame && _afterDownload)
        _afterDownload();
    const WritingState& now = state();
    if (openPageCame && showsPage(now, now.currentPage.id) &&
        now.currentPage.syncStatus == SyncItemStatus::onDemand)
        add(PageFetched{now.currentPage.id});
}

QCoro::Task<DataResponse<bool>> WritingBloc::uploadPage(QString pageId)
{
    QPointer<WritingBloc> self(this);
    QCoro::Task<void> flushed = flushPendingSave();
    co_await std::move(flushed);
    if (!self)
        co_return DataResponse<bool>{.success = false};
    // A store that refuses the typing still lets the account have it.
    UploadPageParams params{.pageId = pageId};
    for (const PageText& text : unstoredTexts())
        if (text.pageId == pageId)
            params.text = text;
    QCoro::Task<DataResponse<bool>> uploaded = _uploadPage.call(std::move(params));
    co_return co_await std::move(uploaded);
}
