#include "app/features/editor/tarneditor.h"
#include "app/features/editor/tarneditor_body.h"
#include "core/utils/word_count.h"
#include "editor_test_support.h"
#include "fake_editor_services.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

namespace {

// Wraps over several lines in the fixture's field.
const QString kWords = u"words that wrap over several lines of the field "
                       "when the paragraph runs on and on and on"_qs;

struct Fixture {
    std::shared_ptr<FakeEditorServices> services = std::make_shared<FakeEditorServices>();
    std::unique_ptr<Tarneditor> editor;

    explicit Fixture(const QString& content, bool autoIndent = false, bool zen = false)
    {
        editor = std::make_unique<Tarneditor>(
            Tarneditor::Options{.autoIndent = autoIndent, .content = content, .isZenMode = zen},
            services);
        body()->resize(400, 300);
        body()->show();
    }
    TarneditorBody* body() const { return editor->editor(); }
    void setCaret(int anchor, int position) { selectRange(body(), anchor, position); }
    int caret() const { return body()->textCursor().position(); }
    // A text that reaches the field without a history step: from the zen
    // panel, a Tab, or an image link.
    void makeUnrecorded(const QString& how, const QString& text)
    {
        if (how == u"zen")
            editor->setText(text);
        else if (how == u"tab")
            type(u"T"_qs);
        else
            body()->insertBeforeSelection(u"![c](https://h/c.png) "_qs);
    }
    // Keys as a script: E Enter, S Shift+Enter, B Backspace, T Tab, Z undo,
    // Y redo, $ end of text, A select all, V paste, L a paragraph's worth of
    // words; any other character is typed.
    void type(const QString& script)
    {
        for (QChar c : script) {
            switch (c.unicode()) {
            case 'E':
                QTest::keyClick(body(), Qt::Key_Return);
                break;
            case 'S':
                QTest::keyClick(body(), Qt::Key_Return, Qt::ShiftModifier);
                break;
            case 'B':
                QTest::keyClick(body(), Qt::Key_Backspace);
                break;
            case 'T':
                QTest::keyClick(body(), Qt::Key_Tab);
                break;
            case 'Z':
                QTest::keyClick(body(), Qt::Key_Z, Qt::ControlModifier);
                break;
            case 'Y':
                QTest::keyClick(body(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
                break;
            case '$':
                QTest::keyClick(body(), Qt::Key_End, Qt::ControlModifier);
                break;
            case 'A':
                QTest::keyClick(body(), Qt::Key_A, Qt::ControlModifier);
                break;
            case 'V':
                QTest::keyClick(body(), Qt::Key_V, Qt::ControlModifier);
                break;
            case 'L':
                QTest::keyClicks(body(), kWords);
                break;
            default:
                QTest::keyClicks(body(), QString(c));
                break;
            }
        }
    }
};

const QString kIndent = u"        "_qs;

} // namespace

class TestTarneditor : public QObject {
    Q_OBJECT

  private slots:
    void opening_data();
    void opening();
    void autoIndent_data();
    void autoIndent();
    void blankLinesKept_data();
    void blankLinesKept();
    void undoRedoSequence();
    void undoAndRedoVisitEveryText();
    void undoAfterUnrecordedText_data();
    void undoAfterUnrecordedText();
    void typingAfterUnrecordedText_data() { undoAfterUnrecordedText_data(); }
    void typingAfterUnrecordedText();
    void editsAtTheSelection_data();
    void editsAtTheSelection();
    void undoAndRedoAreReported_data();
    void undoAndRedoAreReported();
    void noChangeReported_data();
    void noChangeReported();
    void pasteAndCopyKeepCharacters();
    void typingKeepsOneCopyOfThePage();
    void shownRangeIsTheScreensLines_data();
    void shownRangeIsTheScreensLines();
    void editorKeysAndSounds();
    void fontAndLineHeight_data();
    void fontAndLineHeight();
    void everyLineKeepsTheLineHeight_data();
    void everyLineKeepsTheLineHeight();
    void shortcuts_data();
    void shortcuts();
    void zenPanelUpdatesTheText();
    void aPulledTextIsTakenInPlace_data();
    void aPulledTextIsTakenInPlace();
    void aLaterSaveThatComesBackChangesNothing();
    void zenCaretReport();
};

void TestTarneditor::opening_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<bool>("autoIndent");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("reports"); // after the caret is placed

    QTest::newRow("plain") << u"a\u00A0b\nc"_qs << true << u"a\u00A0b\nc"_qs << 0;
    QTest::newRow("crlf normalised, nothing to save")
        << u"a\r\nb\rc"_qs << false << u"a\nb\nc"_qs << 0;
    // The field breaks the paragraph at the two marks of a frame's edges:
    // what it shows is what the page saves.
    QTest::newRow("frame marks are line breaks, nothing to save")
        << u"a\uFDD0b\uFDD1c"_qs << false << u"a\nb\nc"_qs << 0;
    QTest::newRow("empty page with auto-indent saves its indent")
        << QString() << true << kIndent << 1;
    QTest::newRow("empty page without auto-indent") << QString() << false << QString() << 0;
}

void TestTarneditor::opening()
{
    QFETCH(QString, content);
    QFETCH(bool, autoIndent);
    QFETCH(QString, text);
    QFETCH(int, reports);
    Fixture f(content, autoIndent);
    QSignalSpy spy(f.editor.get(), &Tarneditor::changed);
    f.setCaret(0, 0);
    QCOMPARE(f.editor->getContent(), text);
    QCOMPARE(spy.count(), reports);
    QCOMPARE(f.editor->lastText(), text);
}

void TestTarneditor::autoIndent_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<bool>("autoIndent");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");

    QTest::newRow("first character") << u"abc"_qs << true << 0 << u"E"_qs << u"\nabc"_qs;
    QTest::newRow("end of text") << u"abc"_qs << true << 3 << u"E"_qs << (u"abc\n"_qs + kIndent);
    QTest::newRow("before a space")
        << u"ab cd"_qs << true << 2 << u"E"_qs << (u"ab\n"_qs + kIndent + u" cd"_qs);
    QTest::newRow("before a line break")
        << u"ab\ncd"_qs << true << 2 << u"E"_qs << (u"ab\n"_qs + kIndent + u"\ncd"_qs);
    QTest::newRow("before a letter, and the next change skips")
        << u"abcd"_qs << true << 2 << u"E$E"_qs << u"ab\ncd\n"_qs;
    QTest::newRow("shift+enter is enter")
        << u"abc"_qs << true << 3 << u"S"_qs << (u"abc\n"_qs + kIndent);
    QTest::newRow("backspace removes the indent")
        << u"abc"_qs << true << 3 << u"EBBBBBBBB"_qs << u"abc\n"_qs;
    QTest::newRow("backspace after the break") << u"ab\n"_qs << true << 3 << u"xB"_qs << u"ab\n"_qs;
    QTest::newRow("undo then redo bring no indent")
        << u"abc"_qs << true << 3 << u"EZZY"_qs << u"abc\n"_qs;
    QTest::newRow("typing after the indent")
        << u"abc"_qs << true << 3 << u"Ex"_qs << (u"abc\n"_qs + kIndent + u"x"_qs);
    QTest::newRow("off") << u"abc"_qs << false << 3 << u"E"_qs << u"abc\n"_qs;
}

void TestTarneditor::autoIndent()
{
    QFETCH(QString, content);
    QFETCH(bool, autoIndent);
    QFETCH(int, caret);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    Fixture f(content, autoIndent);
    f.setCaret(caret, caret);
    f.type(keys);
    QCOMPARE(f.editor->getContent(), text);
    QCOMPARE(f.editor->lastText(), text);
}

// A blank line between paragraphs is what writers type most: every line
// break reaches the page, at the end of the text as anywhere else.
void TestTarneditor::blankLinesKept_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<bool>("autoIndent");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");

    const QString i = kIndent;
    QTest::newRow("blank line at the end") << u"ab"_qs << false << u"EEx"_qs << u"ab\n\nx"_qs;
    QTest::newRow("two paragraphs and a blank line")
        << QString() << false << u"aEbEEc"_qs << u"a\nb\n\nc"_qs;
    QTest::newRow("three line breaks") << u"ab"_qs << false << u"EEE"_qs << u"ab\n\n\n"_qs;
    QTest::newRow("shift+enter twice") << u"ab"_qs << false << u"SSx"_qs << u"ab\n\nx"_qs;
    QTest::newRow("blank line at the end, indent")
        << u"ab"_qs << true << u"EEx"_qs << (u"ab\n"_qs + i + u"\n"_qs + i + u"x"_qs);
    QTest::newRow("two paragraphs and a blank line, indent")
        << QString() << true << u"aEbEEc"_qs
        << (i + u"a\n"_qs + i + u"b\n"_qs + i + u"\n"_qs + i + u"c"_qs);
    QTest::newRow("indent removed, then a blank line")
        << u"ab"_qs << true << u"EBBBBBBBBEx"_qs << (u"ab\n\n"_qs + i + u"x"_qs);
}

void TestTarneditor::blankLinesKept()
{
    QFETCH(QString, content);
    QFETCH(bool, autoIndent);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    Fixture f(content, autoIndent);
    QSignalSpy spy(f.editor.get(), &Tarneditor::changed);
    f.type(u"$"_qs);
    f.type(keys);
    QCOMPARE(f.editor->getContent(), text);
    QCOMPARE(f.editor->lastText(), text);
    QCOMPARE(f.body()->document()->blockCount(), int(text.count(u'\n')) + 1);
    QVERIFY(spy.count() > 0);
    // What the writer saw comes back from the history as well.
    f.type(u"ZY"_qs);
    QCOMPARE(f.editor->getContent(), text);
}

void TestTarneditor::undoRedoSequence()
{
    Fixture f(u"x"_qs);
    f.setCaret(1, 1);
    f.type(u"abc"_qs);
    QCOMPARE(f.editor->getContent(), u"xabc"_qs);
    f.setCaret(0, 0);
    f.type(u"Z"_qs);
    QCOMPARE(f.editor->getContent(), u"xab"_qs);
    QCOMPARE(f.caret(), 3); // the caret ends at the end
    f.type(u"ZZ"_qs);
    QCOMPARE(f.editor->getContent(), u"x"_qs);
    f.setCaret(0, 0);
    f.type(u"Z"_qs); // nothing left: the text stays, the caret moves
    QCOMPARE(f.editor->getContent(), u"x"_qs);
    QCOMPARE(f.caret(), 1);
    f.type(u"YY"_qs);
    QCOMPARE(f.editor->getContent(), u"xab"_qs);
    f.type(u"!"_qs); // a new change ends the redo steps
    f.type(u"YY"_qs);
    QCOMPARE(f.editor->getContent(), u"xab!"_qs);
    QCOMPARE(f.editor->lastText(), u"xab!"_qs);
    f.type(u"ZZ"_qs);
    QCOMPARE(f.editor->getContent(), u"xa"_qs);
}

// A long run of mixed edits: undo walks back through every text the writer
// saw, redo forward again, with surrogate pairs and line breaks on the way.
void TestTarneditor::undoAndRedoVisitEveryText()
{
    Fixture f(u"start 中文\n"_qs);
    QRandomGenerator random(42);
    const QStringList typed = {u"a"_qs, u" "_qs, u"中"_qs, u"😀"_qs, u"\u00A0"_qs, u"\r"_qs};
    QStringList seen{f.editor->getContent()};
    bool ownBefore = false;
    for (int i = 0; i < 150; ++i) {
        const int length = int(f.editor->getContent().size());
        const int choice = random.bounded(10);
        const int at = random.bounded(length + 1);
        if (choice < 2)
            f.setCaret(at, random.bounded(length + 1)); // a selection the next key replaces
        else if (choice < 4)
            f.setCaret(at, at);
        if (choice == 9 && length > 0) {
            QTest::keyClick(f.body(), Qt::Key_Backspace);
        } else if (choice != 8) {
            const QString text = typed[random.bounded(typed.size())];
            QKeyEvent press(QEvent::KeyPress, text == u"\r" ? Qt::Key_Return : Qt::Key_A,
                            Qt::NoModifier, text);
            QApplication::sendEvent(f.body(), &press);
        }
        if (choice == 8) {
            // The editor's own edits, which the history follows as well.
            switch (random.bounded(4)) {
            case 0:
                f.type(u"T"_qs);
                break;
            case 1:
                f.body()->wrapSelection(u"**"_qs);
                break;
            case 2:
                f.body()->insertBeforeSelection(u"![c](https://h/c) "_qs);
                break;
            default:
                f.editor->setText(f.editor->getContent().insert(at / 2, u"zen\r\n"_qs));
                break;
            }
        }
        // The text kept change by change is the field's, and so is its count.
        QCOMPARE(f.editor->lastText(), f.editor->getContent());
        QCOMPARE(f.editor->wordCount(), wordcount::count(f.editor->getContent()));
        // The editor's edits in a row are one step.
        const bool own = choice == 8;
        if (own && ownBefore)
            seen.removeLast();
        if (f.editor->getContent() != seen.last())
            seen << f.editor->getContent();
        ownBefore = own;
    }
    QVERIFY(seen.size() > 100);
    for (int i = int(seen.size()) - 2; i >= 0; --i) {
        f.type(u"Z"_qs);
        QCOMPARE(f.editor->getContent(), seen[i]);
        QCOMPARE(f.editor->lastText(), seen[i]);
    }
    for (int i = 1; i < seen.size(); ++i) {
        f.type(u"Y"_qs);
        QCOMPARE(f.editor->getContent(), seen[i]);
        QCOMPARE(f.editor->lastText(), seen[i]);
    }
    QCOMPARE(f.editor->lastText(), seen.last());
}

// Texts that reach the field without a history step must not be lost to an
// undo, nor brought back stale by a redo.
void TestTarneditor::undoAfterUnrecordedText_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("newer");
    QTest::newRow("zen panel") << u"zen"_qs << u"ab rewritten in zen"_qs;
    QTest::newRow("tab") << u"tab"_qs << (u"ab"_qs + kIndent);
    QTest::newRow("image link") << u"image"_qs << u"ab![c](https://h/c.png) "_qs;
}

void TestTarneditor::undoAfterUnrecordedText()
{
    QFETCH(QString, how);
    QFETCH(QString, newer);
    Fixture f{QString()};
    f.type(u"ab"_qs);
    f.makeUnrecorded(how, newer);
    QCOMPARE(f.editor->getContent(), newer);
    f.type(u"Z"_qs);
    QCOMPARE(f.editor->getContent(), u"ab"_qs);
    f.type(u"Y"_qs);
    QCOMPARE(f.editor->getContent(), newer);
    f.type(u"ZZ"_qs);
    QCOMPARE(f.editor->getContent(), u"a"_qs);
}

void TestTarneditor::typingAfterUnrecordedText()
{
    QFETCH(QString, how);
    QFETCH(QString, newer);
    Fixture f{QString()};
    f.type(u"ab"_qs);
    f.makeUnrecorded(how, newer);
    f.type(u"$!"_qs);
    f.type(u"Z"_qs);
    QCOMPARE(f.editor->getContent(), newer);
    f.type(u"Z"_qs);
    QCOMPARE(f.editor->getContent(), u"ab"_qs);
    f.type(u"YY"_qs);
    QCOMPARE(f.editor->getContent(), newer + u"!"_qs);
}

void TestTarneditor::editsAtTheSelection_data()
{
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");

    const QString indent = kIndent;
    for (bool backwards : {false, true}) {
        const int a = backwards ? 8 : 6;
        const int p = backwards ? 6 : 8;
        const char* dir = backwards ? "right to left" : "left to right";
        QTest::addRow("bold, %s", dir) << a << p << u"bold"_qs << u"hello **wo**rld"_qs << 10;
        QTest::addRow("strike, %s", dir) << a << p << u"strike"_qs << u"hello ~~wo~~rld"_qs << 10;
        QTest::addRow("tab, %s", dir)
            << a << p << u"tab"_qs << (u"hello "_qs + indent + u"rld"_qs) << 14;
        QTest::addRow("image, %s", dir)
            << a << p << u"image"_qs << u"hello ![x](https://h/x) world"_qs << 26;
    }
    QTest::newRow("bold, collapsed") << 5 << 5 << u"bold"_qs << u"hello**** world"_qs << 7;
}

void TestTarneditor::editsAtTheSelection()
{
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(QString, action);
    QFETCH(QString, text);
    QFETCH(int, caret);
    Fixture f(u"hello world"_qs);
    QSignalSpy spy(f.editor.get(), &Tarneditor::changed);
    f.setCaret(anchor, position);
    if (action == u"bold")
        f.body()->wrapSelection(u"**"_qs);
    else if (action == u"strike")
        f.body()->wrapSelection(u"~~"_qs);
    else if (action == u"tab")
        f.type(u"T"_qs);
    else
        f.body()->insertBeforeSelection(u"![x](https://h/x) "_qs);
    QCOMPARE(f.editor->getContent(), text);
    QCOMPARE(f.caret(), caret);
    QVERIFY(!f.body()->textCursor().hasSelection());
    QVERIFY(spy.count() >= 1);
    QCOMPARE(f.editor->lastText(), text);
    // The editor's own edits are no undo steps.
    QVERIFY(!f.body()->history().canUndo());
}

// An undo or redo is a change like any other, wherever the caret stands
// and whether or not it moves: at the end of the text it does not.
void TestTarneditor::undoAndRedoAreReported_data()
{
    QTest::addColumn<bool>("zen");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("text");
    for (bool zen : {false, true}) {
        const char* mode = zen ? "zen" : "page";
        QTest::addRow("%s: undo at the end", mode) << zen << u"$xyz"_qs << u"Z"_qs << u"abxy"_qs;
        QTest::addRow("%s: redo at the end", mode) << zen << u"$xyzZ"_qs << u"Y"_qs << u"abxyz"_qs;
        QTest::addRow("%s: undo from the start", mode)
            << zen << u"$xyz"_qs << u"#Z"_qs << u"abxy"_qs;
        QTest::addRow("%s: undo of a deletion", mode) << zen << u"$B"_qs << u"Z"_qs << u"ab"_qs;
    }
}

void TestTarneditor::undoAndRedoAreReported()
{
    QFETCH(bool, zen);
    QFETCH(QString, before);
    QFETCH(QString, step);
    QFETCH(QString, text);
    Fixture f(u"ab"_qs, false, zen);
    f.type(before);
    QSignalSpy spy(f.editor.get(), &Tarneditor::changed);
    if (step.startsWith(u'#')) {
        f.setCaret(0, 0);
        spy.clear();
        step.remove(0, 1);
    }
    f.type(step);
    QCOMPARE(f.editor->getContent(), text);
    QCOMPARE(f.editor->lastText(), text);
    QVERIFY(spy.count() >= 1);
}

void TestTarneditor::noChangeReported_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("arrow keys") << u"arrows"_qs;
    QTest::newRow("click") << u"click"_qs;
    QTest::newRow("ctrl+a") << u"selectAll"_qs;
    QTest::newRow("highlighting") << u"highlight"_qs;
}

void TestTarneditor::noChangeReported()
{
    QFETCH(QString, what);
    Fixture f(u"**bold** #tag and\n![c](https://h/c) more"_qs);
    QSignalSpy spy(f.editor.get(), &Tarneditor::changed);
    if (what == u"arrows") {
        for (auto key : {Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down, Qt::Key_Home})
            QTest::keyClick(f.body(), key);
        QTest::keyClick(f.body(), Qt::Key_Right, Qt::ShiftModifier);
    } else if (what == u"click") {
        QTest::mouseClick(f.body()->viewport(), Qt::LeftButton, {}, QPoint(30, 20));
    } else if (what == u"selectAll") {
        QTest::keyClick(f.body(), Qt::Key_A, Qt::ControlModifier);
        const QTextCursor cursor = f.body()->textCursor();
        QCOMPARE(cursor.selectionStart(), 0);
        QCOMPARE(cursor.selectionEnd(), f.editor->getContent().size());
    } else {
        QCoreApplication::processEvents();
    }
    QCOMPARE(spy.count(), 0);
}

void TestTarneditor::pasteAndCopyKeepCharacters()
{
    Fixture f(u"a\u00A0b"_qs);
    f.setCaret(0, 3);
    QTest::keyClick(f.body(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), u"a\u00A0b"_qs);

    QApplication::clipboard()->setText(u"x\r\ny\u2028z"_qs);
    f.setCaret(3, 3);
    QTest::keyClick(f.body(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(f.editor->getContent(), u"a\u00A0bx\ny\nz"_qs);
    QVERIFY(f.services->uploadedPaths.isEmpty()); // text on the clipboard uploads nothing
    QCOMPARE(f.body()->document()->blockCount(), 3);
    // The paste is the writer's own: one undo step.
    f.type(u"Z"_qs);
    QCOMPARE(f.editor->getContent(), u"a\u00A0b"_qs);
}

// A key on a long page costs the size of its change: the text the editor
// keeps is changed in place, not read from the field again on every key.
void TestTarneditor::typingKeepsOneCopyOfThePage()
{
    QString page;
    while (page.size() < 200'000)
        page += u"a line of the page with **marks** and #tags in it\n"_qs;
    Fixture f(page);
    QSignalSpy spy(f.editor.get(), &Tarneditor::changed);
    f.type(u"$"_qs);
    // A fresh copy per key would move the text to another buffer on every key;
    // a text changed in place moves only when it grows out of its room.
    int moves = 0;
    for (int i = 0; i < 40; ++i) {
        const QChar* before = f.editor->lastText().constData();
        f.type(i % 5 == 4 ? u"E"_qs : u"y"_qs);
        moves += f.editor->lastText().constData() != before ? 1 : 0;
    }
    QCOMPARE(spy.count(), 40);
    QVERIFY2(moves <= 2, qPrintable(QString::number(moves)));
    QCOMPARE(f.editor->lastText(), f.editor->getContent());
}

// The stretch on screen, read from the layout around the scroll position,
// runs from the first line on screen to the last, whole: at the top, the
// middle and the end of a page, and inside one long paragraph.
void TestTarneditor::shownRangeIsTheScreensLines_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<double>("scrolled"); // share of the scroll range

    QString paragraphs;
    for (int i = 0; i < 400; ++i)
        paragraphs += kWords + u"\n窗外下着雨，城市的灯光在水面上闪烁。\n\n"_qs;
    QString oneParagraph;
    for (int i = 0; i < 300; ++i)
        oneParagraph += kWords + u" "_qs;
    QTest::newRow("top") << paragraphs << 0.0;
    QTest::newRow("middle") << paragraphs << 0.5;
    QTest::newRow("end") << paragraphs << 1.0;
    QTest::newRow("inside one paragraph") << oneParagraph << 0.37;
}

void TestTarneditor::shownRangeIsTheScreensLines()
{
    QFETCH(QString, page);
    QFETCH(double, scrolled);
    Fixture f(page);
    TarneditorBody* body = f.body();
    QCOMPARE(body->shownRange(), std::make_pair(-1, -1)); // not drawn yet
    QVERIFY(QTest::qWaitForWindowExposed(body));
    QScrollBar* bar = body->verticalScrollBar();
    bar->setValue(int(bar->maximum() * scrolled));
    body->viewport()->repaint();

    // A position is on screen when its line is, in part at least.
    const int height = body->viewport()->height();
    const auto onScreen = [body, height](int position) {
        QTextCursor at(body->document());
        at.setPosition(position);
        const QRect line = body->cursorRect(at);
        return line.bottom() >= 0 && line.top() < height;
    };
    const int end = body->document()->characterCount() - 1;
    const std::pair<int, int> shown = body->shownRange();
    QVERIFY(onScreen(shown.first));
    QVERIFY(shown.first == 0 || !onScreen(shown.first - 1));
    QVERIFY(onScreen(shown.second - 1));
    QVERIFY(shown.second == end || !onScreen(shown.second + 1));
    QVERIFY(shown.first < shown.second);
}

void TestTarneditor::editorKeysAndSounds()
{
    Fixture f{QString()};
    f.services->soundOn = true;
    f.type(u"a E"_qs);
    QCOMPARE(f.services->sounds,
             (QStringList{u"key"_qs, u"space"_qs, u"key"_qs, u"enter"_qs, u"key"_qs}));
    QCOMPARE(f.editor->getContent(), u"a \n"_qs);
}

void TestTarneditor::fontAndLineHeight_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<int>("pixels"); // 0: Qt's own size
    QTest::newRow("small") << u"small"_qs << 14;
    QTest::newRow("medium") << u"medium"_qs << 16;
    QTest::newRow("large") << u"large"_qs << 18;
    QTest::newRow("extraLarge") << u"extraLarge"_qs << 20;
    QTest::newRow("outside the table") << u"huge"_qs << 0;
}

void TestTarneditor::fontAndLineHeight()
{
    QFETCH(QString, size);
    QFETCH(int, pixels);
    auto services = std::make_shared<FakeEditorServices>();
    Tarneditor editor({.content = u"a\nb"_qs, .fontSize = size}, services);
    TarneditorBody* body = editor.editor();
    QCOMPARE(body->font().pixelSize(), pixels ? pixels : QApplication::font().pixelSize());
    // Every paragraph keeps the doubled line height, however it was made.
    selectRange(body, 3, 3);
    QTest::keyClick(body, Qt::Key_Return);
    editor.setText(u"x\ny\nz"_qs);
    selectRange(body, 0, 5);
    QTest::keyClicks(body, u"whole"_qs);
    QTest::keyClick(body, Qt::Key_Return);
    for (int i = 0; i < 6; ++i) // "whole" and the line break
        QTest::keyClick(body, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(editor.getContent(), u"x\ny\nz"_qs);
    for (QTextBlock b = body->document()->begin(); b.isValid(); b = b.next()) {
        QCOMPARE(b.blockFormat().lineHeight(), 200.0);
        QCOMPARE(b.blockFormat().lineHeightType(), int(QTextBlockFormat::ProportionalHeight));
    }
}

// However a paragraph came to be, its format and the spacing of its wrapped
// lines are the first paragraph's.
void TestTarneditor::everyLineKeepsTheLineHeight_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("outside"); // a text set from outside first
    const QString none;
    QTest::newRow("typed after a line break") << u"$EL"_qs << none;
    QTest::newRow("typed after a blank line") << u"$EEL"_qs << none;
    QTest::newRow("typed after two blank lines") << u"$EEEL"_qs << none;
    QTest::newRow("shift+enter") << u"$SSL"_qs << none;
    QTest::newRow("pasted") << u"$V"_qs << none;
    QTest::newRow("pasted over everything") << u"AV"_qs << none;
    QTest::newRow("everything typed over") << u"AxEEL"_qs << none;
    QTest::newRow("undone") << u"$EELAB$Z"_qs << none;
    QTest::newRow("redone") << u"$EELZY"_qs << none;
    QTest::newRow("set from outside") << QString() << (kWords + u"\n\n\n"_qs + kWords);
    QTest::newRow("set from outside, then undone")
        << u"$EEZZ"_qs << (kWords + u"\n\n"_qs + kWords);
    QTest::newRow("from an empty text") << u"ABEEL"_qs << QString();
}

void TestTarneditor::everyLineKeepsTheLineHeight()
{
    QFETCH(QString, keys);
    QFETCH(QString, outside);
    Fixture f(kWords);
    QApplication::clipboard()->setText(u"\n\n"_qs + kWords + u"\n\n\n"_qs + kWords);
    if (!outside.isEmpty())
        f.editor->setText(outside);
    f.type(keys);
    QTextDocument* doc = f.body()->document();
    QVERIFY(doc->blockCount() > 1);
    const auto spacing = [doc](const QTextBlock& block) {
        doc->documentLayout()->blockBoundingRect(block); // lays it out
        const QTextLayout* layout = block.layout();
        return layout->lineCount() < 2
                   ? -1.0
                   : layout->lineAt(1).position().y() - layout->lineAt(0).position().y();
    };
    Fixture reference(kWords);
    const qreal expected = spacing(reference.body()->document()->begin());
    QVERIFY(expected > 0);
    int wrapped = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        QCOMPARE(b.blockFormat(), TarneditorBody::paragraphFormat());
        if (const qreal lines = spacing(b); lines > 0) {
            QCOMPARE(lines, expected);
            ++wrapped;
        }
    }
    QVERIFY(wrapped >= 1);
}

void TestTarneditor::shortcuts_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("zen");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("recent pages") << int(Qt::Key_O) << false
                                  << QStringList{u"dismiss"_qs, u"recent"_qs};
    QTest::newRow("export") << int(Qt::Key_E) << false << QStringList{u"export"_qs};
    QTest::newRow("zen panel") << int(Qt::Key_Z) << false
                               << QStringList{u"dismiss"_qs, u"zen:page"_qs};
    QTest::newRow("zen panel from the zen editor closes it")
        << int(Qt::Key_Z) << true << QStringList{u"dismiss"_qs};
}

void TestTarneditor::shortcuts()
{
    QFETCH(int, key);
    QFETCH(bool, zen);
    QFETCH(QStringList, calls);
    Fixture f(u"page"_qs, false, zen);
    QSignalSpy spy(f.editor.get(), &Tarneditor::changed);
    QTest::keyClick(f.body(), Qt::Key(key), Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(f.services->calls, calls);
    QCOMPARE(f.editor->getContent(), u"page"_qs);
    QCOMPARE(spy.count(), 0);
}

void TestTarneditor::zenPanelUpdatesTheText()
{
    auto f = std::make_unique<Fixture>(u"page"_qs);
    QTest::keyClick(f->body(), Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY(f->services->zenUpdate);
    QSignalSpy spy(f->editor.get(), &Tarneditor::changed);
    f->services->zenUpdate(u"page\r\nwritten in zen"_qs);
    QCOMPARE(f->editor->getContent(), u"page\nwritten in zen"_qs);
    QCOMPARE(spy.count(), 1);
    const auto update = f->services->zenUpdate;
    f.reset();
    update(u"too late"_qs); // the editor is gone: nothing happens
}

void TestTarneditor::zenCaretReport()
{
    Fixture f(u"one\ntwo\nthree"_qs, false, true);
    QSignalSpy spy(f.editor.get(), &Tarneditor::caretReport);
    f.setCaret(0, 0);
    f.setCaret(9, 9);
    QCOMPARE(spy.count(), 2);
    const qreal first = spy.at(0).at(0).toReal();
    const qreal third = spy.at(1).at(0).toReal();
    QVERIFY(third > first);
    QVERIFY(spy.at(1).at(1).toReal() > 0);
}

void TestTarneditor::aPulledTextIsTakenInPlace_data()
{
    QTest::addColumn<QString>("content");
    // Before the take: the caret (anchor, position) and the keys (see
    // Fixture::type); the store has the content.
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("pulled");
    QTest::addColumn<QString>("taken");
    QTest::addColumn<int>("anchorAfter");
    QTest::addColumn<int>("positionAfter");
    // After one undo, and after every undo there is.
    QTest::addColumn<QString>("undone");
    QTest::addColumn<QString>("allUndone");

    QTest::newRow("typed at the end, the other's words there too")
        << u"雪 a0041"_qs << 7 << 7 << u" a0042"_qs << u"雪 a0041 b0021"_qs
        << u"雪 a0041 a0042 b0021"_qs << 13 << 13 << u"雪 a0041 a004 b0021"_qs
        << u"雪 a0041 b0021"_qs;
    QTest::newRow("a selection, the other's words before it")
        << u"the there here"_qs << 4 << 9 << QString() << u"then the there here"_qs
        << u"then the there here"_qs << 9 << 14 << u"then the there here"_qs
        << u"then the there here"_qs;
    QTest::newRow("a word deleted, the other's words after it")
        << u"one two three"_qs << 4 << 8 << u"B"_qs << u"one two three\nfour"_qs
        << u"one three\nfour"_qs << 4 << 4 << u"one two three\nfour"_qs
        << u"one two three\nfour"_qs;
    QTest::newRow("the other wrote over the words before the caret")
        << u"a0 b00 😀"_qs << 9 << 9 << u"Ea4"_qs << u"a0 b0021 😀"_qs << u"a0 b0021 😀\na4"_qs
        << 14 << 14 << u"a0 b0021 😀\na"_qs << u"a0 b0021 😀"_qs;
}

// A text pulled over the store's goes into the same field: what the writer
// typed since stays, the caret and the selection keep to the writer's words,
// and undo takes back only what the writer did, never the other's words.
void TestTarneditor::aPulledTextIsTakenInPlace()
{
    QFETCH(QString, content);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(QString, keys);
    QFETCH(QString, pulled);
    QFETCH(QString, taken);
    QFETCH(int, anchorAfter);
    QFETCH(int, positionAfter);
    QFETCH(QString, undone);
    QFETCH(QString, allUndone);
    Fixture f(content);
    const qint64 stored = f.editor->markStored();
    f.setCaret(anchor, position);
    f.type(keys);
    const TarneditorBody* field = f.body();
    QSignalSpy changes(f.editor.get(), &Tarneditor::changed);
    const TarneditorBody::Taken took = f.editor->takePulled(pulled, stored);
    QCOMPARE(f.body(), field);
    QCOMPARE(f.editor->getContent(), taken);
    QCOMPARE(f.editor->lastText(), taken);
    QCOMPARE(took.keepsEdits, taken != pulled);
    QCOMPARE(changes.size(), taken == content + keys ? 0 : 1);
    QCOMPARE(f.body()->textCursor().anchor(), anchorAfter);
    QCOMPARE(f.body()->textCursor().position(), positionAfter);
    QCOMPARE(f.editor->wordCount(), wordcount::count(taken));
    f.type(u"Z"_qs);
    QCOMPARE(f.editor->getContent(), undone);
    for (int i = 0; i < 20; ++i)
        f.type(u"Z"_qs);
    QCOMPARE(f.editor->getContent(), allUndone);
    for (int i = 0; i < 20; ++i)
        f.type(u"Y"_qs);
    QCOMPARE(f.editor->getContent(), taken);
    QCOMPARE(f.editor->lastText(), taken);
    // Every paragraph the take made keeps the line height.
    for (QTextBlock block = f.body()->document()->begin(); block.isValid(); block = block.next())
        QCOMPARE(block.blockFormat().lineHeight(), 200.0);
}

// The store may hand back, in place of a pulled text, the text of a save
// made after the place the take starts from: the keys before that save are
// in it already, and none of them goes in twice.
void TestTarneditor::aLaterSaveThatComesBackChangesNothing()
{
    Fixture f(u"雪 a00"_qs);
    const qint64 stored = f.editor->markStored();
    f.type(u"$41"_qs);
    f.editor->markStored();
    f.type(u" a0042"_qs);
    const TarneditorBody::Taken took = f.editor->takePulled(u"雪 a0041"_qs, stored);
    QVERIFY(took.changes.isEmpty());
    QVERIFY(took.keepsEdits);
    QCOMPARE(f.editor->getContent(), u"雪 a0041 a0042"_qs);
    // From then on the pulled text is the store's.
    const TarneditorBody::Taken next =
        f.editor->takePulled(u"b0021 雪 a0041"_qs, f.editor->lastStored());
    QCOMPARE(f.editor->getContent(), u"b0021 雪 a0041 a0042"_qs);
    QVERIFY(next.keepsEdits);
}

QTEST_MAIN(TestTarneditor)
#include "tst_tarneditor.moc"
