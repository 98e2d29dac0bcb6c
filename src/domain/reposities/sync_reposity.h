#pragma once

#include "domain/core/data_response.h"
#include "domain/entities/notebook.h"
#include "domain/entities/page.h"
#include "domain/entities/story.h"
#include "domain/entities/sync_change.h"
#include "domain/entities/sync_log.h"
#include "domain/entities/sync_payload.h"
#include "domain/entities/sync_task.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The sync logs of this machine: where each user's sync cycles stand, and the
// sync channel that moves the changes. Errors of the local database, the
// cookie store and the channel propagate to the caller.
class SyncReposity {
  public:
    using PulledHandler = std::function<void(SyncReply<SyncPulledPayload>)>;
    using PushedHandler = std::function<void(SyncReply<SyncPushedPayload>)>;

    virtual ~SyncReposity() = default;
    // Stores a new log (a fresh object id when it has none; created and
    // updated now) and answers it as read back.
    virtual QCoro::Task<DataResponse<SyncLog>> create(SyncLog log) = 0;
    // Overwrites the progress fields of the stored log with the same id;
    // lastPulledAt, the user and created never change. False when none has it.
    virtual QCoro::Task<DataResponse<bool>> update(SyncLog log) = 0;
    // As update, for the finished step of a cycle at rest: its pull brought
    // no change, its push carried none and the push's reply brought none
    // back. Nothing here moved, so a start may as well take up the log's
    // step before the cycle: pulling again from that time brings what
    // pulling from this one would. The store may keep the step off the disk.
    virtual QCoro::Task<DataResponse<bool>> finishAtRest(SyncLog log) = 0;
    // Opens the next cycle's log once `finished` has finished: `next` is
    // stored as create stores it and `finished` is deleted; after a
    // finishAtRest, `next` may take the finished log's place, under its id,
    // as far off the disk as that step. Answers the next log as read back.
    virtual QCoro::Task<DataResponse<SyncLog>> openNext(SyncLog finished, SyncLog next) = 0;
    virtual QCoro::Task<DataResponse<bool>> delete_(QString id) = 0;
    virtual QCoro::Task<DataResponse<bool>> deleteAll(QStringList ids) = 0;
    virtual QCoro::Task<DataResponse<QList<SyncLog>>> getListByUser(QString userId) = 0;
    // The user's newest log that has pulled; none when there is none.
    virtual QCoro::Task<DataResponse<SyncLog>> getLastByUser(QString userId) = 0;
    // Success true when this machine holds the user's finished first sync.
    virtual QCoro::Task<DataResponse<bool>> checkHasFirstSynced(QString userId) = 0;

    // Opens the channel for the user, replacing the process's one socket;
    // the handlers belong to the new socket only. Success with the socket; it
    // connects by itself afterwards. Without `onPushed` a "pushed" is dropped.
    virtual QCoro::Task<DataResponse<std::shared_ptr<SyncSocket>>>
    connect(PulledHandler onPulled, QString userId, PushedHandler onPushed = {}) = 0;
    // Emit "pull" / "push" on the current socket; nothing without one.
    virtual void pull(qint64 lastPulledAt, QString schemaVersion, QString userId) = 0;
    virtual void push(qint64 lastPulledAt, SyncChange<Notebook> notebooks, SyncChange<Page> pages,
                      SyncChange<Story> stories, QString userId) = 0;
};
