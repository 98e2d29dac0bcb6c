// Opening the version dialog of a page with fifty versions of 1 MB each (the
// most a page keeps), to its first card shown: the dialog made and shown in
// the window's dialog host, the versions read through the writing state
// holder, the cards in front and beside it built, and the window painted
// once. The dialog's fixed pause before the cards (a wait of the delay
// table) is off, as the aim is the work behind it. Beside it, alternating in
// the same run, the bare read of the same fifty rows through the sqlite3 C
// API, each text taken into a QString as the store takes it.

#include "app/features/writing/widgets/content_snapshot_dialog.h"
#include "app/widgets/dialog/dialog_host.h"
#include "app/widgets/dialog/styled_dialog.h"

#include <QApplication>

#include "bench_support.h"
#include "editor_pages.h"
#include "writing_library.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kVersions = 50;
const QString kPage = QStringLiteral("big");

double nowMicros()
{
    return std::chrono::duration<double, std::micro>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Version i: the mixed page turned by i paragraphs, so that no two are alike.
QString versionText(int i)
{
    const QString& page = benchsupport::mixedPage();
    const qsizetype cut = page.indexOf(u'\n', qsizetype(i) * 200);
    return page.sliced(cut + 1) + u'\n' + page.first(cut);
}

void seed(LocalDatabase& db)
{
    db.write([&] {
        PageModel page;
        page.id = kPage;
        page.author = UserModelConverter::fromStored("ann");
        page.story = StoryModelConverter::fromStored("s0");
        page.title = QStringLiteral("The big page");
        page.content = benchsupport::mixedPage();
        page.syncStatus = SyncItemStatus::synced;
        db.pages().put(page);
        const qint64 start = DateTime::currentLocal().microsecondsSinceEpoch() - 3'600'000'000LL;
        for (int i = 0; i < kVersions; ++i) {
            PageVersionModel version;
            version.id = QStringLiteral("v%1").arg(i);
            version.pageId = kPage;
            version.created = DateTime::fromMicrosecondsSinceEpoch(start + i * 60'000'000LL);
            version.updated = version.created;
            version.title = QStringLiteral("The big page");
            version.content = versionText(i);
            db.pageVersions().put(version);
        }
    });
}

// The page's versions, newest first, read with the bare C API.
struct BareRead {
    sqlite3_stmt* statement = nullptr;
    explicit BareRead(sqlite3* db)
    {
        sqlite3_prepare_v2(db,
                           R"(SELECT "id", "title", "content", "created" FROM "PageVersion"
                              WHERE "pageId" = ? ORDER BY "created" DESC, "localKey" DESC)",
                           -1, &statement, nullptr);
    }
    ~BareRead() { sqlite3_finalize(statement); }
    qsizetype operator()()
    {
        sqlite3_bind_text(statement, 1, "big", -1, SQLITE_STATIC);
        QList<QString> texts;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int column : {0, 1, 2}) {
                const void* text = sqlite3_column_text16(statement, column);
                const int bytes = sqlite3_column_bytes16(statement, column);
                texts << QString(static_cast<const QChar*>(text), bytes / 2);
            }
            benchmark::DoNotOptimize(sqlite3_column_int64(statement, 3));
        }
        sqlite3_reset(statement);
        return texts.size();
    }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("PENMOOR_DELAY_SCALE", "0");
    qputenv("PENMOOR_MOTION_SCALE", "0");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A number first sets the runs; scripts/bench's Google Benchmark flags are ignored.
    const int runs = argc > 1 && std::isdigit(static_cast<unsigned char>(argv[1][0]))
                         ? std::max(1, std::atoi(argv[1]))
                         : 7;

    benchsupport::LibraryFiles files;
    seed(*files.db);
    benchsupport::WritingHolders<> lib(*files.db);
    sqlite3* raw = nullptr;
    sqlite3_open_v2(files.db->path().toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    BareRead bare(raw);

    QWidget window;
    window.resize(1022, 640);
    DialogHost host(&window);
    window.show();
    settle();
    const WritingContext context{.userId = [] { return QStringLiteral("ann"); }};

    std::vector<double> ours, baseline, store;
    for (int i = 0; i < runs; ++i) {
        double start = nowMicros();
        auto* dialog =
            new ContentSnapshotDialog(lib.writing, kPage, ContentSnapshotType::page, context);
        StyledDialog::show(dialog, {.maskColor = QColor(0, 0, 0, 222)});
        while (dialog->isLoading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        window.repaint();
        QCoreApplication::processEvents();
        ours.push_back(nowMicros() - start);
        QWidget* front = dialog->carousel()->card(0);
        if (dialog->carousel()->count() != kVersions || !front || !front->isVisible())
            std::printf("  (the first card did not show)\n");
        StyledDialog::dismiss();
        settle();

        // The store's own read of the list, as the dialog asks for it.
        start = nowMicros();
        benchmark::DoNotOptimize(files.db->pageVersions().ofPage(kPage).size());
        store.push_back(nowMicros() - start);

        start = nowMicros();
        benchmark::DoNotOptimize(bare());
        baseline.push_back(nowMicros() - start);
    }
    std::sort(ours.begin(), ours.end());
    std::sort(baseline.begin(), baseline.end());
    std::sort(store.begin(), store.end());
    std::printf("50 versions of 1 MB\n");
    benchsupport::printSpread("  open to the first card (read)", ours, baseline);
    benchsupport::printSpread("  the store's list read (read)", store, baseline);
    std::printf("  bare read alone                min %10.1f us, median %10.1f us, max %10.1f us\n",
                baseline.front(), baseline[baseline.size() / 2], baseline.back());
    std::printf("  first card median %.0f ms (aim: under 300 ms)\n", ours[ours.size() / 2] / 1000);
    sqlite3_close(raw);
    return 0;
}
