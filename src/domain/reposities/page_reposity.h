#pragma once

#include "domain/core/params.h"
#include "domain/entities/page.h"
#include "domain/entities/page_version.h"
#include "domain/entities/replaced_page.h"
#include "domain/reposities/writing_reposity.h"

#include <optional>

// A top-level page or group of a story with its live children, as the page
// tree shows them.
struct PageBranch {
    Page page;
    QList<Page> children;

    bool operator==(const PageBranch&) const = default;
};

// One table page of the recycle bin, and every page and group the bin held
// at the same read: what a Clear of the list shown empties, and no page
// binned after it.
struct RecycleBinList : DataListResult<Page> {
    QStringList binIds;
};

// "delete" and "export" are C++ keywords; the operations carry a trailing "_".
class PageReposity : public WritingReposity<Page> {
  public:
    virtual QCoro::Task<DataResponse<QList<Page>>> getListByStory(PageListParams params) = 0;
    virtual QCoro::Task<DataResponse<QList<Page>>> getListByParent(PageListParams params) = 0;
    // The page tree's part of a story: getListByStory, each page with its
    // getListByParent. A store may give the pages here with only what the
    // tree shows (id, title, parent, story, order, type, status and sync
    // status) and the other properties at their defaults; this one asks the
    // two lists.
    virtual QCoro::Task<DataResponse<QList<PageBranch>>> getTreeByStory(PageListParams params);
    virtual QCoro::Task<DataResponse<Page>> create(Page page) = 0;
    virtual QCoro::Task<DataResponse<bool>> update(Page page,
                                                   std::optional<int> snapshotInterval = {}) = 0;
    // Stores the account's copy of a page as `update` does, keeping the text
    // it replaces here, when that differs, as a version first in the same
    // transaction; text or a title not sent yet waits, as a pull's does, for
    // the writer to be told (getUntoldReplacements).
    virtual QCoro::Task<DataResponse<bool>> updateFromAccount(Page page) = 0;
    virtual QCoro::Task<DataResponse<bool>> delete_(QString id, bool isSoftDelete) = 0;
    virtual QCoro::Task<DataResponse<bool>> deleteByStories(QStringList storyIds,
                                                            bool isSoftDelete) = 0;

    // The recycle bin, recent pages, search and versions.
    virtual QCoro::Task<DataResponse<RecycleBinList>> getRestorePageList(PageListParams params) = 0;
    // Removes for good those of `pageIds` (a list's binIds) that are still in
    // the user's recycle bin; success when every one of them went.
    virtual QCoro::Task<DataResponse<bool>> clearRestorePageList(QString userId,
                                                                 QStringList pageIds) = 0;
    virtual QCoro::Task<DataResponse<bool>> restore(QString id) = 0;
    virtual QCoro::Task<DataResponse<Page>> getUserRecentPage(QString userId) = 0;
    virtual QCoro::Task<DataResponse<QList<Page>>> getUserRecentPageList(QString userId) = 0;
    virtual QCoro::Task<DataResponse<DataListResult<Page>>> search(PageListParams params) = 0;
    // How many of the user's live pages have their text only on the account
    // (sync status onDemand): the search finds their titles, not their texts.
    virtual QCoro::Task<DataResponse<int>> countOnDemand(QString userId) = 0;
    virtual QCoro::Task<DataResponse<QList<PageVersion>>> getVersionList(QString pageId) = 0;
    // Records the stored title and content as a version now, whatever the
    // snapshot interval, unless the newest version already holds them;
    // fails when the page is not stored.
    virtual QCoro::Task<DataResponse<bool>> keepVersion(QString pageId) = 0;
    // The user's pages whose text or title, not sent yet, a pull replaced
    // (their versions keep the writer's), of which the writer has not been
    // told: each page once, in the order replaced.
    virtual QCoro::Task<DataResponse<QList<ReplacedPage>>>
    getUntoldReplacements(QString userId) = 0;
    // The writer has been told of these versions (ReplacedPage::versionIds).
    virtual QCoro::Task<DataResponse<bool>> markReplacementsTold(QStringList versionIds) = 0;

    // A page as a Markdown file, where the user chooses. It refuses a page
    // whose text is only on the account, as the exports of stories and
    // notebooks do: an export never writes such a page as empty.
    virtual QCoro::Task<DataResponse<bool>> export_(QString id, ExportOptions options) = 0;
    // The live pages of type page of these stories whose text is only on the
    // account (sync status onDemand): what their export needs downloaded.
    virtual QCoro::Task<DataResponse<QList<Page>>>
    getOnDemandListByStories(QStringList storyIds) = 0;

    // One page between the account and the local store.
    virtual QCoro::Task<DataResponse<Page>> fetchPage(QString id) = 0;
    // Sends the stored title and text, or `text` in their place; the answer
    // holds the page as sent.
    virtual QCoro::Task<DataResponse<Page>> syncLocal(QString id, std::optional<PageText> text) = 0;
};
