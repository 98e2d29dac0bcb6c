#include "data/reposities/page_reposity_impl.h"

#include "data/reposities/model_lists.h"

#include "domain/core/errors.h"

QCoro::Task<DataResponse<Page>> PageReposityImpl::get(QString id)
{
    auto record = db().pages().getById(id);
    if (!record)
        co_return DataResponse<Page>{.success = true};
    co_return DataResponse<Page>{.success = true, .data = record->toEntity()};
}

QList<Page> PageReposityImpl::getListFromJson(const QList<QByteArray>& objects)
{
    QList<Page> pages;
    pages.reserve(objects.size());
    for (const QByteArray& text : objects) {
        const Json value = json::parse(text);
        json::requireObject(value, "a page of the sync list");
        pages.append(PageModel::fromJson(value).toEntity());
    }
    return pages;
}

QCoro::Task<DataResponse<bool>> PageReposityImpl::createMany(QList<Page> items)
{
    db().write([&] {
        // Each append position is counted after the pages put before it.
        for (const Page& page : items) {
            PageModel record = _newRecord(page);
            db().pages().put(record);
        }
    });
    co_return DataResponse<bool>{.success = true, .data = true};
}

QCoro::Task<DataResponse<bool>> PageReposityImpl::updateMany(QList<Page> items)
{
    db().write([&] {
        for (const Page& page : items) {
            auto record = db().pages().getById(page.id);
            if (!record)
                continue;
            // A local edit the account has not received yet would be lost under
            // the incoming text: keep it as a version of the page first.
            const bool unsent = record->syncStatus == SyncItemStatus::created ||
                                record->syncStatus == SyncItemStatus::updated;
            if (unsent && record->content != page.content)
                _keepAsVersion(*record);

            record->content = page.content;
            record->status = page.status;
            record->title = page.title.trimmed();
            record->updated = _clock.now();
            record->syncStatus = page.syncStatus;
            if (db().pages().put(*record) > 0)
                _updateVersion(*record, kDefaultSnapshotInterval);
        }
    });
    co_return DataResponse<bool>{.success = true, .data = true};
}

QCoro::Task<DataResponse<QList<Page>>> PageReposityImpl::getCreatedListForSync(QString userId)
{
    co_return DataResponse<QList<Page>>{
        .success = true,
        .data = toEntities(db().pages().withSyncStatus(userId, SyncItemStatus::created))};
}

QCoro::Task<DataResponse<QList<Page>>> PageReposityImpl::getUpdatedListForSync(QString userId)
{
    co_return DataResponse<QList<Page>>{
        .success = true,
        .data = toEntities(db().pages().withSyncStatus(userId, SyncItemStatus::updated))};
}

QCoro::Task<DataResponse<QStringList>> PageReposityImpl::getDeletedListForSync(QString userId)
{
    QStringList ids;
    for (const PageModel& m : db().pages().withSyncStatus(userId, SyncItemStatus::deleted))
        ids.append(m.id);
    co_return DataResponse<QStringList>{.success = true, .data = ids};
}
