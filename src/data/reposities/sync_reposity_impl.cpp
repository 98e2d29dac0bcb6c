#include "data/reposities/sync_reposity_impl.h"

#include "core/object_id.h"

SyncReposityImpl::SyncReposityImpl(LocalDataSource& local, ApiDataSource* api, const Clock& clock)
    : _local(local), _api(api), _clock(clock)
{
}

QCoro::Task<DataResponse<SyncLog>> SyncReposityImpl::create(SyncLog log)
{
    SyncLogModel model = SyncLogModel::fromEntity(log);
    model.localKey.reset();
    if (model.id.isEmpty())
        model.id = ObjectId::generate();
    const DateTime now = _clock.now();
    model.created = now;
    model.updated = now;
    db().write([&] { db().syncLogs().put(model); });
    const auto stored = db().syncLogs().getById(model.id);
    co_return DataResponse<SyncLog>{.success = true,
                                    .data = stored ? stored->toEntity() : model.toEntity()};
}

QCoro::Task<DataResponse<bool>> SyncReposityImpl::update(SyncLog log)
{
    const bool stored = db().write([&] {
        auto model = db().syncLogs().getById(log.id);
        if (!model)
            return false;
        model->status = enumIndex(log.status);
        model->message =
            log.message ? std::optional<QString>(log.message->trimmed()) : std::nullopt;
        model->updated = _clock.now();
        model->timestamp = log.timestamp;
        model->currentSchemaVersion = log.currentSchemaVersion;
        model->enableSchemaVersion = log.enableSchemaVersion;
        model->lastSyncedSchemaVersion = log.lastSyncedSchemaVersion;
        return db().syncLogs().put(*model) > 0;
    });
    co_return DataResponse<bool>{.success = stored, .data = stored};
}

QCoro::Task<DataResponse<bool>> SyncReposityImpl::delete_(QString id)
{
    const bool removed = db().write([&] { return db().syncLogs().deleteById(id); });
    co_return DataResponse<bool>{.success = removed, .data = removed};
}

QCoro::Task<DataResponse<bool>> SyncReposityImpl::deleteAll(QStringList ids)
{
    const int removed = db().write([&] { return db().syncLogs().deleteAllById(ids); });
    const bool all = removed == ids.size();
    co_return DataResponse<bool>{.success = all, .data = all};
}

QCoro::Task<DataResponse<QList<SyncLog>>> SyncReposityImpl::getListByUser(QString userId)
{
    QList<SyncLog> logs;
    for (const SyncLogModel& model : db().syncLogs().ofUser(userId))
        logs.append(model.toEntity());
    co_return DataResponse<QList<SyncLog>>{.success = true, .data = logs};
}

QCoro::Task<DataResponse<SyncLog>> SyncReposityImpl::getLastByUser(QString userId)
{
    DataResponse<SyncLog> result{.success = true};
    if (const auto model = db().syncLogs().currentOfUser(userId))
        result.data = model->toEntity();
    co_return result;
}

QCoro::Task<DataResponse<bool>> SyncReposityImpl::checkHasFirstSynced(QString userId)
{
    const bool finished = db().syncLogs().finishedFirstSyncOfUser(userId).has_value();
    co_return DataResponse<bool>{.success = finished};
}

// The channel comes with the sync engine's client.
QCoro::Task<DataResponse<std::shared_ptr<SyncSocket>>>
SyncReposityImpl::connect(PulledHandler, QString, PushedHandler)
{
    co_return DataResponse<std::shared_ptr<SyncSocket>>{.success = false};
}

void SyncReposityImpl::pull(qint64, QString, QString) {}

void SyncReposityImpl::push(qint64, SyncChange<Notebook>, SyncChange<Page>, SyncChange<Story>,
                            QString)
{
}
