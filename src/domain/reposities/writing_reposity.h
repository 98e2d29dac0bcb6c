#pragma once

#include "domain/core/data_response.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

// What the sync engine needs of each writing-item repository. Coroutine
// parameters are taken by value: a reference would dangle across a wait.
template <typename T> class WritingReposity {
  public:
    virtual ~WritingReposity() = default;

    // Success true; no data when the item is not stored.
    virtual QCoro::Task<DataResponse<T>> get(QString id) = 0;
    // Items from the JSON text of each object the server sent; a TypeError or
    // FormatError for an object of the wrong shape.
    virtual QList<T> getListFromJson(const QList<QByteArray>& objects) = 0;
    virtual QCoro::Task<DataResponse<bool>> createMany(QList<T> items) = 0;
    virtual QCoro::Task<DataResponse<bool>> updateMany(QList<T> items) = 0;
    // Success when every id was handled.
    virtual QCoro::Task<DataResponse<bool>> deleteMany(QStringList ids,
                                                       bool isSoftDelete = true) = 0;
    virtual QCoro::Task<DataResponse<QList<T>>> getCreatedListForSync(QString userId) = 0;
    virtual QCoro::Task<DataResponse<QList<T>>> getUpdatedListForSync(QString userId) = 0;
    // The ids of the items deleted here whose deletion the account has not
    // acknowledged yet: those in the recycle bin and those removed for good.
    virtual QCoro::Task<DataResponse<QStringList>> getDeletedListForSync(QString userId) = 0;
    // The account acknowledged the deletion of these ids: none of them is
    // pushed again. An item still deleted here stays where it is (in the
    // recycle bin, untouched); one restored since is left alone.
    virtual QCoro::Task<DataResponse<bool>> acknowledgeDeletions(QStringList ids) = 0;
    // The account deleted these ids (another machine did): each is deleted
    // here as that machine did it, and none is pushed back. Answers the ids
    // of the pages that are kept in the recycle bin all the same, for the
    // text this machine had not sent yet.
    virtual QCoro::Task<DataResponse<QStringList>> deleteManyFromAccount(QStringList ids) = 0;
    // The account acknowledged a push: marks synced each pushed item whose
    // stored record is still exactly what the push carried, compared and
    // written in one write transaction, so that an edit made since the push
    // stays changed and goes with the next one. Answers the ids marked.
    virtual QCoro::Task<DataResponse<QStringList>> markSyncedIfUnchanged(QList<T> pushed) = 0;

    // What this machine sends of these items (a push, an upload), kept with
    // them before it goes: the account's copy of it that a pull brings back,
    // also after a restart, is then known for this machine's own. An item
    // keeps its last few copies. When the store refuses them, this run still
    // knows them.
    virtual QCoro::Task<DataResponse<bool>> keepSent(QList<T> items) = 0;
    // The same for the deletions a push sends: an item sent live again since
    // is no longer deleted, as far as this machine's copies go.
    virtual QCoro::Task<DataResponse<bool>> keepSentDeletions(QStringList ids) = 0;
    // Of these deletions from the account, the ids of those that are this
    // machine's own: it sent the item's deletion, and nothing of it since.
    virtual QCoro::Task<DataResponse<QStringList>> takeOwnDeletions(QStringList ids) = 0;
    // Of these copies from the account, each of a stored item, the ids of
    // those that hold what this machine sent of it. For each, what was sent
    // before that copy is forgotten (the account holds this one now: an
    // older one coming again is another machine's), and the item is marked
    // synced when it has not changed since it was sent, else left as it is,
    // to go with the next push; one write transaction for all.
    virtual QCoro::Task<DataResponse<QStringList>> takeOwnCopies(QList<T> incoming) = 0;
    // A push's reply echoed these copies: what was sent before each is
    // forgotten. The copy itself is kept, since the reply's step may not
    // have reached the disk when the machine stops, and a start then pulls
    // it again.
    virtual QCoro::Task<DataResponse<bool>> acknowledgeSent(QList<T> echoed) = 0;
};
