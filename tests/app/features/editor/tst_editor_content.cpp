/*
 * Checks the text side of the editor without any widget: how two texts are compared, how carets
 * move across a change, and how undo history is built from changes. The same TextDifference runs
 * through it all: differenceOf makes one, applied and reverted carry a text forward and back with
 * it, positionAfter moves a place over it, and EditorContent follows or records it as a step. The
 * last tests cover the line breaks, and a QTextDocument whose positions must match those of the
 * plain text.
 */
#include "app/features/editor/editor_content.h"
#include "app/features/editor/text_difference.h"

#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

// Qt Test runs each private slot as a test and takes its rows from the slot of the same name
// ending in `_data`, so the two names must change together.
class TestEditorContent : public QObject {
    Q_OBJECT

  private slots:
    void difference_data();
    void difference();
    void placesKeepTheirPlaceInTheText_data();
    void placesKeepTheirPlaceInTheText();
    void undoRedoSequence();
    void editorChangesBecomeOneStep_data();
    void editorChangesBecomeOneStep();
    void normalize_data();
    void normalize();
    void rawTextKeepsNoBreakSpaces();
    void replaceMinimalKeepsUntouchedParagraphs();
};

void TestEditorContent::difference_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QString>("inserted");

    QTest::newRow("insert") << u"abc"_qs << u"abXc"_qs << 2 << QString() << u"X"_qs;
    QTest::newRow("delete") << u"abc"_qs << u"ac"_qs << 1 << u"b"_qs << QString();
    QTest::newRow("replace") << u"a12b"_qs << u"aXYZb"_qs << 1 << u"12"_qs << u"XYZ"_qs;
    // Equal texts give an empty change at their end: the common start runs through all 4 units.
    QTest::newRow("equal") << u"same"_qs << u"same"_qs << 4 << QString() << QString();
    // The common start is measured first, so the new letter counts as added at 2, although 0 or 1
    // would give the same text.
    QTest::newRow("repeated letter inserted") << u"aa"_qs << u"aaa"_qs << 2 << QString() << u"a"_qs;
    QTest::newRow("from empty") << QString() << u"new"_qs << 0 << QString() << u"new"_qs;
    // 😀 and 😁 share their high surrogate; the change must take the pair whole.
    QTest::newRow("surrogate pair") << u"x😀y"_qs << u"x😁y"_qs << 1 << u"😀"_qs << u"😁"_qs;
    // The first three units are equal here, as the second pair of each text begins with the same
    // high surrogate. The change must step back from 3 to 2, or it would insert the low half of
    // one pair and the high half of the next.
    QTest::newRow("pair after a shared low surrogate")
        << u"😀😀"_qs << u"😀😁😀"_qs << 2 << QString() << u"😁"_qs;
}

void TestEditorContent::difference()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(int, position);
    QFETCH(QString, removed);
    QFETCH(QString, inserted);
    const TextDifference change = differenceOf(before, after);
    QCOMPARE(change.position, position);
    QCOMPARE(change.removed, removed);
    QCOMPARE(change.inserted, inserted);
    // One change must serve both ways: with the old and the new part in it, either text can be
    // rebuilt from the other.
    QCOMPARE(applied(before, change), after);
    QCOMPARE(reverted(after, change), before);
}

void TestEditorContent::placesKeepTheirPlaceInTheText_data()
{
    // A selection from `anchor` to `position` in `before`, where it must
    // stand once the text is `after`.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("anchorAfter");
    QTest::addColumn<int>("positionAfter");

    QTest::newRow("in the common start, text added after it")
        << u"here. bmark"_qs << u"here. bmark btail"_qs << 11 << 11 << 11 << 11;
    QTest::newRow("in the common start, text replaced after it")
        << u"one two three"_qs << u"one TWO three"_qs << 3 << 3 << 3 << 3;
    // The six units of "AHEAD " go in before the caret, so 11 becomes 17.
    QTest::newRow("at the end, text inserted at the start")
        << u"here. bmark"_qs << u"AHEAD here. bmark"_qs << 11 << 11 << 17 << 17;
    QTest::newRow("after a word in the middle, text inserted before it")
        << u"branch word"_qs << u"AHEAD branch word"_qs << 6 << 6 << 12 << 12;
    // A caret behind the change keeps its distance from the end of the text: 13 of 13 becomes 9 of
    // 9.
    QTest::newRow("in the common end, text deleted before it")
        << u"one two three"_qs << u"one three"_qs << 13 << 13 << 9 << 9;
    // The change replaces three units at 3 with five. A place strictly inside the old range has no
    // counterpart in the new one, so 4 goes to 3 + 5 = 8.
    QTest::newRow("inside the replaced range: the end of the new one")
        << u"abcXYZdef"_qs << u"abc12345def"_qs << 4 << 4 << 8 << 8;
    QTest::newRow("at the start of the replaced range: stays")
        << u"abcXYZdef"_qs << u"abc12345def"_qs << 3 << 3 << 3 << 3;
    QTest::newRow("at the end of the replaced range: the end of the new one")
        << u"abcXYZdef"_qs << u"abc12345def"_qs << 6 << 6 << 8 << 8;
    // The same rule with nothing inserted: 3 + 0 = 3.
    QTest::newRow("inside deleted text: where it was")
        << u"abcXYZdef"_qs << u"abcdef"_qs << 4 << 4 << 3 << 3;
    // The ends move independently: 1 lies before the change and stays, 8 lies behind it and moves
    // by 5 - 3 to 10.
    QTest::newRow("selection across the change")
        << u"abcXYZdef"_qs << u"abc12345def"_qs << 1 << 8 << 1 << 10;
    // Anchor and position must not be sorted on the way, or the writer's next Shift+arrow would
    // move the wrong end.
    QTest::newRow("selection made backwards across the change")
        << u"abcXYZdef"_qs << u"abc12345def"_qs << 8 << 1 << 10 << 1;
    // Both ends fall inside the old range and meet at its new end, so the selection collapses to a
    // caret.
    QTest::newRow("selection inside the replaced range")
        << u"abcXYZdef"_qs << u"abc12345def"_qs << 4 << 5 << 8 << 8;
    QTest::newRow("unchanged text") << u"same"_qs << u"same"_qs << 1 << 3 << 1 << 3;
    // 😀 and 🈀 share their low surrogate: the caret goes after the new pair,
    // never between its halves.
    QTest::newRow("surrogates: inside a replaced pair's range")
        << u"q😀"_qs << u"r🈀"_qs << 1 << 1 << 3 << 3;
    QTest::newRow("surrogates: after a pair, text inserted before it")
        << u"😀x"_qs << u"AB😀x"_qs << 2 << 2 << 4 << 4;
    QTest::newRow("surrogates: after a pair that changed")
        << u"x😀y"_qs << u"x😁y"_qs << 3 << 3 << 3 << 3;
}

void TestEditorContent::placesKeepTheirPlaceInTheText()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(int, anchorAfter);
    QFETCH(int, positionAfter);
    const TextDifference change = differenceOf(before, after);
    // The `::` is needed because the fetched column `positionAfter` hides the function of that
    // name.
    QCOMPARE(::positionAfter(change, anchor), anchorAfter);
    QCOMPARE(::positionAfter(change, position), positionAfter);
}

void TestEditorContent::undoRedoSequence()
{
    // Walks one history back and forth. Undo at the first text and redo at the last one change
    // nothing and hand back the current text, so a caller can use the result without asking first.
    EditorContent history(u"a"_qs);
    QCOMPARE(history.undoContent(), u"a"_qs); // nothing to undo
    history.setContent(u"ab"_qs);
    history.setContent(u"abc"_qs);
    // Were this counted as a step, the second undo below would still give "abc" in place of "ab".
    history.setContent(u"abc"_qs); // no change, no step
    history.setContent(u"Xbc"_qs);
    QCOMPARE(history.undoContent(), u"abc"_qs);
    QCOMPARE(history.undoContent(), u"ab"_qs);
    QCOMPARE(history.redoContent(), u"abc"_qs);
    QCOMPARE(history.undoContent(), u"ab"_qs);
    QCOMPARE(history.undoContent(), u"a"_qs);
    QCOMPARE(history.undoContent(), u"a"_qs);
    QCOMPARE(history.redoContent(), u"ab"_qs);
    // A new change drops what could have been redone.
    history.setContent(u"ab!"_qs);
    QVERIFY(!history.canRedo());
    QCOMPARE(history.redoContent(), u"ab!"_qs);
    QCOMPARE(history.undoContent(), u"ab"_qs);
    QCOMPARE(history.undoContent(), u"a"_qs);
}

// The editor's own changes (an indent, a link, the zen panel's text) are no
// steps of their own: together they become one once the writer goes on or
// steps back. Scripts: "f@3:x" follows an insertion of "x" at 3, "f@3-2:x"
// replaces two units there, "r..." records one; "u" undoes, "y" redoes.
void TestEditorContent::editorChangesBecomeOneStep_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QStringList>("texts"); // after each command

    // Both followed changes come before the typed "!", so they are closed into one step when it is
    // recorded. The first undo takes back "!", the second takes back X and Y together, and redo
    // returns through the same two steps.
    QTest::newRow("two changes apart, then typing")
        << u"abc"_qs << QStringList{u"f@1:X"_qs, u"f@4:Y"_qs, u"r@5:!"_qs, u"u"_qs, u"u"_qs, u"y"_qs,
                                    u"y"_qs}
        << QStringList{u"aXbc"_qs, u"aXbcY"_qs, u"aXbcY!"_qs, u"aXbcY"_qs, u"abc"_qs, u"aXbcY"_qs,
                       u"aXbcY!"_qs};
    // The second change replaces "23" inside the text the first one added. Joined, they are one
    // insertion of "1x4" at 1, which a single undo removes.
    QTest::newRow("the second inside the first")
        << u"ab"_qs << QStringList{u"f@1:1234"_qs, u"f@2-2:x"_qs, u"u"_qs, u"y"_qs}
        << QStringList{u"a1234b"_qs, u"a1x4b"_qs, u"ab"_qs, u"a1x4b"_qs};
    // The second change removes "bcdZ", and Z was never in the starting text. The joined step must
    // therefore restore just "bcd"; the second undo finds nothing more.
    QTest::newRow("the second before the first, over it")
        << u"abcdef"_qs << QStringList{u"f@4:Z"_qs, u"f@1-4:"_qs, u"u"_qs, u"u"_qs}
        << QStringList{u"abcdZef"_qs, u"aef"_qs, u"abcdef"_qs, u"abcdef"_qs};
    // The two changes cancel out, so no empty step may be left for the writer to undo.
    QTest::newRow("undone by the editor itself: nothing to undo")
        << u"ab"_qs << QStringList{u"f@2:xy"_qs, u"f@2-2:"_qs, u"u"_qs}
        << QStringList{u"abxy"_qs, u"ab"_qs, u"ab"_qs};
    // After the undo, "b" could be redone, but its place belongs to a text that no longer stands
    // once ">" is in front. Redo therefore leaves ">a" alone, and the one step left to undo is the
    // editor's own.
    QTest::newRow("redo steps end with the editor's change")
        << u"a"_qs << QStringList{u"r@1:b"_qs, u"u"_qs, u"f@0:>"_qs, u"y"_qs, u"u"_qs, u"u"_qs}
        << QStringList{u"ab"_qs, u"a"_qs, u">a"_qs, u">a"_qs, u"a"_qs, u"a"_qs};
}

// Runs the script on one history and compares the state after every command, so a failure names
// the command that caused it and not just a wrong final text.
void TestEditorContent::editorChangesBecomeOneStep()
{
    QFETCH(QString, start);
    QFETCH(QStringList, script);
    QFETCH(QStringList, texts);
    EditorContent history(start);
    for (int i = 0; i < script.size(); ++i) {
        const QString& command = script[i];
        if (command == u"u") {
            history.undoContent();
        } else if (command == u"y") {
            history.redoContent();
        } else {
            // The first colon ends the place; whatever follows it is the inserted text, which may
            // be empty.
            const qsizetype colon = command.indexOf(u':');
            // Skips the letter and the "@". For "f@3-2:x" the colon is at 5, mid(2, 3) gives
            // "3-2", and the split gives position 3 and two units removed.
            const QStringList place = command.mid(2, colon - 2).split(u'-');
            const int position = place[0].toInt();
            const int removed = place.size() > 1 ? place[1].toInt() : 0;
            // The removed text is read from the current state, before the change is handed over,
            // since undo needs it to restore the old text.
            const TextDifference change{position, history.state().mid(position, removed),
                                        command.mid(colon + 1)};
            if (command.startsWith(u'f'))
                history.follow(change);
            else
                history.record(change);
        }
        QVERIFY2(history.state() == texts[i], qPrintable(command + u" -> "_qs + history.state()));
    }
}

void TestEditorContent::normalize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("normalized");
    QTest::newRow("crlf") << u"a\r\nb\r\n"_qs << u"a\nb\n"_qs;
    QTest::newRow("cr") << u"a\rb"_qs << u"a\nb"_qs;
    // The pair CR LF is one break and a CR on its own another, so this makes two breaks and not
    // three or one.
    QTest::newRow("cr cr lf") << u"a\r\r\nb"_qs << u"a\n\nb"_qs;
    QTest::newRow("separators") << u"a\u2028b\u2029c"_qs << u"a\nb\nc"_qs;
    // The text field breaks the paragraph at the marks of a frame's edges.
    QTest::newRow("frame marks") << u"a\uFDD0b\uFDD1c\uFDD0"_qs << u"a\nb\nc\n"_qs;
    QTest::newRow("all of them") << u"\r\n\u2029a\r\uFDD1"_qs << u"\n\na\n\n"_qs;
    // The code points directly below and above the two replaced ranges, to catch a range that is
    // one too wide.
    QTest::newRow("their neighbours untouched")
        << u"a\u2027b\u202Ac\uFDCFd\uFDD2e"_qs << u"a\u2027b\u202Ac\uFDCFd\uFDD2e"_qs;
    QTest::newRow("untouched") << u"a\u00A0b\tc\n"_qs << u"a\u00A0b\tc\n"_qs;
}

void TestEditorContent::normalize()
{
    QFETCH(QString, text);
    QFETCH(QString, normalized);
    QCOMPARE(normalizeLineBreaks(text), normalized);
}

// QTextDocument::toPlainText turns no-break spaces into plain ones, which would change a writer's
// text without a word; rawText must give back what was put in.
void TestEditorContent::rawTextKeepsNoBreakSpaces()
{
    QTextDocument document;
    const QString text = u"a\u00A0b\n\nc\u3000d"_qs;
    document.setPlainText(text);
    QCOMPARE(rawText(document), text);
    // characterCount includes the separator that closes the last paragraph, hence the 1 taken off.
    // Equal lengths let a position in the string be used as a cursor position in the document.
    QCOMPARE(document.characterCount() - 1, text.size()); // positions are units
}

void TestEditorContent::replaceMinimalKeepsUntouchedParagraphs()
{
    QTextDocument document;
    const QString before = u"one\ntwo\nthree\nfour"_qs;
    document.setPlainText(before);
    // Marks the paragraphs 10 to 13. A paragraph that is left alone keeps its mark, while one
    // built anew would come without it, so the marks show which paragraphs the replacement
    // touched.
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
        b.setUserState(b.blockNumber() + 10);

    const QString after = u"one\ntwo and more\nthree\nfour"_qs;
    const TextDifference change = replaceMinimal(document, before, after);
    // "one" and its line break take four units and "two" three, so the new words go in at 7.
    QCOMPARE(change.position, 7);
    QCOMPARE(rawText(document), after);
    QCOMPARE(document.findBlockByNumber(0).userState(), 10);
    QCOMPARE(document.findBlockByNumber(2).userState(), 12);
    QCOMPARE(document.findBlockByNumber(3).userState(), 13);

    // Turning a line break into a space joins two paragraphs. The one after them moves from number
    // 3 to number 2 and must still carry its mark, 13.
    const QString joined = u"one\ntwo and more three\nfour"_qs;
    replaceMinimal(document, after, joined);
    QCOMPARE(rawText(document), joined);
    QCOMPARE(document.blockCount(), 3);
    QCOMPARE(document.findBlockByNumber(2).userState(), 13);
}

QTEST_GUILESS_MAIN(TestEditorContent)
#include "tst_editor_content.moc"
