// A long page (5 million UTF-16 units) between sync cycles, through the page
// repository on the local database as the program runs it:
// - the push's read of the updated list, with nothing left to settle, beside
//   the same row read into a QString through the sqlite3 C API on a second
//   connection to the same file;
// - the cycles that follow a save: a save of a few keys, the push's read and
//   the acknowledgement; the time and the bytes the process writes per cycle
//   (/proc/self/io), beside the page's stored size, and the same cycle once
//   the writer has stopped (the read and the acknowledgement alone);
// - a start that finds the saves of a stopped program left behind: the
//   database opened and the story's tree read, beside the same start on a
//   copy closed cleanly;
// - the resident memory before and after a thousand cycles of a key, the
//   push's read and the acknowledgement.

#include "bench_support.h"
#include "editor_pages.h"

#include "data/datasources/local/local_data_source.h"
#include "data/datasources/local/local_database.h"
#include "data/reposities/page_reposity_impl.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using benchsupport::median;
using benchsupport::pageOf;
using benchsupport::residentMiB;
using benchsupport::writtenBytes;

using Steady = std::chrono::steady_clock;

constexpr qsizetype kUnits = 5'000'000;
const QString kUser = QStringLiteral("ann");

template <typename T> T run(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

double msSince(Steady::time_point start)
{
    return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

struct Store {
    explicit Store(const QString& folder) : db(LocalDatabase::open(folder)), local(*db) {}
    std::unique_ptr<LocalDatabase> db;
    LocalDataSource local;
    PageReposityImpl pages{local, nullptr, nullptr};

    QList<Page> pushRead() { return *run(pages.getUpdatedListForSync(kUser)).data; }
    void acknowledge(const QList<Page>& pushed) { run(pages.markSyncedIfUnchanged(pushed)); }
};

void putPage(LocalDatabase& db, const QString& text)
{
    db.write([&] {
        PageModel p;
        p.id = QStringLiteral("long");
        p.author = UserModelConverter::fromStored(kUser);
        p.story = StoryModelConverter::fromStored("s");
        p.title = QStringLiteral("Chapter");
        p.content = text;
        p.syncStatus = SyncItemStatus::updated;
        db.pages().put(p);
        for (int i = 0; i < 20; ++i) {
            PageModel s;
            s.id = QStringLiteral("p%1").arg(i);
            s.author = p.author;
            s.story = p.story;
            s.title = QStringLiteral("Page %1").arg(i);
            s.content = QStringLiteral("a short page");
            s.order = i + 1;
            s.syncStatus = SyncItemStatus::synced;
            db.pages().put(s);
        }
    });
}

// The same row read as the repository reads it, with nothing above SQLite
// but the copy into a QString.
qsizetype bareRead(sqlite3* raw)
{
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(raw, R"(SELECT * FROM "Page" WHERE "author" = ? AND "syncStatus" = 1)", -1,
                       &statement, nullptr);
    sqlite3_bind_text(statement, 1, "ann", -1, SQLITE_STATIC);
    qsizetype units = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(statement); ++c) {
            const void* data = sqlite3_column_text16(statement, c);
            if (data)
                units += QString(static_cast<const QChar*>(data),
                                 sqlite3_column_bytes16(statement, c) / 2)
                             .size();
        }
    }
    sqlite3_finalize(statement);
    return units;
}

void copyFiles(const QString& from, const QString& to)
{
    const QString name = QString::fromLatin1(LocalDatabase::kFileName);
    for (const QString& suffix : {QString(), QStringLiteral("-wal")}) {
        QFile::remove(QDir(to).filePath(name + suffix));
        QFile::copy(QDir(from).filePath(name + suffix), QDir(to).filePath(name + suffix));
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 21;
    QTemporaryDir dir;
    auto store = std::make_unique<Store>(dir.path());
    QString text = pageOf(kUnits);
    putPage(*store->db, text);
    const double storedMiB = double(text.size()) * 2 / (1 << 20);
    std::printf("page of %lld units (%.1f MiB stored)\n", (long long)text.size(), storedMiB);

    // The page is open: it was read once, so its saves are edits.
    Page page = *run(store->pages.get(QStringLiteral("long"))).data;

    {
        sqlite3* raw = nullptr;
        sqlite3_open_v2(store->db->path().toUtf8().constData(), &raw, SQLITE_OPEN_READONLY,
                        nullptr);
        store->pushRead();
        const auto ours =
            benchsupport::sortedMicros([&] { return store->pushRead().size(); }, runs);
        const auto bare = benchsupport::sortedMicros([&] { return bareRead(raw); }, runs);
        benchsupport::printSpread("push read, nothing to settle", ours, bare);
        sqlite3_close(raw);
    }
    // For a profile of the push's read alone.
    if (argc > 2 && std::strcmp(argv[2], "--push-read") == 0)
        return 0;

    const auto cycle = [&](int keys) {
        for (int k = 0; k < keys; ++k) {
            page.content += u'x';
            run(store->pages.update(page, INT_MAX));
        }
        const QList<Page> pushed = store->pushRead();
        store->acknowledge(pushed);
    };
    for (const int keys : {10, 0}) {
        std::vector<double> ms;
        std::vector<double> mib;
        for (int i = 0; i < runs; ++i) {
            cycle(10); // so that the stopped writer's cycle follows edits too
            if (keys == 0) {
                const qint64 before = writtenBytes();
                const auto start = Steady::now();
                cycle(0);
                ms.push_back(msSince(start));
                mib.push_back(double(writtenBytes() - before) / (1 << 20));
                continue;
            }
            const qint64 before = writtenBytes();
            const auto start = Steady::now();
            cycle(keys);
            ms.push_back(msSince(start));
            mib.push_back(double(writtenBytes() - before) / (1 << 20));
        }
        std::printf("%-32s median %8.1f ms, written %7.2f MiB a cycle (%.3f of the page)\n",
                    keys ? "cycle after 10 keys" : "cycle, writer stopped", median(ms), median(mib),
                    median(mib) / storedMiB);
    }

    {
        // A stopped program's saves: the files copied while edits are there.
        for (int k = 0; k < 10; ++k) {
            page.content += u'y';
            run(store->pages.update(page, INT_MAX));
        }
        QTemporaryDir left;
        QTemporaryDir closed;
        copyFiles(dir.path(), left.path());
        std::vector<double> withEdits;
        std::vector<double> clean;
        for (int i = 0; i < runs; ++i) {
            QTemporaryDir copy;
            copyFiles(left.path(), copy.path());
            auto start = Steady::now();
            {
                Store started(copy.path());
                run(started.pages.getTreeByStory({.storyId = QStringLiteral("s")}));
                withEdits.push_back(msSince(start));
            }
            // Closed: the next start of this copy has nothing to settle.
            start = Steady::now();
            {
                Store started(copy.path());
                run(started.pages.getTreeByStory({.storyId = QStringLiteral("s")}));
                clean.push_back(msSince(start));
            }
        }
        std::printf("%-32s median %8.1f ms, baseline (closed cleanly) %8.1f ms, ratio %.2f\n",
                    "start with edits left to tree", median(withEdits), median(clean),
                    median(withEdits) / median(clean));
    }

    {
        const double before = residentMiB();
        for (int i = 0; i < 1000; ++i)
            cycle(1);
        std::printf("%-32s %.1f MiB before, %.1f MiB after 1,000 cycles of a key\n",
                    "resident memory", before, residentMiB());
    }
    return 0;
}
