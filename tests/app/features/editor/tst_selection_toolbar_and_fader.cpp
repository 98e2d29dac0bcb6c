/*
 * Tests the toolbar that a context menu event opens over the text, and the fading that leaves one
 * line at full strength in zen mode. Fixture builds an editor on fake services and shows its body;
 * a test then sets a selection, sends events as a user or an input method would, and reads the
 * result from the toolbar's buttons, the content, the palette or the extra selections. The fading
 * has two halves that are checked together: the palette's text colour carries the faded strength,
 * and an extra selection paints the focused line over it. The last test also looks at rendered
 * pixels.
 */
#include "app/core/theme/theme_tokens.h"
#include "app/features/editor/custom_text_selection_toolbar.h"
#include "app/features/editor/focus_line_fader.h"
#include "app/features/editor/tarneditor.h"
#include "app/features/editor/tarneditor_body.h"
#include "app/l10n/qt_standard_translations.h"
#include "app/l10n/ux_localizations.h"
#include "editor_test_support.h"
#include "fake_editor_services.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>

namespace {

// The order of the members matters: services is built first because the constructor hands it to
// editor, and it is destroyed last.
struct Fixture {
    std::shared_ptr<FakeEditorServices> services = std::make_shared<FakeEditorServices>();
    Tarneditor editor;

    // The body is shown at once, since a child widget such as the toolbar can report itself
    // visible only while its parents are visible.
    explicit Fixture(const QString& content, bool zen = false)
        : editor({.content = content, .isZenMode = zen}, services)
    {
        body()->resize(500, 300);
        body()->show();
    }
    TarneditorBody* body() const { return editor.editor(); }
    CustomTextSelectionToolbar* toolbar() const { return body()->selectionToolbar(); }
    void select(int anchor, int position) { selectRange(body(), anchor, position); }
    // sendEvent() delivers the event before it returns, so a test can look at the toolbar right
    // after this call. The selection has to be set beforehand, as the buttons depend on it.
    void openToolbar()
    {
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(10, 10),
                                body()->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(body(), &event);
    }
};

} // namespace

class TestSelectionToolbarAndFader : public QObject {
    Q_OBJECT

  private slots:
    void toolbarButtons_data();
    void toolbarButtons();
    void boldFromTheToolbar();
    void toolbarSpeaksTheLanguage();
    void focusLine_data();
    void focusLine();
    void focusLineFollowsTyping_data();
    void focusLineFollowsTyping();
    void flowMode();
    void aCompositionIsDrawnAtFullStrength_data();
    void aCompositionIsDrawnAtFullStrength();
};

// Cut, Copy, B and S need a selection, Paste needs text on the clipboard, and Select All goes once
// everything is selected. The content "hello world" has 11 characters, so 0 to 11 is all of it,
// and 5 to 0 is "hello" selected backwards.
void TestSelectionToolbarAndFader::toolbarButtons_data()
{
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QStringList>("labels");

    const QString all = u"Select All"_qs;
    QTest::newRow("caret, empty clipboard") << 3 << 3 << QString() << QStringList{all};
    QTest::newRow("caret, text to paste") << 3 << 3 << u"x"_qs << QStringList{u"Paste"_qs, all};
    QTest::newRow("selection") << 0 << 5 << QString()
                               << QStringList{u"Cut"_qs, u"Copy"_qs, all, u"B"_qs, u"S"_qs};
    QTest::newRow("selection right to left, text to paste")
        << 5 << 0 << u"x"_qs
        << QStringList{u"Cut"_qs, u"Copy"_qs, u"Paste"_qs, all, u"B"_qs, u"S"_qs};
    QTest::newRow("everything selected")
        << 0 << 11 << u"x"_qs << QStringList{u"Cut"_qs, u"Copy"_qs, u"Paste"_qs, u"B"_qs, u"S"_qs};
}

void TestSelectionToolbarAndFader::toolbarButtons()
{
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(QString, clipboard);
    QFETCH(QStringList, labels);
    // The clipboard belongs to the application and keeps its text from row to row, so a row
    // without text has to clear it.
    if (clipboard.isEmpty())
        QApplication::clipboard()->clear();
    else
        QApplication::clipboard()->setText(clipboard);
    Fixture f(u"hello world"_qs);
    f.select(anchor, position);
    f.openToolbar();
    QVERIFY(f.toolbar()->isVisible());
    QCOMPARE(f.toolbar()->visibleLabels(), labels);
    // The two buttons show a single letter, so their meaning has to be in the tooltip; without a
    // selection they are not offered.
    if (labels.contains(u"B"_qs)) {
        QCOMPARE(f.toolbar()->button(u"toolbarBold"_qs)->toolTip(), UxLocalizations().bold());
        QCOMPARE(f.toolbar()->button(u"toolbarStrike"_qs)->toolTip(),
                 UxLocalizations().strikethrough());
    }
    // A button that took the focus would draw it away from the text, and leaving the field puts
    // the toolbar away.
    for (QToolButton* button : f.toolbar()->findChildren<QToolButton*>())
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    QCOMPARE(f.toolbar()->focusPolicy(), Qt::NoFocus);
}

void TestSelectionToolbarAndFader::boldFromTheToolbar()
{
    Fixture f(u"hello world"_qs);
    f.body()->activateWindow();
    // QApplication::focusWidget() is null while no window of the application is active, so the
    // focus check further down depends on this wait.
    QVERIFY(QTest::qWaitForWindowActive(f.body()));
    f.body()->setFocus();
    // Selects "world" from its end back to its start, so the bold marks also have to come out
    // right for a backward selection.
    f.select(11, 6);
    f.openToolbar();
    QTest::mouseClick(f.toolbar()->button(u"toolbarBold"_qs), Qt::LeftButton);
    QCOMPARE(f.editor.getContent(), u"hello **world**"_qs);
    QVERIFY(!f.body()->textCursor().hasSelection());
    // "hello " takes 6 places, the opening marks 2 and "world" 5, so 13 is right after the word
    // and still before the closing marks.
    QCOMPARE(f.body()->textCursor().position(), 13);
    QVERIFY(!f.toolbar()->isVisible());
    QCOMPARE(QApplication::focusWidget(), f.body());

    // Typing, a click in the text or leaving the field put it away.
    f.select(0, 5);
    f.openToolbar();
    // The arrow key also drops the selection, so the toolbar is opened over a bare caret from here
    // on.
    QTest::keyClick(f.body(), Qt::Key_Right);
    QVERIFY(!f.toolbar()->isVisible());
    f.openToolbar();
    QTest::mouseClick(f.body()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!f.toolbar()->isVisible());
    f.openToolbar();
    QWidget other;
    other.show();
    other.activateWindow();
    // The focus leaves the text only when the other window has really become active, which the
    // window system may take a while to do.
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(!f.toolbar()->isVisible());
    // None of the ways to put the toolbar away may have changed the text.
    QCOMPARE(f.editor.getContent(), u"hello **world**"_qs);
}

void TestSelectionToolbarAndFader::toolbarSpeaksTheLanguage()
{
    QtStandardTranslations qt;
    QVERIFY(qt.load(UxLocale{.languageCode = u"zh"_qs, .countryCode = u"CN"_qs}));
    QApplication::clipboard()->setText(u"x"_qs);
    Fixture f(u"hello world"_qs);
    f.select(0, 5);
    f.openToolbar();
    // The labels are copied and English is loaded again before the comparison, because a failing
    // QCOMPARE returns at once and would skip the switch back. B and S stay the same in Chinese.
    const QStringList labels = f.toolbar()->visibleLabels();
    qt.load(UxLocale{.languageCode = u"en"_qs, .countryCode = u"US"_qs});
    QCOMPARE(labels,
             (QStringList{u"剪切"_qs, u"复制"_qs, u"粘贴"_qs, u"全选"_qs, u"B"_qs, u"S"_qs}));
}

// The line that holds the anchor is drawn at full strength, the rest faded.
void TestSelectionToolbarAndFader::focusLine_data()
{
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("block");
    // "one" 0-3, "" 4, "   " 5-8, "two" 9-12
    QTest::newRow("start of a line") << 0 << 0 << 0;
    QTest::newRow("end of a line, before its break") << 3 << 3 << 0;
    // An empty line has nothing to paint, so no block is focused, written as -1; a line of spaces
    // does count.
    QTest::newRow("empty line: none") << 4 << 4 << -1;
    QTest::newRow("spaces are a line") << 6 << 6 << 2;
    QTest::newRow("start of the next line") << 9 << 9 << 3;
    QTest::newRow("the anchor counts, not the caret") << 1 << 11 << 0;
    QTest::newRow("selection upwards") << 11 << 1 << 3;
}

void TestSelectionToolbarAndFader::focusLine()
{
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(int, block);
    Fixture f(u"one\n\n   \ntwo"_qs, true);
    f.body()->setTheme(ThemeTokens::light());
    f.select(anchor, position);
    FocusLineFader* fader = f.body()->fader();
    QVERIFY(fader);
    QCOMPARE(fader->focusedBlock(), block);
    QColor text = ThemeTokens::light().text;
    text.setAlphaF(1.0); // the theme's colour at full strength
    // The whole palette is faded to a tenth; rounding to percent absorbs the small error of a
    // stored alpha value.
    QCOMPARE(qRound(f.body()->palette().color(QPalette::Text).alphaF() * 100), 10);
    const QList<QTextEdit::ExtraSelection> lines = f.body()->extraSelections();
    // With no focused block there must be no extra selection left at all.
    QCOMPARE(lines.size(), block < 0 ? 0 : 1);
    if (block >= 0) {
        QCOMPARE(lines.first().format.foreground().color(), text);
        // The painted range is the text of the line without its break, which selectedText() would
        // return as an extra separator character.
        QCOMPARE(lines.first().cursor.selectedText(),
                 f.body()->document()->findBlockByNumber(block).text());
    }
}

// Typing on the focused line keeps all of it at full strength, the new
// letters among them, wherever the caret is on it; a new line takes the focus.
void TestSelectionToolbarAndFader::focusLineFollowsTyping_data()
{
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("keys"); // "E" is Enter, "B" Backspace
    QTest::addColumn<int>("block");
    // "one" 0-3, "two words" 4-13
    QTest::newRow("at the end") << 13 << "xyz" << 1;
    QTest::newRow("in the middle") << 7 << "xyz" << 1;
    QTest::newRow("at the start") << 4 << "xyz" << 1;
    // Two letters typed and three removed, so the last "s" of "words" goes too and the range has
    // to shrink below its first length.
    QTest::newRow("taken back") << 13 << "xyBBB" << 1;
    QTest::newRow("onto a new line") << 13 << "xEab" << 2;
    QTest::newRow("joined to the line before") << 4 << "Bz" << 0;
}

void TestSelectionToolbarAndFader::focusLineFollowsTyping()
{
    QFETCH(int, caret);
    QFETCH(QString, keys);
    QFETCH(int, block);
    Fixture f(u"one\ntwo words"_qs, true);
    f.body()->setTheme(ThemeTokens::light());
    f.select(caret, caret);
    // Keys go in one by one, so the focus has to follow after each edit. The capitals E and B
    // stand for keys and are not typed as letters.
    for (const QChar key : keys) {
        if (key == u'E')
            QTest::keyClick(f.body(), Qt::Key_Return);
        else if (key == u'B')
            QTest::keyClick(f.body(), Qt::Key_Backspace);
        else
            QTest::keyClicks(f.body(), QString(key));
    }
    QCOMPARE(f.body()->fader()->focusedBlock(), block);
    const QList<QTextEdit::ExtraSelection> lines = f.body()->extraSelections();
    // Exactly one range: a line that lost the focus must not stay painted.
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().cursor.selectedText(),
             f.body()->document()->findBlockByNumber(block).text());
}

void TestSelectionToolbarAndFader::flowMode()
{
    Fixture f(u"one\ntwo"_qs, true);
    f.editor.toggleFlowMode();
    // In flow mode the faded strength drops to nothing, so text outside the focused line cannot be
    // seen; the second toggle brings back a tenth.
    QCOMPARE(f.body()->fader()->dimOpacity(), 0.0);
    QCOMPARE(f.body()->palette().color(QPalette::Text).alpha(), 0);
    f.editor.toggleFlowMode();
    QCOMPARE(f.body()->fader()->dimOpacity(), 0.1);
    QVERIFY(f.body()->palette().color(QPalette::Text).alpha() > 0);
    // A page editor has no fading: the toggle does nothing there.
    Fixture page(u"one"_qs);
    page.editor.toggleFlowMode();
    QVERIFY(!page.body()->fader());
}

// What an input method composes lies outside the text, where the focus line's
// colour does not reach: drawn in the faded colour, it was all but invisible.
void TestSelectionToolbarAndFader::aCompositionIsDrawnAtFullStrength_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("caret");
    QTest::addColumn<bool>("flowMode");
    QTest::addColumn<QColor>("ownColour"); // the input method's, when it names one
    // In the first line "a0041 " takes places 0 to 5 and the two characters after it 6 and 7, so
    // caret 8 is at the line's end and caret 6 just before them.
    const QString prose = u"a0041 写作\nb0021 第二行"_qs;
    QTest::newRow("at the end of a line") << prose << 8 << false << QColor();
    QTest::newRow("within a line") << prose << 6 << false << QColor();
    // Position 2 is the empty line, which gets no focus colour, so the composed text cannot borrow
    // one from its line.
    QTest::newRow("on an empty line") << u"一\n\n二"_qs << 2 << false << QColor();
    // The faded colour is fully transparent here, so a composition drawn in it would not be seen
    // at all.
    QTest::newRow("in flow mode") << prose << 8 << true << QColor();
    QTest::newRow("the input method's own colour") << prose << 8 << false << QColor(Qt::red);
}

void TestSelectionToolbarAndFader::aCompositionIsDrawnAtFullStrength()
{
    QFETCH(QString, content);
    QFETCH(int, caret);
    QFETCH(bool, flowMode);
    QFETCH(QColor, ownColour);
    Fixture f(content, true);
    const ThemeTokens theme = ThemeTokens::light();
    f.body()->setTheme(theme);
    if (flowMode)
        f.editor.toggleFlowMode();
    f.select(caret, caret);
    f.body()->setFocus();

    // As IBus composes "xiezuo": underlined, the caret after it.
    const QString preedit = u"xiezuo"_qs;
    QTextCharFormat underline;
    underline.setFontUnderline(true);
    if (ownColour.isValid())
        underline.setForeground(ownColour);
    // The format covers all 6 letters. The cursor attribute puts the caret after them, and its
    // length of 1, being other than zero, makes the caret visible.
    QInputMethodEvent compose(preedit,
                              {{QInputMethodEvent::TextFormat, 0, int(preedit.size()), underline},
                               {QInputMethodEvent::Cursor, int(preedit.size()), 1, {}}});
    QApplication::sendEvent(f.body(), &compose);

    const QTextBlock block = f.body()->textCursor().block();
    QTextLayout* layout = block.layout();
    // Composed text is kept in the block's layout, not in the document, so it shows here while the
    // content stays as it was.
    QCOMPARE(layout->preeditAreaText(), preedit);
    QCOMPARE(f.editor.getContent(), content); // nothing of it is text yet
    // Positions in the layout count the composed letters in: with the caret at 8 they take 8 to
    // 13.
    const int start = layout->preeditAreaPosition();
    QColor expected = ownColour.isValid() ? ownColour : theme.text;
    expected.setAlphaF(1.0);
    // Each of its letters in a colour at full strength, still underlined.
    for (int i = start; i < start + preedit.size(); ++i) {
        // Starts out invalid, so a letter that no range colours fails the comparison.
        QColor drawn;
        bool underlined = false;
        // Ranges may overlap, one bringing the colour and another the underline. The last colour
        // given counts, and one underline is enough.
        for (const QTextLayout::FormatRange& range : layout->formats()) {
            if (i < range.start || i >= range.start + range.length)
                continue;
            // A range that sets no colour must not replace one found before it, as foreground()
            // would return a default brush for it.
            if (range.format.hasProperty(QTextFormat::ForegroundBrush))
                drawn = range.format.foreground().color();
            underlined = underlined || range.format.fontUnderline();
        }
        QCOMPARE(drawn, expected);
        QVERIFY(underlined);
    }
    // The formats have already shown the input method's own colour; the pixels are compared for
    // the theme's colour.
    if (ownColour.isValid())
        return;

    // And on the screen: its darkest ink is about as dark as the text's colour.
    const QTextLine line = layout->lineForTextPosition(start);
    // The layout's position is in document coordinates, which match the viewport's as long as this
    // short text is not scrolled. The area runs from the first composed letter to the end of the
    // last, widened to whole pixels.
    const QPointF origin = layout->position();
    const QRect area =
        QRectF(origin.x() + line.cursorToX(start), origin.y() + line.y(),
               line.cursorToX(start + int(preedit.size())) - line.cursorToX(start), line.height())
            .toAlignedRect();
    QImage shot(f.body()->viewport()->size(), QImage::Format_ARGB32);
    shot.fill(Qt::white);
    f.body()->viewport()->render(&shot);
    const qreal paper = 1.0;
    qreal darkest = paper;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (shot.rect().contains(x, y))
                darkest = std::min(darkest, qreal(QColor(shot.pixel(x, y)).lightnessF()));
    // Smoothed thin strokes seldom reach the full colour, so half the contrast is enough. For a
    // text lightness of 0.2 the darkest pixel has to be below 0.6, while ink at a tenth of the
    // strength would only get down to about 0.92.
    QVERIFY2(paper - darkest > 0.5 * (paper - expected.lightnessF()),
             qPrintable(QStringLiteral("paper %1, darkest %2").arg(paper).arg(darkest)));
}

QTEST_MAIN(TestSelectionToolbarAndFader)
#include "tst_selection_toolbar_and_fader.moc"
