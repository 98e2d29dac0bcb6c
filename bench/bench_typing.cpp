// Typing on the writing screen at a writer's pace (10 and 50 keys a second)
// at the end, the middle and the start of pages of 10 KB, 100 KB, 1 MB and
// 5 MB, with the real waits of the coalesced save: the CPU time of the
// process per key, the pause's save after the last key included. Beside it,
// in the same run and taking turns, a bare QTextEdit with the editor's font,
// line height and highlighter takes the same keys at the same pace, and
// saves nothing. Also the bytes the process writes per key (/proc/self/io)
// at 10 keys a second on the 1 MB page, beside the page's stored size.

#include "app/core/timing/delays.h"
#include "app/features/editor/tarneditor.h"
#include "app/features/editor/tarneditor_body.h"
#include "app/features/writing/pages/writing_screen.h"
#include "app/widgets/dialog/dialog_host.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QTextEdit>
#include <QTimer>

#include "bench_support.h"
#include "typing_support.h"
#include "writing_library.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using benchsupport::cpuMs;
using benchsupport::typeKey;

// Bytes handed to write() so far (the database's WAL among them).
qint64 writtenBytes()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("wchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// A writer's page of about `units` UTF-16 units: paragraphs of 199 letters.
QString pageOf(qsizetype units)
{
    QString text;
    text.reserve(units);
    for (int p = 0; text.size() + 200 <= units; ++p) {
        if (!text.isEmpty())
            text += u'\n';
        text += QString(199, QChar(u'a' + p % 26));
    }
    return text;
}

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

enum class Where { end, middle, start };

struct Run {
    double cpuPerKeyMs = 0;
    double bytesPerKey = 0;
};

// Types `keys` keys at `rate` a second into the field at `where`, then lets
// the pause pass (and, for the screen, its save end); the CPU and the bytes
// written per key.
Run type(QTextEdit* field, Where where, int rate, int keys, WritingBloc* writing)
{
    QTextCursor cursor = field->textCursor();
    const int length = field->document()->characterCount() - 1;
    cursor.setPosition(where == Where::end ? length : where == Where::middle ? length / 2 : 0);
    field->setTextCursor(cursor);
    field->setFocus();
    runFor(50);
    const double cpu = cpuMs();
    const qint64 written = writtenBytes();
    QEventLoop loop;
    QTimer pace;
    pace.setTimerType(Qt::PreciseTimer);
    pace.setInterval(1000 / rate);
    int typed = 0;
    QObject::connect(&pace, &QTimer::timeout, &loop, [&] {
        typeKey(field);
        if (++typed == keys) {
            pace.stop();
            loop.quit();
        }
    });
    pace.start();
    loop.exec();
    runFor(Delays::pageSavePauseMs + 50);
    if (writing)
        while (writing->pendingSave().isBusy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    return {(cpuMs() - cpu) / keys, double(writtenBytes() - written) / keys};
}

struct Spread {
    double min, median, max;
};

Spread spreadOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2], values.back()};
}

const char* nameOf(Where where)
{
    return where == Where::end ? "end" : where == Where::middle ? "middle" : "start";
}

} // namespace

int main(int argc, char** argv)
{
    // The real waits of the coalesced save: what a writer's typing pays.
    qputenv("PENMOOR_DELAY_SCALE", "1");
    qputenv("PENMOOR_MOTION_SCALE", "0");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int repeats = 3;
    benchsupport::Library lib;
    QWidget window;
    window.resize(1022, 640);
    DialogHost host(&window);
    const WritingContext context{.userId = [] { return QStringLiteral("ann"); }};
    auto* screen = new WritingScreen(lib.writing, lib.tree, context, {}, &window);
    screen->setGeometry(0, 0, 1022, 640);
    window.show();
    benchsupport::settle(lib.writing);

    // "--profile <KB> <keys/s> <keys>": the screen alone, typing at the end of
    // one page, for a profiler.
    if (argc >= 5 && qstrcmp(argv[1], "--profile") == 0) {
        std::optional<PageModel> big = lib.db->pages().getById("big");
        big->content = pageOf(qsizetype(atoi(argv[2])) * 1000);
        lib.db->write([&] { lib.db->pages().put(*big); });
        lib.writing.add(PageFetched{"big"});
        benchsupport::settle(lib.writing);
        QApplication::processEvents();
        const Run run =
            type(screen->editor()->editor(), Where::end, atoi(argv[3]), atoi(argv[4]), &lib.writing);
        std::printf("%.2f ms CPU and %.0f bytes written per key\n", run.cpuPerKeyMs,
                    run.bytesPerKey);
        return 0;
    }
    std::printf("CPU per key, ms: ours min/median/max | bare QTextEdit min/median/max | ratio of "
                "medians\n");
    Spread bytesPerKey{-1, -1, -1};
    qsizetype pageBytes = 0;
    for (const qsizetype size : {10'000, 100'000, 1'000'000, 5'000'000}) {
        const QString text = pageOf(size);
        {
            std::optional<PageModel> big = lib.db->pages().getById("big");
            big->content = text;
            lib.db->write([&] { lib.db->pages().put(*big); });
        }
        lib.writing.add(PageFetched{"big"});
        benchsupport::settle(lib.writing);
        QApplication::processEvents();
        if (!screen->editor()) {
            std::fprintf(stderr, "the page did not open\n");
            return 1;
        }
        QTextEdit* ours = screen->editor()->editor();

        benchsupport::BareEditor bare(*ours, text);

        for (const int rate : {10, 50}) {
            const int keys = rate == 10 ? 10 : 25;
            for (const Where where : {Where::end, Where::middle, Where::start}) {
                std::vector<double> a, b;
                for (int r = 0; r < repeats; ++r) {
                    a.push_back(type(ours, where, rate, keys, &lib.writing).cpuPerKeyMs);
                    b.push_back(type(&bare.edit, where, rate, keys, nullptr).cpuPerKeyMs);
                }
                const Spread x = spreadOf(a), y = spreadOf(b);
                std::printf("%5lld KB %2d keys/s %-6s  %6.2f %6.2f %6.2f | %6.2f %6.2f %6.2f | "
                            "%.2f\n",
                            (long long)(size / 1000), rate, nameOf(where), x.min, x.median, x.max,
                            y.min, y.median, y.max, x.median / y.median);
            }
        }
        if (size == 1'000'000) {
            // Four seconds of typing, so that the saves of a second each
            // count, not the first one of a run (which also records a version).
            std::vector<double> bytes;
            for (int r = 0; r < repeats; ++r)
                bytes.push_back(type(ours, Where::end, 10, 40, &lib.writing).bytesPerKey);
            bytesPerKey = spreadOf(bytes);
            pageBytes = text.size() * 2;
        }
    }
    std::printf("bytes written per key, 1 MB page at 10 keys/s for 4 s: min/median/max %.0f / "
                "%.0f / %.0f, the page stored %lld bytes, ratio of the median %.3f (aim: 0.05)\n",
                bytesPerKey.min, bytesPerKey.median, bytesPerKey.max, (long long)pageBytes,
                bytesPerKey.median / double(pageBytes));
    return 0;
}
