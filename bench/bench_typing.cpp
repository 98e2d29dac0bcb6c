// Typing on the writing screen at a writer's pace (10 and 50 keys a second)
// at the end, the middle and the start of pages of 10 KB, 100 KB, 1 MB and
// 5 MB, with the real waits of the coalesced save: the CPU time of the
// process per key, the pause's save after the last key included. Beside it,
// in the same run and taking turns, a bare QTextEdit with the editor's font,
// line height and highlighter takes the same keys at the same pace, and
// saves nothing. Also the bytes the process writes per key (/proc/self/io)
// at 10 keys a second on the 1 MB page, beside the page's stored size, and
// the resident memory before and after a thousand keys on each page. Last,
// the bytes sent to the disk (write_bytes) per character typed at a typist's
// pace, a key every 200 ms, at the end of pages of 10 KB, 1 MB and 5 MB
// ("--disk [keys]" runs only that, on a store made with the 64 KiB pages of
// earlier builds when PENMOOR_BENCH_PAGE_SIZE=65536).

#include "app/core/timing/delays.h"
#include "app/features/editor/tarneditor.h"
#include "app/features/editor/tarneditor_body.h"
#include "app/features/writing/pages/writing_screen.h"
#include "app/widgets/dialog/dialog_host.h"

#include <QApplication>
#include <QEventLoop>
#include <QMap>
#include <QPaintEvent>
#include <QTextEdit>
#include <QTimer>

#include "bench_support.h"
#include "editor_pages.h"
#include "typing_support.h"
#include "writing_library.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

using benchsupport::cpuMs;
using benchsupport::pageOf;
using benchsupport::residentMiB;
using benchsupport::typeKey;
using benchsupport::writtenBytes;

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The area each kind of widget paints, summed over the paint events it gets.
class PaintedArea : public QObject {
  public:
    PaintedArea() { qApp->installEventFilter(this); }
    ~PaintedArea() override { qApp->removeEventFilter(this); }
    void print(int keys) const
    {
        for (auto it = _area.cbegin(); it != _area.cend(); ++it)
            std::printf("  %-28s %6.1f paints, %9.0f pixels a key\n", it.key().constData(),
                        double(_count.value(it.key())) / keys, double(it.value()) / keys);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            QByteArray name = watched->metaObject()->className();
            if (!watched->objectName().isEmpty())
                name += " " + watched->objectName().toUtf8();
            qint64 area = 0;
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
                area += qint64(r.width()) * r.height();
            _area[name] += area;
            ++_count[name];
        }
        return false;
    }

  private:
    QMap<QByteArray, qint64> _area;
    QMap<QByteArray, int> _count;
};

enum class Where { end, middle, start };

struct Run {
    double cpuPerKeyMs = 0;
    double bytesPerKey = 0;
    double diskBytesPerKey = 0;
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
    const qint64 onDisk = benchsupport::diskWrittenBytes();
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
    return {(cpuMs() - cpu) / keys, double(writtenBytes() - written) / keys,
            double(benchsupport::diskWrittenBytes() - onDisk) / keys};
}

struct Spread {
    double min, median, max;
};

Spread spreadOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2], values.back()};
}

// Opens the page "big" with a text of `size` units.
bool openBig(benchsupport::Library& lib, WritingScreen* screen, qsizetype size)
{
    {
        std::optional<PageModel> big = lib.db->pages().getById("big");
        big->content = pageOf(size);
        lib.db->write([&] { lib.db->pages().put(*big); });
    }
    lib.writing.add(PageFetched{"big"});
    benchsupport::settle(lib.writing);
    QApplication::processEvents();
    return screen->editor() != nullptr;
}

// The bytes sent to the disk per character typed at the end of pages of 10 KB,
// 1 MB and 5 MB, a key every 200 ms, the saves after the last key included.
// A few keys first, so that what a page's first save does once (a version of
// it) is not counted.
bool printDiskBytesPerCharacter(benchsupport::Library& lib, WritingScreen* screen, int keys)
{
    std::printf("bytes sent to the disk (write_bytes) per character, a key every 200 ms at the "
                "end of the page, %d keys; handed to write() beside it:\n",
                keys);
    for (const qsizetype size : {qsizetype(10'000), qsizetype(1'000'000), qsizetype(5'000'000)}) {
        if (!openBig(lib, screen, size)) {
            std::fprintf(stderr, "the page did not open\n");
            return false;
        }
        QTextEdit* ours = screen->editor()->editor();
        type(ours, Where::end, 5, 10, &lib.writing);
        const Run run = type(ours, Where::end, 5, keys, &lib.writing);
        std::printf("%5lld KB page: %9.0f bytes a character to the disk, %9.0f to write() "
                    "(aim on the 10 KB page: at most 65536)\n",
                    (long long)(size / 1000), run.diskBytesPerKey, run.bytesPerKey);
    }
    return true;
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

    // "--profile <KB> <keys/s> <keys> [--paints] [--bare]": the screen alone,
    // typing at the end of one page, for a profiler; with the area each widget
    // paints; or the bare edit alone, on the same page.
    if (argc >= 5 && qstrcmp(argv[1], "--profile") == 0) {
        std::optional<PageModel> big = lib.db->pages().getById("big");
        big->content = pageOf(qsizetype(atoi(argv[2])) * 1000);
        lib.db->write([&] { lib.db->pages().put(*big); });
        lib.writing.add(PageFetched{"big"});
        benchsupport::settle(lib.writing);
        QApplication::processEvents();
        const double before = residentMiB();
        const int keys = atoi(argv[4]);
        std::optional<PaintedArea> painted;
        bool bareOnly = false;
        for (int i = 5; i < argc; ++i) {
            if (qstrcmp(argv[i], "--paints") == 0)
                painted.emplace();
            bareOnly = bareOnly || qstrcmp(argv[i], "--bare") == 0;
        }
        std::optional<benchsupport::BareEditor> bare;
        if (bareOnly)
            bare.emplace(*screen->editor()->editor(), big->content);
        const Run run =
            bare ? type(&bare->edit, Where::end, atoi(argv[3]), keys, nullptr)
                 : type(screen->editor()->editor(), Where::end, atoi(argv[3]), keys, &lib.writing);
        std::printf("%.2f ms CPU and %.0f bytes written per key; resident %.1f -> %.1f MiB\n",
                    run.cpuPerKeyMs, run.bytesPerKey, before, residentMiB());
        if (painted)
            painted->print(keys);
        return 0;
    }
    // "--disk [keys]": only the bytes sent to the disk per character.
    if (argc >= 2 && qstrcmp(argv[1], "--disk") == 0)
        return printDiskBytesPerCharacter(lib, screen, argc >= 3 ? atoi(argv[2]) : 100) ? 0 : 1;
    std::printf("CPU per key, ms: ours min/median/max | bare QTextEdit min/median/max | ratio of "
                "medians\n");
    // "--sizes <KB>...": only those pages.
    std::vector<qsizetype> sizes{10'000, 100'000, 1'000'000, 5'000'000};
    if (argc >= 3 && qstrcmp(argv[1], "--sizes") == 0) {
        sizes.clear();
        for (int i = 2; i < argc; ++i)
            sizes.push_back(qsizetype(atoi(argv[i])) * 1000);
    }
    std::vector<std::pair<double, double>> resident;
    Spread bytesPerKey{-1, -1, -1};
    qsizetype pageBytes = 0;
    for (const qsizetype size : sizes) {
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

        // The first keys after a page opens also pay what happens once: the
        // snapshot of the page's text (none was kept of it yet) and the rest
        // of the layout. Printed apart; the runs below measure the typing.
        {
            const double first = type(ours, Where::end, 10, 10, &lib.writing).cpuPerKeyMs;
            const double bareFirst = type(&bare.edit, Where::end, 10, 10, nullptr).cpuPerKeyMs;
            type(ours, Where::end, 10, 10, &lib.writing);
            type(&bare.edit, Where::end, 10, 10, nullptr);
            std::printf("%5lld KB first 10 keys at the end after the page opens: %6.2f | %6.2f\n",
                        (long long)(size / 1000), first, bareFirst);
        }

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
        {
            // A thousand keys at the end, at 50 a second; a first run lets
            // the buffers a save needs come into being.
            type(ours, Where::end, 50, 100, &lib.writing);
            const double before = residentMiB();
            type(ours, Where::end, 50, 1000, &lib.writing);
            resident.emplace_back(before, residentMiB());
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
    for (size_t i = 0; i < resident.size(); ++i)
        std::printf("resident memory, %5lld KB page, 1000 keys at the end: %.1f -> %.1f MiB, "
                    "growth %.1f MiB (aim: under 5)\n",
                    (long long)(sizes[i] / 1000), resident[i].first, resident[i].second,
                    resident[i].second - resident[i].first);
    return printDiskBytesPerCharacter(lib, screen, 100) ? 0 : 1;
}
