// The writing state on a library of 10,000 pages with a 1 MB page open: a
// keystroke's save through WritingBloc beside the same update of the page
// row through the sqlite3 C API; a page switch (waits at 0) beside the
// three lookups it makes; and the tree of a notebook of 1,000 pages beside
// its one read per story alone.

#include "bench_support.h"
#include "writing_library.h"

#include <cstdio>

using benchsupport::BareUpdate;
using benchsupport::kBigPage;
using benchsupport::Library;
using benchsupport::run;
using benchsupport::settle;

int main(int argc, char** argv)
{
    qputenv("PENMOOR_DELAY_SCALE", "0");
    QCoreApplication app(argc, argv);
    Library lib;

    lib.writing.add(PageFetched{"big"});
    settle(lib.writing);

    // A keystroke: the editor's text (UTF-16) handed over and saved.
    QString content = QString(kBigPage, u'b');
    int n = 0;
    const double save = benchsupport::medianMicros([&] {
        content[n++ % 1000] = u'x';
        lib.writing.add(PageUpdated{
            .title = "Big", .content = content, .pageId = "big", .snapshotInterval = INT_MAX});
        settle(lib.writing);
        return n;
    });
    BareUpdate bare(lib.raw);
    const double bareSave = benchsupport::medianMicros([&] {
        content[n++ % 1000] = u'y';
        // The same conversion the repository cannot avoid.
        return bare(content.toUtf8(), n);
    });
    benchsupport::printRatio("keystroke save (1 MB page)", save, bareSave);

    int k = 0;
    const double open = benchsupport::medianMicros(
        [&] {
            lib.writing.add(PageFetched{QStringLiteral("p%1").arg(k++ % 1000)});
            settle(lib.writing);
            return k;
        },
        41);
    const double lookups = benchsupport::medianMicros(
        [&] {
            const QString id = QStringLiteral("p%1").arg(k++ % 1000);
            run(lib.get.call({.type = WritingItemType::page, .id = id}));
            run(lib.get.call({.type = WritingItemType::story, .id = "s0"}));
            return run(lib.get.call({.type = WritingItemType::notebook, .id = "nb"})).success;
        },
        41);
    benchsupport::printRatio("page switch (waits at 0)", open, lookups);

    const double build = benchsupport::medianMicros(
        [&] {
            lib.tree.add(PageTreeFetched{.notebookId = "nb", .userId = "ann"});
            settle(lib.tree);
            return lib.tree.state().treeList.size();
        },
        11);
    const double listing = benchsupport::medianMicros(
        [&] {
            const auto stories = run(lib.storyList.call({.userId = "ann", .notebookId = "nb"}));
            qsizetype count = 0;
            for (const Story& story : *stories.data) {
                const auto branches = run(lib.byStory.tree({.storyId = story.id}));
                for (const PageBranch& branch : *branches.data)
                    count += 1 + branch.children.size();
            }
            return count;
        },
        11);
    benchsupport::printRatio("tree of 1,000 pages", build, listing);
    return 0;
}
