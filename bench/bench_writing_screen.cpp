// A keystroke on the writing screen, end to end, on a library of 10,000
// pages with a 1 MB page open: the key into the page editor, the save, and
// the page tree's row of the page brought up to date. Beside it, in the same
// run, a bare QTextEdit holding the same text takes the same key and its
// text goes through the same update of the page row by the sqlite3 C API.

#include "app/features/writing/pages/writing_screen.h"
#include "app/features/writing/widgets/page_tree_view.h"
#include "app/widgets/dialog/dialog_host.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTextEdit>

#include "bench_support.h"
#include "writing_library.h"

#include <cstdio>
#include <vector>

namespace {

struct Spread {
    double p50;
    double p95;
};

template <typename F> Spread spreadMicros(F f, int runs = 101)
{
    const std::vector<double> times = benchsupport::sortedMicros(f, runs);
    return {times[runs / 2], times[runs * 95 / 100]};
}

void typeKey(QWidget* target)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(target, &release);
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
    QWidget* editor = screen->editor()->editor();
    editor->setFocus();

    int n = 0;
    const Spread ours = spreadMicros([&] {
        typeKey(editor);
        benchsupport::settle(lib.writing);
        benchsupport::settle(lib.tree);
        return ++n;
    });

    QTextEdit bare;
    bare.setAcceptRichText(false);
    bare.setPlainText(lib.writing.state().currentPage.content);
    bare.resize(636, 600);
    bare.show();
    bare.setFocus();
    benchsupport::BareUpdate update(lib.raw);
    const Spread baseline = spreadMicros([&] {
        typeKey(&bare);
        const QByteArray content = bare.toPlainText().toUtf8();
        return update(content, ++n);
    });

    benchsupport::printRatio("keystroke end to end p50", ours.p50, baseline.p50);
    benchsupport::printRatio("keystroke end to end p95", ours.p95, baseline.p95);
    return 0;
}
