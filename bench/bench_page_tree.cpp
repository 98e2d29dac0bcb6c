// The start of the writing screen, headless, on libraries of 1,000, 10,000
// and 50,000 pages of 2 KB: opening the database (with its checks), the
// first page (the most recent one) loaded into the writing state, and the
// page tree of its notebook built — what the screen waits for before the
// first page shows. The 1,000-page start is the baseline of the others,
// measured in the same run in turns with them.
//
// Two shapes of library: "spread", where the notebook on show holds 1,000
// pages and the rest sit in other notebooks (a writer with many notebooks),
// and "one notebook", where every page is in the notebook on show, so that
// its tree has as many nodes as the library has pages. Beside each, the same
// start with the tree read the way it was before (one list per story, one
// per page for its sub-pages, every page with its text). The open checks the
// whole file (quick_check) only when it is not just as the last clean close
// left it: the start is measured both ways, after a clean close (the normal
// start) and after a run that ended without closing. Also the cost of
// quick_check alone.

#include "bench_support.h"
#include "writing_library.h"

#include <QDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr int kShownStories = 50;
constexpr int kSpreadShown = 1000;
const QString kUser = QStringLiteral("ann");

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The page repository as it read the tree before: the two lists, with the
// texts, one query per page for its sub-pages.
class ListedPages final : public PageReposityImpl {
  public:
    using PageReposityImpl::PageReposityImpl;
    QCoro::Task<DataResponse<QList<PageBranch>>> getTreeByStory(PageListParams params) override
    {
        return PageReposity::getTreeByStory(std::move(params));
    }
};

// Writes `pages` pages into `folder`: `shown` of them in notebook "nb" (50
// stories; in each, every tenth entry a group with the next three entries
// under it), the rest in stories of other notebooks. The last page written
// in "nb" is the most recent, so it is the first page shown.
void writeLibrary(const QString& folder, int pages, int shown)
{
    QDir().mkpath(folder);
    auto db = LocalDatabase::open(folder);
    const QString text = QString(2048, u'w');
    qint64 micros = 1'700'000'000'000'000;
    db->write([&] {
        NotebookModel notebook;
        notebook.id = QStringLiteral("nb");
        notebook.author = UserModelConverter::fromStored(kUser);
        db->notebooks().put(notebook);
        for (int s = 0; s < kShownStories; ++s) {
            StoryModel story;
            story.id = QStringLiteral("s%1").arg(s);
            story.notebook = NotebookModelConverter::fromStored(QStringLiteral("nb"));
            story.author = UserModelConverter::fromStored(kUser);
            story.title = QStringLiteral("Story %1").arg(s);
            story.order = s;
            db->stories().put(story);
        }
        std::vector<QString> lastGroup(kShownStories);
        // The pages elsewhere first, so that a page of "nb" is the newest.
        for (int i = 0; i < pages; ++i) {
            const bool inShown = i >= pages - shown;
            const int k = i - (pages - shown);
            PageModel p;
            p.id = QStringLiteral("p%1").arg(i);
            p.author = UserModelConverter::fromStored(kUser);
            p.title = QStringLiteral("Page %1").arg(i);
            p.syncStatus = SyncItemStatus::synced;
            p.updated = DateTime::fromMicrosecondsSinceEpoch(micros += 1000, true);
            p.created = p.updated;
            if (!inShown) {
                p.story = StoryModelConverter::fromStored(QStringLiteral("x%1").arg(i / 100));
                p.order = i % 100;
                p.content = text;
            } else {
                const int story = k % kShownStories;
                const int entry = k / kShownStories;
                p.story = StoryModelConverter::fromStored(QStringLiteral("s%1").arg(story));
                p.order = entry;
                if (entry % 10 == 0) {
                    p.type = enumIndex(PageType::group);
                    lastGroup[story] = p.id;
                } else {
                    p.content = text;
                    if (entry % 10 <= 3)
                        p.parent = PageModelConverter::fromStored(lastGroup[story]);
                }
            }
            db->pages().put(p);
        }
    });
}

struct Start {
    double ms = 0;
    qsizetype nodes = 0;
    qsizetype contentSize = 0;
};

// The database opened, the first page loaded, the tree built; the teardown
// (a clean close) is not counted. `unclean`: as after a run that ended
// without closing, which leaves no stamp of a clean close beside the file.
template <typename Pages> Start startScreen(const QString& folder, bool unclean = false)
{
    if (unclean)
        QFile::remove(
            QDir(folder).filePath(QString::fromLatin1(LocalDatabase::kFileName) + "-closed"));
    const double begin = cpuMs();
    auto db = LocalDatabase::open(folder);
    auto screen = std::make_unique<benchsupport::WritingHolders<Pages>>(*db);
    const Page page = QCoro::waitFor(screen->writing.getRecentPage(kUser, "Untitled", "Untitled"));
    screen->writing.add(PageLoaded{.page = page});
    screen->tree.add(PageTreeFetched{.pageId = page.id});
    benchsupport::settle(screen->writing);
    benchsupport::settle(screen->tree);
    Start out{.ms = cpuMs() - begin};
    for (const auto& story : screen->tree.state().treeList) {
        ++out.nodes;
        for (const auto& node : story.children)
            out.nodes += 1 + node.children.size();
    }
    out.contentSize = screen->writing.state().currentPage.content.size();
    return out;
}

double quickCheckMs(const QString& folder)
{
    const QByteArray path =
        QDir(folder).filePath(QString::fromLatin1(LocalDatabase::kFileName)).toUtf8();
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const double begin = cpuMs();
    sqlite3_exec(db, "PRAGMA quick_check", nullptr, nullptr, nullptr);
    const double ms = cpuMs() - begin;
    sqlite3_close(db);
    return ms;
}

using benchsupport::median;

double minOf(const std::vector<double>& v)
{
    return *std::min_element(v.begin(), v.end());
}

double maxOf(const std::vector<double>& v)
{
    return *std::max_element(v.begin(), v.end());
}

struct Library {
    const char* shape;
    int pages;
    QString folder;
    std::vector<double> now, unclean, before, check;
    Start last;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("PENMOOR_DELAY_SCALE", "0");
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // "--profile <pages> <shown>": one library, started over and over, for a profiler.
    if (argc >= 4 && qstrcmp(argv[1], "--profile") == 0) {
        const QString folder = argc >= 5 ? QString::fromLocal8Bit(argv[4]) : dir.path();
        if (!QFile::exists(QDir(folder).filePath(QString::fromLatin1(LocalDatabase::kFileName))))
            writeLibrary(folder, atoi(argv[2]), atoi(argv[3]));
        for (int i = 0; i < 10; ++i)
            std::printf("%.1f ms\n", startScreen<PageReposityImpl>(folder).ms);
        return 0;
    }
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    std::vector<Library> libraries;
    for (const int pages : {1000, 10000, 50000}) {
        libraries.push_back({"spread", pages, dir.filePath(QStringLiteral("spread%1").arg(pages))});
        writeLibrary(libraries.back().folder, pages, std::min(pages, kSpreadShown));
        if (pages > kSpreadShown) {
            libraries.push_back(
                {"one notebook", pages, dir.filePath(QStringLiteral("one%1").arg(pages))});
            writeLibrary(libraries.back().folder, pages, pages);
        }
    }
    // In turns, so that every library sees the same machine.
    for (int round = 0; round < rounds; ++round) {
        for (Library& lib : libraries) {
            lib.last = startScreen<PageReposityImpl>(lib.folder);
            lib.now.push_back(lib.last.ms);
            lib.unclean.push_back(startScreen<PageReposityImpl>(lib.folder, true).ms);
            lib.before.push_back(startScreen<ListedPages>(lib.folder).ms);
        }
    }
    // Apart from the starts: a read-only connection leaves the log beside the
    // file, and the next start would check in full.
    for (Library& lib : libraries)
        for (int round = 0; round < rounds; ++round)
            lib.check.push_back(quickCheckMs(lib.folder));
    const Library& first = libraries.front();
    const double base = median(first.now);
    const double baseUnclean = median(first.unclean);
    const double baseBefore = median(first.before);
    std::printf("start to the first page and its tree, CPU ms, min/median/max of %d; baseline: "
                "the 1,000-page start, median %.1f ms (%.1f ms after an unclean end; %.1f ms with "
                "the tree read as before)\n",
                rounds, base, baseUnclean, baseBefore);
    std::printf("%-13s %6s %6s %20s %7s %20s %7s %8s %7s %12s\n", "library", "pages", "nodes",
                "start", "ratio", "after unclean end", "ratio", "before", "ratio", "quick_check");
    for (const Library& lib : libraries) {
        if (lib.last.contentSize == 0)
            std::fprintf(stderr, "the first page came without its text\n");
        const double now = median(lib.now);
        const double unclean = median(lib.unclean);
        const double before = median(lib.before);
        std::printf("%-13s %6d %6lld %6.1f %6.1f %6.1f %6.2fx %6.1f %6.1f %6.1f %6.2fx %8.1f "
                    "%6.2fx %12.1f\n",
                    lib.shape, lib.pages, static_cast<long long>(lib.last.nodes), minOf(lib.now),
                    now, maxOf(lib.now), now / base, minOf(lib.unclean), unclean,
                    maxOf(lib.unclean), unclean / baseUnclean, before, before / baseBefore,
                    median(lib.check));
    }
    return 0;
}
