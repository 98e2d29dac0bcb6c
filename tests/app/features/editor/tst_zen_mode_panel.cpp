/*
 * Drives the zen panel inside a real writing screen, mostly through key presses and clicks, and
 * checks that the panel, the page under it and the stored page agree. ZenScreen wires the two: its
 * zenMode hook builds the panel from the page's text, update callback and services, and hands back
 * the panel's follower so that changes to the page can reach the panel. Typing travels from the
 * zen field to the page's editor and later to the database. A test therefore compares the first
 * two directly and waits for the third. A page must be open before the panel is opened, and the
 * zen helpers are looked up afresh because closing removes the panel.
 */
#include "../writing/workspace_fixture.h"
#include "app/core/theme/theme_tokens.h"
#include "app/features/editor/focus_line_fader.h"
#include "app/features/editor/tarneditor.h"
#include "app/features/editor/tarneditor_body.h"
#include "app/features/editor/zen_mode_cubit.h"
#include "app/features/editor/zen_mode_panel.h"
#include "app/features/writing/pages/writing_screen.h"
#include "app/features/writing/widgets/recent_open_dialog.h"
#include "app/widgets/buttons/hover_icon_button.h"
#include "app/widgets/controls/adjustable_scroll.h"
#include "app/widgets/dialog/styled_dialog.h"
#include "app/widgets/theme/current_theme.h"
#include "core/utils/helper.h"
#include "editor_test_support.h"

#include <QAccessible>
#include <QInputMethodEvent>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

using testsupport::Workspace;

namespace {

// The writing screen filling the window, with the zen panel opened as the
// writing route opens it.
struct ZenScreen : Workspace {
    // Built in the constructor with the host window as its parent, so tests use it without
    // deleting it.
    WritingScreen* screen = nullptr;
    // Counts the calls of the panel's soundEffect hook. Here the hook opens no dialog, so a test
    // plays the dialog's part itself by setting soundOn.
    int soundDialogs = 0;
    // Read through the isSoundOn hooks at each call, so a test can flip it while the panel is
    // open.
    bool soundOn = false;

    // Stores the setting and puts the light theme back before any widget is built, since the theme
    // is global and an earlier test may have left another one. The lambdas below capture this, so
    // a ZenScreen must stay where it was constructed.
    explicit ZenScreen(std::optional<DesktopSetting> desktop = std::nullopt)
    {
        setting = desktop;
        CurrentTheme::set(ThemeTokens::light());
        screen = new WritingScreen(
            writing, tree, context,
            {.zenMode =
                 [this](const QString& text, std::function<void(const QString&)> update,
                        std::shared_ptr<EditorServices> services) {
                     // The two functions are moved into the options, because this call owns its
                     // copies and does not use them again.
                     ZenModePanel::Options options{.content = text,
                                                   .onUpdate = std::move(update),
                                                   .services = std::move(services),
                                                   .soundEffect = [this] { ++soundDialogs; },
                                                   .isSoundOn = [this] { return soundOn; }};
                     // The setting is read here, at each opening, and not when the screen is
                     // built.
                     ZenModePanel* panel =
                         ZenModePanel::open(options.withSetting(context.setting()));
                     // If no panel opens, the caller gets an empty std::function, which must be
                     // tested before it is called.
                     return panel ? panel->follower()
                                  : std::function<void(const TextChanges&, const QString&)>();
                 },
             .isSoundOn = [this] { return soundOn; }},
            host.window.get());
        // The child is sized by hand here, with no layout involved; settle() then lets pending
        // work finish before a test starts.
        screen->setGeometry(host.window->rect());
        screen->show();
        settle();
    }

    // Null while no zen panel is on top, which is how the tests tell that it has closed.
    ZenModePanel* zen() const { return top<ZenModePanel>(); }
    // Null without a panel. caret(), caretAt() and caretOffMiddle() do not check for that, so they
    // need the panel open.
    TarneditorBody* zenField() const { return zen() ? zen()->editor()->editor() : nullptr; }
    TarneditorBody* pageField() const
    {
        return screen->editor() ? screen->editor()->editor() : nullptr;
    }
    QString pageText() const { return screen->editor()->getContent(); }
    QString stored(const QString& id)
    {
        // A missing page gives "-", which keeps it apart from a page whose content is empty.
        const auto page = f.page(id);
        return page ? page->content : QStringLiteral("-");
    }
    bool openZen()
    {
        // False either when the button could not be clicked or when the click brought up no panel.
        if (!testsupport::clickButton(screen, "zenModeButton"))
            return false;
        return zen() != nullptr;
    }
    int caret() const { return zenField()->textCursor().position(); }
    // Anchor and position are equal, so any selection is dropped along with the move.
    void caretAt(int position) { selectRange(zenField(), position, position); }
    // Where the caret's line stands against the window's middle, in pixels.
    int caretOffMiddle() const
    {
        // cursorRect() is in viewport coordinates. The centre is mapped to the panel before it is
        // compared with half the panel's height, so the result already takes the scroll position
        // into account.
        const QRect caret = zenField()->cursorRect();
        const QPoint centre = zenField()->viewport()->mapTo(zen(), caret.center());
        return std::abs(centre.y() - zen()->height() / 2);
    }
};

QString lines(int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("line %1").arg(i);
    return out.join(u'\n');
}

QAccessible::Role roleOf(QWidget* widget)
{
    // A widget without an accessible interface gives NoRole, so a comparison fails cleanly instead
    // of following a null pointer.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->role() : QAccessible::NoRole;
}

QString nameOf(QWidget* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus _data. Each run builds
// its own ZenScreen, so pages and panels are not shared between runs; the theme and the loaded
// language are global and do carry over.
class TestZenModePanel : public QObject {
    Q_OBJECT

  private slots:
    void openingShowsThePageWithTheCaretAtTheEnd_data();
    void openingShowsThePageWithTheCaretAtTheEnd();
    void zenTypingReachesThePageAtOnce_data();
    void zenTypingReachesThePageAtOnce();
    void endingZenShowsTheLastText_data();
    void endingZenShowsTheLastText();
    void ctrlAltOClosesZenBeforeTheRecentPages();
    void aSyncOfThePageReachesTheOpenPanel_data();
    void aSyncOfThePageReachesTheOpenPanel();
    void aFileDroppedOnThePanelKeepsTheTextItReplaces();
    void fadingFollowsTheCaretAndFlowMode_data();
    void fadingFollowsTheCaretAndFlowMode();
    void flowModeStartsOffAtEveryOpening();
    void resizingOrRethemingKeepsTheCaret();
    void columnWidths_data();
    void columnWidths();
    void theWritingLineStaysAtTheMiddle();
    void aScreenReaderFindsTheTextAsInThePageEditor();
    void ambienceButton();
    void everyControlHasANameAndARole();
};

void TestZenModePanel::openingShowsThePageWithTheCaretAtTheEnd_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("tool column button") << false;
    QTest::newRow("Ctrl+Alt+Z in the page editor") << true;
}

void TestZenModePanel::openingShowsThePageWithTheCaretAtTheEnd()
{
    QFETCH(bool, byKey);
    ZenScreen s;
    QVERIFY(s.open("A"));
    // The page's caret is put at the start so that finding the zen caret at 2, the end of "a0",
    // shows that opening placed it there and did not copy the page's position.
    selectRange(s.pageField(), 0, 0);
    if (byKey)
        QTest::keyClick(s.pageField(), Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
    else
        QVERIFY(testsupport::clickButton(s.screen, "zenModeButton"));
    QVERIFY(s.zen());
    // One layer means the shortcut or button opened a single panel; the count drops to 0 once it
    // closes.
    QCOMPARE(s.host.openLayers(), 1);
    QCOMPARE(s.zen()->geometry(), s.host.window->rect());
    QCOMPARE(s.zen()->editor()->getContent(), QStringLiteral("a0"));
    QCOMPARE(s.caret(), 2);
    QCOMPARE(QApplication::focusWidget(), s.zenField());
    QCOMPARE(s.zen()->wordCount()->count(), Helper::wordCount(u"a0"_qs));
    // Ctrl+Alt+Z in the zen editor closes it and opens no second panel.
    QTest::keyClick(s.zenField(), Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(s.host.openLayers(), 0);
}

void TestZenModePanel::zenTypingReachesThePageAtOnce_data()
{
    QTest::addColumn<bool>("autoIndent");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << false << QStringLiteral("a0x\ny        z");
    // The zen editor indents the new line; the page takes that text as it
    // is and adds no indent of its own.
    QTest::newRow("auto-indent") << true << QStringLiteral("a0x\n        y        z");
}

void TestZenModePanel::zenTypingReachesThePageAtOnce()
{
    QFETCH(bool, autoIndent);
    QFETCH(QString, expected);
    ZenScreen s(DesktopSetting{.isAutoIndent = autoIndent});
    QVERIFY(s.open("A"));
    QVERIFY(s.openZen());
    // With text given, the text is typed and the key code is ignored; without it the key itself is
    // pressed. A failed QCOMPARE in here returns from the lambda only: the test is marked as
    // failed but its later steps still run.
    const auto key = [&](Qt::Key k, const QString& text = {}) {
        if (text.isEmpty())
            QTest::keyClick(s.zenField(), k);
        else
            QTest::keyClicks(s.zenField(), text);
        // At once: no turn of the event loop between the key and the page.
        QCOMPARE(s.pageText(), s.zen()->editor()->getContent());
        QCOMPARE(s.zen()->wordCount()->count(), Helper::wordCount(s.pageText()));
    };
    key(Qt::Key_X, u"x"_qs);
    key(Qt::Key_Return);
    key(Qt::Key_Y, u"y"_qs);
    // Tab writes its spaces in zen too; the panel's layer does not take it.
    key(Qt::Key_Tab);
    // Tab normally moves the focus to the next widget. If it did so here, the "z" that follows
    // would miss the text.
    QCOMPARE(QApplication::focusWidget(), s.zenField());
    key(Qt::Key_Z, u"z"_qs);
    QCOMPARE(s.pageText(), expected);
    // Saving happens later than typing, so this one waits. The second comparison, after everything
    // has settled, catches a late save that would put back an older text.
    QTRY_COMPARE(s.stored("A"), expected);
    QVERIFY(s.settle());
    QCOMPARE(s.stored("A"), expected);
}

void TestZenModePanel::endingZenShowsTheLastText_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Escape") << QStringLiteral("escape");
    QTest::newRow("Ctrl+Alt+Z") << QStringLiteral("ctrl-alt-z");
    QTest::newRow("close button") << QStringLiteral("close");
}

// All three ways out must leave the same result: no layer, the page's editor showing the typed
// text, the keys back in it and the text stored.
void TestZenModePanel::endingZenShowsTheLastText()
{
    QFETCH(QString, how);
    ZenScreen s;
    QVERIFY(s.open("A"));
    QVERIFY(s.openZen());
    QTest::keyClicks(s.zenField(), QStringLiteral(" last"));
    if (how == "escape")
        QTest::keyClick(s.zenField(), Qt::Key_Escape);
    else if (how == "ctrl-alt-z")
        QTest::keyClick(s.zenField(), Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
    else
        QTest::mouseClick(s.zen()->closeButton(), Qt::LeftButton);
    // The panel may need turns of the event loop to go away, so the test polls; the layer count is
    // checked only after that.
    QTRY_VERIFY(!s.zen());
    QCOMPARE(s.host.openLayers(), 0);
    QCOMPARE(s.screen->bodyState(), QStringLiteral("editor"));
    QCOMPARE(s.pageText(), QStringLiteral("a0 last"));
    QCOMPARE(QApplication::focusWidget(), s.pageField());
    QTRY_COMPARE(s.stored("A"), QStringLiteral("a0 last"));
    // The page goes on from there.
    QTest::keyClicks(s.pageField(), QStringLiteral("!"));
    // The missing "!" would show that the page's editor had kept the focus but lost its link to
    // the text.
    QCOMPARE(s.pageText(), QStringLiteral("a0 last!"));
}

void TestZenModePanel::ctrlAltOClosesZenBeforeTheRecentPages()
{
    ZenScreen s;
    QVERIFY(s.open("A"));
    QVERIFY(s.openZen());
    QTest::keyClicks(s.zenField(), QStringLiteral("1"));
    QTest::keyClick(s.zenField(), Qt::Key_O, Qt::ControlModifier | Qt::AltModifier);
    QTRY_VERIFY(!s.zen());
    // The single layer left is the dialog's. A count of 2 would mean that the dialog had opened
    // over a panel still in place.
    QCOMPARE(s.host.openLayers(), 1);
    QVERIFY(s.top<RecentOpenDialog>());
    QCOMPARE(s.pageText(), QStringLiteral("a01"));
}

// A pull that changes the page while the panel is open rebuilds the page's
// editor under it: the panel takes the pulled text and writes on from there,
// into the new editor, and neither the typing nor the pull is lost.
void TestZenModePanel::aSyncOfThePageReachesTheOpenPanel_data()
{
    // The panel holds "a01"; a selection from `anchor` to `caret`.
    QTest::addColumn<QString>("pulled");
    // Positions count within "a01" before the pull. In the selection row 0 to 2 covers "a0"; the
    // pull puts " AHEAD " inside it, the selection grows to "a AHEAD 0", and typing "x" over it
    // leaves "x1". In the row with the caret at 2, six characters arrive ahead of it, so it moves
    // to 8 and the key lands between "0" and "1". When the whole text is replaced, the caret ends
    // up after the new text.
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("typed");
    QTest::newRow("text inserted before the caret at the end")
        << "AHEAD a01" << 3 << 3 << "AHEAD a01x";
    QTest::newRow("text inserted before a caret in the middle")
        << "AHEAD a01" << 2 << 2 << "AHEAD a0x1";
    QTest::newRow("text added after the caret") << "a01 tail" << 3 << 3 << "a01x tail";
    QTest::newRow("a selection around inserted text") << "a AHEAD 01" << 0 << 2 << "x1";
    QTest::newRow("the whole text replaced") << "pulled text" << 1 << 1 << "pulled textx";
}

void TestZenModePanel::aSyncOfThePageReachesTheOpenPanel()
{
    QFETCH(QString, pulled);
    QFETCH(int, anchor);
    QFETCH(int, caret);
    QFETCH(QString, typed);
    ZenScreen s;
    QVERIFY(s.open("A"));
    QVERIFY(s.openZen());
    QTest::keyClicks(s.zenField(), QStringLiteral("1"));
    // The typed "1" must be saved before the pull is staged, so that the pull meets a page with no
    // unsaved typing.
    QVERIFY(s.settle());
    QCOMPARE(s.stored("A"), QStringLiteral("a01"));
    selectRange(s.zenField(), anchor, caret);
    // A QPointer becomes null if its object is destroyed, so the later comparison also fails when
    // the editor is deleted and another takes its place.
    const QPointer<Tarneditor> before = s.screen->editor();

    // The pull is imitated in two steps: the row is written to the database first, then the screen
    // is told which page changed. The notice carries only the id, so the new content has to be
    // stored by then.
    PageModel model = *s.f.page("A");
    model.content = pulled;
    model.syncStatus = SyncItemStatus::synced;
    s.f.db->write([&] { s.f.db->pages().put(model); });
    s.screen->reloadFromSync(SyncAppliedPages{.pageIds = {QStringLiteral("A")}});
    QTRY_COMPARE(s.pageText(), pulled);
    // Taken in place, by the page's editor and by the panel's.
    QCOMPARE(s.screen->editor(), before.data());
    QVERIFY(s.zen());
    QCOMPARE(s.zen()->editor()->getContent(), pulled);
    // The keys go on reaching the panel, where the writer was typing.
    QCOMPARE(QApplication::focusWidget(), s.zenField());

    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
    QCOMPARE(s.pageText(), typed);
    // Undo in the panel takes back the key, never the pulled text.
    QTest::keyClick(s.zenField(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(s.zen()->editor()->getContent(), pulled);
    QCOMPARE(s.pageText(), pulled);
    // Redo brings the key back, and the page has to follow it just as it follows typing.
    QTest::keyClick(s.zenField(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(s.pageText(), typed);
    QTRY_COMPARE(s.stored("A"), typed);
    QTest::keyClick(s.zenField(), Qt::Key_Escape);
    QTRY_VERIFY(!s.zen());
    QCOMPARE(s.pageText(), typed);
}

// A text file dropped on the zen editor replaces the page's text, as on
// the page editor, and the text it replaces is kept as a version first.
void TestZenModePanel::aFileDroppedOnThePanelKeepsTheTextItReplaces()
{
    // The interval is long enough that no periodic version falls due during the test, so a version
    // holding "a012" can only come from the drop.
    ZenScreen s(DesktopSetting{.snapshotInterval = 3'600'000});
    QVERIFY(s.open("A"));
    QVERIFY(s.openZen());
    QTest::keyClicks(s.zenField(), QStringLiteral("1"));
    QVERIFY(s.settle());
    // Stored, but no version is due after the first save's.
    QTest::keyClicks(s.zenField(), QStringLiteral("2"));
    QVERIFY(dropFileOn(s.zenField(), QStringLiteral("dropped.txt"), "from the file"));
    QTRY_COMPARE(s.stored("A"), QStringLiteral("from the file"));
    QCOMPARE(s.pageText(), QStringLiteral("from the file"));
    QCOMPARE(s.zen()->editor()->getContent(), QStringLiteral("from the file"));
    // "a012" includes the "2" typed just before the drop, so the version must hold the text as it
    // stood in the editor. Exactly one is expected: none would lose the text, and two would be a
    // duplicate.
    QStringList kept;
    for (const PageVersionModel& version : s.f.db->pageVersions().ofPage(QStringLiteral("A")))
        kept << version.content;
    QCOMPARE(kept.count(QStringLiteral("a012")), 1);
}

// "one" 0-3, "two" 4-7, "three" 8-13.
void TestZenModePanel::fadingFollowsTheCaretAndFlowMode_data()
{
    QTest::addColumn<bool>("flowMode");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("block");
    // Opacity of the lines without the caret, in percent: 10 stands for 0.1, and 0 makes them
    // invisible.
    QTest::addColumn<int>("dimPercent");
    QTest::newRow("caret on the first line") << false << 1 << 0 << 10;
    // Offset 7 is still in "two" and offset 8 is already in "three", so these two rows pin the
    // boundary between neighbouring lines.
    QTest::newRow("caret at the end of a line") << false << 7 << 1 << 10;
    QTest::newRow("caret at the start of the next") << false << 8 << 2 << 10;
    QTest::newRow("flow mode hides the others") << true << 5 << 1 << 0;
    QTest::newRow("flow mode, last line") << true << 13 << 2 << 0;
}

void TestZenModePanel::fadingFollowsTheCaretAndFlowMode()
{
    QFETCH(bool, flowMode);
    QFETCH(int, caret);
    QFETCH(int, block);
    QFETCH(int, dimPercent);
    ZenScreen s;
    QVERIFY(s.open("A"));
    // Set before the panel opens, since the panel takes its content at opening.
    s.screen->editor()->setText(QStringLiteral("one\ntwo\nthree"));
    QVERIFY(s.openZen());
    if (flowMode) {
        QTest::mouseClick(s.zen()->flowButton(), Qt::LeftButton);
        QVERIFY(s.zen()->cubit().state().flowMode);
        // The click leaves the keys with the text.
        QCOMPARE(QApplication::focusWidget(), s.zenField());
        QCOMPARE(s.zen()->flowButton()->restingColor(), CurrentTheme::tokens().accent);
    } else {
        QVERIFY(s.zen()->flowButton()->restingColor() != CurrentTheme::tokens().accent);
    }
    s.caretAt(caret);
    FocusLineFader* fader = s.zenField()->fader();
    QCOMPARE(fader->focusedBlock(), block);
    // The fading is done the other way round from what one might expect: the palette's text colour
    // is dimmed for the whole field, and one extra selection repaints the caret's line in full
    // colour. Rounding to whole percents absorbs the small error of an alpha value held as an
    // integer.
    QCOMPARE(qRound(s.zenField()->palette().color(QPalette::Text).alphaF() * 100), dimPercent);
    const QList<QTextEdit::ExtraSelection> full = s.zenField()->extraSelections();
    QCOMPARE(full.size(), 1);
    QCOMPARE(full.first().format.foreground().color().alpha(), 255);
    // The selection must cover the whole line and nothing beyond it, so its text is compared with
    // the block's.
    QCOMPARE(full.first().cursor.selectedText(),
             s.zenField()->document()->findBlockByNumber(block).text());
    if (flowMode) {
        // Off again: the faded lines come back.
        QTest::mouseClick(s.zen()->flowButton(), Qt::LeftButton);
        QVERIFY(!s.zen()->cubit().state().flowMode);
        QCOMPARE(qRound(s.zenField()->palette().color(QPalette::Text).alphaF() * 100), 10);
        QVERIFY(s.zen()->flowButton()->restingColor() != CurrentTheme::tokens().accent);
    }
}

void TestZenModePanel::flowModeStartsOffAtEveryOpening()
{
    ZenScreen s;
    QVERIFY(s.open("A"));
    QVERIFY(s.openZen());
    QTest::mouseClick(s.zen()->flowButton(), Qt::LeftButton);
    // Flow mode is confirmed to be on before closing; otherwise finding it off in the second panel
    // would prove nothing.
    QCOMPARE(s.zenField()->fader()->dimOpacity(), 0.0);
    QTest::keyClick(s.zenField(), Qt::Key_Escape);
    QTRY_VERIFY(!s.zen());
    QVERIFY(s.openZen());
    QVERIFY(!s.zen()->cubit().state().flowMode);
    QCOMPARE(s.zenField()->fader()->dimOpacity(), 0.1);
}

void TestZenModePanel::resizingOrRethemingKeepsTheCaret()
{
    ZenScreen s;
    QVERIFY(s.open("A"));
    s.screen->editor()->setText(lines(40));
    QVERIFY(s.openZen());
    // characterCount() includes the closing paragraph separator, so the last caret position is one
    // less. For 40 lines the count is 10 × 7 + 30 × 8 = 310 and the end is 309.
    const int end = s.zenField()->document()->characterCount() - 1;
    QCOMPARE(s.caret(), end); // opening puts it at the end
    s.caretAt(20);
    QTest::keyClicks(s.zenField(), QStringLiteral("x"));
    QCOMPARE(s.caret(), 21);

    s.host.window->resize(1200, 800);
    // Compared without waiting: the panel must follow the window's size within the resize call.
    QCOMPARE(s.zen()->size(), QSize(1200, 800));
    QCOMPARE(s.caret(), 21);
    QCOMPARE(QApplication::focusWidget(), s.zenField());
    QVERIFY(s.caretOffMiddle() <= s.zenField()->cursorRect().height());

    CurrentTheme::set(ThemeTokens::dark());
    QCOMPARE(s.caret(), 21);
    QCOMPARE(s.zenField()->fader()->textColour().rgb(), ThemeTokens::dark().text.rgb());
    // The point (5, 100) lies near the left edge, beside the centred column, so it samples the
    // panel's own background and not the text.
    QCOMPARE(s.zen()->grab().toImage().pixelColor(5, 100), ThemeTokens::dark().dialogSurface);
    CurrentTheme::set(ThemeTokens::light());
    QCOMPARE(s.caret(), 21);
    QCOMPARE(s.zen()->grab().toImage().pixelColor(5, 100), ThemeTokens::light().dialogSurface);
    // Typing goes on where the caret stood.
    QTest::keyClicks(s.zenField(), QStringLiteral("y"));
    QCOMPARE(s.pageText().mid(19, 4), QStringLiteral("2xy\n"));
}

void TestZenModePanel::columnWidths_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<int>("column");
    // In a 1022 pixel window the three modes give different widths. At 500 both the default and
    // full modes give the window's width, so the column does not run past the edges.
    QTest::newRow("default") << "default" << 1022 << 636;
    QTest::newRow("unknown is the default") << "huge" << 1022 << 636;
    QTest::newRow("wide") << "wide" << 1022 << 681;
    QTest::newRow("full is the window's width") << "full" << 1022 << 1022;
    QTest::newRow("default in a narrow window") << "default" << 500 << 500;
    QTest::newRow("full in a narrow window") << "full" << 500 << 500;
}

void TestZenModePanel::columnWidths()
{
    QFETCH(QString, mode);
    QFETCH(int, windowWidth);
    QFETCH(int, column);
    // Checks the calculation alone first, then the width the open panel really gets, so a failure
    // tells which of the two is off.
    QCOMPARE(ZenModePanel::editorWidthFor(mode, windowWidth), column);
    ZenScreen s(DesktopSetting{.editorWidth = mode});
    // Resized before the panel opens, so the panel is laid out for this width from the start.
    s.host.window->resize(windowWidth, 640);
    QVERIFY(s.open("A"));
    QVERIFY(s.openZen());
    // Half of an odd remainder cannot be a whole pixel. In the wide row 1022 - 681 leaves 341;
    // with x at 170 the sum below is 1021, one short, which is why a difference of 1 is allowed.
    QCOMPARE(s.zen()->column()->width(), column);
    // Centred, and the corner controls within the window.
    QVERIFY(std::abs(s.zen()->column()->x() * 2 + column - windowWidth) <= 1);
    const QRect corner(s.zen()->ambienceButton()->mapTo(s.zen(), QPoint(0, 0)),
                       s.zen()->ambienceButton()->size());
    QVERIFY(s.zen()->rect().contains(corner));
}

void TestZenModePanel::theWritingLineStaysAtTheMiddle()
{
    ZenScreen s;
    QVERIFY(s.open("A"));
    s.screen->editor()->setText(lines(60));
    QVERIFY(s.openZen());
    const int line = s.zenField()->cursorRect().height();
    // A scroll value above 0 shows that the text is longer than the view, so the middle is reached
    // by scrolling and not because the text happens to fit.
    QVERIFY(s.zenField()->verticalScrollBar()->value() > 0);
    QVERIFY2(s.caretOffMiddle() <= line, qPrintable(QString::number(s.caretOffMiddle())));
    // Each Return adds a line at the end, where the scroll range has to grow before the caret can
    // stay at the middle. The check follows the key at once, with no wait, and allows half a line
    // more than the one at opening.
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(s.zenField(), Qt::Key_Return);
        QVERIFY2(s.caretOffMiddle() <= line + line / 2,
                 qPrintable(QString::number(s.caretOffMiddle())));
    }
    // A short text starts at the middle as well.
    s.caretAt(0);
    // The first line can stand at the middle only if there is room above it, so this covers the
    // start of the text as the loop covers its end.
    QTest::keyClicks(s.zenField(), QStringLiteral("a"));
    QVERIFY(s.caretOffMiddle() <= line);
    // Emptied, the column goes back to the top at once.
    QTest::keyClick(s.zenField(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(s.zenField(), Qt::Key_Delete);
    QCOMPARE(s.pageText(), QString());
    // With the scroll value at 0 the caret is still at the middle, so the room above the text is
    // part of the scrolled content and does not come from the scroll position.
    QCOMPARE(s.zenField()->verticalScrollBar()->value(), 0);
    QVERIFY(s.caretOffMiddle() <= line);
}

// A screen reader reads the zen text as it reads the page editor: by the same
// name and role, its words through the text interface, and as the one thing
// with the keys (the panel hands them to it, and is no focused object itself).
void TestZenModePanel::aScreenReaderFindsTheTextAsInThePageEditor()
{
    ZenScreen s;
    QVERIFY(s.open("A"));
    s.screen->editor()->setText(u"a0041 写作\nb0021 ✍️ 第二行"_qs);
    QVERIFY(s.openZen());
    // The page's field still exists under the panel, so both interfaces can be compared side by
    // side.
    QAccessibleInterface* page = QAccessible::queryAccessibleInterface(s.pageField());
    QAccessibleInterface* zen = QAccessible::queryAccessibleInterface(s.zenField());
    QVERIFY(page && zen);
    QCOMPARE(zen->role(), page->role());
    QCOMPARE(zen->role(), QAccessible::EditableText);
    QCOMPARE(zen->text(QAccessible::Name), page->text(QAccessible::Name));
    QCOMPARE(zen->text(QAccessible::Name), UxLocalizations().editor());
    QAccessibleTextInterface* text = zen->textInterface();
    QVERIFY(text);
    // A line break is the paragraph separator of Qt's text.
    QCOMPARE(text->text(0, text->characterCount()).replace(QChar::ParagraphSeparator, u'\n'),
             u"a0041 写作\nb0021 ✍️ 第二行"_qs);
    // Written on through the input method, as CJK text comes.
    QInputMethodEvent commit;
    // The commit goes in at the caret, which opening left at the end; that is why the text is
    // expected to end with it.
    commit.setCommitString(u" 完"_qs);
    QApplication::sendEvent(s.zenField(), &commit);
    QVERIFY(text->text(0, text->characterCount()).endsWith(u"第二行 完"_qs));
    QVERIFY(zen->state().focused);

    // Whatever in the zen layer says it has the keys is the text or lies within it.
    QAccessibleInterface* layer =
        QAccessible::queryAccessibleInterface(s.host.host->layers().last());
    // Walks the accessible tree breadth first from the zen layer: each object is taken from the
    // front and its children are added at the back, until none are left.
    QList<QAccessibleInterface*> walk{layer};
    while (!walk.isEmpty()) {
        QAccessibleInterface* next = walk.takeFirst();
        if (next->state().focused) {
            // The result is null for an accessible object that is not backed by a widget. Such an
            // object fails the check if it claims the focus.
            QWidget* widget = qobject_cast<QWidget*>(next->object());
            QVERIFY2(widget && (widget == s.zenField() || s.zenField()->isAncestorOf(widget)),
                     qPrintable(next->text(QAccessible::Name)));
        }
        for (int i = 0; i < next->childCount(); ++i)
            walk << next->child(i);
    }
}

void TestZenModePanel::ambienceButton()
{
    ZenScreen s;
    QVERIFY(s.open("A"));
    QVERIFY(s.openZen());
    HoverIconButton* ambience = s.zen()->ambienceButton();
    QVERIFY(ambience->restingColor() != CurrentTheme::tokens().accent);
    QTest::mouseClick(ambience, Qt::LeftButton);
    QCOMPARE(s.soundDialogs, 1);
    // The dialog turned the sounds on and closed: the button follows.
    s.soundOn = true;
    // Setting soundOn does not tell the button anything by itself. Any dialog shown over the panel
    // and dismissed will do as the signal to read the state again, so a plain widget stands in for
    // the sound dialog.
    auto* other = new QWidget;
    other->resize(100, 100);
    QVERIFY(StyledDialog::show(other));
    StyledDialog::dismiss();
    // Waits until the panel's layer is the only one left; the colour is compared after that, when
    // the dialog is gone.
    QTRY_COMPARE(s.host.openLayers(), 1);
    QCOMPARE(ambience->restingColor(), CurrentTheme::tokens().accent);
    // Without a hook the button does nothing.
    ZenModePanel bare({.content = u"x"_qs});
    // This panel is built directly, without a host or hooks. The click must neither crash on the
    // empty function nor raise the count, which stays at 1 from the earlier click.
    QTest::mouseClick(bare.ambienceButton(), Qt::LeftButton);
    QCOMPARE(s.soundDialogs, 1);
}

void TestZenModePanel::everyControlHasANameAndARole()
{
    ZenScreen s;
    QVERIFY(s.open("A"));
    QVERIFY(s.openZen());
    // Takes four names in a fixed order: flow toggle, close, ambience, and the layer itself at
    // index 3. The first three match the order of the button list, so the two must change
    // together.
    const auto check = [&](const QStringList& names) {
        QList<HoverIconButton*> buttons = {s.zen()->flowButton(), s.zen()->closeButton(),
                                           s.zen()->ambienceButton()};
        for (qsizetype i = 0; i < buttons.size(); ++i) {
            // The flow toggle is on or off, as a check box is.
            QCOMPARE(roleOf(buttons[i]), i == 0 ? QAccessible::CheckBox : QAccessible::Button);
            QCOMPARE(nameOf(buttons[i]), names[i]);
            QCOMPARE(buttons[i]->toolTip(), names[i]);
        }
        QVERIFY(!nameOf(s.zenField()).isEmpty());
        QCOMPARE(roleOf(s.zenField()), QAccessible::EditableText);
        // Only the end of the name is compared, so the words around the number may differ between
        // languages, but the number must come last.
        QVERIFY(nameOf(s.zen()->wordCount())
                    .endsWith(QString::number(s.zen()->wordCount()->count())));
        QCOMPARE(nameOf(s.host.host->layers().last()), names[3]);
    };
    check({u"Toggle Flow Mode"_qs, u"Close"_qs, u"Sound Effect"_qs, u"Zen Mode"_qs});
    // The flow toggle tells its state.
    QAccessibleInterface* flow = QAccessible::queryAccessibleInterface(s.zen()->flowButton());
    // The interface is fetched once and kept over both clicks, so its state must be read live from
    // the button and not fixed when it was created.
    QVERIFY(flow->state().checkable);
    QVERIFY(!flow->state().checked);
    QTest::mouseClick(s.zen()->flowButton(), Qt::LeftButton);
    QVERIFY(s.zen()->cubit().state().flowMode);
    QVERIFY(flow->state().checked);
    QTest::mouseClick(s.zen()->flowButton(), Qt::LeftButton);
    QVERIFY(!s.zen()->cubit().state().flowMode);
    QVERIFY(!flow->state().checked);
    // The strings are loaded before the event is sent, so that the panel finds the new ones when
    // it handles the change. The buttons, tool tips, word count and layer must all follow without
    // a new opening.
    UxLocalizations::load(UxLocale{.languageCode = u"zh"_qs, .countryCode = u"CN"_qs});
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(s.zen(), &change);
    check({u"切换流模式"_qs, u"关闭"_qs, u"音效"_qs, u"Zen模式"_qs});
    // The loaded language is shared by the whole process, so English is put back for whatever runs
    // next.
    UxLocalizations::load(UxLocale{.languageCode = u"en"_qs, .countryCode = u"US"_qs});
}

// Supplies main() with an application object and runs the slots. The moc file is included after it
// because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(TestZenModePanel)
#include "tst_zen_mode_panel.moc"
