#pragma once

#include "core/clock.h"
#include "data/datasources/local/local_data_source.h"
#include "data/reposities/writing_reposity_impl.h"
#include "domain/reposities/page_reposity.h"

class ApiDataSource;
class SaveFileDialog;

// The page repository over the "Page" and "PageVersion" collections. Its
// operations live in several files by area: the tree and edits
// (page_reposity_impl.cpp), the sync-facing operations (..._sync.cpp), the
// recycle bin, recent pages, search and versions (..._lists.cpp), the export
// (..._export.cpp) and the transfer of one page to and from the account
// (..._transfer.cpp).
class PageReposityImpl : public WritingReposityImpl<PageReposity, PageModel> {
  public:
    static constexpr int kDefaultSnapshotInterval = 60000;
    static constexpr int kMaxVersions = 50;

    // `api` serves fetchPage and syncLocal only, `saveDialog` the export only;
    // either may be null where those are not used.
    PageReposityImpl(LocalDataSource& local, ApiDataSource* api, SaveFileDialog* saveDialog,
                     const Clock& clock = Clock::system());

    QCoro::Task<DataResponse<QList<Page>>> getListByStory(PageListParams params) override;
    QCoro::Task<DataResponse<QList<Page>>> getListByParent(PageListParams params) override;
    // In one query, with only what the tree shows of each page.
    QCoro::Task<DataResponse<QList<PageBranch>>> getTreeByStory(PageListParams params) override;
    QCoro::Task<DataResponse<Page>> create(Page page) override;
    QCoro::Task<DataResponse<bool>> update(Page page,
                                           std::optional<int> snapshotInterval = {}) override;
    QCoro::Task<DataResponse<bool>> updateFromAccount(Page page) override;
    QCoro::Task<DataResponse<bool>> delete_(QString id, bool isSoftDelete) override;
    QCoro::Task<DataResponse<bool>> deleteByStories(QStringList storyIds,
                                                    bool isSoftDelete) override;

    QCoro::Task<DataResponse<RecycleBinList>> getRestorePageList(PageListParams params) override;
    QCoro::Task<DataResponse<bool>> clearRestorePageList(QString userId,
                                                         QStringList pageIds) override;
    QCoro::Task<DataResponse<bool>> restore(QString id) override;
    QCoro::Task<DataResponse<Page>> getUserRecentPage(QString userId) override;
    QCoro::Task<DataResponse<QList<Page>>> getUserRecentPageList(QString userId) override;
    QCoro::Task<DataResponse<DataListResult<Page>>> search(PageListParams params) override;
    QCoro::Task<DataResponse<QList<PageVersion>>> getVersionList(QString pageId) override;
    QCoro::Task<DataResponse<bool>> keepVersion(QString pageId) override;
    QCoro::Task<DataResponse<QList<ReplacedPage>>> getUntoldReplacements(QString userId) override;
    QCoro::Task<DataResponse<bool>> markReplacementsTold(QStringList versionIds) override;

    QCoro::Task<DataResponse<bool>> export_(QString id, ExportOptions options) override;
    QCoro::Task<DataResponse<QList<Page>>> getOnDemandListByStories(QStringList storyIds) override;
    QCoro::Task<DataResponse<int>> countOnDemand(QString userId) override;

    QCoro::Task<DataResponse<Page>> fetchPage(QString id) override;
    QCoro::Task<DataResponse<Page>> syncLocal(QString id, std::optional<PageText> text) override;

  private:
    SyncedCollection<PageModel>& _records() override { return db().pages(); }
    // The stored record of a page new here: its id, times, trimmed title and
    // append position.
    PageModel _prepareNew(const Page& page) override;
    // An incoming change keeps the text it replaces as a version first.
    void _applyIncoming(PageModel& record, const Page& page) override;
    void _afterIncoming(const PageModel& record) override;
    // Compares the page's text where it is stored, without reading it out.
    bool _markSyncedIfUnchanged(const Page& item) override;
    bool _holdsUnsentText(const PageModel& record) const override;
    QByteArray _copyKey(const Page& page) const override;
    // Compares the page's text where it is stored, without reading it out.
    bool _markSyncedIfStill(const Page& incoming, const QByteArray& sentItem) override;

    // The editor's save of a page's title, content and status, inside the
    // caller's write transaction; false when the page is not stored.
    bool _storeEdit(const Page& page, std::optional<int> snapshotInterval);
    // Inside the caller's write transaction.
    void _updateVersion(const PageModel& page, std::optional<int> snapshotInterval);
    // Records the page's title and content as a new version. When the page
    // has reached the limit, its oldest go to make room, but never one that
    // keeps replaced unsent text: a page may then hold more than the limit.
    void _addVersion(const PageModel& page, bool untold = false);
    // Keeps the stored text that the account's `page` replaces as a version,
    // when it differs or was not sent yet; a version of what was not sent
    // waits for the writer to be told.
    void _keepReplaced(const PageModel& record, const Page& page);
    // Keeps text that an incoming change is about to replace, unless the
    // newest version already holds it; `untold` when the writer is to be
    // told of it (the newest version holding it then is).
    void _keepAsVersion(const PageModel& page, bool untold = false);

    ApiDataSource* _api;
    SaveFileDialog* _saveDialog;
};
