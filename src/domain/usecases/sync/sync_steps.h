#pragma once

#include "core/utils/logger.h"
#include "domain/core/failure.h"
#include "domain/entities/notebook.h"
#include "domain/entities/page.h"
#include "domain/entities/story.h"
#include "domain/entities/sync_applied_pages.h"
#include "domain/entities/sync_change.h"
#include "domain/entities/sync_payload.h"
#include "domain/reposities/writing_reposity.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QSet>

#include <exception>
#include <functional>
#include <type_traits>

// The steps that the first sync and the scheduled sync take alike on the
// writing items of a reply.
namespace syncsteps {

// Waits the engine takes between its steps; tests take none.
using Wait = std::function<QCoro::Task<void>(int milliseconds)>;
Wait timerWait();

// Runs the hook that flushes a pending save of the open page, if one is set.
QCoro::Task<void> beforeStep(std::function<QCoro::Task<void>()> hook);

// The failure of an error event for a step that threw.
Failure stepFailure(std::exception_ptr error);

// What the applied reply changed among the stored pages, gathered over its
// steps.
struct AppliedPages {
    QSet<QString> changed;
    QSet<QString> keptAsVersion;
    QStringList changedInOrder;
    QStringList keptInOrder;

    void changedPage(const QString& id)
    {
        if (!changed.contains(id)) {
            changed.insert(id);
            changedInOrder.append(id);
        }
    }
    void keptPage(const QString& id)
    {
        if (!keptAsVersion.contains(id)) {
            keptAsVersion.insert(id);
            keptInOrder.append(id);
        }
    }
    bool isEmpty() const { return changedInOrder.isEmpty(); }
    SyncAppliedPages value() const { return {changedInOrder, keptInOrder}; }
};

inline bool isUnsent(SyncItemStatus status)
{
    return status == SyncItemStatus::created || status == SyncItemStatus::updated;
}

template <typename T> const char* kindOf()
{
    if constexpr (std::is_same_v<T, Page>)
        return "page";
    else if constexpr (std::is_same_v<T, Story>)
        return "story";
    else
        return "notebook";
}

// The items of a reply's list, read one at a time: an object the repository
// cannot read is logged and skipped, so that it does not hold back the rest.
template <typename T>
QList<T> readItems(WritingReposity<T>& repository, const QList<QByteArray>& objects)
{
    QList<T> items;
    items.reserve(objects.size());
    for (const QByteArray& object : objects) {
        try {
            items.append(repository.getListFromJson(QList<QByteArray>{object}));
        } catch (const std::exception& e) {
            Logger::info(QStringLiteral("sync: a %1 of the reply was skipped: %2")
                             .arg(QString::fromLatin1(kindOf<T>()), QString::fromUtf8(e.what())));
        }
    }
    return items;
}

// Notes a page whose unsent local text the incoming one replaces: the page
// repository keeps that text as a version before it writes the new one.
template <typename T> void noteIncoming(const T& stored, const T& incoming, AppliedPages& pages)
{
    if constexpr (std::is_same_v<T, Page>) {
        pages.changedPage(incoming.id);
        if (isUnsent(stored.syncStatus) && !stored.content.isEmpty() &&
            stored.content != incoming.content)
            pages.keptPage(incoming.id);
    } else {
        (void)stored;
        (void)incoming;
        (void)pages;
    }
}

template <typename T> void noteNew(const T& item, AppliedPages& pages)
{
    if constexpr (std::is_same_v<T, Page>)
        pages.changedPage(item.id);
    else {
        (void)item;
        (void)pages;
    }
}

// The account's changes of one collection, as the scheduled sync applies
// them: new items stored synced, changes of stored items written over them
// (the account's version wins; the items keep their sync status), and
// deletions made soft.
template <typename T>
QCoro::Task<void> applyChanges(SyncChangeSet changes, WritingReposity<T>& repository,
                               AppliedPages& pages)
{
    QList<T> toCreate;
    for (T item : readItems(repository, changes.created)) {
        item.syncStatus = SyncItemStatus::synced;
        const DataResponse<T> stored = co_await repository.get(item.id);
        if (stored.data)
            continue;
        noteNew(item, pages);
        toCreate.append(item);
    }
    QList<T> toUpdate;
    for (T item : readItems(repository, changes.updated)) {
        const DataResponse<T> stored = co_await repository.get(item.id);
        if (!stored.data)
            continue;
        item.syncStatus = stored.data->syncStatus;
        noteIncoming(*stored.data, item, pages);
        toUpdate.append(item);
    }
    co_await repository.createMany(toCreate);
    co_await repository.updateMany(toUpdate);
    if (changes.deleted.isEmpty())
        co_return;
    if constexpr (std::is_same_v<T, Page>) {
        for (const QString& id : changes.deleted) {
            const DataResponse<T> stored = co_await repository.get(id);
            if (stored.data)
                pages.changedPage(id);
        }
    }
    co_await repository.deleteMany(changes.deleted);
}

// Whether the account's echo of an item holds what the push carried.
inline bool sameAsPushed(const Page& echo, const Page& pushed)
{
    return echo.title.trimmed() == pushed.title && echo.content == pushed.content &&
           echo.status == pushed.status;
}
template <typename T> bool sameAsPushed(const T& echo, const T& pushed)
{
    return echo.title.trimmed() == pushed.title && echo.status == pushed.status;
}

// The account's acknowledgement of one collection: an item is marked synced
// only when the push carried it, the echo holds what was pushed, and the
// stored item has not changed since (the repository compares inside one
// write transaction). Anything else stays changed and goes with the next
// push.
template <typename T>
QCoro::Task<void> markAcknowledged(SyncChangeSet echo, SyncChange<T> pushed,
                                   WritingReposity<T>& repository)
{
    QHash<QString, T> echoed;
    const QList<QByteArray> objects = echo.created + echo.updated;
    for (const T& item : readItems(repository, objects))
        echoed.insert(item.id, item);
    QList<T> acknowledged;
    for (const T& item : pushed.created + pushed.updated) {
        const auto found = echoed.constFind(item.id);
        if (found != echoed.constEnd() && sameAsPushed(*found, item))
            acknowledged.append(item);
    }
    if (!acknowledged.isEmpty())
        co_await repository.markSyncedIfUnchanged(acknowledged);

    // A deletion stays deleted after its acknowledgement (it is soft); one
    // that was undone since the push is left alone.
    const QSet<QString> sent(pushed.deletedIds.cbegin(), pushed.deletedIds.cend());
    QStringList stillDeleted;
    for (const QString& id : echo.deleted) {
        if (!sent.contains(id))
            continue;
        const DataResponse<T> stored = co_await repository.get(id);
        if (stored.data && stored.data->syncStatus == SyncItemStatus::deleted)
            stillDeleted.append(id);
    }
    if (!stillDeleted.isEmpty())
        co_await repository.deleteMany(stillDeleted);
}

// The local changes of one collection for a push; a list whose query fails
// is empty.
template <typename T>
QCoro::Task<SyncChange<T>> localChanges(WritingReposity<T>& repository, QString userId)
{
    SyncChange<T> change;
    const DataResponse<QList<T>> created = co_await repository.getCreatedListForSync(userId);
    if (created.success && created.data)
        change.created = *created.data;
    const DataResponse<QList<T>> updated = co_await repository.getUpdatedListForSync(userId);
    if (updated.success && updated.data)
        change.updated = *updated.data;
    const DataResponse<QStringList> deleted = co_await repository.getDeletedListForSync(userId);
    if (deleted.success && deleted.data)
        change.deletedIds = *deleted.data;
    co_return change;
}

} // namespace syncsteps
