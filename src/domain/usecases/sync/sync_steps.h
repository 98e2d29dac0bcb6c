#pragma once

#include "core/utils/logger.h"
#include "domain/core/event_stream.h"
#include "domain/core/failure.h"
#include "domain/entities/notebook.h"
#include "domain/entities/page.h"
#include "domain/entities/replaced_page.h"
#include "domain/entities/story.h"
#include "domain/entities/sync_applied_pages.h"
#include "domain/entities/sync_change.h"
#include "domain/entities/sync_event.h"
#include "domain/entities/sync_payload.h"
#include "domain/reposities/sync_reposity.h"
#include "domain/reposities/writing_reposity.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>

#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <type_traits>
#include <utility>

// The steps that the first sync and the scheduled sync take alike on the
// writing items of a reply.
namespace syncsteps {

// Waits the engine takes between its steps; tests take none.
using Wait = std::function<QCoro::Task<void>(int milliseconds)>;
Wait timerWait();

// Tells a step that resumes after a wait whether the engine that started it
// still exists: the engine holds the token, and each of its steps takes a
// watch of it before its first wait. An engine may go (with its window, at
// the end of the run) while one of its steps waits for a timer, the pending
// save or the channel; that step then ends without touching it.
class Lifetime {
  public:
    class Watch {
      public:
        bool gone() const { return _token.expired(); }

      private:
        friend class Lifetime;
        explicit Watch(std::weak_ptr<const int> token) : _token(std::move(token)) {}
        std::weak_ptr<const int> _token;
    };
    Watch watch() const { return Watch(_token); }

  private:
    std::shared_ptr<const int> _token = std::make_shared<const int>(0);
};

// Runs the hook that flushes a pending save of the open page, if one is set.
QCoro::Task<void> beforeStep(std::function<QCoro::Task<void>()> hook);

// The failure of an error event for a step that threw.
Failure stepFailure(std::exception_ptr error);

// How an engine reports on its status stream, alike for both engines.
class StatusReport {
  public:
    StatusReport(SyncReposity& syncs, EventStream<SyncEvent>& status)
        : _syncs(syncs), _status(status)
    {
    }
    void publish(SyncStatus status, std::optional<Failure> failure = std::nullopt)
    {
        _status.add(SyncEvent{status, std::move(failure)});
    }
    // A step threw: its log is stored as error with the step's message, and
    // the error event carries the failure.
    QCoro::Task<void> storeFailed(SyncLog log, QString message, std::exception_ptr error);
    // The channel did not connect: an error event, whose failure, when
    // nothing answered (no refusal of the service), is a TransportError
    // without an answer.
    void connectFailed(const QString& message, bool refused);

  private:
    SyncReposity& _syncs;
    EventStream<SyncEvent>& _status;
};

// Asks for what the account holds since the log's last pull. The log is
// stored as pulling before the request goes, since the reply may come before
// anything after the send; `stored` sees it then. A step that throws stores
// the log as error.
QCoro::Task<void> sendPull(SyncReposity& syncs, StatusReport& report, SyncLog read,
                           std::function<void(const SyncLog& pulling)> stored);

// Ids in the order they came, each once.
class OrderedIds {
  public:
    void add(const QString& id)
    {
        if (!_seen.contains(id)) {
            _seen.insert(id);
            _list.append(id);
        }
    }
    void add(const QStringList& ids)
    {
        for (const QString& id : ids)
            add(id);
    }
    const QStringList& list() const { return _list; }
    bool isEmpty() const { return _list.isEmpty(); }

  private:
    QSet<QString> _seen;
    QStringList _list;
};

// What the applied reply changed among the stored items, gathered over its
// steps.
struct AppliedPages {
    OrderedIds changed;
    OrderedIds keptAsVersion;
    OrderedIds keptInRecycleBin;
    OrderedIds stories;
    OrderedIds notebooks;

    void changedPage(const QString& id) { changed.add(id); }
    void keptPage(const QString& id) { keptAsVersion.add(id); }
    void keptDeletedPages(const QStringList& ids) { keptInRecycleBin.add(ids); }
    void changedStory(const QString& id)
    {
        if (!id.isEmpty())
            stories.add(id);
    }
    void changedNotebook(const QString& id) { notebooks.add(id); }
    void add(const SyncAppliedPages& other)
    {
        changed.add(other.pageIds);
        keptAsVersion.add(other.keptAsVersion);
        keptInRecycleBin.add(other.keptInRecycleBin);
        stories.add(other.storyIds);
        notebooks.add(other.notebookIds);
    }
    bool isEmpty() const { return changed.isEmpty() && stories.isEmpty() && notebooks.isEmpty(); }
    SyncAppliedPages value() const
    {
        return {changed.list(), keptAsVersion.list(), stories.list(), notebooks.list(),
                keptInRecycleBin.list()};
    }
};

// The run that a reply was applied for ended while the apply handed the
// event loop back: the rest of the reply is left alone.
class ApplyAbandoned : public std::exception {
  public:
    const char* what() const noexcept override { return "the sync that applied a reply ended"; }
};

// Applies a long reply in slices of a few milliseconds each, handing the
// event loop back between them, so that a writer's keys never wait for a
// whole large reply. Each slice starts with the open page's pending edit
// stored, and reads and writes its items within one turn of the loop; what
// it changed is announced before the loop is handed back, so that the open
// page is reloaded in the same turn. An edit typed between two slices
// therefore either reaches the store before its page is applied (the
// incoming step keeps it as a version) or is typed over the already reloaded
// page: it is never overwritten or lost. The reply's log moves on only after
// the last slice.
//
// A slice's writes come after its reads, and cost more than they do (a page
// write may keep a version, a commit waits for the disk): the number of
// items a slice takes follows what the slices before it took and how long
// they lasted, writes included.
class Slices {
  public:
    // The time of one slice; the first slice runs right after the turn that
    // read the reply.
    static constexpr int kSliceMs = 8;
    // A slice time that applies every reply in one slice.
    static constexpr int kWhole = std::numeric_limits<int>::max();
    // The fewest items a slice takes (unless its time is 0): each slice is a
    // write transaction of its own, whose commit costs alike for one item
    // and for many.
    static constexpr int kFewestItems = 32;

    struct Hooks {
        // The engine's waits: a wait of 0 hands the event loop back.
        Wait wait;
        // Stores the open page's pending edit (may be empty).
        std::function<QCoro::Task<void>()> beforeSlice;
        // Whether the apply is still wanted after a wait.
        std::function<bool()> isCurrent;
        // What one slice changed.
        std::function<void(const SyncAppliedPages&)> announce;
    };

    explicit Slices(Hooks hooks, int sliceMs = kSliceMs)
        : _hooks(std::move(hooks)), _sliceMs(sliceMs)
    {
        _started.start();
    }

    // What the slice under way changed.
    AppliedPages& pages() { return _slice; }
    // Counts an item the slice under way took; whether it has room for one
    // more.
    bool takeAnother()
    {
        ++_taken;
        return !full();
    }
    // After a slice's writes: when the slice has had its time, announces what
    // it changed, hands the event loop back and starts the next one. Throws
    // ApplyAbandoned when the run ended meanwhile.
    QCoro::Task<void> next();
    // After the reply's last writes: announces what the last slice changed.
    void finish();
    // Everything the reply changed so far, the slice under way included.
    SyncAppliedPages all() const;

  private:
    bool full() const;

    Hooks _hooks;
    int _sliceMs;
    QElapsedTimer _started;
    // Items taken by the slice under way, and the most it takes.
    int _taken = 0;
    int _batch = kFewestItems;
    AppliedPages _slice;
    AppliedPages _reply;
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

template <typename T> void skipped(const QString& why)
{
    Logger::info(QStringLiteral("sync: a %1 of the reply was skipped: %2")
                     .arg(QString::fromLatin1(kindOf<T>()), why));
}

// One item of a reply's list: as the channel read it, or read now by its
// repository from its text. An item that could not be read is logged and
// skipped, so that it does not hold back the rest.
template <typename T>
std::optional<T> readAnyItem(WritingReposity<T>& repository, const SyncItem& item)
{
    if (const T* read = std::get_if<T>(&item))
        return *read;
    if (const SyncItemError* error = std::get_if<SyncItemError>(&item)) {
        skipped<T>(error->reason);
        return std::nullopt;
    }
    const QByteArray* text = std::get_if<QByteArray>(&item);
    if (!text) {
        skipped<T>(QStringLiteral("an item of another collection"));
        return std::nullopt;
    }
    try {
        const QList<T> items = repository.getListFromJson(QList<QByteArray>{*text});
        if (!items.isEmpty())
            return items.first();
    } catch (const std::exception& e) {
        skipped<T>(QString::fromUtf8(e.what()));
    }
    return std::nullopt;
}

// As readAnyItem, and an item without an id is skipped too: it names no item
// of the account, and storing it would make one up here under a new id.
template <typename T>
std::optional<T> readItem(WritingReposity<T>& repository, const SyncItem& item)
{
    std::optional<T> read = readAnyItem(repository, item);
    if (read && read->id.isEmpty()) {
        skipped<T>(QStringLiteral("an item without an id"));
        return std::nullopt;
    }
    return read;
}

template <typename T>
QList<T> readItems(WritingReposity<T>& repository, const QList<SyncItem>& objects)
{
    QList<T> items;
    items.reserve(objects.size());
    for (const SyncItem& object : objects)
        if (std::optional<T> item = readItem(repository, object))
            items.append(std::move(*item));
    return items;
}

inline QString storyOf(const Page& page)
{
    return page.story ? page.story->id : QString();
}
inline QString parentOf(const Page& page)
{
    return page.parent ? page.parent->id : QString();
}
inline QString notebookOf(const Story& story)
{
    return story.notebook ? story.notebook->id : QString();
}

// Notes what an incoming item changes: the page's text for the screen that
// shows it, and the stories and notebooks whose rows look otherwise now. The
// page repository keeps every text an incoming one replaces as a version;
// the pages whose replaced text or title was not sent yet are named, for the
// writer to be told.
inline void noteIncoming(const Page& stored, const Page& incoming, AppliedPages& pages)
{
    pages.changedPage(incoming.id);
    if (replacesUnsent(stored.syncStatus, stored.type, stored.title, stored.content, incoming.title,
                       incoming.content))
        pages.keptPage(incoming.id);
    if (stored.title != incoming.title.trimmed() || stored.status != incoming.status ||
        stored.syncStatus != incoming.syncStatus || storyOf(stored) != storyOf(incoming) ||
        parentOf(stored) != parentOf(incoming)) {
        pages.changedStory(storyOf(stored));
        pages.changedStory(storyOf(incoming));
    }
}
inline void noteIncoming(const Story& stored, const Story& incoming, AppliedPages& pages)
{
    if (stored.title != incoming.title.trimmed() || stored.status != incoming.status ||
        (incoming.emojiIcon && stored.emojiIcon != incoming.emojiIcon) ||
        notebookOf(stored) != notebookOf(incoming)) {
        pages.changedStory(incoming.id);
        pages.changedNotebook(notebookOf(stored));
        pages.changedNotebook(notebookOf(incoming));
    }
}
inline void noteIncoming(const Notebook& stored, const Notebook& incoming, AppliedPages& pages)
{
    if (!(stored.title == incoming.title.trimmed() && stored.status == incoming.status &&
          (!incoming.emojiIcon || stored.emojiIcon == incoming.emojiIcon) &&
          stored.style == incoming.style))
        pages.changedNotebook(incoming.id);
}

inline void noteNew(const Page& page, AppliedPages& pages)
{
    pages.changedPage(page.id);
    pages.changedStory(storyOf(page));
}
inline void noteNew(const Story& story, AppliedPages& pages)
{
    pages.changedStory(story.id);
    pages.changedNotebook(notebookOf(story));
}
inline void noteNew(const Notebook& notebook, AppliedPages& pages)
{
    pages.changedNotebook(notebook.id);
}

// A stored item that a deletion takes out of its tree or list.
inline void noteDeleted(const Page& stored, AppliedPages& pages)
{
    pages.changedPage(stored.id);
    pages.changedStory(storyOf(stored));
}
inline void noteDeleted(const Story& stored, AppliedPages& pages)
{
    pages.changedStory(stored.id);
    pages.changedNotebook(notebookOf(stored));
}
inline void noteDeleted(const Notebook& stored, AppliedPages& pages)
{
    pages.changedNotebook(stored.id);
}

// Whether the stored item, with an incoming change written over it, holds
// what the account's copy holds. The incoming step writes the title, the
// status, a page's text, the icons and a notebook's colour, and leaves the
// place, which a restore here may have changed unsent (a page out of a
// group that is gone, a story into the default notebook).
inline bool takesWhole(const Page& stored, const Page& incoming)
{
    return storyOf(stored) == storyOf(incoming) && parentOf(stored) == parentOf(incoming);
}
inline bool takesWhole(const Story& stored, const Story& incoming)
{
    return notebookOf(stored) == notebookOf(incoming);
}
inline bool takesWhole(const Notebook&, const Notebook&)
{
    return true;
}

// The sync status of a stored item once another machine's change is written
// over it. An unsent change that the incoming one replaces whole is gone
// from the item (the page repository keeps its text as a version): the item
// holds what the account holds and is synced, for the next push must not
// send the account its own copy back over what another machine writes
// meanwhile. An unsent change that the incoming one leaves (a page moved
// here) still goes with the next push; a deletion here too.
template <typename T> SyncItemStatus statusAfterIncoming(const T& stored, const T& incoming)
{
    if (isUnsent(stored.syncStatus) && takesWhole(stored, incoming))
        return SyncItemStatus::synced;
    return stored.syncStatus;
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

// The account's changes of one collection, as the scheduled sync applies
// them: new items stored synced, changes of stored items written over them
// (the account's version wins: statusAfterIncoming), and deletions made as
// the machine that made them did, never to be pushed back. A copy of an item
// that holds what this machine sent of it (a push whose reply was lost, an
// upload, a push before a restart) is taken as the acknowledgement of that:
// the item is marked synced when unchanged since, and otherwise left as it
// is, to go with the next push. Likewise a deletion this machine sent: a
// restore here since stays, and goes with the next push. Each slice decides
// on its items from the store as it stands in that turn and writes them in
// the same turn.
template <typename T>
QCoro::Task<void> applyChanges(SyncChangeSet changes, WritingReposity<T>& repository,
                               Slices& slices)
{
    for (qsizetype i = 0; i < changes.created.size();) {
        QList<T> toCreate;
        QList<T> storedAlready;
        do {
            std::optional<T> item = readItem(repository, changes.created.at(i++));
            if (!item)
                continue;
            item->syncStatus = SyncItemStatus::synced;
            const DataResponse<T> stored = co_await repository.get(item->id);
            if (stored.data) {
                storedAlready.append(std::move(*item));
                continue;
            }
            noteNew(*item, slices.pages());
            toCreate.append(std::move(*item));
        } while (i < changes.created.size() && slices.takeAnother());
        // Only this machine's own copy of an item stored here changes it.
        if (!storedAlready.isEmpty())
            co_await repository.takeOwnCopies(storedAlready);
        if (!toCreate.isEmpty())
            co_await repository.createMany(toCreate);
        co_await slices.next();
    }
    for (qsizetype i = 0; i < changes.updated.size();) {
        QList<std::pair<T, T>> incoming; // with the stored item
        QList<T> missing;
        do {
            std::optional<T> item = readItem(repository, changes.updated.at(i++));
            if (!item)
                continue;
            const DataResponse<T> stored = co_await repository.get(item->id);
            if (!stored.data) {
                // Known to the account since before this machine's last pull
                // but not here: deleted here for good, or by another machine
                // and then taken out of its recycle bin there. The account
                // holds it live, so this machine does too (the repository
                // leaves out an item whose deletion here is still on its
                // way to the account).
                item->syncStatus = SyncItemStatus::synced;
                noteNew(*item, slices.pages());
                missing.append(std::move(*item));
                continue;
            }
            incoming.append({std::move(*item), *stored.data});
        } while (i < changes.updated.size() && slices.takeAnother());
        QList<T> copies;
        for (const auto& [item, stored] : incoming)
            copies.append(item);
        QStringList own;
        if (!copies.isEmpty()) {
            const DataResponse<QStringList> taken = co_await repository.takeOwnCopies(copies);
            own = taken.data.value_or(QStringList());
        }
        QList<T> toUpdate;
        for (auto& [item, stored] : incoming) {
            if (own.contains(item.id))
                continue;
            item.syncStatus = statusAfterIncoming(stored, item);
            noteIncoming(stored, item, slices.pages());
            toUpdate.append(std::move(item));
        }
        if (!missing.isEmpty())
            co_await repository.createMany(missing);
        if (!toUpdate.isEmpty())
            co_await repository.updateMany(toUpdate);
        co_await slices.next();
    }
    for (qsizetype i = 0; i < changes.deleted.size();) {
        QStringList ids;
        do
            ids.append(changes.deleted.at(i++));
        while (i < changes.deleted.size() && slices.takeAnother());
        const DataResponse<QStringList> taken = co_await repository.takeOwnDeletions(ids);
        const QStringList ownDeletions = taken.data.value_or(QStringList());
        QStringList toDelete;
        for (const QString& id : ids) {
            if (ownDeletions.contains(id))
                continue;
            const DataResponse<T> stored = co_await repository.get(id);
            if (stored.data)
                noteDeleted(*stored.data, slices.pages());
            toDelete.append(id);
        }
        if (!ownDeletions.isEmpty())
            co_await repository.acknowledgeDeletions(ownDeletions);
        if (!toDelete.isEmpty()) {
            const DataResponse<QStringList> kept =
                co_await repository.deleteManyFromAccount(toDelete);
            if (kept.data)
                slices.pages().keptDeletedPages(*kept.data);
        }
        co_await slices.next();
    }
}

// The account's acknowledgement of one collection: an item is marked synced
// only when the push carried it, the echo holds what was pushed, and the
// stored item has not changed since (the repository compares inside one
// write transaction). Anything else stays changed and goes with the next
// push. Answers the echoed items as read.
template <typename T>
QCoro::Task<QList<T>> markAcknowledged(SyncChangeSet echo, SyncChange<T> pushed,
                                       WritingReposity<T>& repository)
{
    QHash<QString, T> echoed;
    const QList<SyncItem> objects = echo.created + echo.updated;
    const QList<T> read = readItems(repository, objects);
    for (const T& item : read)
        echoed.insert(item.id, item);
    QList<T> acknowledged;
    for (const T& item : pushed.created + pushed.updated) {
        const auto found = echoed.constFind(item.id);
        if (found != echoed.constEnd() && sameAsPushed(*found, item))
            acknowledged.append(item);
    }
    if (!acknowledged.isEmpty())
        co_await repository.markSyncedIfUnchanged(acknowledged);

    // An acknowledged deletion is not pushed again; one that was undone
    // since the push is left alone by the repository.
    const QSet<QString> sent(pushed.deletedIds.cbegin(), pushed.deletedIds.cend());
    QStringList deletedThere;
    for (const QString& id : echo.deleted)
        if (sent.contains(id))
            deletedThere.append(id);
    if (!deletedThere.isEmpty())
        co_await repository.acknowledgeDeletions(deletedThere);
    co_return read;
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
