#pragma once

#include "core/clock.h"
#include "data/datasources/local/local_data_source.h"
#include "data/models/sync_log_model.h"
#include "domain/reposities/sync_reposity.h"

#include <QHash>

class ApiDataSource;

// The sync log store over the "SyncLog" collection. It catches nothing: the
// calling use case decides what a database error means. The channel
// operations join it with the sync engine; `api` is kept for them.
//
// A log's steps reach the file as far as a start takes them up. A log in
// pulling, readyToPush or pushing waits for a reply of the socket that this
// run holds, and every start sets such a log back to readyToPull: those steps
// are kept here, and every read of this store sees them, in their order,
// while the file keeps the step before them (one a start takes up as it
// would take up theirs). So are the finished step of a cycle at rest and
// the next cycle's log, opened in its place: over any number of such cycles
// the file keeps the step written before them, a start pulls again from
// where it stands, and since those cycles brought nothing, that brings what
// pulling from here would.
// Every other step is written, as bookkeeping (LocalDatabase::Durability),
// with what was kept of its log: a window at rest writes nothing, and a cycle
// that moves items writes its finished step and the next cycle's log.
class SyncReposityImpl : public SyncReposity {
  public:
    SyncReposityImpl(LocalDataSource& local, ApiDataSource* api,
                     const Clock& clock = Clock::system());

    QCoro::Task<DataResponse<SyncLog>> create(SyncLog log) override;
    QCoro::Task<DataResponse<bool>> update(SyncLog log) override;
    QCoro::Task<DataResponse<bool>> finishAtRest(SyncLog log) override;
    QCoro::Task<DataResponse<SyncLog>> openNext(SyncLog finished, SyncLog next) override;
    QCoro::Task<DataResponse<bool>> delete_(QString id) override;
    QCoro::Task<DataResponse<bool>> deleteAll(QStringList ids) override;
    QCoro::Task<DataResponse<QList<SyncLog>>> getListByUser(QString userId) override;
    QCoro::Task<DataResponse<SyncLog>> getLastByUser(QString userId) override;
    QCoro::Task<DataResponse<bool>> checkHasFirstSynced(QString userId) override;

    QCoro::Task<DataResponse<std::shared_ptr<SyncSocket>>>
    connect(PulledHandler onPulled, QString userId, PushedHandler onPushed = {}) override;
    void pull(qint64 lastPulledAt, QString schemaVersion, QString userId) override;
    void push(qint64 lastPulledAt, SyncChange<Notebook> notebooks, SyncChange<Page> pages,
              SyncChange<Story> stories, QString userId) override;

  private:
    LocalDatabase& db() { return _local.database; }
    // The log as this run knows it: with its unwritten step, if it has one.
    SyncLog known(const SyncLogModel& stored) const;
    // The stored log, as this run knows it, with the progress fields of
    // `log`; none when the file has no log of its id.
    std::optional<SyncLogModel> withStep(const SyncLog& log);
    // Keeps the step of `log` here only; false when the file has no log of
    // its id.
    bool keep(const SyncLog& log);

    // The logs with a step not written, by id: a finished one is a cycle at
    // rest, and one in the place of such a cycle is the next cycle's.
    QHash<QString, SyncLogModel> _unwritten;

    LocalDataSource& _local;
    ApiDataSource* _api;
    const Clock& _clock;
};
