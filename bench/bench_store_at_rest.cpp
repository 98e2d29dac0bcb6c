// What the local store costs while the window is open and nothing is typed.
//
// - A minute at rest: the bytes the process sends to the disk (write_bytes of
//   /proc/self/io; wchar, the bytes handed to write(), beside it) while the
//   sync schedule runs its cycles over a book of 1,800 pages with an account
//   that has nothing new. The scheduler ticks when the bench says so and the
//   engine's fixed waits are none: the ticks of ten minutes (a tick every five
//   seconds, a cycle every other tick) run in a few seconds, after two
//   minutes' worth that fill the log beside the file; the figure is per
//   minute. Once on a new store, once on a store made as earlier builds made
//   every store, with 64 KiB pages, which an open keeps.
// - The tick's reads on a store of 5,000 pages: the push's lists of the
//   notebooks, stories and pages to send (created, updated and deleted of
//   each) through the repositories, beside the same nine reads planned as
//   they were before they had an index of their own: through the author's
//   index, which reads the record of every page of the author, text
//   included.

#include "bench_support.h"
#include "book_text.h"
#include "store_page_size.h"
#include "sync_channel.h"

#include "data/datasources/local/local_data_source.h"
#include "data/datasources/local/local_database.h"
#include "data/models/sync_payload_reader.h"
#include "data/reposities/notebook_reposity_impl.h"
#include "data/reposities/page_reposity_impl.h"
#include "data/reposities/story_reposity_impl.h"
#include "domain/usecases/sync/schedule_sync_usecase.h"
#include "domain/usecases/sync/sync_steps.h"

#include <QCoreApplication>
#include <QTimer>

#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using benchsupport::Channel;
using benchsupport::ManualScheduler;
using benchsupport::Profiles;

const QString kUser = QStringLiteral("5f00000000000000000000aa");
const QString kSchema = QStringLiteral("1.0.0");

using benchsupport::objectId;
using benchsupport::prose;

// A book of `pages` pages of `units` units in `stories` stories of one
// notebook, all synced but `unsent` pages (updated) at the end; and the
// user's sync log, ready to pull.
void fillBook(LocalDatabase& db, int pages, qsizetype units, int stories, int unsent)
{
    db.write([&] {
        NotebookModel notebook;
        notebook.id = objectId('n', 0);
        notebook.author = UserModelConverter::fromStored(kUser);
        notebook.syncStatus = SyncItemStatus::synced;
        db.notebooks().put(notebook);
        for (int s = 0; s < stories; ++s) {
            StoryModel story;
            story.id = objectId('s', s);
            story.notebook = NotebookModelConverter::fromStored(notebook.id);
            story.author = UserModelConverter::fromStored(kUser);
            story.order = s;
            story.syncStatus = SyncItemStatus::synced;
            db.stories().put(story);
        }
        for (int n = 0; n < pages; ++n) {
            PageModel p;
            p.id = objectId('p', n);
            p.title = QStringLiteral("Page %1").arg(n);
            p.order = n;
            p.content = prose(n, units);
            p.author = UserModelConverter::fromStored(kUser);
            p.story = StoryModelConverter::fromStored(objectId('s', n % stories));
            p.syncStatus = n >= pages - unsent ? SyncItemStatus::updated : SyncItemStatus::synced;
            db.pages().put(p);
        }
        SyncLogModel log;
        log.id = objectId('l', 0);
        log.status = enumIndex(SyncStatus::readyToPull);
        log.user = UserModelConverter::fromStored(kUser);
        log.currentSchemaVersion = kSchema;
        log.lastSyncedSchemaVersion = kSchema;
        log.enableSchemaVersion = QStringLiteral("0.0.0");
        log.lastPulledAt = 1000;
        log.timestamp = 0;
        db.syncLogs().put(log);
    });
}

Json emptyChanges()
{
    Json changes = Json::object();
    for (const char* c : {"notebooks", "stories", "pages"}) {
        Json set = Json::object();
        set["created"] = Json::array();
        set["updated"] = Json::array();
        set["deleted"] = Json::array();
        changes[c] = std::move(set);
    }
    return changes;
}

// The window at rest: the schedule over a book, on a channel whose account
// answers every pull and push at once with nothing new.
struct AtRest {
    QTemporaryDir dir;
    int pageSize;
    std::unique_ptr<LocalDatabase> db = LocalDatabase::open(dir.path());
    LocalDataSource local{*db};
    PageReposityImpl pages{local, nullptr, nullptr};
    StoryReposityImpl stories{local, pages, nullptr};
    NotebookReposityImpl notebooks{local, stories, nullptr};
    benchsupport::OfflineApi offline;
    Channel channel{local, &offline.api};
    Profiles profiles;
    ManualScheduler scheduler;
    std::unique_ptr<ScheduleSyncUseCase> schedule;
    qint64 serverTime = 1000;
    int finished = 0;
    int failed = 0;

    // `storePageSize` 0: a new store.
    explicit AtRest(int storePageSize)
        : pageSize(benchsupport::makeStoreWithPageSize(dir.path(), storePageSize))
    {
        fillBook(*db, 1800, 3000, 20, 0);
        // As a window open for long finds it: the book in the file, the log
        // beside it emptied by a checkpoint long ago.
        sqlite3* raw = nullptr;
        sqlite3_open_v2(db->path().toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(raw, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
        channel.afterPull = [this] {
            QTimer::singleShot(0, [this] {
                Json payload = Json::object();
                payload["timestamp"] = ++serverTime;
                payload["changes"] = emptyChanges();
                payload["schemaVersion"] = json::fromQString(kSchema);
                channel.onPulled(syncpayload::pulledReply(payload));
            });
        };
        channel.afterPush = [this] {
            QTimer::singleShot(0, [this] {
                Json payload = Json::object();
                payload["changesApplied"] = true;
                payload["timestamp"] = ++serverTime;
                payload["schemaVersion"] = json::fromQString(kSchema);
                payload["changes"] = emptyChanges();
                channel.onPushed(syncpayload::pushedReply(payload));
            });
        };
        schedule = std::make_unique<ScheduleSyncUseCase>(
            channel, notebooks, stories, pages, profiles, scheduler,
            []() -> QCoro::Task<bool> { co_return true; });
        schedule->setWait([](int) -> QCoro::Task<void> { co_return; });
        schedule->status().listen([this](const SyncEvent& e) {
            if (e.status == SyncStatus::finished)
                ++finished;
            if (e.status == SyncStatus::error)
                ++failed;
        });
        auto started = schedule->call({.userId = kUser, .schemaVersion = kSchema});
        QCoro::waitFor(std::move(started));
        settle();
    }

    // Lets every answer and step that a tick set off run.
    static void settle()
    {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }

    // The ticks of `minutes` minutes, each followed by what it sets off.
    void runMinutes(int minutes)
    {
        for (int i = 0; i < minutes * 12; ++i) {
            scheduler.tick();
            settle();
        }
    }
};

void printMinuteAtRest(int storePageSize)
{
    AtRest rest(storePageSize);
    rest.runMinutes(2);
    const int cyclesBefore = rest.finished;
    const long long disk = benchsupport::diskWrittenBytes();
    const long long handed = benchsupport::writtenBytes();
    constexpr int kMinutes = 10;
    rest.runMinutes(kMinutes);
    const double diskPerMinute = double(benchsupport::diskWrittenBytes() - disk) / kMinutes;
    const double handedPerMinute = double(benchsupport::writtenBytes() - handed) / kMinutes;
    const QByteArray store =
        rest.pageSize ? "a store of " + QByteArray::number(rest.pageSize / 1024) + " KiB pages"
                      : QByteArray("a new store");
    std::printf("a minute at rest, %s: %.0f KB sent to the disk, %.0f KB "
                "handed to write(); %.1f cycles a minute, %d failed (aim: at most 256 KB)\n",
                store.constData(), diskPerMinute / 1024, handedPerMinute / 1024,
                double(rest.finished - cyclesBefore) / kMinutes, rest.failed);
}

// The tick's reads, through the repositories and as they were planned before.
struct TickReads {
    QTemporaryDir dir;
    std::unique_ptr<LocalDatabase> db = benchsupport::openStore(dir.path());
    LocalDataSource local{*db};
    PageReposityImpl pages{local, nullptr, nullptr};
    StoryReposityImpl stories{local, pages, nullptr};
    NotebookReposityImpl notebooks{local, stories, nullptr};
    sqlite3* raw = nullptr;
    std::vector<sqlite3_stmt*> authorIndexReads;

    TickReads()
    {
        fillBook(*db, 5000, 4000, 50, 5);
        sqlite3_open_v2(db->path().toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
        for (const char* table : {"Notebook", "Story", "Page"}) {
            const QByteArray sql = QByteArray("SELECT * FROM \"") + table + "\" INDEXED BY \"" +
                                   table +
                                   "_author\" WHERE \"author\" = ? AND \"syncStatus\" = ? "
                                   "ORDER BY \"localKey\"";
            sqlite3_stmt* statement = nullptr;
            sqlite3_prepare_v2(raw, sql.constData(), -1, &statement, nullptr);
            authorIndexReads.push_back(statement);
        }
    }
    ~TickReads()
    {
        for (sqlite3_stmt* s : authorIndexReads)
            sqlite3_finalize(s);
        sqlite3_close(raw);
    }

    qsizetype ours()
    {
        const SyncChange<Notebook> n =
            QCoro::waitFor(syncsteps::localChanges<Notebook>(notebooks, kUser));
        const SyncChange<Story> s = QCoro::waitFor(syncsteps::localChanges<Story>(stories, kUser));
        const SyncChange<Page> p = QCoro::waitFor(syncsteps::localChanges<Page>(pages, kUser));
        return n.updated.size() + s.updated.size() + p.updated.size();
    }

    // Every column of every row read, as a model's reader reads them.
    qsizetype throughAuthorIndex()
    {
        const QByteArray user = kUser.toUtf8();
        qsizetype rows = 0;
        for (sqlite3_stmt* s : authorIndexReads) {
            for (const SyncItemStatus status :
                 {SyncItemStatus::created, SyncItemStatus::updated, SyncItemStatus::deleted}) {
                sqlite3_reset(s);
                sqlite3_bind_text(s, 1, user.constData(), int(user.size()), SQLITE_STATIC);
                sqlite3_bind_int64(s, 2, enumIndex(status));
                while (sqlite3_step(s) == SQLITE_ROW) {
                    for (int c = 0; c < sqlite3_column_count(s); ++c)
                        benchmark::DoNotOptimize(sqlite3_column_text16(s, c));
                    ++rows;
                }
            }
        }
        return rows;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    (void)argv;
    // "--rest": only the minutes at rest.
    printMinuteAtRest(0);
    printMinuteAtRest(65536);
    if (argc >= 2 && qstrcmp(argv[1], "--rest") == 0)
        return 0;
    TickReads reads;
    benchsupport::printSpread(
        "tick's reads, 5,000 pages", benchsupport::sortedMicros([&] { return reads.ours(); }, 31),
        benchsupport::sortedMicros([&] { return reads.throughAuthorIndex(); }, 31));
    std::printf("  (baseline: the same reads through the author's index, as they were planned "
                "before)\n");
    return 0;
}
