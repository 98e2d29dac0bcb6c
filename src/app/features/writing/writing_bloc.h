#pragma once

#include "app/features/writing/pending_page_save.h"
#include "app/features/writing/writing_event.h"
#include "app/features/writing/writing_state.h"
#include "domain/core/pending_save_flusher.h"
#include "domain/usecases/writing/clear_restore_page_list_usecase.h"
#include "domain/usecases/writing/export_page_usecase.h"
#include "domain/usecases/writing/fetch_page_usecase.h"
#include "domain/usecases/writing/get_page_version_list_usecase.h"
#include "domain/usecases/writing/get_recent_page_list_usecase.h"
#include "domain/usecases/writing/get_recent_page_usecase.h"
#include "domain/usecases/writing/get_restore_page_list_usecase.h"
#include "domain/usecases/writing/get_writing_item_usecase.h"
#include "domain/usecases/writing/keep_page_version_usecase.h"
#include "domain/usecases/writing/restore_page_usecase.h"
#include "domain/usecases/writing/update_writing_item_usecase.h"
#include "domain/usecases/writing/upload_page_usecase.h"
#include "platform/state/bloc.h"

#include <QPointer>
#include <exception>

#include <functional>
#include <optional>

// Shows a short message to the user, given by its text key ("updateFail").
using NoticeSink = std::function<void(const QString& messageKey)>;

// The state of the writing screen: which page is open and what the screen
// shows, and the page-level work the screen, the tree, the editor and the
// dialogs ask for. Handlers interleave at their waits; each reads the state
// afresh after every wait. An edit is saved into the page its event names,
// whatever page is open by then.
//
// The writing screen's typing reaches the store through `pendingSave()`,
// coalesced; whatever reads or leaves the page here (opening a page, a
// download, the export, the versions, the upload) stores it first, and
// `flushPendingSave()` does the same for anyone else.
class WritingBloc : public Bloc<WritingEvent, WritingState> {
  public:
    WritingBloc(GetRecentPageUseCase& getRecentPage, GetWritingItemUseCase& getWritingItem,
                UpdateWritingItemUseCase& updateWritingItem,
                GetRecentPageListUseCase& getRecentPageList, FetchPageUseCase& fetchPage,
                GetPageVersionListUseCase& getPageVersionList,
                KeepPageVersionUseCase& keepPageVersion, ExportPageUseCase& exportPage,
                RestorePageUseCase& restorePage, GetRestorePageListUseCase& getRestorePageList,
                ClearRestorePageListUseCase& clearRestorePageList, UploadPageUseCase& uploadPage,
                NoticeSink failNotice, QObject* parent = nullptr);

    // Plain operations: they emit nothing.
    QCoro::Task<Page> getRecentPage(QString userId, QString pageTitle, QString storyTitle);
    QCoro::Task<DataResponse<RecycleBinList>> getRestorePageList(QString userId, int offset,
                                                                 int limit);
    QCoro::Task<DataResponse<bool>> restorePage(QString pageId);
    // Removes for good the pages of a list of the bin (RecycleBinList::binIds).
    QCoro::Task<DataResponse<bool>> clearRestorePageList(QString userId, QStringList pageIds);
    QCoro::Task<DataResponse<QList<Page>>> getRecentPageList(QString userId);
    QCoro::Task<DataResponse<QList<PageVersion>>> getPageVersionList(QString pageId);
    // Puts a version's title and content back into its page and opens the
    // page again. The page's text as it stands, with the last typing, is
    // kept as a version first; when that fails nothing is put back and the
    // answer is false.
    QCoro::Task<bool> restoreVersion(PageVersion version);
    // Keeps the open page's text as it stands, with the last typing, as a
    // version now: whatever replaces all of it asks first. False when it was
    // not kept, or when the store is behind the editor (a failed save).
    QCoro::Task<bool> keepOpenPageAsVersion();
    // The open page as a Markdown file, with the texts of `options` (the
    // editor's that the store does not hold yet) in place of the stored.
    QCoro::Task<DataResponse<bool>> exportCurrentPage(ExportOptions options);
    // Downloads the account's texts of pages whose text is only there, one
    // after the other, as each page's own download does; `progress(n, total)`
    // before the n-th. It stops at the first failure of the connection (the
    // hooks have told it). An open page that was waiting for its download
    // opens with its text.
    QCoro::Task<void> downloadPages(QList<Page> pages,
                                    std::function<void(int done, int total)> progress);
    // Sends the page to the account with its last typing: stored first, or
    // the editor's text when the store does not take it.
    QCoro::Task<DataResponse<bool>> uploadPage(QString pageId);
    // The page as the store holds it now; none when it is not there.
    QCoro::Task<std::optional<Page>> getStoredPage(QString pageId);

    // Runs after every download that stored the account's copy of a page:
    // what it replaced here unsent is kept as a version, and the writer is
    // to be told of it.
    void setAfterDownload(std::function<void()> afterDownload)
    {
        _afterDownload = std::move(afterDownload);
    }

    PendingPageSave& pendingSave() { return _pendingSave; }
    // Stores the open page's last edit, if the store does not hold it yet,
    // and finishes when every edit made so far is stored.
    QCoro::Task<void> flushPendingSave();
    // The same, as a function to hand to whoever reads or sends the stored
    // pages; it does nothing once this holder is gone.
    PendingSaveFlusher pendingSaveFlusher();
    // What the store lacks of the typing; none when it holds it all.
    std::optional<UnstoredText> unstored() const;
    // The title and text the writer sees of each page whose typing the store
    // may not hold yet (a save it refused); empty when it holds it all. What
    // reads the pages to hand them out (an export, an upload) writes these
    // in place of the stored ones.
    QList<PageText> unstoredTexts() const;
    // The pages whose newest text the store refused and does not hold yet.
    QSet<QString> pagesTheStoreRefuses() const;

    // The writer signed out: nothing of their book stays in the state, and
    // no answer to work begun before (a page read, a download) opens a page
    // any more. Edits on their way are still stored.
    void signOut();

  protected:
    QCoro::Task<void> onEvent(WritingEvent event) override;

  private:
    // The holder, while no sign-out came since the work began.
    struct Live {
        QPointer<WritingBloc> bloc;
        quint64 session = 0;
        explicit operator bool() const { return bloc && bloc->_session == session; }
        WritingBloc* operator->() const { return bloc; }
    };
    Live _live() { return Live{this, _session}; }

    QCoro::Task<void> handle(PageFetched event);
    QCoro::Task<void> handle(PageOnDemandFetched event);
    QCoro::Task<void> handle(PageUpdated event);
    // Where an edit to save comes from: the writing screen's typing, through
    // the pending save, whose refusals the notice above the page tells; or
    // elsewhere (a restored version), which nothing else tells of.
    enum class EditFrom { typing, elsewhere };
    // The save of an edit, and whether the store took it.
    QCoro::Task<SaveOutcome> _saveEdit(PageUpdated event, EditFrom from);
    QCoro::Task<void> handle(PageLoaded event);
    QCoro::Task<void> handle(PageRefreshed event);
    QCoro::Task<void> handle(WritingItemDeleted event);
    QCoro::Task<void> handle(WritingItemEmpty event);

    // The state with `page` open in its own story and notebook, as found.
    QCoro::Task<std::optional<WritingState>> _withContainers(Page page, WritingStatus status);
    void _noteSave(const QString& pageId, bool saved, std::exception_ptr error, EditFrom from);
    // Stores the last typing, then keeps the page's stored text as a version.
    QCoro::Task<bool> _keepVersion(QString pageId);

    GetRecentPageUseCase& _getRecentPage;
    GetWritingItemUseCase& _getWritingItem;
    UpdateWritingItemUseCase& _updateWritingItem;
    GetRecentPageListUseCase& _getRecentPageList;
    FetchPageUseCase& _fetchPage;
    GetPageVersionListUseCase& _getPageVersionList;
    KeepPageVersionUseCase& _keepPageVersion;
    ExportPageUseCase& _exportPage;
    RestorePageUseCase& _restorePage;
    GetRestorePageListUseCase& _getRestorePageList;
    ClearRestorePageListUseCase& _clearRestorePageList;
    UploadPageUseCase& _uploadPage;
    NoticeSink _failNotice;
    std::function<void()> _afterDownload;
    PendingPageSave _pendingSave;

    // A run of failed saves is reported once; a save that succeeds ends it.
    bool _saveFailing = false;
    // The page whose last save failed: its editor holds text the store does
    // not, so it is not opened again from the store until a save succeeds.
    QString _unsavedPageId;
    // Counts the sign-outs.
    quint64 _session = 0;
};
