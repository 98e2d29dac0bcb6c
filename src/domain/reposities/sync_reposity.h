#pragma once

#include "domain/core/data_response.h"
#include "domain/entities/sync_log.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

// The sync logs of this machine: where each user's sync cycles stand. Errors
// of the local database propagate to the caller.
class SyncReposity {
  public:
    virtual ~SyncReposity() = default;
    // Stores a new log (a fresh object id when it has none; created and
    // updated now) and answers it as read back.
    virtual QCoro::Task<DataResponse<SyncLog>> create(SyncLog log) = 0;
    // Overwrites the progress fields of the stored log with the same id;
    // lastPulledAt, the user and created never change. False when none has it.
    virtual QCoro::Task<DataResponse<bool>> update(SyncLog log) = 0;
    virtual QCoro::Task<DataResponse<bool>> delete_(QString id) = 0;
    virtual QCoro::Task<DataResponse<bool>> deleteAll(QStringList ids) = 0;
    virtual QCoro::Task<DataResponse<QList<SyncLog>>> getListByUser(QString userId) = 0;
    // The user's newest log that has pulled; none when there is none.
    virtual QCoro::Task<DataResponse<SyncLog>> getLastByUser(QString userId) = 0;
    // Success true when this machine holds the user's finished first sync.
    virtual QCoro::Task<DataResponse<bool>> checkHasFirstSynced(QString userId) = 0;
};
