// The sync engine on large replies, with the network left out: the engine's
// channel is a stand-in that records what is sent and hands back replies.
//
// - A first sync of 10,000 pages: FirstSyncUseCase's handling of one
//   "pulled" that creates them (from its text on), beside inserting the same rows through the
//   sqlite3 C API in one transaction on a fresh database of the same schema.
// - The encoding of a push of 1,000 changed pages (the change map and its
//   JSON text, as SyncReposityImpl::push hands it to the channel), beside a
//   plain nlohmann dump of the same objects.
// - The longest time the event loop stays blocked during a scheduled cycle
//   that pulls 1,000 changed pages and pushes 100, over a library of 10,000,
//   beside the parse of the "pulled" text (which the socket does in one go).

#include "bench_support.h"
#include "book_text.h"
#include "sync_channel.h"

#include "core/app_settings.h"
#include "data/datasources/local/local_data_source.h"
#include "data/datasources/local/local_database.h"
#include "data/datasources/remote/api_data_source.h"
#include "data/datasources/remote/token_interceptor.h"
#include "data/models/page_model.h"
#include "data/models/sync_payload_reader.h"
#include "data/reposities/notebook_reposity_impl.h"
#include "data/reposities/page_reposity_impl.h"
#include "data/reposities/story_reposity_impl.h"
#include "data/reposities/sync_reposity_impl.h"
#include "domain/core/scheduler.h"
#include "domain/usecases/sync/first_sync_usecase.h"
#include "domain/usecases/sync/schedule_sync_usecase.h"
#include "platform/secrets/memory_secret_store.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using benchsupport::Channel;
using benchsupport::ManualScheduler;
using benchsupport::OfflineApi;
using benchsupport::Profiles;
using Steady = std::chrono::steady_clock;

constexpr int kFirstSyncPages = 10000;
constexpr int kPushPages = 1000;
constexpr int kLibraryPages = 10000;
constexpr int kPulledPages = 1000;
constexpr int kPushedPages = 100;
constexpr int kStories = 50;
const QString kUser = QStringLiteral("5f00000000000000000000aa");
const QString kSchema = QStringLiteral("1.0.0");

double msSince(Steady::time_point start)
{
    return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

using benchsupport::objectId;
using benchsupport::prose;

// A page as the account holds it: type page, or every tenth a group that
// holds the nine after it.
PageModel accountPage(int n, const QString& content)
{
    PageModel p;
    p.id = objectId('p', n);
    p.title = QStringLiteral("Page %1").arg(n);
    p.order = n % 100;
    p.type = n % 10 == 0 ? 1 : 0;
    p.content = content;
    p.created = DateTime::fromMicrosecondsSinceEpoch(1'600'000'000'000'000LL + n * 1000LL);
    p.updated = p.created;
    if (n % 10 != 0)
        p.parent = PageModelConverter::fromStored(objectId('p', n - n % 10));
    p.author = UserModelConverter::fromStored(kUser);
    p.story = StoryModelConverter::fromStored(objectId('s', n % kStories));
    return p;
}

QByteArray textOf(const PageModel& page)
{
    return json::dump(page.toJson());
}

// A fresh database with the writing-item repositories and the channel.
struct Machine {
    QTemporaryDir dir;
    std::unique_ptr<LocalDatabase> db = LocalDatabase::open(dir.path());
    LocalDataSource local{*db};
    PageReposityImpl pages{local, nullptr, nullptr};
    StoryReposityImpl stories{local, pages, nullptr};
    NotebookReposityImpl notebooks{local, stories, nullptr};
    Channel channel;
    Profiles profiles;

    explicit Machine(ApiDataSource* api = nullptr) : channel(local, api) {}
};

// Runs the event loop until `done` holds.
void runUntil(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}

// ---- The first sync of 10,000 pages ----

// The "created" pages of the reply, as the account sends them to a first
// sync: without their texts, which come when a page is opened.
const QList<QByteArray>& firstSyncObjects()
{
    static const QList<QByteArray> objects = [] {
        QList<QByteArray> out;
        out.reserve(kFirstSyncPages);
        for (int n = 0; n < kFirstSyncPages; ++n)
            out.append(textOf(accountPage(n, QString())));
        return out;
    }();
    return objects;
}

// The text of the first sync's "pulled", as the socket receives it.
const QByteArray& firstSyncText()
{
    static const QByteArray text = [] {
        Json created = Json::array();
        for (const QByteArray& object : firstSyncObjects())
            created.push_back(json::parse(object));
        Json set = Json::object();
        set["created"] = std::move(created);
        set["updated"] = Json::array();
        set["deleted"] = Json::array();
        Json changes = Json::object();
        changes["pages"] = std::move(set);
        Json payload = Json::object();
        payload["timestamp"] = 42;
        payload["changes"] = std::move(changes);
        payload["schemaVersion"] = json::fromQString(kSchema);
        return json::dump(payload);
    }();
    return text;
}

// Milliseconds from the reply's arrival (its text, which the socket parses
// and reads) to the first sync's end.
double firstSyncApplyMs()
{
    Machine m;
    FirstSyncUseCase firstSync{m.notebooks, m.stories, m.pages, m.channel, m.profiles};
    bool finished = false;
    firstSync.status().listen([&](const SyncEvent& e) {
        if (e.status == SyncStatus::firstSyncFinished)
            finished = true;
        else if (e.status == SyncStatus::error)
            std::fprintf(stderr, "the first sync failed\n");
    });
    auto started = firstSync.call({.userId = kUser, .schemaVersion = kSchema});
    QCoro::waitFor(std::move(started));
    runUntil([&] { return m.channel.pulls > 0; });

    const QByteArray& text = firstSyncText();
    const auto start = Steady::now();
    const Json value = json::parse(text);
    m.channel.onPulled(syncpayload::pulledReply(value));
    runUntil([&] { return finished; });
    const double ms = msSince(start);
    if (m.db->pages().count() != kFirstSyncPages)
        std::fprintf(stderr, "the first sync stored %lld pages\n",
                     static_cast<long long>(m.db->pages().count()));
    return ms;
}

// The rows that the first sync stores, bound value by value.
void bindRow(sqlite3_stmt* stmt, const PageModel& m)
{
    int i = 1;
    const auto text = [&](const QString& s) {
        sqlite3_bind_text16(stmt, i++, s.utf16(), static_cast<int>(s.size() * 2), SQLITE_STATIC);
    };
    const auto integer = [&](qint64 v) { sqlite3_bind_int64(stmt, i++, v); };
    const auto time = [&](const std::optional<DateTime>& d) {
        integer(d ? d->microsecondsSinceEpoch() : 0);
    };
    static const QString noChildren = QStringLiteral("[]");
    text(m.author->id);
    text(noChildren);
    text(m.content);
    text(m.cover);
    time(m.created);
    text(m.description);
    text(m.id);
    integer(m.isPublished);
    integer(m.order);
    integer(m.pageView);
    text(m.parent ? m.parent->id : QString());
    text(m.publishContent);
    text(m.publishTitle);
    sqlite3_bind_null(stmt, i++);
    text(m.sharePassword);
    integer(m.shareStatus);
    integer(m.status);
    text(m.story->id);
    integer(enumIndex(m.syncStatus));
    text(m.title);
    integer(m.type);
    time(m.updated);
}

// Milliseconds to insert the same rows through the C API: one prepared
// INSERT in one transaction, on a fresh database that the local database
// made (so the schema, indexes and settings are the same).
double rawInsertMs(const QList<PageModel>& rows)
{
    QTemporaryDir dir;
    QString path;
    {
        auto db = LocalDatabase::open(dir.path());
        path = db->path();
    }
    sqlite3* raw = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(raw, "PRAGMA synchronous = FULL; PRAGMA cache_size = -65536", nullptr, nullptr,
                 nullptr);
    QString names;
    for (const Field<PageModel>& f : CollectionSchema<PageModel>::fields)
        names += (names.isEmpty() ? QStringLiteral("\"") : QStringLiteral(", \"")) +
                 QLatin1String(f.name) + u'"';
    const QString sql =
        QStringLiteral("INSERT INTO \"Page\" (%1) VALUES (%2)")
            .arg(names, sql::placeholders(CollectionSchema<PageModel>::fields.size()));
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(raw, sql.toUtf8().constData(), -1, &insert, nullptr);

    const auto start = Steady::now();
    sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (const PageModel& row : rows) {
        bindRow(insert, row);
        if (sqlite3_step(insert) != SQLITE_DONE)
            std::fprintf(stderr, "insert: %s\n", sqlite3_errmsg(raw));
        sqlite3_reset(insert);
    }
    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    const double ms = msSince(start);
    sqlite3_finalize(insert);
    sqlite3_close(raw);
    return ms;
}

// The records the first sync makes of the reply, ready to bind.
QList<PageModel> firstSyncRows()
{
    QList<PageModel> rows;
    rows.reserve(kFirstSyncPages);
    const DateTime now = Clock::system().now();
    for (const QByteArray& object : firstSyncObjects()) {
        PageModel m = PageModel::fromJson(json::parse(object));
        m.syncStatus = m.type == 0 ? SyncItemStatus::onDemand : SyncItemStatus::synced;
        m.created = now;
        m.updated = now;
        rows.append(m);
    }
    return rows;
}

void BM_firstSync10kPages(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(firstSyncApplyMs() / 1000);
}
BENCHMARK(BM_firstSync10kPages)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_firstSync10kPages_rawInsert(benchmark::State& state)
{
    const QList<PageModel> rows = firstSyncRows();
    for (auto _ : state)
        state.SetIterationTime(rawInsertMs(rows) / 1000);
}
BENCHMARK(BM_firstSync10kPages_rawInsert)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// ---- The encoding of a push of 1,000 pages ----

struct PushFixture {
    OfflineApi offline;
    Machine machine{&offline.api};
    SyncChange<Page> pages;
    Json plain;

    PushFixture()
    {
        for (int n = 0; n < kPushPages; ++n) {
            PageModel m = accountPage(n, prose(n, 2048));
            m.syncStatus = SyncItemStatus::updated;
            pages.updated.append(m.toEntity());
        }
        // The same objects, built beforehand, in the same envelope.
        const auto emptySet = [] {
            Json set = Json::object();
            set["created"] = Json::array();
            set["updated"] = Json::array();
            set["deleted"] = Json::array();
            return set;
        };
        Json pageSet = emptySet();
        for (const Page& page : pages.updated)
            pageSet["updated"].push_back(PageModel::fromEntity(page).toJson());
        plain = Json::object();
        plain["notebooks"] = emptySet();
        plain["stories"] = emptySet();
        plain["pages"] = std::move(pageSet);
    }

    int encode()
    {
        machine.channel.SyncReposityImpl::push(42, {}, pages, {}, kUser);
        return 0;
    }
    size_t dumpPlain() const { return plain.dump().size(); }
};

PushFixture& pushFixture()
{
    static PushFixture f;
    return f;
}

void BM_pushEncoding1kPages(benchmark::State& state)
{
    PushFixture& f = pushFixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.encode());
}
BENCHMARK(BM_pushEncoding1kPages)->Unit(benchmark::kMillisecond);

void BM_pushEncoding1kPages_plainDump(benchmark::State& state)
{
    PushFixture& f = pushFixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.dumpPlain());
}
BENCHMARK(BM_pushEncoding1kPages_plainDump)->Unit(benchmark::kMillisecond);

// ---- The event loop during a cycle ----

// The longest stretch between two turns of the event loop, seen by a timer
// of no interval, which fires on every turn.
class TurnGaps {
  public:
    TurnGaps()
    {
        _timer.setInterval(0);
        QObject::connect(&_timer, &QTimer::timeout, [this] {
            const auto now = Steady::now();
            _longest = std::max(_longest, now - _last);
            _last = now;
        });
    }
    void start()
    {
        _longest = {};
        _last = Steady::now();
        _timer.start();
    }
    double stopMs()
    {
        _timer.stop();
        _longest = std::max(_longest, Steady::now() - _last);
        return std::chrono::duration<double, std::milli>(_longest).count();
    }

  private:
    QTimer _timer;
    Steady::time_point _last;
    Steady::duration _longest{};
};

struct CycleFixture {
    OfflineApi offline;
    Machine machine{&offline.api};
    ManualScheduler scheduler;
    ScheduleSyncUseCase schedule{machine.channel,
                                 machine.notebooks,
                                 machine.stories,
                                 machine.pages,
                                 machine.profiles,
                                 scheduler,
                                 []() -> QCoro::Task<bool> { co_return true; }};
    SyncTask task;
    std::optional<SyncStatus> last;
    int cycles = 0;
    int answered = 0;
    qint64 clock = 1000;

    CycleFixture()
    {
        LocalDatabase& db = *machine.db;
        db.write([&] {
            for (int n = 0; n < kLibraryPages; ++n) {
                PageModel p = accountPage(n, prose(n, 2048));
                p.syncStatus = SyncItemStatus::synced;
                db.pages().put(p);
            }
            SyncLogModel log;
            log.id = QStringLiteral("5f0000000000000000000001");
            log.status = enumIndex(SyncStatus::readyToPull);
            log.user = UserModelConverter::fromStored(kUser);
            log.currentSchemaVersion = kSchema;
            log.lastSyncedSchemaVersion = kSchema;
            log.enableSchemaVersion = QStringLiteral("0.0.0");
            log.lastPulledAt = clock;
            log.timestamp = 0;
            db.syncLogs().put(log);
        });
        schedule.status().listen([this](const SyncEvent& e) { last = e.status; });
        auto started = schedule.call({.userId = kUser, .schemaVersion = kSchema});
        const DataResponse<SyncTask> run = QCoro::waitFor(std::move(started));
        if (!run.data)
            std::fprintf(stderr, "the schedule did not start\n");
        else
            task = *run.data;
    }

    // Local edits of pages the pull leaves alone, for the push.
    void editLocally()
    {
        for (int n = kLibraryPages - kPushedPages; n < kLibraryPages; ++n) {
            auto page = QCoro::waitFor(machine.pages.get(objectId('p', n)));
            Page edited = *page.data;
            edited.content = prose(n + cycles, 2048);
            edited.syncStatus = SyncItemStatus::updated;
            QCoro::waitFor(
                machine.pages.update(edited, PageReposityImpl::kDefaultSnapshotInterval));
        }
    }

    // The text of a "pulled" that changes the first 1,000 pages.
    QByteArray pulledText()
    {
        Json updated = Json::array();
        for (int n = 0; n < kPulledPages; ++n) {
            PageModel p = accountPage(n, prose(n * 31 + cycles, 2048));
            p.title = QStringLiteral("Page %1, take %2").arg(n).arg(cycles);
            updated.push_back(p.toJson());
        }
        Json payload = Json::object();
        payload["timestamp"] = ++clock;
        Json changes = Json::object();
        for (const char* c : {"notebooks", "stories", "pages"}) {
            Json set = Json::object();
            set["created"] = Json::array();
            set["updated"] = std::string(c) == "pages" ? updated : Json::array();
            set["deleted"] = Json::array();
            changes[c] = std::move(set);
        }
        payload["changes"] = std::move(changes);
        payload["schemaVersion"] = json::fromQString(kSchema);
        return json::dump(payload);
    }

    // The acknowledgement of the push: the account echoes what it applied.
    QByteArray pushedText(const SyncChange<Page>& pushed)
    {
        Json echo = Json::array();
        for (const Page& page : pushed.created + pushed.updated)
            echo.push_back(PageModel::fromEntity(page).toJson());
        Json payload = Json::object();
        payload["changesApplied"] = true;
        payload["timestamp"] = ++clock;
        payload["schemaVersion"] = json::fromQString(kSchema);
        Json changes = Json::object();
        for (const char* c : {"notebooks", "stories", "pages"}) {
            Json set = Json::object();
            set["created"] = Json::array();
            set["updated"] = std::string(c) == "pages" ? echo : Json::array();
            set["deleted"] = Json::array();
            changes[c] = std::move(set);
        }
        payload["changes"] = std::move(changes);
        return json::dump(payload);
    }

    // One cycle from its pull to its end; the longest block of the loop in
    // it, in milliseconds. The replies arrive as the socket hands them on:
    // their text is parsed and read on a turn of the loop of its own.
    double cycleMs(TurnGaps& gaps)
    {
        ++cycles;
        editLocally();
        // The finished log of the cycle before makes way for a new one on a
        // tick; the tick after pulls (the schedule's start pulled at once).
        while (machine.channel.pulls <= answered) {
            scheduler.tick();
            QCoreApplication::processEvents();
        }
        ++answered;
        machine.channel.pushedPages.reset();
        last.reset();
        const QByteArray pulled = pulledText();

        gaps.start();
        QTimer::singleShot(0, [&] {
            const Json value = json::parse(pulled);
            machine.channel.onPulled(syncpayload::pulledReply(value));
        });
        runUntil([&] { return machine.channel.pushedPages.has_value(); });
        if (machine.channel.pushedPages->updated.size() != kPushedPages)
            std::fprintf(stderr, "the push carried %lld pages\n",
                         static_cast<long long>(machine.channel.pushedPages->updated.size()));
        const QByteArray pushed = pushedText(*machine.channel.pushedPages);
        QTimer::singleShot(0, [&] {
            const Json value = json::parse(pushed);
            machine.channel.onPushed(syncpayload::pushedReply(value));
        });
        runUntil([&] { return last == SyncStatus::finished || last == SyncStatus::error; });
        const double ms = gaps.stopMs();
        if (last != SyncStatus::finished)
            std::fprintf(stderr, "the cycle failed\n");
        return ms;
    }

    // The baseline: parsing the text of the same "pulled".
    double parseMs()
    {
        const QByteArray pulled = pulledText();
        const auto start = Steady::now();
        const Json value = json::parse(pulled);
        benchmark::DoNotOptimize(value.size());
        return msSince(start);
    }
};

CycleFixture& cycleFixture()
{
    static CycleFixture f;
    return f;
}

void BM_cycleLongestBlock(benchmark::State& state)
{
    CycleFixture& f = cycleFixture();
    TurnGaps gaps;
    for (auto _ : state)
        state.SetIterationTime(f.cycleMs(gaps) / 1000);
}
BENCHMARK(BM_cycleLongestBlock)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_cycleLongestBlock_parsePulled(benchmark::State& state)
{
    CycleFixture& f = cycleFixture();
    for (auto _ : state)
        state.SetIterationTime(f.parseMs() / 1000);
}
BENCHMARK(BM_cycleLongestBlock_parsePulled)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

template <typename F> std::vector<double> sortedRuns(F f, int runs)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(f());
    std::sort(times.begin(), times.end());
    return times;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!benchsupport::runRegistered(argc, argv))
        return 1;
    using benchsupport::printSpread;
    std::printf("\nside by side:\n");

    // Turn about, so that both sides see the same machine.
    {
        const QList<PageModel> rows = firstSyncRows();
        std::vector<double> ours, bare;
        for (int i = 0; i < 7; ++i) {
            ours.push_back(firstSyncApplyMs() * 1000);
            bare.push_back(rawInsertMs(rows) * 1000);
        }
        std::sort(ours.begin(), ours.end());
        std::sort(bare.begin(), bare.end());
        printSpread("first sync of 10,000 pages", ours, bare);
    }
    {
        PushFixture& f = pushFixture();
        printSpread("push encoding of 1,000 pages",
                    benchsupport::sortedMicros([&] { return f.encode(); }, 31),
                    benchsupport::sortedMicros([&] { return f.dumpPlain(); }, 31));
    }
    {
        CycleFixture& f = cycleFixture();
        TurnGaps gaps;
        const std::vector<double> blocks = sortedRuns([&] { return f.cycleMs(gaps) * 1000; }, 7);
        const std::vector<double> parses = sortedRuns([&] { return f.parseMs() * 1000; }, 7);
        printSpread("longest block in a cycle", blocks, parses);
        std::printf("  (pull %d pages, push %d; the aim is under 100 ms)\n", kPulledPages,
                    kPushedPages);
    }
    return 0;
}
