#pragma once

#include "core/clock.h"
#include "core/utils/logger.h"
#include "data/datasources/local/local_data_source.h"
#include "data/datasources/local/local_database.h"
#include "data/reposities/model_lists.h"
#include "data/reposities/sent_copies.h"
#include "data/reposities/writing_reposity_support.h"

#include <QHash>

#include <QCoro/QCoroTask>

// What the notebook, story and page repositories answer the sync engine, over
// their own collection: one item by id, the items of the server's JSON
// objects, creating, updating and deleting many, and the created, updated and
// deleted lists for a push. The differences between the kinds are the hooks
// below. `Interface` is the kind's repository contract, `Model` its stored form.
template <typename Interface, typename Model> class WritingReposityImpl : public Interface {
  public:
    using Entity = decltype(Model{}.toEntity());

    QCoro::Task<DataResponse<Entity>> get(QString id) override
    {
        co_return writingreposity::found(_records().getById(id));
    }

    QList<Entity> getListFromJson(const QList<QByteArray>& objects) override
    {
        return writingreposity::fromJsonList<Model>(objects, _recordName);
    }

    QCoro::Task<DataResponse<bool>> createMany(QList<Entity> items) override
    {
        db().write([&] {
            // An item removed here for good is not brought back while its
            // deletion is on its way to the account.
            const QSet<QString> removed = db().removedItems().idsOfKind(_kind());
            // Each record is prepared after those put before it, so that an
            // append position counts them.
            for (const Entity& item : items) {
                if (removed.contains(item.id))
                    continue;
                Model record = _prepareNew(item);
                _records().put(record);
            }
        });
        co_return DataResponse<bool>{.success = true, .data = true};
    }

    // Items that are not stored are left out. Another machine's change: what
    // this machine sent of them before is no longer on the account.
    QCoro::Task<DataResponse<bool>> updateMany(QList<Entity> items) override
    {
        QStringList written;
        db().write([&] {
            for (const Entity& item : items) {
                auto record = _records().getById(item.id);
                if (!record)
                    continue;
                _applyIncoming(*record, item);
                _records().put(*record);
                _afterIncoming(*record);
                written.append(item.id);
            }
            db().sentItems().forget(_kind(), written);
        });
        _forgetSentInMemory(written);
        co_return DataResponse<bool>{.success = true, .data = true};
    }

    QCoro::Task<DataResponse<bool>> deleteMany(QStringList ids, bool isSoftDelete = true) override
    {
        if (ids.isEmpty())
            co_return DataResponse<bool>{.success = true};
        const QStringList done = _deleteStored(ids, isSoftDelete);
        if (!done.isEmpty())
            co_await _afterDeleteMany(done, isSoftDelete);
        co_return DataResponse<bool>{.success = done.size() == ids.size()};
    }

    QCoro::Task<DataResponse<QList<Entity>>> getCreatedListForSync(QString userId) override
    {
        co_return DataResponse<QList<Entity>>{
            .success = true,
            .data = toEntities(_records().withSyncStatus(userId, SyncItemStatus::created))};
    }

    QCoro::Task<DataResponse<QList<Entity>>> getUpdatedListForSync(QString userId) override
    {
        co_return DataResponse<QList<Entity>>{
            .success = true,
            .data = toEntities(_records().withSyncStatus(userId, SyncItemStatus::updated))};
    }

    // The ids of the items in the recycle bin and of those removed for good
    // whose deletion the account has not acknowledged yet.
    QCoro::Task<DataResponse<QStringList>> getDeletedListForSync(QString userId) override
    {
        QStringList ids =
            writingreposity::idsOf(_records().withSyncStatus(userId, SyncItemStatus::deleted));
        for (const QString& id : db().removedItems().idsOf(_kind(), userId))
            if (!ids.contains(id))
                ids.append(id);
        co_return DataResponse<QStringList>{.success = true, .data = std::move(ids)};
    }

    QCoro::Task<DataResponse<bool>> acknowledgeDeletions(QStringList ids) override
    {
        if (!ids.isEmpty())
            db().write([&] {
                for (auto& record : _records().getAllById(ids)) {
                    // A restore since the push goes with the next one. The
                    // record keeps its time: the bin shows when it went there.
                    if (!record || record->syncStatus != SyncItemStatus::deleted)
                        continue;
                    record->syncStatus = SyncItemStatus::synced;
                    _records().put(*record);
                }
                db().removedItems().forget(_kind(), ids);
            });
        co_return DataResponse<bool>{.success = true, .data = true};
    }

    QCoro::Task<DataResponse<QStringList>> deleteManyFromAccount(QStringList ids) override
    {
        QStringList kept;
        if (!ids.isEmpty()) {
            kept = db().write([&] {
                QStringList keptPages = _deleteFromAccount(ids);
                db().removedItems().forget(_kind(), ids);
                db().sentItems().forget(_kind(), ids);
                return keptPages;
            });
            _forgetSentInMemory(ids);
        }
        co_return DataResponse<QStringList>{.success = true, .data = std::move(kept)};
    }

    QCoro::Task<DataResponse<QStringList>> markSyncedIfUnchanged(QList<Entity> pushed) override
    {
        const QStringList marked = db().write([&] {
            QStringList done;
            for (const Entity& item : pushed)
                if (_markSyncedIfUnchanged(item))
                    done.append(item.id);
            return done;
        });
        co_return DataResponse<QStringList>{.success = true, .data = marked};
    }

    QCoro::Task<DataResponse<bool>> keepSent(QList<Entity> items) override
    {
        _keepSent(items);
        co_return DataResponse<bool>{.success = true, .data = true};
    }

    QCoro::Task<DataResponse<bool>> keepSentDeletions(QStringList ids) override
    {
        QHash<QString, QList<SentCopy>> next;
        for (const QString& id : ids) {
            QList<SentCopy> copies = next.contains(id) ? next.value(id) : _sentCopiesOf(id);
            if (!copies.isEmpty() && copies.last() == sentcopies::kDeletion)
                continue;
            copies.append(sentcopies::kDeletion);
            while (copies.size() > sentcopies::kCopiesKept)
                copies.removeFirst();
            next.insert(id, copies);
        }
        _keepCopies(next);
        co_return DataResponse<bool>{.success = true, .data = true};
    }

    QCoro::Task<DataResponse<QStringList>> takeOwnDeletions(QStringList ids) override
    {
        QStringList own;
        for (const QString& id : ids)
            if (sentcopies::newestOf(_sentCopiesOf(id), sentcopies::kDeleted) >= 0)
                own.append(id);
        co_return DataResponse<QStringList>{.success = true, .data = own};
    }

    QCoro::Task<DataResponse<QStringList>> takeOwnCopies(QList<Entity> incoming) override
    {
        QHash<QString, QList<SentCopy>> trimmed;
        QList<std::pair<Entity, QByteArray>> own;
        for (const Entity& item : incoming) {
            const QList<SentCopy> copies = _sentCopiesOf(item.id);
            if (copies.isEmpty())
                continue;
            const qsizetype at = sentcopies::newestOf(copies, _copyKey(item));
            if (at < 0)
                continue;
            trimmed.insert(item.id, copies.mid(at));
            own.append({item, copies.at(at).item});
        }
        QStringList ids;
        if (own.isEmpty())
            co_return DataResponse<QStringList>{.success = true, .data = ids};
        db().write([&] {
            for (const auto& [item, sentItem] : own) {
                _storeSent(item.id, trimmed.value(item.id));
                _markSyncedIfStill(item, sentItem);
            }
        });
        for (const auto& [item, sentItem] : own) {
            _sentInMemory.remove(item.id);
            ids.append(item.id);
        }
        co_return DataResponse<QStringList>{.success = true, .data = ids};
    }

    QCoro::Task<DataResponse<bool>> acknowledgeSent(QList<Entity> echoed) override
    {
        QHash<QString, QList<SentCopy>> trimmed;
        for (const Entity& item : echoed) {
            const QList<SentCopy> copies = _sentCopiesOf(item.id);
            const qsizetype at = sentcopies::newestOf(copies, _copyKey(item));
            if (at > 0)
                trimmed.insert(item.id, copies.mid(at));
        }
        _keepCopies(trimmed);
        co_return DataResponse<bool>{.success = true, .data = true};
    }

  protected:
    // `recordName` names an item in the error of a JSON object of the wrong shape.
    WritingReposityImpl(LocalDataSource& local, const Clock& clock, const char* recordName)
        : _local(local), _clock(clock), _recordName(recordName)
    {
    }

    LocalDatabase& db() { return _local.database; }

    // Deletes the stored records among `ids` in one transaction of its own;
    // the ids of those deleted.
    QStringList _deleteStored(const QStringList& ids, bool isSoftDelete)
    {
        return db().write([&] {
            return writingreposity::deleteStored(_records(), db().removedItems(), ids, isSoftDelete,
                                                 _clock.now());
        });
    }

    // The account's deletion of the stored records among `ids`, within the
    // caller's write transaction: each goes into the recycle bin (a notebook
    // or story out of every list), known as deleted there. One in the bin
    // already keeps the time it went there. Answers the ids of the pages kept
    // in the bin that held text not sent yet.
    virtual QStringList _deleteFromAccount(const QStringList& ids)
    {
        const DateTime now = _clock.now();
        QStringList unsent;
        for (auto& record : _records().getAllById(ids)) {
            if (!record || (record->status == -1 && record->syncStatus == SyncItemStatus::synced))
                continue;
            if (_holdsUnsentText(*record))
                unsent.append(record->id);
            if (record->status != -1) {
                record->status = -1;
                record->updated = now;
            }
            record->syncStatus = SyncItemStatus::synced;
            _records().put(*record);
        }
        return unsent;
    }
    virtual bool _holdsUnsentText(const Model& record) const
    {
        (void)record;
        return false;
    }

    // Marks the stored item synced when it is still what was pushed, within
    // the caller's write transaction; false when it changed or is gone.
    virtual bool _markSyncedIfUnchanged(const Entity& item)
    {
        auto record = _records().getById(item.id);
        // Any write since the list for the push was read (an edit, a move, a
        // deletion, a restore) stamps the record anew.
        if (!record || !(record->toEntity() == item))
            return false;
        record->syncStatus = SyncItemStatus::synced;
        return _records().put(*record) > 0;
    }

    // The digest of what the account keeps of the item: what the incoming
    // step would write over the stored one.
    virtual QByteArray _copyKey(const Entity& item) const = 0;
    // The digest of the stored item but its text, to tell whether it changed.
    static QByteArray _itemKey(Entity item)
    {
        if constexpr (requires { item.content; })
            item.content.clear();
        Json form = Model::fromEntity(item).toJson();
        form["syncStatus"] = static_cast<int>(item.syncStatus);
        return sentcopies::digestOf(form);
    }
    // Marks the stored item synced when it is still what was sent (its
    // digest `sentItem`) and holds the account's copy `incoming`, within the
    // caller's write transaction.
    virtual bool _markSyncedIfStill(const Entity& incoming, const QByteArray& sentItem)
    {
        auto record = _records().getById(incoming.id);
        if (!record)
            return false;
        const Entity stored = record->toEntity();
        if (_itemKey(stored) != sentItem || _copyKey(stored) != _copyKey(incoming))
            return false;
        record->syncStatus = SyncItemStatus::synced;
        return _records().put(*record) > 0;
    }

    // Remembers that `items` are sent as they are, before they go. Never
    // throws for the store: what it refuses this run keeps in memory.
    void _keepSent(const QList<Entity>& items)
    {
        QHash<QString, QList<SentCopy>> next;
        for (const Entity& item : items) {
            QList<SentCopy> copies =
                next.contains(item.id) ? next.value(item.id) : _sentCopiesOf(item.id);
            const SentCopy sent{_copyKey(item), _itemKey(item)};
            if (!copies.isEmpty() && copies.last() == sent)
                continue;
            // Sent live again: a deletion sent before is no longer this
            // machine's last word on the item.
            copies.removeAll(sentcopies::kDeletion);
            copies.append(sent);
            while (copies.size() > sentcopies::kCopiesKept)
                copies.removeFirst();
            next.insert(item.id, copies);
        }
        _keepCopies(next);
    }
    // Never throws for the store: what it refuses this run keeps in memory.
    void _keepCopies(const QHash<QString, QList<SentCopy>>& copies)
    {
        if (copies.isEmpty())
            return;
        try {
            _writeSent(copies);
        } catch (const DatabaseError& e) {
            for (auto it = copies.cbegin(); it != copies.cend(); ++it)
                _sentInMemory.insert(it.key(), it.value());
            Logger::info(QStringLiteral("sync: what was sent of %1 items is known to this run "
                                        "only, the store refused it: %2")
                             .arg(copies.size())
                             .arg(e.message()));
        }
    }

    // The kind's collection.
    virtual SyncedCollection<Model>& _records() = 0;
    // The kind's name among the removed ids: its collection's table.
    static QString _kind() { return QString::fromLatin1(CollectionSchema<Model>::table); }
    // The record of an item new here, within the caller's write transaction.
    virtual Model _prepareNew(const Entity& item) = 0;
    // Writes what the account changed into the stored record, before it is put.
    virtual void _applyIncoming(Model& record, const Entity& item) = 0;
    // After an incoming change is put, inside the same transaction.
    virtual void _afterIncoming(const Model& record) { (void)record; }
    // After deleteMany's transaction, with the ids that were deleted.
    virtual QCoro::Task<void> _afterDeleteMany(QStringList deleted, bool isSoftDelete)
    {
        (void)deleted;
        (void)isSoftDelete;
        co_return;
    }

    LocalDataSource& _local;
    const Clock& _clock;

  private:
    QList<SentCopy> _sentCopiesOf(const QString& id)
    {
        if (const auto found = _sentInMemory.constFind(id); found != _sentInMemory.cend())
            return *found;
        return sentcopies::decode(db().sentItems().copiesOf(_kind(), id));
    }
    // Within the caller's write transaction.
    void _storeSent(const QString& id, const QList<SentCopy>& copies)
    {
        db().sentItems().keep(_kind(), id, sentcopies::encode(copies));
    }
    // In a write transaction of its own, as durable as the items' own.
    void _writeSent(const QHash<QString, QList<SentCopy>>& copies)
    {
        db().write([&] {
            for (auto it = copies.cbegin(); it != copies.cend(); ++it)
                _storeSent(it.key(), it.value());
        });
        for (auto it = copies.cbegin(); it != copies.cend(); ++it)
            _sentInMemory.remove(it.key());
    }
    void _forgetSentInMemory(const QStringList& ids)
    {
        for (const QString& id : ids)
            _sentInMemory.remove(id);
    }

    const char* _recordName;
    // What was sent of the items whose copies the store refused to keep.
    QHash<QString, QList<SentCopy>> _sentInMemory;
};
