#include "data/reposities/page_reposity_impl.h"

#include "data/reposities/model_lists.h"
#include "data/reposities/writing_reposity_support.h"

#include "domain/core/errors.h"

QCoro::Task<DataResponse<Page>> PageReposityImpl::get(QString id)
{
    co_return writingreposity::found(db().pages().getById(id));
}

QList<Page> PageReposityImpl::getListFromJson(const QList<QByteArray>& objects)
{
    return writingreposity::fromJsonList<PageModel>(objects, "a page of the sync list");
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
    co_return DataResponse<QStringList>{.success = true,
                                        .data = writingreposity::idsOf(db().pages().withSyncStatus(
                                            userId, SyncItemStatus::deleted))};
}
