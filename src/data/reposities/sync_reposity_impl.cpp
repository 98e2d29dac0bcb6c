/*
 * Keeps the sync logs of the users and passes pulls and pushes on to the API. A step of a log is
 * either held in _unwritten or written to the database, and reads lay the held one over the stored
 * one. The two have to change together: a step that is written, or a log that is deleted, also
 * leaves _unwritten. The channel operations at the end touch no log, and do nothing without an API
 * source.
 */
#include "data/reposities/sync_reposity_impl.h"

#include "core/object_id.h"
#include "data/datasources/remote/api_data_source.h"
#include "data/models/notebook_model.h"
#include "data/models/page_model.h"
#include "data/models/story_model.h"

SyncReposityImpl::SyncReposityImpl(LocalDataSource& local, ApiDataSource* api, const Clock& clock)
    : _local(local), _api(api), _clock(clock)
{
}

QCoro::Task<DataResponse<SyncLog>> SyncReposityImpl::create(SyncLog log)
{
    SyncLogModel model = SyncLogModel::fromEntity(log);
    // A local key belongs to a record already stored, and this log is to become a record of its
    // own.
    model.localKey.reset();
    if (model.id.isEmpty())
        model.id = ObjectId::generate();
    const DateTime now = _clock.now();
    model.created = now;
    model.updated = now;
    db().write([&] { db().syncLogs().put(model); }, LocalDatabase::Durability::bookkeeping);
    // Read back so that the caller gets the log as the database holds it; the model that was put
    // serves if none is found.
    const auto stored = db().syncLogs().getById(model.id);
    co_return DataResponse<SyncLog>{.success = true,
                                    .data = stored ? stored->toEntity() : model.toEntity()};
}

namespace {

// The steps that wait for a reply of this run's socket, which a start sets
// back to readyToPull.
bool waitsForThisRun(int status)
{
    // A status not named here, finished among them, makes update write the log.
    return status == enumIndex(SyncStatus::pulling) ||
           status == enumIndex(SyncStatus::readyToPush) || status == enumIndex(SyncStatus::pushing);
}

} // namespace

SyncLog SyncReposityImpl::known(const SyncLogModel& stored) const
{
    const auto it = _unwritten.constFind(stored.id);
    return it != _unwritten.cend() ? it->toEntity() : stored.toEntity();
}

std::optional<SyncLogModel> SyncReposityImpl::withStep(const SyncLog& log)
{
    // The database is asked first even where a step is held here: a log that is gone from it takes
    // no further steps.
    std::optional<SyncLogModel> model = db().syncLogs().getById(log.id);
    if (!model)
        return std::nullopt;
    // Where a cycle at rest opened its successor in its place, the log is
    // that successor.
    if (const auto it = _unwritten.constFind(log.id); it != _unwritten.cend())
        model = *it;
    // Only the progress fields are taken from `log`. Its lastPulledAt is not among them: the
    // stored or held value stays, and a new pull time comes in through create or openNext.
    model->status = enumIndex(log.status);
    // A message of blanks becomes an empty one, which is still not the same as no message.
    model->message = log.message ? std::optional<QString>(log.message->trimmed()) : std::nullopt;
    model->updated = _clock.now();
    model->timestamp = log.timestamp;
    model->currentSchemaVersion = log.currentSchemaVersion;
    model->enableSchemaVersion = log.enableSchemaVersion;
    model->lastSyncedSchemaVersion = log.lastSyncedSchemaVersion;
    return model;
}

bool SyncReposityImpl::keep(const SyncLog& log)
{
    std::optional<SyncLogModel> model = withStep(log);
    // withStep started from the step already held, if any, so replacing that one loses nothing of
    // it.
    if (model)
        _unwritten.insert(model->id, *model);
    return model.has_value();
}

QCoro::Task<DataResponse<bool>> SyncReposityImpl::update(SyncLog log)
{
    bool stored = false;
    // A log that goes through pulling, readyToPush, pushing and finished by this method is written
    // once, at finished; the three steps before only replace each other in _unwritten.
    if (waitsForThisRun(enumIndex(log.status))) {
        stored = keep(log);
    } else {
        // Written with whatever this run kept of the log, so that the file
        // holds the log its readers see.
        stored = db().write(
            [&] {
                const std::optional<SyncLogModel> model = withStep(log);
                return model && db().syncLogs().storeProgress(*model);
            },
            LocalDatabase::Durability::bookkeeping);
        // Dropped only after the write succeeded. If it fails or throws, the readers still see the
        // held step.
        if (stored)
            _unwritten.remove(log.id);
    }
    co_return DataResponse<bool>{.success = stored, .data = stored};
}

QCoro::Task<DataResponse<bool>> SyncReposityImpl::finishAtRest(SyncLog log)
{
    // Held whatever its status, where update would write a finished step. This is the entry that
    // openNext looks for.
    const bool stored = keep(log);
    co_return DataResponse<bool>{.success = stored, .data = stored};
}

QCoro::Task<DataResponse<SyncLog>> SyncReposityImpl::openNext(SyncLog finished, SyncLog next)
{
    // A finished step kept here is that of a cycle at rest: the next cycle
    // takes its place here too, and the file keeps the step it has, from
    // which a start pulls again what it would pull from here. A time that
    // goes back is written: the file must not hold a later one.
    const auto it = _unwritten.find(finished.id);
    // With a held finished log at lastPulledAt 500, a next log at 500 or 700 takes its place in
    // memory. One at 400, or at 0, which stands for a first sync, goes through create and is
    // written.
    if (it != _unwritten.end() && it->status == enumIndex(SyncStatus::finished) &&
        next.lastPulledAt > 0 && next.lastPulledAt >= it->lastPulledAt) {
        SyncLogModel opened = SyncLogModel::fromEntity(next);
        // The successor takes over the key, id and user of the log it replaces, so that withStep
        // still finds its record and a later write lands on it. The id in `next` is not used: the
        // caller has to go on with the log returned.
        opened.localKey = it->localKey;
        opened.id = it->id;
        opened.user = it->user;
        opened.created = _clock.now();
        opened.updated = opened.created;
        *it = opened;
        co_return DataResponse<SyncLog>{.success = true, .data = opened.toEntity()};
    }
    // Created before the old one is deleted: if creating throws, the finished log is still there.
    // delete_ also drops any step held for it.
    DataResponse<SyncLog> created = co_await create(next);
    if (created.success)
        co_await delete_(finished.id);
    co_return created;
}

QCoro::Task<DataResponse<bool>> SyncReposityImpl::delete_(QString id)
{
    const bool removed = db().write([&] { return db().syncLogs().deleteById(id); },
                                    LocalDatabase::Durability::bookkeeping);
    // Dropped even when the database had no such log, since checkHasFirstSynced takes its short
    // way only while _unwritten is empty. If the write throws, the held step stays.
    _unwritten.remove(id);
    co_return DataResponse<bool>{.success = removed, .data = removed};
}

QCoro::Task<DataResponse<bool>> SyncReposityImpl::deleteAll(QStringList ids)
{
    const int removed = db().write([&] { return db().syncLogs().deleteAllById(ids); },
                                   LocalDatabase::Durability::bookkeeping);
    for (const QString& id : ids)
        _unwritten.remove(id);
    // Success means that every id was removed. With three ids of which one is not stored, the
    // other two are deleted and the result is still false.
    const bool all = removed == ids.size();
    co_return DataResponse<bool>{.success = all, .data = all};
}

QCoro::Task<DataResponse<QList<SyncLog>>> SyncReposityImpl::getListByUser(QString userId)
{
    QList<SyncLog> logs;
    for (const SyncLogModel& model : db().syncLogs().ofUser(userId))
        logs.append(known(model));
    co_return DataResponse<QList<SyncLog>>{.success = true, .data = logs};
}

QCoro::Task<DataResponse<SyncLog>> SyncReposityImpl::getLastByUser(QString userId)
{
    // A step changes neither the time a log was made nor where it pulls
    // from: the current log is the same one.
    DataResponse<SyncLog> result{.success = true};
    // A user without a log gets a success with no log set, so the caller has to look at the data.
    if (const auto model = db().syncLogs().currentOfUser(userId))
        result.data = known(*model);
    co_return result;
}

QCoro::Task<DataResponse<bool>> SyncReposityImpl::checkHasFirstSynced(QString userId)
{
    bool finished = false;
    // With no step held, the database can answer alone. Otherwise each log is judged as this run
    // knows it: a first sync that finished at rest is finished only in _unwritten, while its
    // record still shows an earlier step.
    if (_unwritten.isEmpty()) {
        finished = db().syncLogs().finishedFirstSyncOfUser(userId).has_value();
    } else {
        for (const SyncLogModel& model : db().syncLogs().ofUser(userId)) {
            const SyncLog log = known(model);
            finished = finished || (log.lastPulledAt == 0 && log.status == SyncStatus::finished);
        }
    }
    // Here success is the answer itself: false means that no finished first sync was found, not
    // that the reading failed.
    co_return DataResponse<bool>{.success = finished};
}

namespace {

// One collection of a push: {"created", "updated", "deleted"}, in that order.
template <typename Model, typename T> Json changeSet(const SyncChange<T>& change)
{
    // All three keys are set even when their lists are empty: a change with just the deleted id
    // "a1" gives empty arrays for created and updated, and ["a1"] for deleted.
    Json set = Json::object();
    const auto items = [](const QList<T>& entities) {
        Json list = Json::array();
        for (const T& entity : entities)
            list.push_back(Model::fromEntity(entity).toJson());
        return list;
    };
    set["created"] = items(change.created);
    set["updated"] = items(change.updated);
    Json deleted = Json::array();
    for (const QString& id : change.deletedIds)
        deleted.push_back(json::fromQString(id));
    set["deleted"] = std::move(deleted);
    return set;
}

} // namespace

QCoro::Task<DataResponse<std::shared_ptr<SyncSocket>>>
SyncReposityImpl::connect(PulledHandler onPulled, QString userId, PushedHandler onPushed)
{
    DataResponse<std::shared_ptr<SyncSocket>> result{.success = false};
    if (!_api)
        co_return result;
    auto starting = _api->sync.start(std::move(onPulled), std::move(onPushed), std::move(userId));
    std::shared_ptr<SyncSocket> socket = co_await std::move(starting);
    // A start that yields no socket is reported as a failure, so a successful result always holds
    // one.
    if (socket) {
        result.success = true;
        result.data = std::move(socket);
    }
    co_return result;
}

void SyncReposityImpl::pull(qint64 lastPulledAt, QString schemaVersion, QString userId)
{
    if (_api)
        _api->sync.pull(lastPulledAt, schemaVersion, userId);
}

void SyncReposityImpl::push(qint64 lastPulledAt, SyncChange<Notebook> notebooks,
                            SyncChange<Page> pages, SyncChange<Story> stories, QString userId)
{
    // Checked before the lists are turned into JSON, which would be wasted work with nowhere to
    // send them.
    if (!_api)
        return;
    Json changes = Json::object();
    changes["notebooks"] = changeSet<NotebookModel>(notebooks);
    changes["stories"] = changeSet<StoryModel>(stories);
    changes["pages"] = changeSet<PageModel>(pages);
    // The pull time travels beside the changes, not inside them.
    _api->sync.push(std::move(changes), lastPulledAt, userId);
}
