// The local database on 10,000 pages: storing a 1 MB edit of one page and the
// listing queries, each against the same statement run through the sqlite3 C
// API on the same file in the same run.

#include "bench_support.h"

#include "data/datasources/local/local_database.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

namespace {

constexpr int kStories = 100;
constexpr int kPagesPerStory = 100;
// Each page belongs to this author, so the author condition of the queries rules out nothing.
const QString kAuthor = QStringLiteral("ann");

struct Fixture {
    // Declared first and so destroyed last: the raw connection is closed in the destructor's body,
    // then the store goes, and only then is the directory removed.
    QTemporaryDir dir;
    std::unique_ptr<LocalDatabase> db;
    sqlite3* raw = nullptr;
    PageModel edited;
    // 524,288 characters of two bytes each. There are two texts so that writes can alternate and
    // change the content each time.
    QString bigA = QString(512 * 1024, u'a'); // 1 MB of UTF-16
    QString bigB = QString(512 * 1024, u'b');

    Fixture()
    {
        db = LocalDatabase::open(dir.path());
        const QString content(1024, u'x'); // 2 KB
        db->write([&] {
            for (int s = 0; s < kStories; ++s) {
                const QString story = QStringLiteral("s%1").arg(s);
                for (int i = 0; i < kPagesPerStory; ++i) {
                    PageModel p;
                    p.id = QStringLiteral("%1-p%2").arg(story).arg(i);
                    p.author = UserModelConverter::fromStored(kAuthor);
                    p.story = StoryModelConverter::fromStored(story);
                    // Every tenth page is a group holding the nine after it.
                    const int group = i - i % 10;
                    // Page 30 is a group of type 1 with no parent, while pages 31 to 39 are of
                    // type 0 and have page 30 as their parent.
                    p.type = i % 10 == 0 ? 1 : 0;
                    p.parent = PageModelConverter::fromStored(
                        i % 10 == 0 ? QString() : QStringLiteral("%1-p%2").arg(story).arg(group));
                    // Pages 7, 27, 47, 67 and 87 of each story are in the bin, 500 in all. None of
                    // them is a group, so each story keeps its ten groups.
                    p.status = (i % 20 == 7) ? -1 : 0;
                    p.order = i;
                    p.content = content;
                    p.title = QStringLiteral("Page %1").arg(i);
                    // One second apart over all the stories, so no two pages tie: page 30 of s42
                    // gets second 4,230, and s99-p99 is the newest.
                    p.updated = DateTime::fromMicrosecondsSinceEpoch((s * kPagesPerStory + i) *
                                                                     1'000'000LL);
                    db->pages().put(p);
                }
            }
        });
        // Read back after the write, as the raw upsert needs the localKey of the stored row.
        edited = *db->pages().getById(QStringLiteral("s50-p5"));
        // Opens without the create flag, so the store must have made the file first.
        sqlite3_open_v2(qPrintable(db->path()), &raw, SQLITE_OPEN_READWRITE, nullptr);
        // The setting belongs to the connection and not to the file, so it is made here after
        // opening. FULL makes a commit wait until its data is synced to disk.
        sqlite3_exec(raw, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    }
    // Statements prepared on this connection must be finalized before, or the close is refused.
    // Those in main are locals, gone before this static object is.
    ~Fixture() { sqlite3_close(raw); }
};

Fixture& fixture()
{
    // Filled on the first call and then shared. The benchmarks call this before their loops, which
    // keeps the filling out of their times.
    static Fixture f;
    return f;
}

QString columnList()
{
    // The localKey comes first, then the fields in schema order. RawUpsert::run binds its values
    // by position in this same order.
    QString out = QStringLiteral("\"localKey\"");
    for (const Field<PageModel>& c : CollectionSchema<PageModel>::fields)
        out += QStringLiteral(", \"%1\"").arg(QLatin1String(c.name));
    return out;
}

// The collection's own upsert, bound value by value through the C API.
struct RawUpsert {
    sqlite3_stmt* stmt = nullptr;
    explicit RawUpsert(sqlite3* db)
    {
        QString updates;
        for (const Field<PageModel>& c : CollectionSchema<PageModel>::fields) {
            if (!updates.isEmpty())
                updates += QStringLiteral(", ");
            // Gives "title" = excluded."title" and so on, where excluded is the row that was to be
            // inserted. The localKey is left out, being the key the conflict is found by.
            updates += QStringLiteral("\"%1\" = excluded.\"%1\"").arg(QLatin1String(c.name));
        }
        const QString sql =
            QStringLiteral(
                "INSERT INTO \"Page\" (%1) VALUES (%2) ON CONFLICT(\"localKey\") DO UPDATE SET %3")
                .arg(columnList(),
                     sql::placeholders(CollectionSchema<PageModel>::fields.size() + 1),
                     updates);
        sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr);
    }
    ~RawUpsert() { sqlite3_finalize(stmt); }
    // The binds below follow columnList() one by one, so a field added to or moved in the schema
    // needs the same change here. The text comes from the content argument, not from the model,
    // and localKey, author, parent and story must be set.
    void run(sqlite3* db, const PageModel& m, const QString& content)
    {
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        int i = 1;
        const auto text = [&](const QString& s) {
            // SQLITE_STATIC makes SQLite keep the pointer without a copy, so each string must live
            // until the step is done. The model, the content and the literal do; a string built on
            // the spot would not.
            sqlite3_bind_text16(stmt, i++, s.utf16(), static_cast<int>(s.size() * 2),
                                SQLITE_STATIC);
        };
        const auto integer = [&](qint64 v) { sqlite3_bind_int64(stmt, i++, v); };
        integer(*m.localKey);
        text(m.author->id);
        text(QStringLiteral("[]"));
        text(content);
        text(m.cover);
        integer(m.created ? m.created->microsecondsSinceEpoch() : 0);
        text(m.description);
        text(m.id);
        integer(m.isPublished);
        integer(m.order);
        integer(m.pageView);
        text(m.parent->id);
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
        integer(m.updated ? m.updated->microsecondsSinceEpoch() : 0);
        sqlite3_step(stmt);
        // Needed before the next run, as values cannot be bound to a statement that has been
        // stepped and not reset.
        sqlite3_reset(stmt);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
};

// Runs a SELECT of every column and reads each value, as a reader must.
struct RawSelect {
    sqlite3_stmt* stmt = nullptr;
    RawSelect(sqlite3* db, const QString& tail)
    {
        const QString sql = QStringLiteral("SELECT %1 FROM \"Page\" %2").arg(columnList(), tail);
        sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr);
    }
    ~RawSelect() { sqlite3_finalize(stmt); }
    qint64 run(std::initializer_list<QVariant> values)
    {
        int i = 1;
        for (const QVariant& v : values) {
            // Strings are bound as text and the rest as 64-bit integers: {kAuthor, 10, 0} gives
            // the author, the limit and the offset.
            if (v.typeId() == QMetaType::QString) {
                const QString s = v.toString();
                // This string ends with the block, before the first step, so SQLite has to take a
                // copy.
                sqlite3_bind_text16(stmt, i++, s.utf16(), static_cast<int>(s.size() * 2),
                                    SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_int64(stmt, i++, v.toLongLong());
            }
        }
        // A sum of text sizes and numbers that only makes use of every value read; it is not a
        // real size. A NULL column adds 0.
        qint64 bytes = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const int n = sqlite3_column_count(stmt);
            for (int c = 0; c < n; ++c) {
                // A reader needs UTF-16, as QString holds it.
                if (sqlite3_column_type(stmt, c) == SQLITE_TEXT)
                    bytes += sqlite3_column_bytes16(stmt, c) +
                             (sqlite3_column_text16(stmt, c) != nullptr);
                else
                    bytes += sqlite3_column_int64(stmt, c);
            }
        }
        // Ends the read even if it stopped early, so that the statement holds no read lock on the
        // file the store writes to, and can be bound again.
        sqlite3_reset(stmt);
        return bytes;
    }
};

void BM_UpdatePage1MB(benchmark::State& state)
{
    auto& f = fixture();
    bool flip = false;
    for (auto _ : state) {
        f.edited.content = (flip = !flip) ? f.bigA : f.bigB;
        f.db->write([&] { f.db->pages().put(f.edited); });
    }
}
BENCHMARK(BM_UpdatePage1MB)->Unit(benchmark::kMillisecond);

void BM_RecentPages(benchmark::State& state)
{
    auto& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.db->pages().recent(kAuthor));
}
BENCHMARK(BM_RecentPages)->Unit(benchmark::kMicrosecond);

void BM_RecycleBinPage(benchmark::State& state)
{
    auto& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.db->pages().recycleBin(kAuthor, 0, 10));
}
BENCHMARK(BM_RecycleBinPage)->Unit(benchmark::kMicrosecond);

void BM_TopLevelOfStory(benchmark::State& state)
{
    auto& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.db->pages().topLevelOfStory(QStringLiteral("s42")));
}
BENCHMARK(BM_TopLevelOfStory)->Unit(benchmark::kMicrosecond);

void BM_ChildrenOf(benchmark::State& state)
{
    auto& f = fixture();
    // All nine children of this group are live: page 37 leaves 17 when divided by 20, not 7. Under
    // page 20 there would be eight, as page 27 is in the bin.
    for (auto _ : state)
        benchmark::DoNotOptimize(f.db->pages().childrenOf(QStringLiteral("s42-p30")));
}
BENCHMARK(BM_ChildrenOf)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!benchsupport::runRegistered(argc, argv))
        return 1;

    using benchsupport::medianMicros;
    using benchsupport::printRatio;
    auto& f = fixture();
    std::printf("\nside by side, %d pages:\n", kStories * kPagesPerStory);

    // Prepared once outside the timing, so the raw figure holds binding, stepping and the commit
    // but no parsing of SQL.
    RawUpsert upsert(f.raw);
    // Shared by both measurements, so the texts go on alternating when the raw writes take over
    // from the store's.
    bool flip = false;
    const double oursUpdate = medianMicros(
        [&] {
            f.edited.content = (flip = !flip) ? f.bigA : f.bigB;
            f.db->write([&] { f.db->pages().put(f.edited); });
            return 0;
        },
        31);
    const double rawUpdate = medianMicros(
        [&] {
            upsert.run(f.raw, f.edited, (flip = !flip) ? f.bigA : f.bigB);
            return 0;
        },
        31);
    printRatio("update of a 1 MB page", oursUpdate, rawUpdate);

    const QString live = QStringLiteral(
        R"(WHERE "author" = ? AND "status" = 0 AND "type" = 0 ORDER BY "updated" DESC, "localKey" ASC LIMIT ? OFFSET ?)");
    const QString bin = QStringLiteral(
        R"(WHERE "author" = ? AND "status" = -1 AND "type" = 0 ORDER BY "updated" DESC, "localKey" ASC LIMIT ? OFFSET ?)");
    // Matches the ten groups of a story, as each other page has a parent. Both NULL and an empty
    // string count as no parent.
    const QString top = QStringLiteral(
        R"(WHERE "status" = 0 AND "story" = ? AND ("parent" IS NULL OR "parent" = '') ORDER BY "order" ASC, "localKey" ASC)");
    const QString children = QStringLiteral(
        R"(WHERE "status" = 0 AND "parent" = ? ORDER BY "order" ASC, "localKey" ASC)");
    RawSelect rawRecent(f.raw, live), rawBin(f.raw, bin), rawTop(f.raw, top),
        rawChildren(f.raw, children);

    printRatio("recent pages", medianMicros([&] { return f.db->pages().recent(kAuthor).size(); }),
               medianMicros([&] {
                   // Limit 10 at offset 0, out of the 8,500 live pages that are not groups:
                   // s99-p99 down to s99-p91, then s99-p89, since page 90 is a group.
                   return rawRecent.run({kAuthor, 10, 0});
               }));
    printRatio("one recycle-bin page",
               medianMicros([&] { return f.db->pages().recycleBin(kAuthor, 0, 10).size(); }),
               medianMicros([&] {
                   return rawBin.run({kAuthor, 10, 0});
               }));
    printRatio("top-level pages of a story", medianMicros([&] {
                   return f.db->pages().topLevelOfStory(QStringLiteral("s42")).size();
               }),
               medianMicros([&] { return rawTop.run({QStringLiteral("s42")}); }));
    printRatio("children of a page", medianMicros([&] {
                   return f.db->pages().childrenOf(QStringLiteral("s42-p30")).size();
               }),
               medianMicros([&] { return rawChildren.run({QStringLiteral("s42-p30")}); }));
    return 0;
}
