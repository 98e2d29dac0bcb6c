#include "data/reposities/page_reposity_impl.h"

#include "data/reposities/model_lists.h"
#include "domain/core/restore_refusal.h"

QCoro::Task<DataResponse<RecycleBinList>>
PageReposityImpl::getRestorePageList(PageListParams params)
{
    RecycleBinList list;
    list.total = static_cast<int>(db().pages().countRecycleBin(params.userId));
    list.binIds = db().pages().recycleBinIds(params.userId);
    QList<PageModel> records = db().pages().recycleBin(params.userId, params.offset, params.limit);
    if (!records.isEmpty()) {
        // Each listed page shows its story's title: one batch of lookups.
        QStringList storyIds;
        for (const PageModel& m : records)
            storyIds.append(m.story ? m.story->id : QString());
        const auto stories = db().stories().getAllById(storyIds);
        for (qsizetype i = 0; i < records.size(); ++i) {
            if (stories[i])
                records[i].story = *stories[i];
        }
    }
    list.items = toEntities(records);
    co_return DataResponse<RecycleBinList>{.success = true, .data = std::move(list)};
}

QCoro::Task<DataResponse<bool>> PageReposityImpl::clearRestorePageList(QString userId,
                                                                       QStringList pageIds)
{
    // A listed page that has left the bin since (restored, here or by a
    // pull) stays; one binned since the list was read was never shown.
    const QStringList binned = db().pages().recycleBinIds(userId);
    QStringList ids;
    for (const QString& id : pageIds)
        if (binned.contains(id) && !ids.contains(id))
            ids.append(id);
    co_return co_await deleteMany(ids, false);
}

QCoro::Task<DataResponse<bool>> PageReposityImpl::restore(QString id)
{
    std::optional<RestoreRefusal> refused;
    const bool stored = db().write([&] {
        auto record = db().pages().getById(id);
        if (!record) {
            refused = RestoreRefusal::pageGone;
            return false;
        }
        const DateTime now = _clock.now();
        // A page back in a story that is deleted would be live yet in no
        // tree: the story comes back with it (it is kept deleted for the text
        // of its pages that another machine's deletion met unsent).
        const QString storyId = record->story ? record->story->id : QString();
        if (!storyId.isEmpty()) {
            auto story = db().stories().getById(storyId);
            if (!story) {
                refused = RestoreRefusal::storyGone;
                return false;
            }
            if (story->status != 0) {
                story->status = 0;
                story->syncStatus = SyncItemStatus::updated;
                story->updated = now;
                // Nor would a story in a notebook that is gone show anywhere:
                // it goes to the default notebook.
                const QString notebookId = story->notebook ? story->notebook->id : QString();
                if (!notebookId.isEmpty()) {
                    const auto notebook = db().notebooks().getById(notebookId);
                    if (!notebook || notebook->status != 0)
                        story->notebook = NotebookModel{};
                }
                db().stories().put(*story);
            }
        }
        record->status = 0;
        record->syncStatus = SyncItemStatus::updated;
        record->updated = now;
        // Likewise a page whose group is still in the recycle bin: the group
        // comes back with it. One whose group is gone goes to the top level.
        const QString parentId = record->parent ? record->parent->id : QString();
        std::optional<PageModel> parent;
        if (!parentId.isEmpty()) {
            parent = db().pages().getById(parentId);
            if (!parent)
                record->parent.reset();
        }
        if (db().pages().put(*record) <= 0)
            return false;
        if (parent && parent->status != 0) {
            parent->status = 0;
            parent->syncStatus = SyncItemStatus::updated;
            parent->updated = now;
            db().pages().put(*parent);
        }
        return true;
    });
    if (refused)
        co_return DataResponse<bool>{.success = false, .failure = restoreRefused(*refused)};
    co_return DataResponse<bool>{.success = stored};
}

QCoro::Task<DataResponse<Page>> PageReposityImpl::getUserRecentPage(QString userId)
{
    auto record = db().pages().mostRecent(userId);
    if (!record)
        co_return DataResponse<Page>{.success = true};
    co_return DataResponse<Page>{.success = true, .data = record->toEntity()};
}

QCoro::Task<DataResponse<QList<Page>>> PageReposityImpl::getUserRecentPageList(QString userId)
{
    co_return DataResponse<QList<Page>>{.success = true,
                                        .data = toEntities(db().pages().recent(userId, 0, 10))};
}

QCoro::Task<DataResponse<DataListResult<Page>>> PageReposityImpl::search(PageListParams params)
{
    const QString keyword = params.keyword.trimmed();
    const auto found = db().pages().search(params.userId, keyword, params.offset, params.limit);
    co_return DataResponse<DataListResult<Page>>{
        .success = true,
        .data = DataListResult<Page>{.items = toEntities(found.rows),
                                     .total = static_cast<int>(found.total)}};
}

QCoro::Task<DataResponse<int>> PageReposityImpl::countOnDemand(QString userId)
{
    co_return DataResponse<int>{.success = true,
                                .data = static_cast<int>(db().pages().countOnDemand(userId))};
}

QCoro::Task<DataResponse<QList<PageVersion>>> PageReposityImpl::getVersionList(QString pageId)
{
    co_return DataResponse<QList<PageVersion>>{
        .success = true, .data = toEntities(db().pageVersions().ofPage(pageId))};
}

QCoro::Task<DataResponse<bool>> PageReposityImpl::keepVersion(QString pageId)
{
    const bool kept = db().write([&] {
        const auto record = db().pages().getById(pageId);
        if (!record)
            return false;
        _keepAsVersion(*record);
        return true;
    });
    co_return DataResponse<bool>{.success = kept};
}
