// A keystroke on the writing screen, end to end, on a library of 10,000
// pages with a 1 MB page open: the key into the page editor, the save that
// follows once typing pauses (the waits are off, so every key is such a key),
// and the page tree's row of the page brought up to date. Beside it, in the
// same run, a bare QTextEdit with the editor's font, line height and
// highlighter takes the same key, and its text goes into the page row as the
// store takes it: read once as raw text, bound as UTF-16 to the same update
// by the sqlite3 C API, without a transcoding the program does not pay.

#include "app/features/writing/pages/writing_screen.h"
#include "app/features/writing/widgets/page_tree_view.h"
#include "app/widgets/dialog/dialog_host.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTextEdit>

#include "bench_support.h"
#include "typing_support.h"
#include "writing_library.h"

#include <cstdio>
#include <vector>

namespace {

struct Spread {
    double min;
    double p50;
    double p95;
    double max;
};

template <typename F> Spread spreadMicros(F f, int runs = 101)
{
    const std::vector<double> times = benchsupport::sortedMicros(f, runs);
    return {times.front(), times[runs / 2], times[runs * 95 / 100], times.back()};
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("PENMOOR_DELAY_SCALE", "0");
    qputenv("PENMOOR_MOTION_SCALE", "0");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchsupport::Library lib;
    // Written text: 5,000 paragraphs of 199 letters, as a writer's 1 MB page.
    {
        std::optional<PageModel> big = lib.db->pages().getById("big");
        QString text;
        text.reserve(benchsupport::kBigPage);
        for (int p = 0; p < 5000; ++p) {
            text += QString(199, QChar(u'a' + p % 26));
            if (p + 1 < 5000)
                text += u'\n';
        }
        big->content = text;
        lib.db->write([&] { lib.db->pages().put(*big); });
    }

    QWidget window;
    window.resize(1022, 640);
    DialogHost host(&window);
    const WritingContext context{.userId = [] { return QStringLiteral("ann"); }};
    auto* tree = new PageTreeView(lib.tree, lib.writing, context, &window);
    tree->setGeometry(0, 0, 280, 640);
    auto* screen = new WritingScreen(lib.writing, lib.tree, context, {}, &window);
    screen->setGeometry(280, 0, 742, 640);
    window.show();
    benchsupport::settle(lib.writing);
    lib.tree.add(PageTreeFetched{.pageId = "big"});
    lib.writing.add(PageFetched{"big"});
    benchsupport::settle(lib.writing);
    benchsupport::settle(lib.tree);
    QApplication::processEvents();
    if (!screen->editor()) {
        std::fprintf(stderr, "the big page did not open\n");
        return 1;
    }
    auto* editor = screen->editor()->editor();
    editor->setFocus();
    editor->moveCursor(QTextCursor::End);

    int n = 0;
    const Spread ours = spreadMicros([&] {
        benchsupport::typeKey(editor);
        benchsupport::settle(lib.writing);
        benchsupport::settle(lib.tree);
        return ++n;
    });

    benchsupport::BareEditor side(*editor, lib.writing.state().currentPage.content);
    QTextEdit& bare = side.edit;
    bare.setFocus();
    bare.moveCursor(QTextCursor::End);
    benchsupport::BareUpdate update(lib.raw);
    const Spread baseline = spreadMicros([&] {
        benchsupport::typeKey(&bare);
        QString content = bare.document()->toRawText();
        content.replace(QChar::ParagraphSeparator, u'\n');
        return update(content, ++n);
    });

    benchsupport::printRatio("keystroke end to end p50", ours.p50, baseline.p50);
    benchsupport::printRatio("keystroke end to end p95", ours.p95, baseline.p95);
    std::printf("%-32s ours %.1f / %.1f / %.1f us, baseline %.1f / %.1f / %.1f us\n",
                "min / median / max", ours.min, ours.p50, ours.max, baseline.min, baseline.p50,
                baseline.max);
    return 0;
}
