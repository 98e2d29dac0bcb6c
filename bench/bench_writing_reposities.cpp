// The hot paths of the writing repositories on a library of 10,000 pages of
// 2 KB: the search (few matches, many matches) against the bare SQL of the
// same statements through the sqlite3 C API on the same file, saving an edit
// of a 1 MB page with and without a version due (against the same UPDATE, and
// the UPDATE plus the version's INSERT, through the C API on the same file),
// and exporting a story of 1,000 pages.

#include "data/datasources/local/local_data_source.h"
#include "data/datasources/local/local_database.h"
#include "data/reposities/page_reposity_impl.h"
#include "data/reposities/story_reposity_impl.h"
#include "platform/dialogs/save_file_dialog.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "bench_support.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int kPages = 10000;
constexpr int kExportPages = 1000;
constexpr qsizetype kPageSize = 2048;
constexpr qsizetype kBigPage = 1000000;
const QString kRare = QStringLiteral("quixotic"); // in 5 pages
const QString kCommon = QStringLiteral("the");    // in every page

class PathDialog final : public SaveFileDialog {
  public:
    QString path;
    QCoro::Task<std::optional<QString>> getSavePath(QList<FileTypeGroup>, QString) override
    {
        co_return path;
    }
};

QString prose(QRandomGenerator& random, qsizetype size)
{
    static const QStringList words = {"the", "night",  "river",  "said",   "window", "light", "and",
                                      "she", "walked", "slowly", "across", "old",    "bridge"};
    QString out;
    out.reserve(size + 16);
    while (out.size() < size)
        out += words[random.bounded(int(words.size()))] + u' ';
    out.truncate(size);
    return out;
}

struct Library {
    QTemporaryDir dir;
    std::unique_ptr<LocalDatabase> db = LocalDatabase::open(dir.path());
    LocalDataSource local{*db};
    PathDialog dialog;
    PageReposityImpl pages{local, nullptr, &dialog};
    StoryReposityImpl stories{local, pages, &dialog};
    sqlite3* raw = nullptr;

    Library()
    {
        QRandomGenerator random(11);
        db->write([&] {
            StoryModel story;
            story.id = "exp";
            story.title = "Export";
            db->stories().put(story);
            for (int i = 0; i < kPages; ++i) {
                PageModel p;
                p.id = QStringLiteral("p%1").arg(i);
                p.author = UserModelConverter::fromStored("ann");
                p.story = StoryModelConverter::fromStored(i < kExportPages ? "exp" : "other");
                p.title = QStringLiteral("Page %1").arg(i);
                p.content = prose(random, kPageSize);
                if (i % 2000 == 1999)
                    p.content.replace(100, kRare.size(), kRare);
                p.syncStatus = SyncItemStatus::synced;
                db->pages().put(p);
            }
            PageModel big;
            big.id = "big";
            big.author = UserModelConverter::fromStored("ann");
            big.story = StoryModelConverter::fromStored("other");
            big.type = 1; // a group, so that it stays out of the searches
            big.content = prose(random, kBigPage);
            db->pages().put(big);
        });
        dialog.path = dir.filePath("story.zip");
        sqlite3_open_v2(db->path().toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    }
    ~Library() { sqlite3_close(raw); }
};

Library& library()
{
    static Library lib;
    return lib;
}

template <typename T> T run(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

const char* kWhere = R"( FROM "Page" WHERE "author" = ? AND "status" = 0 AND "type" = 0 )"
                     R"(AND (instr("title", ?) > 0 OR instr("content", ?) > 0))";

// What the search asks of the database, with nothing above SQLite: the count
// of all matches and the first 100 rows with every column read.
qint64 bareSearch(const QString& keyword)
{
    sqlite3* db = library().raw;
    const QByteArray key = keyword.toUtf8();
    const auto prepare = [&](const QByteArray& text) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, text.constData(), -1, &statement, nullptr);
        sqlite3_bind_text(statement, 1, "ann", -1, SQLITE_STATIC);
        sqlite3_bind_text(statement, 2, key.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_text(statement, 3, key.constData(), -1, SQLITE_STATIC);
        return statement;
    };
    qint64 total = 0;
    sqlite3_stmt* count = prepare(QByteArray("SELECT COUNT(*)") + kWhere);
    if (sqlite3_step(count) == SQLITE_ROW)
        total = sqlite3_column_int64(count, 0);
    sqlite3_finalize(count);
    sqlite3_stmt* rows =
        prepare(QByteArray("SELECT *") + kWhere + R"( ORDER BY "localKey" ASC LIMIT 100 OFFSET 0)");
    qint64 bytes = 0;
    while (sqlite3_step(rows) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(rows); ++c) {
            sqlite3_column_text(rows, c);
            bytes += sqlite3_column_bytes(rows, c);
        }
    }
    sqlite3_finalize(rows);
    return total + bytes;
}

qint64 repositorySearch(const QString& keyword)
{
    const auto r = run(library().pages.search({.userId = "ann", .keyword = keyword, .limit = 100}));
    return r.data->total + r.data->items.size();
}

void BM_search(benchmark::State& state, QString keyword, bool bare)
{
    library();
    for (auto _ : state)
        benchmark::DoNotOptimize(bare ? bareSearch(keyword) : repositorySearch(keyword));
}
BENCHMARK_CAPTURE(BM_search, few_matches, kRare, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_search, few_matches_bare_sql, kRare, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_search, many_matches, kCommon, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_search, many_matches_bare_sql, kCommon, true)->Unit(benchmark::kMillisecond);

// One keystroke's save of the 1 MB page: with interval 0 a version is due at
// every save (and the oldest of fifty goes); with the largest interval none is.
void BM_saveBigPage(benchmark::State& state, int interval)
{
    Library& lib = library();
    Page page = *run(lib.pages.get("big")).data;
    run(lib.pages.update(page, interval));
    int n = 0;
    for (auto _ : state) {
        page.content[n++ % 1000] = u'x';
        benchmark::DoNotOptimize(run(lib.pages.update(page, interval)).success);
    }
}
BENCHMARK_CAPTURE(BM_saveBigPage, version_due, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_saveBigPage, no_version_due, INT_MAX)->Unit(benchmark::kMillisecond);

void BM_exportStory(benchmark::State& state)
{
    Library& lib = library();
    for (auto _ : state)
        benchmark::DoNotOptimize(run(lib.stories.export_("exp", {})).success);
}
BENCHMARK(BM_exportStory)->Unit(benchmark::kMillisecond);

// The save with nothing above SQLite: a second connection to the same file,
// set up as the local database sets up its own, runs the statement that the
// repository's save runs, in a transaction, and with `version` the INSERT of
// the version too.
class RawSave {
  public:
    RawSave()
    {
        sqlite3_open_v2(library().db->path().toUtf8().constData(), &_db, SQLITE_OPEN_READWRITE,
                        nullptr);
        sqlite3_exec(_db, "PRAGMA synchronous = FULL; PRAGMA cache_size = -65536", nullptr, nullptr,
                     nullptr);
        sqlite3_prepare_v2(_db,
                           R"(UPDATE "Page" SET "content" = ?, "status" = ?, "title" = ?, )"
                           R"("updated" = ?, "syncStatus" = ? WHERE "localKey" = ?)",
                           -1, &_update, nullptr);
        sqlite3_prepare_v2(_db,
                           R"(INSERT INTO "PageVersion" ("content", "created", "id", "pageId", )"
                           R"("title", "updated") VALUES (?, ?, 'raw', 'big', '', ?))",
                           -1, &_insert, nullptr);
        sqlite3_stmt* key = nullptr;
        sqlite3_prepare_v2(_db, R"(SELECT "localKey" FROM "Page" WHERE "id" = 'big')", -1, &key,
                           nullptr);
        sqlite3_step(key);
        _key = sqlite3_column_int64(key, 0);
        sqlite3_finalize(key);
    }
    ~RawSave()
    {
        sqlite3_finalize(_update);
        sqlite3_finalize(_insert);
        sqlite3_close(_db);
    }

    int save(const QString& content, bool version)
    {
        const qint64 now = QDateTime::currentMSecsSinceEpoch() * 1000;
        sqlite3_exec(_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_bind_text16(_update, 1, content.utf16(), int(content.size() * 2), SQLITE_STATIC);
        sqlite3_bind_int(_update, 2, 0);
        sqlite3_bind_text16(_update, 3, u"", 0, SQLITE_STATIC);
        sqlite3_bind_int64(_update, 4, now);
        sqlite3_bind_int(_update, 5, 1);
        sqlite3_bind_int64(_update, 6, _key);
        int rc = sqlite3_step(_update);
        sqlite3_reset(_update);
        if (version) {
            sqlite3_bind_text16(_insert, 1, content.utf16(), int(content.size() * 2),
                                SQLITE_STATIC);
            sqlite3_bind_int64(_insert, 2, now);
            sqlite3_bind_int64(_insert, 3, now);
            rc = sqlite3_step(_insert);
            sqlite3_reset(_insert);
        }
        sqlite3_exec(_db, "COMMIT", nullptr, nullptr, nullptr);
        return rc;
    }

    // Untimed: the baseline's version goes again, so the next INSERT can run.
    void dropVersion()
    {
        sqlite3_exec(_db, R"(DELETE FROM "PageVersion" WHERE "id" = 'raw')", nullptr, nullptr,
                     nullptr);
    }

  private:
    sqlite3* _db = nullptr;
    sqlite3_stmt* _update = nullptr;
    sqlite3_stmt* _insert = nullptr;
    qint64 _key = 0;
};

// The CPU time of this thread: a save's commit waits for the disk, and that
// wait, the same for both sides, would drown the difference in a busy machine.
double threadCpuMicros()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

// The repository's save of the 1 MB page and its raw baseline, in turns,
// in CPU time.
void printSaveRatios(int runs = 41)
{
    Library& lib = library();
    RawSave raw;
    Page page = *run(lib.pages.get("big")).data;
    for (const bool versionDue : {false, true}) {
        const int interval = versionDue ? 0 : INT_MAX;
        std::vector<double> ours, bare;
        const auto time = [](auto f) {
            const double start = threadCpuMicros();
            benchmark::DoNotOptimize(f());
            return threadCpuMicros() - start;
        };
        for (int i = 0; i < runs; ++i) {
            page.content[i % 1000] = u'y';
            ours.push_back(time([&] { return run(lib.pages.update(page, interval)).success; }));
            bare.push_back(time([&] { return raw.save(page.content, versionDue); }));
            if (versionDue)
                raw.dropVersion();
        }
        std::sort(ours.begin(), ours.end());
        std::sort(bare.begin(), bare.end());
        benchsupport::printRatio(versionDue ? "save 1 MB, version due, CPU"
                                            : "save 1 MB, no version due, CPU",
                                 ours[runs / 2], bare[runs / 2]);
    }
}

// Medians of the two, run in turns so that both see the same machine.
std::pair<double, double> medianPairMs(const QString& keyword, int runs = 41)
{
    std::vector<double> ours, bare;
    const auto time = [](auto f) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(f());
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    };
    for (int i = 0; i < runs; ++i) {
        ours.push_back(time([&] { return repositorySearch(keyword); }));
        bare.push_back(time([&] { return bareSearch(keyword); }));
    }
    std::sort(ours.begin(), ours.end());
    std::sort(bare.begin(), bare.end());
    return {ours[runs / 2], bare[runs / 2]};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!benchsupport::runRegistered(argc, argv))
        return 1;

    for (const QString& keyword : {kRare, kCommon}) {
        const auto [ours, bare] = medianPairMs(keyword);
        const auto r =
            run(library().pages.search({.userId = "ann", .keyword = keyword, .limit = 100}));
        std::printf("search \"%s\": %d matches, median %.2f ms, bare SQL %.2f ms, ratio %.2f\n",
                    qPrintable(keyword), r.data->total, ours, bare, ours / bare);
    }
    printSaveRatios();
    return 0;
}
