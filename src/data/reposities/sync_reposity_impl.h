#pragma once

#include "core/clock.h"
#include "data/datasources/local/local_data_source.h"
#include "domain/reposities/sync_reposity.h"

class ApiDataSource;

// The sync log store over the "SyncLog" collection. It catches nothing: the
// calling use case decides what a database error means. The channel
// operations join it with the sync engine; `api` is kept for them.
class SyncReposityImpl : public SyncReposity {
  public:
    SyncReposityImpl(LocalDataSource& local, ApiDataSource* api,
                     const Clock& clock = Clock::system());

    QCoro::Task<DataResponse<SyncLog>> create(SyncLog log) override;
    QCoro::Task<DataResponse<bool>> update(SyncLog log) override;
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

    LocalDataSource& _local;
    ApiDataSource* _api;
    const Clock& _clock;
};
