#include "data/reposities/page_reposity_impl.h"

#include "data/reposities/model_lists.h"

QCoro::Task<DataResponse<DataListResult<Page>>>
PageReposityImpl::getRestorePageList(PageListParams params)
{
    const qint64 total = db().pages().countRecycleBin(params.userId);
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
    co_return DataResponse<DataListResult<Page>>{
        .success = true,
        .data =
            DataListResult<Page>{.items = toEntities(records), .total = static_cast<int>(total)}};
}

QCoro::Task<DataResponse<bool>> PageReposityImpl::clearRestorePageList(QString userId)
{
    const QStringList ids = db().pages().recycleBinIds(userId);
    co_return co_await deleteMany(ids, false);
}

QCoro::Task<DataResponse<bool>> PageReposityImpl::restore(QString id)
{
    const bool stored = db().write([&] {
        auto record = db().pages().getById(id);
        if (!record)
            return false;
        const DateTime now = _clock.now();
        record->status = 0;
        record->syncStatus = SyncItemStatus::updated;
        record->updated = now;
        if (db().pages().put(*record) <= 0)
            return false;
        // A page whose group is still in the recycle bin would be live yet
        // unreachable in the tree: the group comes back with it.
        const QString parentId = record->parent ? record->parent->id : QString();
        if (!parentId.isEmpty()) {
            if (auto parent = db().pages().getById(parentId); parent && parent->status != 0) {
                parent->status = 0;
                parent->syncStatus = SyncItemStatus::updated;
                parent->updated = now;
                db().pages().put(*parent);
            }
        }
        return true;
    });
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
