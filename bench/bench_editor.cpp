// The page editor on the two generated 1 MB pages of editor_pages.h. Each
// figure stands beside a bare QTextEdit (same font and line height, no
// highlighter, its own undo) doing the same in the same run.

#include "app/features/editor/editor_services.h"
#include "app/features/editor/tarn_special_text_span_builder.h"
#include "app/features/editor/tarneditor.h"
#include "app/features/editor/tarneditor_body.h"
#include "app/features/editor/zen_mode_panel.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QKeyEvent>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextEdit>

#include "bench_support.h"
#include "editor_pages.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using benchsupport::chinesePage;
using benchsupport::mixedPage;

// Answers each call at once: it is always connected, an upload ends straight away with an empty
// string, and toasts and loading marks are dropped. No service work mixes with the times of a key.
class QuietServices : public EditorServices {
  public:
    bool isConnected() const override { return true; }
    QCoro::Task<QString> uploadImage(QString) override { co_return QString(); }
    void showToast(EditorToastKind, const QString&) override {}
    void showLoading(const QString&) override {}
    void dismissLoading() override {}
};

double nowMicros()
{
    // Only the difference of two readings means anything, as the clock's zero point is not fixed.
    // A steady clock never steps back, so no time comes out negative.
    return std::chrono::duration<double, std::micro>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void applyLineHeight(QTextEdit& edit)
{
    QTextCursor cursor(edit.document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    // A proportional height of 200 doubles each line. The format is merged, not set, so the other
    // block properties stay, and only paragraphs already in the document get it: the text has to
    // be in place before this is called.
    format.setLineHeight(200, QTextBlockFormat::ProportionalHeight);
    cursor.mergeBlockFormat(format);
}

// One side of a comparison: our editor or the bare edit.
struct Side {
    // Exactly one of the two pointers is set, and undo() and redo() tell the sides apart by it.
    // The field is a plain pointer into whichever widget is owned here; it stays valid when a Side
    // is returned or moved, since the widget itself does not move.
    std::unique_ptr<Tarneditor> editor;
    std::unique_ptr<QTextEdit> bare;
    QTextEdit* field = nullptr;

    static Side ours(const QString& text, bool autoIndent = false)
    {
        Side side;
        side.editor = std::make_unique<Tarneditor>(
            Tarneditor::Options{.autoIndent = autoIndent, .content = text},
            std::make_shared<QuietServices>());
        side.field = side.editor->editor();
        side.show();
        return side;
    }
    static Side plain(const QString& text, bool highlighted = false)
    {
        Side side;
        side.bare = std::make_unique<QTextEdit>();
        side.bare->setAcceptRichText(false);
        QFont font = side.bare->font();
        // Takes the pixel size from the editor's own table for "medium", so that both sides lay
        // out text of the same size.
        font.setPixelSize(TarneditorBody::fontPixelSize(u"medium"_qs));
        side.bare->setFont(font);
        side.bare->document()->setPlainText(text);
        // Must follow setPlainText, which builds the paragraphs this formats.
        applyLineHeight(*side.bare);
        if (highlighted)
            new TarnSpecialTextSpanBuilder(side.bare->document());
        side.field = side.bare.get();
        side.show();
        return side;
    }
    void show()
    {
        field->resize(800, 600);
        field->show();
        // Shown and drawn, as a window is before its first key.
        QCoreApplication::processEvents();
        // A repaint draws before it returns, where an update would only queue the drawing. The
        // first full paint is therefore over before any key is timed.
        field->viewport()->repaint();
    }
    void caretAt(int position)
    {
        QTextCursor cursor = field->textCursor();
        cursor.setPosition(position);
        field->setTextCursor(cursor);
        // Runs what the caret move has queued and draws the result here, so that it is not counted
        // with the next key.
        QCoreApplication::processEvents();
        field->viewport()->repaint();
    }
    void key(int key, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // sendEvent runs the handlers before it returns and the repaint draws at once, so a
        // caller's clock around this covers the key and its drawing. Work that a handler leaves to
        // the event loop is not covered; a caller who wants it must process events itself.
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QApplication::sendEvent(field, &release);
        field->viewport()->repaint();
    }
    void undo()
    {
        // The bare edit is called directly, while our editor gets Ctrl+Z as a key and so goes
        // through its own key handling. key() repaints as well, so both branches end with a drawn
        // viewport.
        if (bare) {
            bare->undo();
            bare->viewport()->repaint();
        } else {
            key(Qt::Key_Z, QString(), Qt::ControlModifier);
        }
    }
    void redo()
    {
        if (bare) {
            bare->redo();
            bare->viewport()->repaint();
        } else {
            key(Qt::Key_Z, QString(), Qt::ControlModifier | Qt::ShiftModifier);
        }
    }
};

struct Spread {
    double p50 = 0;
    double p95 = 0;
};

// Takes its own copy because it sorts. The list must not be empty, as the indexes are taken from
// its size: 200 times give entries 100 and 190 of the sorted list, 10 times give entries 5 and 9,
// the last being the slowest.
Spread spread(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times[std::min(times.size() - 1, times.size() * 95 / 100)]};
}

// The step gets its run number from 0 up, which lets a caller alternate between two actions. The
// clock is read before push_back stores the value, so keeping the list costs the figure nothing.
template <typename F> Spread timed(int runs, F step)
{
    std::vector<double> times;
    times.reserve(runs);
    for (int i = 0; i < runs; ++i) {
        const double start = nowMicros();
        step(i);
        times.push_back(nowMicros() - start);
    }
    return spread(std::move(times));
}

void printSpread(const char* what, Spread ours, Spread bare)
{
    // Times are in microseconds, and a ratio above 1 means that our side was slower.
    std::printf(
        "%-40s p50 %8.0f us (bare %8.0f, ratio %.2f)  p95 %8.0f us (bare %8.0f, ratio %.2f)\n",
        what, ours.p50, bare.p50, ours.p50 / bare.p50, ours.p95, bare.p95, ours.p95 / bare.p95);
}

long residentKiB()
{
    // The second field of statm is the resident set in pages, turned into KiB for pages of 4 KiB.
    // Where the file cannot be opened the result is 0, so a growth worked out from two such
    // readings is 0 too.
    QFile statm(u"/proc/self/statm"_qs);
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * 4 : 0;
}

int positionAt(const QString& text, double fraction)
{
    // The end of a paragraph near the fraction, where a writer types.
    const int at = int(text.size() * fraction);
    // Looks for the first line break at or after the fraction. In "ab\ncd\n" a fraction of 0.5
    // starts at index 3 and gives 5, just behind "cd". With no break left, as for 1.0, the end of
    // the text is returned.
    const int end = int(text.indexOf(u'\n', at));
    return end < 0 ? int(text.size()) : end;
}

void compareOpening(const char* page, const QString& text)
{
    const auto open = [&](bool ours) {
        return benchsupport::medianMicros(
            [&] {
                // The Side lives only inside this call, so each run builds, shows, paints and also
                // destroys a whole field, on both sides alike.
                Side side = ours ? Side::ours(text) : Side::plain(text);
                return side.field->document()->blockCount();
            },
            5);
    };
    const double ours = open(true);
    const double bare = open(false);
    std::printf("%s\n", page);
    benchsupport::printRatio("  open to first paint", ours, bare);
}

void compareKeystrokes(const QString& text)
{
    Side ours = Side::ours(text);
    Side bare = Side::plain(text);
    const struct {
        const char* name;
        double fraction;
    } places[] = {{"  keystroke at the start", 0.0},
                  {"  keystroke in the middle", 0.5},
                  {"  keystroke at the end", 1.0}};
    for (const auto& place : places) {
        // A fraction of 0 would give the end of the first paragraph, so the start case uses a
        // fixed offset of 3 instead. Both sides get the same position and edit the same spot.
        const int position = place.fraction == 0.0 ? 3 : positionAt(text, place.fraction);
        ours.caretAt(position);
        bare.caretAt(position);
        const Spread a = timed(200, [&](int) { ours.key(Qt::Key_A, u"a"_qs); });
        const Spread b = timed(200, [&](int) { bare.key(Qt::Key_A, u"a"_qs); });
        printSpread(place.name, a, b);
    }
}

void compareEnter(const QString& text)
{
    Side ours = Side::ours(text, true);
    Side bare = Side::plain(text);
    const int position = positionAt(text, 0.5);
    ours.caretAt(position);
    bare.caretAt(position);
    // Each Enter leaves the caret in the paragraph it has just made, so the next one splits there
    // and the page grows by a paragraph a run.
    const Spread a = timed(100, [&](int) { ours.key(Qt::Key_Return, u"\r"_qs); });
    const Spread b = timed(100, [&](int) { bare.key(Qt::Key_Return, u"\r"_qs); });
    printSpread("  Enter with indent (bare: no indent)", a, b);
}

void compareHistory(const QString& text)
{
    constexpr int kSteps = 1000;
    long growth[2] = {0, 0};
    Spread undo[2];
    Spread redo[2];
    // One side at a time: the first is destroyed at the end of its round, so the two pages are
    // never held together while memory is read.
    for (int which = 0; which < 2; ++which) {
        Side side = which == 0 ? Side::ours(text) : Side::plain(text);
        side.caretAt(positionAt(text, 0.5));
        // Read after the page is loaded and painted, so that the difference holds what the
        // keystrokes added and not the page itself.
        const long before = residentKiB();
        for (int i = 0; i < kSteps; ++i)
            side.key(Qt::Key_A, u"a"_qs);
        growth[which] = residentKiB() - before;
        // All undos come before the redos, as a redo has something to do only after an undo.
        undo[which] = timed(kSteps, [&](int) { side.undo(); });
        redo[which] = timed(kSteps, [&](int) { side.redo(); });
    }
    printSpread("  undo after 1,000 steps", undo[0], undo[1]);
    printSpread("  redo after 1,000 steps", redo[0], redo[1]);
    std::printf("  memory growth after 1,000 keystrokes      %8.1f MiB (bare %.1f MiB)\n",
                growth[0] / 1024.0, growth[1] / 1024.0);
}

class NoHighlight : public QSyntaxHighlighter {
  public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

  protected:
    // Does nothing per paragraph, but the base class still visits each changed one. The bare side
    // thus pays for the walk over the page, and the ratio shows what finding and colouring the
    // spans costs.
    void highlightBlock(const QString&) override {}
};

// The whole page replaced in one change (a dropped file, the zen panel's
// text): every paragraph highlighted and laid out again.
void compareFullHighlight(const QString& text)
{
    Side ours = Side::ours(QString());
    Side bare = Side::plain(QString());
    new NoHighlight(bare.field->document());
    const auto replaceAll = [&](Side& side, int i) {
        QTextCursor cursor(side.field->document());
        cursor.select(QTextCursor::Document);
        // Odd runs insert the whole text and even runs the text without its first character, so
        // each replacement differs from the one before it. The text must not be empty, or
        // sliced(1) would be out of range.
        cursor.insertText(i % 2 ? text : text.sliced(1));
        side.field->viewport()->repaint();
        return 0;
    };
    // Shared by both measurements and counted up before each run, so the first replacement, with
    // 1, inserts the whole text.
    int i = 0;
    const double a = benchsupport::medianMicros([&] { return replaceAll(ours, ++i); }, 5);
    const double b = benchsupport::medianMicros([&] { return replaceAll(bare, ++i); }, 5);
    benchsupport::printRatio("  full highlight (bare: empty one)", a, b);
}

// On the Chinese page the hashtag near the start runs to the end: the first
// ASCII space colours every paragraph, deleting it makes them plain again.
void compareHashTagFlip(const QString& text)
{
    Side ours = Side::ours(text);
    Side bare = Side::plain(text);
    ours.caretAt(int(text.size()));
    bare.caretAt(int(text.size()));
    const auto flip = [](Side& side) {
        // Even runs type the space and odd runs delete it, so the ten runs flip the page five
        // times each way and leave the text as it was.
        return timed(10, [&](int i) {
            if (i % 2 == 0)
                side.key(Qt::Key_Space, u" "_qs);
            else
                side.key(Qt::Key_Backspace, QString());
        });
    };
    const Spread a = flip(ours);
    const Spread b = flip(bare);
    printSpread("  space closing a page-long hashtag", a, b);
    // The rest of the page, re-coloured from the event loop after the key.
    TarnSpecialTextSpanBuilder* spans = ours.editor->editor()->spanBuilder();
    const Spread rest = timed(10, [&](int i) {
        ours.key(i % 2 == 0 ? Qt::Key_Space : Qt::Key_Backspace, i % 2 == 0 ? u" "_qs : QString());
        // Processes events until the builder reports that it is done, so this figure takes in the
        // deferred colouring that the one above leaves out. Only our side has such a builder.
        while (spans->isRecolouring())
            QCoreApplication::processEvents();
    });
    std::printf("  the same key with the whole page re-coloured   p50 %8.0f us  p95 %8.0f us\n",
                rest.p50, rest.p95);
}

// Keys typed at the end of pages of 10 KB, 100 KB and 1 MB (UTF-16), beside a
// bare edit with the same line height and the same highlighter: what the
// editor adds to a key, and whether it grows with the page.
void compareKeystrokesAtTheEnd()
{
    const QStringList pieces = {u"他走进房间，看见桌上放着一封信。"_qs,
                                u"The quick brown fox jumps over the lazy dog. "_qs,
                                u"窗外下着雨，**城市的灯光**在水面上闪烁。"_qs,
                                u"#chapter one and ~~two~~ "_qs};
    std::printf("keystroke at the end, beside a bare edit with the highlighter\n");
    for (const int bytes : {10'000, 100'000, 1'000'000}) {
        QString text;
        // Each character is two bytes, so the 10 KB page stops at 5,000 characters or just past
        // them. A line break follows every fifth piece while there are four kinds, so paragraphs
        // start with a different piece in turn and the pattern repeats after 20 pieces.
        for (int i = 0; text.size() * 2 < bytes; ++i)
            text += pieces[i % pieces.size()] + (i % 5 == 4 ? u"\n"_qs : QString());
        Side ours = Side::ours(text);
        Side bare = Side::plain(text, true);
        ours.caretAt(int(text.size()));
        bare.caretAt(int(text.size()));
        // Alternating, so that both see the same machine.
        std::vector<double> times[2];
        // 400 keys in all, 200 for each side, the even ones ours.
        for (int i = 0; i < 400; ++i) {
            Side& side = i % 2 == 0 ? ours : bare;
            const double start = nowMicros();
            side.key(Qt::Key_A, u"a"_qs);
            times[i % 2].push_back(nowMicros() - start);
        }
        char what[64];
        std::snprintf(what, sizeof what, "  %d KB page", bytes / 1000);
        printSpread(what, spread(times[0]), spread(times[1]));
    }
}

// A paste into an empty page, then keys at its end: the pasted text on the
// clipboard, pasted with Ctrl+V into our editor and into the bare edit
// (same line height), alternating, a fresh field for every paste.
void comparePaste(const char* what, const QString& text, int runs)
{
    QApplication::clipboard()->setText(text);
    std::vector<double> times[2];
    for (int i = 0; i < runs * 2; ++i) {
        const bool ours = i % 2 == 0;
        // Built before the clock starts, so only the paste and its drawing are timed.
        Side side = ours ? Side::ours(QString()) : Side::plain(QString());
        const double start = nowMicros();
        side.key(Qt::Key_V, QString(), Qt::ControlModifier);
        times[ours ? 0 : 1].push_back(nowMicros() - start);
        // The document counts its closing paragraph mark too, so a complete paste gives one more
        // than the text's size. A smaller count only prints a note; the time is kept.
        if (side.field->document()->characterCount() < text.size())
            std::printf("  (the paste did not arrive)\n");
    }
    const Spread a = spread(times[0]);
    const Spread b = spread(times[1]);
    std::printf("%s\n", what);
    benchsupport::printRatio("  paste into an empty page", a.p50, b.p50);
    // Fresh fields with the text loaded as content: the keys below are typed into an opened page,
    // not into one of the fields pasted into above.
    Side ours = Side::ours(text);
    Side bare = Side::plain(text);
    ours.caretAt(int(text.size()));
    bare.caretAt(int(text.size()));
    const Spread keyOurs = timed(20, [&](int) { ours.key(Qt::Key_A, u"a"_qs); });
    const Spread keyBare = timed(20, [&](int) { bare.key(Qt::Key_A, u"a"_qs); });
    printSpread("  keystroke at its end", keyOurs, keyBare);
}

// The worst line for a search from every "[" to the next white space: an
// image link's start followed by 80,000 "[" and as many ")".
QString longestLine()
{
    return u"!["_qs + QString(80'000, u'[') + QString(80'000, u')');
}

// 10 MB of ordinary marked-up lines.
QString bigMarkedUpText()
{
    const QString line = u"他走进房间，**看见桌上**放着一封信。#chapter one and ~~two~~ "
                         "![cat](https://img.example.com/cat.png) The quick brown fox.\n"_qs;
    QString text;
    // The last line may run past the ten million characters, so room for one more line is reserved
    // and the text never has to be moved while it grows.
    text.reserve(10'000'000 + line.size());
    while (text.size() < 10'000'000)
        text += line;
    return text;
}

// A key typed in the zen panel, with the push of the whole text to the page
// editor under it, beside a key typed in a page editor of its own; both at
// the end of a paragraph in the middle, alternating.
void compareZenKeystroke(const QString& text)
{
    // The panel's callback holds a reference to this side, so it is declared before the panel and
    // is destroyed after it.
    Side page = Side::ours(text);
    Side baseline = Side::ours(text);
    ZenModePanel zen({.content = text,
                      .onUpdate = [&page](const QString& now) { page.editor->setText(now); },
                      .services = std::make_shared<QuietServices>()});
    zen.resize(1022, 640);
    zen.show();
    QCoreApplication::processEvents();
    TarneditorBody* field = zen.editor()->editor();
    const int position = positionAt(text, 0.5);
    QTextCursor cursor = field->textCursor();
    cursor.setPosition(position);
    field->setTextCursor(cursor);
    QCoreApplication::processEvents();
    zen.repaint();
    baseline.caretAt(position);
    std::vector<double> times[2];
    for (int i = 0; i < 400; ++i) {
        const double start = nowMicros();
        if (i % 2 == 0) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, u"a"_qs);
            QApplication::sendEvent(field, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, u"a"_qs);
            QApplication::sendEvent(field, &release);
            // Only the panel's field is drawn here; the page editor under it gets the text but no
            // forced repaint.
            field->viewport()->repaint();
        } else {
            baseline.key(Qt::Key_A, u"a"_qs);
        }
        times[i % 2].push_back(nowMicros() - start);
    }
    // No events are processed in the loop above, so equal texts also show that the last push ran
    // within its key and was counted.
    if (page.editor->getContent() != zen.editor()->getContent())
        std::printf("  (the page editor missed a push)\n");
    const Spread a = spread(times[0]);
    printSpread("  zen key + push (bare: page key)", a, spread(times[1]));
    std::printf("  zen keystroke p95 %.1f ms (aim: under 16 ms)\n", a.p95 / 1000);
}

void BM_keystroke(benchmark::State& state, bool ours)
{
    const QString& text = mixedPage();
    Side side = ours ? Side::ours(text) : Side::plain(text);
    side.caretAt(positionAt(text, 0.5));
    for (auto _ : state)
        side.key(Qt::Key_A, u"a"_qs);
}
// The fixed count gives both variants the same 200 keys, so their pages grow alike.
BENCHMARK_CAPTURE(BM_keystroke, mixed_middle_ours, true)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200);
BENCHMARK_CAPTURE(BM_keystroke, mixed_middle_bare, false)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200);

} // namespace

int main(int argc, char** argv)
{
    // Has to be set before QApplication is made, which picks the platform as it starts. A value
    // from outside is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!benchsupport::runRegistered(argc, argv))
        return 1;

    const struct {
        const char* name;
        const QString& text;
    } pages[] = {{"mixed Chinese and English, 5,000 paragraphs", mixedPage()},
                 {"Chinese without ASCII space, '#' near the start", chinesePage()}};
    for (const auto& page : pages) {
        compareOpening(page.name, page.text);
        compareKeystrokes(page.text);
        compareEnter(page.text);
        compareHistory(page.text);
        compareFullHighlight(page.text);
        compareZenKeystroke(page.text);
    }
    compareKeystrokesAtTheEnd();
    // Only this page has the hashtag that runs on to its end, so the flip is measured on it alone.
    compareHashTagFlip(chinesePage());
    comparePaste("one line of \"![\", 80,000 \"[\" and 80,000 \")\"", longestLine(), 3);
    comparePaste("10 MB of marked-up lines", bigMarkedUpText(), 3);
    return 0;
}
