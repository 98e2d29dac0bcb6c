#include "../editor/editor_test_support.h"
#include "app/features/writing/page_tree_model.h"
#include "app/features/writing/pages/writing_screen.h"
#include "app/features/writing/widgets/page_tree_view.h"
#include "app/widgets/buttons/loading_elevated_button.h"
#include "data/datasources/local/key_value_store.h"
#include "data/datasources/local/preferences_data_source.h"
#include "data/reposities/profile_reposity_impl.h"
#include "data/reposities/sync_reposity_impl.h"
#include "platform/secrets/memory_secret_store.h"
#include "support/app/sync_harness.h"
#include "workspace_fixture.h"
#include "writing_screen_fixture.h"

#include "app/core/timing/delays.h"
#include "app/features/editor/tarneditor.h"
#include "app/features/editor/tarneditor_body.h"
#include "app/features/writing/pending_page_save.h"
#include "app/features/writing/widgets/page_tree_actions.h"
#include "app/l10n/message_text.h"
#include "app/widgets/controls/adjustable_scroll.h"
#include "app/widgets/dialog/styled_dialog.h"
#include "core/utils/helper.h"
#include "data/datasources/local/local_database.h"
#include "support/refusing_vfs.h"
#include "support/task_wait.h"

#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>

#include <csignal>

using testsupport::Screen;
using testsupport::SyncedScreen;
using testsupport::typeOnWindow;
using testsupport::Workspace;

class TestWritingScreen : public QObject {
    Q_OBJECT

  private slots:
    // Every connection runs on a file system that refuses writes on demand.
    void initTestCase() { testsupport::RefusingVfs::install(); }
    void cleanup()
    {
        testsupport::RefusingVfs::install().setMode(testsupport::RefusingVfs::Mode::pass);
    }
    void firstLoadOpensTheMostRecentPage();
    void titleRules_data();
    void titleRules();
    void openingAndClickingChangeNothing();
    void editorWidths_data();
    void editorWidths();
    void editorPanelStaysCentredInAWideWindow();
    void newPageShortcut_data();
    void newPageShortcut();
    void typingFollowsItsOwnPage_data();
    void typingFollowsItsOwnPage();
    void downloadOffer_data();
    void downloadOffer();
    void deletingTheOpenPageShowsTheEmptyPicture();
    void aStoredTitleWithSpacesIsSavedTrimmedOnce();
    void aFailedLoadOffersTheRetry();
    void aSyncReloadsTheOpenPage_data();
    void aSyncReloadsTheOpenPage();
    void keysTypedRightAfterAReloadLandWhereTheyWent_data();
    void keysTypedRightAfterAReloadLandWhereTheyWent();
    void theTreeKeepsTheKeysThroughAReload_data();
    void theTreeKeepsTheKeysThroughAReload();
    void aSyncThatChangedNoTextKeepsTheEditor();
    void unsentTextKeptAsVersionIsToldOnce();
    void aPullThatTakesAwayShownTextIsTold_data();
    void aPullThatTakesAwayShownTextIsTold();
    void anOpenPageDeletedElsewhereClosesAndKeepsItsText_data();
    void anOpenPageDeletedElsewhereClosesAndKeepsItsText();
    void aBlankLineTypedAtTheEndIsStored_data();
    void aBlankLineTypedAtTheEndIsStored();
    void typingIsStoredOnceItPauses();
    void aDroppedTextFileKeepsTheTextItReplaces();
    void anUndoOrRedoAtTheEndIsStored_data();
    void anUndoOrRedoAtTheEndIsStored();
    void whatReadsOrLeavesThePageStoresItFirst_data();
    void whatReadsOrLeavesThePageStoresItFirst();
    void aFailedSaveIsShownOnceAndItsTextKept();
    void aRefusingStoreIsShownUntilASaveSucceeds_data();
    void aRefusingStoreIsShownUntilASaveSucceeds();
    void aRefusedEditFromElsewhereIsToasted();
    void quickSwitchesWhileASaveRunsKeepEachTextInItsPage();
    void typingReachesTheStoreWithinTheBoundWithRealWaits();
    void theEditorTakesTheFocusWhenAPageShows();
    void theTextSurvivesTheProcessBeingEnded_data();
    void theTextSurvivesTheProcessBeingEnded();
};

void TestWritingScreen::firstLoadOpensTheMostRecentPage()
{
    Screen s;
    // D was seeded last: it is the most recently edited.
    QCOMPARE(s.openId(), QStringLiteral("D"));
    QCOMPARE(s.screen->bodyState(), QStringLiteral("editor"));
    QCOMPARE(s.screen->titleField()->text(), QStringLiteral("D"));
    QCOMPARE(s.editor()->toPlainText(), QStringLiteral("d0"));
    QCOMPARE(s.panel->model()->selectedKey(), QStringLiteral("D"));

    // A writer without pages gets a first story and page.
    Screen empty(std::nullopt, false);
    QCOMPARE(empty.screen->bodyState(), QStringLiteral("editor"));
    const auto made = empty.f.page(empty.openId());
    QVERIFY(made);
    QCOMPARE(made->title, UxLocalizations().untitledPage());
}

void TestWritingScreen::titleRules_data()
{
    QTest::addColumn<QString>("typed"); // replaces the title "D"; "" clears it
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("field");

    QTest::newRow("cleared: the untitled text") << "" << UxLocalizations().untitledPage() << "";
    QTest::newRow("trailing spaces: nothing") << "D  "
                                              << "D"
                                              << "D  ";
    QTest::newRow("a letter: the trimmed title") << " Dx "
                                                 << "Dx"
                                                 << " Dx ";
}

void TestWritingScreen::titleRules()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, field);
    Screen s;
    const auto before = s.f.page("D");
    s.f.clock.advanceMs(5000);
    QLineEdit* title = s.screen->titleField();
    title->setFocus();
    title->selectAll();
    if (typed.isEmpty())
        QTest::keyClick(title, Qt::Key_Backspace);
    else
        QTest::keyClicks(title, typed);
    QVERIFY(s.settle());

    const auto after = s.f.page("D");
    QCOMPARE(after->title, stored);
    QCOMPARE(title->text(), field);
    QCOMPARE(after->content, QStringLiteral("d0"));
    // Nothing saved at all when nothing changed.
    QCOMPARE(after->updated == before->updated, stored == "D");
}

void TestWritingScreen::openingAndClickingChangeNothing()
{
    Screen s;
    const auto a = s.f.page("A");
    const auto d = s.f.page("D");
    s.f.clock.advanceMs(5000);
    s.open("A");
    QCOMPARE(s.screen->bodyState(), QStringLiteral("editor"));
    QTest::mouseClick(s.editor()->viewport(), Qt::LeftButton);
    QTest::mouseClick(s.screen->titleField(), Qt::LeftButton);
    s.clickRow("B");
    QVERIFY(s.settle());
    s.clickRow("A");
    QVERIFY(s.settle());
    QCOMPARE(s.openId(), QStringLiteral("A"));
    for (const auto& [id, before] : {std::pair{"A", a}, std::pair{"D", d}}) {
        const auto after = s.f.page(id);
        QCOMPARE(after->title, before->title);
        QCOMPARE(after->content, before->content);
        QCOMPARE(after->syncStatus, before->syncStatus);
        QCOMPARE(after->updated, before->updated);
    }
}

void TestWritingScreen::editorWidths_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("window");
    // The writing screen's own width: the window's, or less the side menu.
    QTest::addColumn<int>("screenWidth");
    // The width the setting asks for, taken from the window.
    QTest::addColumn<int>("width");
    // Whether that width fits beside the tool column.
    QTest::addColumn<bool>("fits");
    QTest::newRow("default") << "default" << 1022 << 1022 << 636 << true;
    QTest::newRow("wide") << "wide" << 1022 << 1022 << 681 << true;
    QTest::newRow("full") << "full" << 1022 << 1022 << 942 << true;
    QTest::newRow("default in a narrow window") << "default" << 500 << 500 << 500 << false;
    QTest::newRow("wide beside the side menu") << "wide" << 1022 << 742 << 681 << true;
    QTest::newRow("full beside the side menu") << "full" << 1022 << 742 << 942 << false;
    QTest::newRow("wide beside the side menu, narrow window")
        << "wide" << 900 << 620 << 600 << false;
    QTest::newRow("full beside the side menu, wide window")
        << "full" << 1920 << 1640 << 1840 << false;
}

void TestWritingScreen::editorWidths()
{
    QFETCH(QString, mode);
    QFETCH(int, window);
    QFETCH(int, screenWidth);
    QFETCH(int, width);
    QFETCH(bool, fits);
    Screen s(DesktopSetting{.editorWidth = mode});
    QCOMPARE(s.screen->editorWidthFor(window), width);
    s.host.window->resize(window, 640);
    s.screen->resize(screenWidth, 640);
    QCoreApplication::processEvents();
    const QWidget* panel = s.screen->editorPanel();
    const auto* tools = s.screen->findChild<QWidget*>(QStringLiteral("toolColumn"));
    QVERIFY(tools);
    if (fits) {
        QCOMPARE(panel->width(), width);
    } else {
        // As wide as the room beside the tool column allows, and no wider.
        QVERIFY(panel->width() < width);
        QCOMPARE(panel->width() + tools->width(), screenWidth);
    }
    // No text under the tool column, and every tool in sight.
    const auto nothingHidden = [&] {
        const int panelRight = panel->mapTo(s.screen, QPoint(panel->width(), 0)).x();
        if (panelRight > tools->mapTo(s.screen, QPoint(0, 0)).x())
            return false;
        if (tools->width() < tools->sizeHint().width())
            return false;
        for (const QWidget* tool : tools->findChildren<QWidget*>()) {
            const QRect inScreen(tool->mapTo(s.screen, QPoint(0, 0)), tool->size());
            if (!QRect(0, 0, screenWidth, 640).contains(inScreen))
                return false;
        }
        return true;
    };
    QVERIFY(nothingHidden());
    // A word count that grows wider in the tight column makes its own room.
    auto* count = tools->findChild<WordCountText*>(QStringLiteral("wordCount"));
    QVERIFY(count);
    count->updateWordCount(QString(1234567, QChar(0x4E00)));
    QCOMPARE(count->count(), 1234567);
    QTRY_VERIFY(nothingHidden());
}

void TestWritingScreen::editorPanelStaysCentredInAWideWindow()
{
    Screen s(DesktopSetting{.editorWidth = "default"});
    s.host.window->resize(1920, 1080);
    s.screen->resize(1920, 1080);
    QCoreApplication::processEvents();
    const QWidget* panel = s.screen->editorPanel();
    const int left = panel->mapTo(s.screen, QPoint(0, 0)).x();
    const int right = s.screen->width() - (left + panel->width());
    QCOMPARE(panel->width(), 636);
    QVERIFY2(qAbs(left - right) <= 2, qPrintable(QStringLiteral("%1 | %2").arg(left).arg(right)));
}

void TestWritingScreen::newPageShortcut_data()
{
    QTest::addColumn<bool>("fromTitle");
    QTest::newRow("from the editor") << false;
    QTest::newRow("from the title") << true;
}

void TestWritingScreen::newPageShortcut()
{
    QFETCH(bool, fromTitle);
    Screen s;
    s.open("A");
    QWidget* focus = fromTitle ? static_cast<QWidget*>(s.screen->titleField()) : s.editor();
    focus->setFocus();
    QTest::keyClick(focus, Qt::Key_N, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY(s.settle());

    const QString made = s.openId();
    QVERIFY(made != "A");
    const auto stored = s.f.page(made);
    QVERIFY(stored);
    QCOMPARE(stored->title, UxLocalizations().untitledPage());
    QCOMPARE(stored->story->id, QStringLiteral("s1"));
    QVERIFY(stored->parent->id.isEmpty());
    QCOMPARE(s.panel->model()->selectedKey(), made);
    QCOMPARE(s.screen->bodyState(), QStringLiteral("editor"));
    QTRY_VERIFY(s.toasts.contains(UxLocalizations().addSuccess()));
}

void TestWritingScreen::typingFollowsItsOwnPage_data()
{
    QTest::addColumn<bool>("downloadBetween");
    QTest::newRow("a switch") << false;
    QTest::newRow("a switch with a download in between") << true;
}

void TestWritingScreen::typingFollowsItsOwnPage()
{
    QFETCH(bool, downloadBetween);
    Screen s;
    s.open("A");
    s.typeInEditor("1");
    // Page B is clicked while the save of A and perhaps a download are on their way.
    if (downloadBetween) {
        s.remote.gate.close();
        s.panel->pressButton("C");
    }
    s.clickRow("B");
    // The download still waits: only B's own load is awaited.
    QTRY_COMPARE(s.openId(), QStringLiteral("B"));
    QTRY_COMPARE(s.screen->bodyState(), QStringLiteral("editor"));
    QCOMPARE(s.editor()->toPlainText(), QStringLiteral("b0"));
    s.typeInEditor("2");
    if (downloadBetween)
        s.remote.gate.open();
    QVERIFY(s.settle());

    QCOMPARE(s.f.page("A")->content, QStringLiteral("a01"));
    QCOMPARE(s.f.page("B")->content, QStringLiteral("b02"));
    if (downloadBetween)
        QCOMPARE(s.f.page("C")->content, QStringLiteral("from the account"));
}

void TestWritingScreen::downloadOffer_data()
{
    QTest::addColumn<bool>("online");
    QTest::newRow("online: downloaded and shown") << true;
    QTest::newRow("offline: refused") << false;
}

void TestWritingScreen::downloadOffer()
{
    QFETCH(bool, online);
    Screen s;
    s.online = online;
    s.open("C");
    QCOMPARE(s.screen->bodyState(), QStringLiteral("download"));
    QVERIFY(s.screen->bodyButton());
    s.screen->bodyButton()->press();
    QVERIFY(s.settle());
    if (!online) {
        QCOMPARE(s.screen->bodyState(), QStringLiteral("download"));
        QVERIFY(!s.screen->bodyButton()->isLoading());
        QTRY_VERIFY(s.toasts.contains(UxLocalizations().deviceOffline()));
        return;
    }
    QCOMPARE(s.screen->bodyState(), QStringLiteral("editor"));
    QCOMPARE(s.editor()->toPlainText(), QStringLiteral("from the account"));
    QCOMPARE(s.f.page("C")->syncStatus, SyncItemStatus::synced);
}

void TestWritingScreen::deletingTheOpenPageShowsTheEmptyPicture()
{
    Screen s;
    s.open("A");
    s.writing.add(WritingItemDeleted{.id = "s1", .type = WritingItemType::story});
    QVERIFY(s.settle());
    QCOMPARE(s.screen->bodyState(), QStringLiteral("empty"));
}

void TestWritingScreen::aStoredTitleWithSpacesIsSavedTrimmedOnce()
{
    Screen s;
    s.f.seed(testsupport::PageSeed{
        .id = "T", .story = "s1", .order = 9, .title = " T ", .content = "t"});
    s.open("T");
    QCOMPARE(s.screen->titleField()->text(), QStringLiteral(" T "));
    QCOMPARE(s.f.page("T")->title, QStringLiteral("T"));
    QCOMPARE(s.f.page("T")->content, QStringLiteral("t"));
}

void TestWritingScreen::aFailedLoadOffersTheRetry()
{
    Screen s;
    s.writing.add(PageFetched{.pageId = "missing"});
    QVERIFY(s.settle());
    QCOMPARE(s.screen->bodyState(), QStringLiteral("loadFail"));
    // The retry runs the first load again: the most recent page, not the failed one.
    s.screen->bodyButton()->press();
    QVERIFY(s.settle());
    QCOMPARE(s.screen->bodyState(), QStringLiteral("editor"));
    QCOMPARE(s.openId(), QStringLiteral("D"));
    QCOMPARE(s.editor()->toPlainText(), QStringLiteral("d0"));
}

void TestWritingScreen::aSyncReloadsTheOpenPage_data()
{
    // The editor holds "a012"; a selection from `anchor` to `caret`.
    QTest::addColumn<QString>("pulled");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("anchorAfter");
    QTest::addColumn<int>("caretAfter");
    // Whether "a012" went from the screen, which the writer is told.
    QTest::addColumn<bool>("told");
    QTest::newRow("text inserted before the caret at the end")
        << "AHEAD a012" << 4 << 4 << 10 << 10 << false;
    QTest::newRow("text inserted before a caret in the middle")
        << "AHEAD a012" << 2 << 2 << 8 << 8 << false;
    QTest::newRow("text added after the caret") << "a012 tail" << 2 << 2 << 2 << 2 << false;
    QTest::newRow("a selection across text inserted in it")
        << "a0 AHEAD 12" << 1 << 4 << 1 << 11 << false;
    QTest::newRow("the text around the caret replaced") << "ab" << 3 << 3 << 2 << 2 << true;
    QTest::newRow("the whole text replaced")
        << "the account's longer text" << 2 << 2 << 25 << 25 << true;
}

// A pull that changed the open page puts its text into the editor, the
// caret and the selection at their place in the text; the next keystroke
// saves onto the pulled text.
void TestWritingScreen::aSyncReloadsTheOpenPage()
{
    QFETCH(QString, pulled);
    QFETCH(int, anchor);
    QFETCH(int, caret);
    QFETCH(int, anchorAfter);
    QFETCH(int, caretAfter);
    QFETCH(bool, told);
    SyncedScreen s;
    QVERIFY(s.open("A"));
    s.typeInEditor("12");
    QVERIFY(s.settle());
    QCOMPARE(s.f.page("A")->content, u"a012");
    selectRange(s.editor(), anchor, caret);

    s.pull("A", pulled, "A from the account");
    s.applied({"A", "B"});
    QTRY_COMPARE(s.editor()->toPlainText(), pulled);
    QCOMPARE(s.screen->titleField()->text(), u"A from the account");
    QCOMPARE(s.editor()->textCursor().anchor(), anchorAfter);
    QCOMPARE(s.editor()->textCursor().position(), caretAfter);
    QCOMPARE(s.writing.state().currentPage.content, pulled);
    QTRY_COMPARE(s.toasts, told ? QStringList{UxLocalizations().shownTextReplacedElsewhere()}
                                : QStringList{});
    // Nothing was saved by the reload itself.
    QCOMPARE(s.f.page("A")->syncStatus, SyncItemStatus::synced);

    QTest::keyClicks(s.editor(), "x");
    QVERIFY(s.settle());
    QString expected = pulled;
    expected.replace(std::min(anchorAfter, caretAfter), std::abs(caretAfter - anchorAfter),
                     u"x"_qs);
    QCOMPARE(s.f.page("A")->content, expected);
    QCOMPARE(s.f.page("A")->title, u"A from the account");
}

void TestWritingScreen::keysTypedRightAfterAReloadLandWhereTheyWent_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("pulled");
    QTest::addColumn<int>("caret");
    // When "xy" is typed: once the reload shows; while the pull is applied
    // (the keys wait in the event queue); or while the reload waits for its
    // read of the store: typed then, or handed over to the window as the
    // store answers (they come after the page is taken).
    QTest::addColumn<QString>("when");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("title");
    // Whether "a01" went from the screen, which the writer is told.
    QTest::addColumn<bool>("told");
    const QString pulled = QStringLiteral("the account's text");
    const QString title = QStringLiteral("A from the account");
    QTest::newRow("editor, caret in the text") << "editor"
                                               << "AHEAD a01" << 1 << "shown"
                                               << "AHEAD axy01" << title << false;
    QTest::newRow("editor, caret past the new end") << "editor"
                                                    << "ab" << 3 << "shown"
                                                    << "abxy" << title << true;
    // The key typed before the reload reached the other machine, which wrote
    // before it; or it had not, and the pulled text lacks it.
    QTest::newRow("editor, the key before in the pulled text") << "editor"
                                                               << "AHEAD a01" << 3 << "shown"
                                                               << "AHEAD a01xy" << title << false;
    QTest::newRow("editor, the key before not in the pulled text") << "editor"
                                                                   << "AHEAD a0" << 3 << "shown"
                                                                   << "AHEAD a0xy" << title << true;
    QTest::newRow("editor, keys queued during the pull, caret at the end")
        << "editor"
        << "AHEAD a01" << 3 << "queued"
        << "AHEAD a01xy" << title << false;
    QTest::newRow("editor, keys queued during the pull, caret in the text")
        << "editor"
        << "AHEAD a01" << 1 << "queued"
        << "AHEAD axy01" << title << false;
    // The title's caret keeps its place in the words too.
    QTest::newRow("title field") << "title" << pulled << 1 << "shown" << pulled
                                 << "Axy from the account" << true;
    for (const char* when : {"before the read", "as the read answers"}) {
        QTest::addRow("editor, keys %s, caret at the end", when)
            << "editor"
            << "AHEAD a01" << 3 << when << "AHEAD a01xy" << title << false;
        QTest::addRow("editor, keys %s, caret in the text", when)
            << "editor"
            << "AHEAD a01" << 1 << when << "AHEAD axy01" << title << false;
        QTest::addRow("editor, keys %s, the shown text written over", when)
            << "editor"
            << "ab" << 3 << when << "abxy" << title << true;
        // As a caret after the old title's end stands before what the other
        // machine added to it.
        QTest::addRow("title field, keys %s", when)
            << "title" << pulled << 1 << when << pulled << "Axy from the account" << true;
    }
}

// A reload of the open page leaves the keys where the writer was typing:
// the keys typed around it, also while it waits for the store, reach the
// page (and the store) at the caret, and the next ones follow with no click
// into the text first; a writer in another field stays there.
void TestWritingScreen::keysTypedRightAfterAReloadLandWhereTheyWent()
{
    QFETCH(QString, focus);
    QFETCH(QString, pulled);
    QFETCH(int, caret);
    QFETCH(QString, when);
    QFETCH(QString, content);
    QFETCH(QString, title);
    QFETCH(bool, told);
    SyncedScreen s;
    QVERIFY(s.open("A"));
    typeOnWindow(s.host, "1");
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(s.editor()));
    QVERIFY(s.settle());
    QCOMPARE(s.f.page("A")->content, u"a01");
    QTextCursor cursor = s.editor()->textCursor();
    cursor.setPosition(caret);
    s.editor()->setTextCursor(cursor);
    if (focus == u"title")
        s.screen->titleField()->setFocus();
    const auto typing = [&] {
        return focus == u"title" ? static_cast<QWidget*>(s.screen->titleField())
                                 : static_cast<QWidget*>(s.editor());
    };

    // Pressed while something else runs: the window gets them after it.
    const auto postKeys = [&] {
        for (const char key : {'x', 'y'}) {
            const int code = Qt::Key_A + (key - 'a');
            const QString text(QChar::fromLatin1(key));
            for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
                QCoreApplication::postEvent(s.host.window->windowHandle(),
                                            new QKeyEvent(type, code, Qt::NoModifier, text));
        }
    };
    if (when == u"queued")
        postKeys(); // while the pull's reply is read
    const bool held = when.contains(u"the read");
    if (held) {
        // Only what stores the page on purpose does so, never a pause in
        // typing, which comes long after a read of the store.
        s.holdSaves();
        s.remote.readsBeforeHold = 0;
    }
    s.pull("A", pulled, "A from the account");
    s.applied({"A"});
    if (held) {
        QTRY_COMPARE(s.remote.readGate.waiting(), size_t(1));
        if (when == u"before the read")
            typeOnWindow(s.host, "xy");
        else
            postKeys();
        s.remote.readGate.open();
    }
    if (when == u"shown") {
        QTRY_COMPARE(s.editor()->toPlainText(), pulled);
        QCOMPARE(QApplication::focusWidget(), typing());
        typeOnWindow(s.host, "xy");
    }
    QTRY_COMPARE(s.editor()->toPlainText(), content);
    QTRY_COMPARE(s.screen->titleField()->text(), title);
    QCOMPARE(QApplication::focusWidget(), typing());
    testsupport::waitFor(s.writing.flushPendingSave());
    QVERIFY(s.settle());
    QCOMPARE(s.f.page("A")->content, content);
    QCOMPARE(s.f.page("A")->title, title);
    QTRY_COMPARE(s.toasts, told ? QStringList{UxLocalizations().shownTextReplacedElsewhere()}
                                : QStringList{});
}

void TestWritingScreen::theTreeKeepsTheKeysThroughAReload_data()
{
    QTest::addColumn<QString>("pulled"); // none: the pull left the page as it was
    QTest::addColumn<bool>("reopened");  // Enter on the open page's row after it
    QTest::newRow("a pull that changed the page") << "the account's text" << false;
    QTest::newRow("a pull that changed nothing") << "" << false;
    QTest::newRow("a pull that changed the page, then Enter on its row")
        << "the account's text" << true;
    QTest::newRow("a pull that changed nothing, then Enter on its row") << "" << true;
}

// A reload of the open page while the writer walks the tree leaves the keys
// in the tree, so the Space that follows reaches no text; opening the page
// from the tree afterwards gives its text the keys, as any opening does.
void TestWritingScreen::theTreeKeepsTheKeysThroughAReload()
{
    QFETCH(QString, pulled);
    QFETCH(bool, reopened);
    SyncedScreen s;
    QVERIFY(s.open("A"));
    s.host.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(s.host.window.get()));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(s.editor()));
    QTreeView* tree = s.panel->tree();
    tree->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(tree));
    QCOMPARE(tree->currentIndex().data(PageTreeModel::KeyRole).toString(), u"A");

    if (!pulled.isEmpty())
        s.pull("A", pulled, "A");
    s.applied({"A"});
    const QString shown = pulled.isEmpty() ? u"a0"_qs : pulled;
    QTRY_COMPARE(s.editor()->toPlainText(), shown);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(tree));
    typeOnWindow(s.host, " ");
    QVERIFY(s.settle());
    QCOMPARE(s.editor()->toPlainText(), shown);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(tree));
    if (!reopened)
        return;
    QTest::keyClick(s.host.window->windowHandle(), Qt::Key_Return);
    QVERIFY(s.settle());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(s.editor()));
    typeOnWindow(s.host, "x");
    QCOMPARE(s.editor()->toPlainText(), shown + u"x"_qs);
}

// An acknowledgement or a pull that left the text as it is does not rebuild
// the editor (its undo history and caret stay), nor does a change to a page
// that is not open.
void TestWritingScreen::aSyncThatChangedNoTextKeepsTheEditor()
{
    SyncedScreen s;
    QVERIFY(s.open("A"));
    s.typeInEditor("1");
    QVERIFY(s.settle());
    QTextEdit* editor = s.editor();
    s.pull("A", "a01", "A");
    s.applied({"A"});
    QCOMPARE(s.editor(), editor);
    QCOMPARE(s.writing.state().currentPage.syncStatus, SyncItemStatus::synced);

    s.pull("B", "b from the account", "B");
    s.applied({"B"}, {"B"});
    QCOMPARE(s.editor(), editor);
    QCOMPARE(s.editor()->toPlainText(), u"a01");
    QCOMPARE(s.toasts, QStringList());
}

void TestWritingScreen::unsentTextKeptAsVersionIsToldOnce()
{
    SyncedScreen s;
    QVERIFY(s.open("A"));
    s.pull("A", "the account's text", "A");
    s.applied({"A", "B"}, {"A", "B"});
    QTRY_COMPARE(s.editor()->toPlainText(), u"the account's text");
    QTRY_COMPARE(s.toasts, QStringList{UxLocalizations().shownTextReplacedElsewhere()});
    QTest::qWait(50);
    QCOMPARE(s.toasts.size(), 1);
}

void TestWritingScreen::aPullThatTakesAwayShownTextIsTold_data()
{
    QTest::addColumn<QString>("pulled"); // over "a0 seen"
    QTest::addColumn<bool>("sent");      // the account had "a0 seen" before
    QTest::addColumn<bool>("told");
    QTest::newRow("words added after") << "a0 seen, and more" << true << false;
    QTest::newRow("words added before") << "First a0 seen" << true << false;
    QTest::newRow("words added inside") << "a0 was seen" << true << false;
    QTest::newRow("words added before and after") << "So a0 seen here" << false << false;
    QTest::newRow("a word taken out") << "a0" << true << true;
    QTest::newRow("a letter written over") << "a0 seem" << true << true;
    QTest::newRow("written over, sent") << "the other machine's text" << true << true;
    QTest::newRow("written over, unsent") << "the other machine's text" << false << true;
    QTest::newRow("emptied") << "" << true << true;
}

// A pull that takes away any of the text the editor showed, sent or not,
// says so and where that text is kept; one that only adds to it says
// nothing.
void TestWritingScreen::aPullThatTakesAwayShownTextIsTold()
{
    QFETCH(QString, pulled);
    QFETCH(bool, sent);
    QFETCH(bool, told);
    SyncedScreen s;
    QVERIFY(s.open("A"));
    s.typeInEditor(" seen");
    QVERIFY(s.settle());
    if (sent) {
        PageModel acknowledged = *s.f.page("A");
        acknowledged.syncStatus = SyncItemStatus::synced;
        s.f.db->write([&] { s.f.db->pages().put(acknowledged); });
    }
    s.pull("A", pulled, "A");
    s.applied({"A"}, sent ? QStringList() : QStringList{"A"});
    QTRY_COMPARE(s.editor()->toPlainText(), pulled);
    QVERIFY(s.settle());
    const QStringList expected =
        told ? QStringList{UxLocalizations().shownTextReplacedElsewhere()} : QStringList();
    QTRY_COMPARE(s.toasts, expected);
}

void TestWritingScreen::anOpenPageDeletedElsewhereClosesAndKeepsItsText_data()
{
    QTest::addColumn<bool>("elsewhere"); // else deleted from this tree
    QTest::addColumn<bool>("lastKeysStored");
    QTest::newRow("deleted elsewhere") << true << true;
    QTest::newRow("deleted elsewhere, the last keys not stored yet") << true << false;
    QTest::newRow("deleted here, the account's echo") << false << true;
}

// A pull that takes the open page into the recycle bin closes its editor as
// a deletion here does, and says so once; every key typed is in the page in
// the bin, none of them takes it out again.
void TestWritingScreen::anOpenPageDeletedElsewhereClosesAndKeepsItsText()
{
    QFETCH(bool, elsewhere);
    QFETCH(bool, lastKeysStored);
    SyncedScreen s;
    QVERIFY(s.open("A"));
    s.typeInEditor(" kept");
    QVERIFY(s.settle());
    if (!lastKeysStored) {
        s.holdSaves();
        QTest::keyClicks(s.editor(), " late");
    }
    if (!elsewhere)
        s.writing.add(WritingItemDeleted{.id = "A", .type = WritingItemType::page});
    testsupport::waitFor(s.f.pages.deleteMany({"A"}, true));
    s.applied({"A"});
    QTRY_COMPARE(s.screen->bodyState(), QStringLiteral("empty"));
    QVERIFY(s.settle());
    testsupport::waitFor(s.writing.flushPendingSave());
    const std::optional<PageModel> binned = s.f.page("A");
    QVERIFY(binned);
    QCOMPARE(binned->status, -1);
    QCOMPARE(binned->content, lastKeysStored ? u"a0 kept"_qs : u"a0 kept late"_qs);
    const QStringList expected =
        elsewhere ? QStringList{UxLocalizations().openPageDeletedElsewhere()} : QStringList();
    QTRY_COMPARE(s.toasts, expected);
}

// A blank line between paragraphs, typed at the end of the page, reaches
// the stored page as the writer sees it.
void TestWritingScreen::aBlankLineTypedAtTheEndIsStored_data()
{
    QTest::addColumn<bool>("autoIndent");
    QTest::addColumn<QString>("stored");
    const QString indent(8, u' ');
    QTest::newRow("auto-indent off") << false << QStringLiteral("a0x\n\ny");
    QTest::newRow("auto-indent on")
        << true << QStringLiteral("a0x\n") + indent + u'\n' + indent + u'y';
}

void TestWritingScreen::aBlankLineTypedAtTheEndIsStored()
{
    QFETCH(bool, autoIndent);
    QFETCH(QString, stored);
    Screen s(DesktopSetting{.isAutoIndent = autoIndent});
    s.open("A");
    s.typeInEditor("x");
    QTest::keyClick(s.editor(), Qt::Key_Return);
    QTest::keyClick(s.editor(), Qt::Key_Return);
    QTest::keyClicks(s.editor(), "y");
    QCOMPARE(s.screen->editor()->getContent(), stored);
    QTRY_COMPARE(s.f.page("A")->content, stored);
}

void TestWritingScreen::typingIsStoredOnceItPauses()
{
    Screen s;
    s.open("A");
    const int before = s.writing.pendingSave().savesStarted();
    s.typeInEditor("hello");
    QVERIFY(s.settle());
    QCOMPARE(s.stored("A"), QStringLiteral("a0hello"));
    // Five keys without a pause between them: one save, of the whole word.
    QCOMPARE(s.writing.pendingSave().savesStarted() - before, 1);
    // The word count follows the saves.
    QCOMPARE(s.screen->wordCount()->count(), Helper::wordCount(QStringLiteral("a0hello")));
}

// A text file dropped on the editor becomes the page's text; the text it
// replaces is kept as a version of the page first, whenever the last
// automatic one was made.
void TestWritingScreen::aDroppedTextFileKeepsTheTextItReplaces()
{
    Screen s(DesktopSetting{.snapshotInterval = 3'600'000});
    QVERIFY(s.open("A"));
    s.typeInEditor(" typed");
    QVERIFY(s.settle());
    QCOMPARE(s.stored("A"), u"a0 typed");
    const auto keptVersions = [&s] {
        QStringList texts;
        for (const PageVersionModel& version : s.f.db->pageVersions().ofPage("A"))
            texts << version.content;
        return texts;
    };
    // The last keys are not stored yet when the file comes, and no version
    // is due after the first save's.
    s.holdSaves();
    QTest::keyClicks(s.editor(), "!");

    QVERIFY(dropFileOn(s.editor(), QStringLiteral("dropped.md"), "# dropped\n"));
    QTRY_COMPARE(s.editor()->toPlainText(), u"# dropped\n");
    QCOMPARE(keptVersions().count(u"a0 typed!"), 1);
    testsupport::waitFor(s.writing.flushPendingSave());
    QCOMPARE(s.stored("A"), u"# dropped\n");
}

void TestWritingScreen::anUndoOrRedoAtTheEndIsStored_data()
{
    QTest::addColumn<bool>("redo");
    QTest::addColumn<QString>("stored");
    QTest::newRow("undo") << false << QStringLiteral("a0XY");
    QTest::newRow("redo") << true << QStringLiteral("a0XYZ");
}

// A step back or forward at the end of the page, where the caret does not
// move, is stored by the pause as typing is, and the page opens with it.
void TestWritingScreen::anUndoOrRedoAtTheEndIsStored()
{
    QFETCH(bool, redo);
    QFETCH(QString, stored);
    Screen s;
    QVERIFY(s.open("A"));
    s.typeInEditor("XYZ");
    QTRY_COMPARE(s.stored("A"), u"a0XYZ");
    QTest::keyClick(s.host.window->focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(s.editor()->toPlainText(), u"a0XY");
    QTRY_COMPARE(s.stored("A"), u"a0XY");
    if (redo) {
        QTest::keyClick(s.host.window->focusWidget(), Qt::Key_Z,
                        Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(s.stored("A"), stored);
    }
    QCOMPARE(s.f.page("A")->syncStatus, SyncItemStatus::updated);
    QVERIFY(s.open("B"));
    QVERIFY(s.open("A"));
    QCOMPARE(s.editor()->toPlainText(), stored);
}

void TestWritingScreen::whatReadsOrLeavesThePageStoresItFirst_data()
{
    QTest::addColumn<QString>("path");
    for (const char* path : {"page switch", "new page", "download of another page",
                             "export from the editor", "export from the tree", "upload", "preview",
                             "zen", "versions", "flusher", "the screen goes"})
        QTest::newRow(path) << QString::fromLatin1(path);
}

void TestWritingScreen::whatReadsOrLeavesThePageStoresItFirst()
{
    QFETCH(QString, path);
    Screen s;
    s.open("A");
    s.holdSaves();
    s.typeInEditor("Q");
    QCoreApplication::processEvents();
    QCOMPARE(s.stored("A"), QStringLiteral("a0"));
    QTemporaryDir out;
    s.f.dialog.answer = out.filePath("export");
    const auto ctrlAlt = Qt::ControlModifier | Qt::AltModifier;

    if (path == "page switch") {
        s.clickRow("B");
        QTRY_COMPARE(s.openId(), QStringLiteral("B"));
    } else if (path == "new page") {
        QTest::keyClick(s.editor(), Qt::Key_N, ctrlAlt);
        QTRY_VERIFY(s.openId() != "A");
    } else if (path == "download of another page") {
        s.panel->pressButton("C");
        QTRY_COMPARE(s.stored("C"), QStringLiteral("from the account"));
    } else if (path == "export from the editor" || path == "export from the tree") {
        if (path == "export from the editor")
            QTest::keyClick(s.editor(), Qt::Key_E, ctrlAlt);
        else
            s.panel->actions()->exportPage("A");
        QTRY_COMPARE(s.f.dialog.calls, 1);
        QFile file(out.filePath("export.md"));
        QTRY_VERIFY(file.exists());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(file.readAll()).contains(QStringLiteral("a0Q")));
    } else if (path == "upload") {
        const auto uploaded = testsupport::waitFor(s.writing.uploadPage("A"));
        QVERIFY(uploaded.success);
        QCOMPARE(s.remote.uploads.last().content, QStringLiteral("a0Q"));
    } else if (path == "preview") {
        QTest::keyClick(s.editor(), Qt::Key_P, ctrlAlt);
    } else if (path == "zen") {
        QVERIFY(testsupport::clickButton(s.screen, "zenModeButton"));
    } else if (path == "versions") {
        QVERIFY(testsupport::clickButton(s.screen, "historyButton"));
    } else if (path == "flusher") {
        const PendingSaveFlusher flusher = s.writing.pendingSaveFlusher();
        testsupport::waitFor(flusher());
    } else if (path == "the screen goes") {
        delete s.screen;
        s.screen = nullptr;
    }
    if (path == "preview" || path == "zen" || path == "versions")
        QTRY_COMPARE(s.storedAtOpen, QStringList{QStringLiteral("a0Q")});
    QVERIFY(s.settle());
    QCOMPARE(s.stored("A"), QStringLiteral("a0Q"));
}

void TestWritingScreen::aFailedSaveIsShownOnceAndItsTextKept()
{
    Screen s;
    s.open("A");
    s.remote.savesFail = true;
    QTest::ignoreMessage(QtCriticalMsg, "writing state: page A could not be saved");
    s.typeInEditor("1");
    QVERIFY(s.settle());
    s.typeInEditor("2");
    QVERIFY(s.settle());
    QCOMPARE(s.notices, QStringList{"updateFail"});
    QCOMPARE(s.stored("A"), QStringLiteral("a0"));
    QCOMPARE(s.editor()->toPlainText(), QStringLiteral("a012"));

    // The store takes saves again: what failed is stored by the next flush,
    // without another key, and the next key stores the rest.
    s.remote.savesFail = false;
    testsupport::waitFor(s.writing.flushPendingSave());
    QCOMPARE(s.stored("A"), QStringLiteral("a012"));
    s.typeInEditor("3");
    QVERIFY(s.settle());
    QCOMPARE(s.stored("A"), QStringLiteral("a0123"));
    QCOMPARE(s.notices, QStringList{"updateFail"});
}

void TestWritingScreen::aRefusingStoreIsShownUntilASaveSucceeds_data()
{
    QTest::addColumn<int>("refusal");
    QTest::addColumn<QString>("messageKey");
    // Typed on while the store still refuses, just before it has room.
    QTest::addColumn<QString>("typedOn");
    QTest::newRow("a full disk") << int(testsupport::RefusingVfs::Mode::full)
                                 << "pageNotStoredDiskFull" << QString();
    QTest::newRow("a file that may not be written")
        << int(testsupport::RefusingVfs::Mode::readOnly) << "pageNotStoredNotWritable" << QString();
    QTest::newRow("a full disk, typed on before there is room")
        << int(testsupport::RefusingVfs::Mode::full) << "pageNotStoredDiskFull"
        << " then the tide turned";
}

void TestWritingScreen::aRefusingStoreIsShownUntilASaveSucceeds()
{
    using testsupport::RefusingVfs;
    QFETCH(int, refusal);
    QFETCH(QString, messageKey);
    QFETCH(QString, typedOn);
    RefusingVfs& disk = RefusingVfs::install();
    Screen s;
    s.open("A");
    s.writing.pendingSave().setRetryWait(20);
    auto* notice = s.screen->findChild<QLabel*>(QStringLiteral("unstoredPageNotice"));
    QVERIFY(notice);
    QVERIFY(notice->isHidden());

    disk.setMode(RefusingVfs::Mode(refusal));
    QTest::ignoreMessage(QtCriticalMsg,
                         QRegularExpression(QStringLiteral("page A could not be saved")));
    s.typeInEditor("1");
    QTRY_VERIFY(!notice->isHidden());
    QCOMPARE(notice->text(), messageText(messageKey));
    QCOMPARE(notice->accessibleName(), notice->text());
    QCOMPARE(s.editor()->toPlainText(), QStringLiteral("a01"));
    QCOMPARE(s.stored("A"), QStringLiteral("a0"));
    // The notice is the one message: nothing to try again by hand.
    QCOMPARE(s.notices, QStringList());
    // The save is tried again without a key, and the notice stays, also
    // once the passing toast has gone.
    const int refused = disk.refusedWrites();
    QTRY_VERIFY(disk.refusedWrites() >= refused + 2);
    QVERIFY(!notice->isHidden());
    QCOMPARE(s.stored("A"), QStringLiteral("a0"));
    QVERIFY(!s.writing.unstored()->reasonKey.isEmpty());
    QString shown = QStringLiteral("a01");
    if (!typedOn.isEmpty()) {
        // Its first key tries the refused text again; the rest wait for the
        // pause, which ends once there is room.
        s.typeInEditor(typedOn);
        QTest::keyClick(s.editor(), Qt::Key_Return);
        QInputMethodEvent input;
        input.setCommitString(u"她笑了 🌊"_qs);
        QApplication::sendEvent(s.editor(), &input);
        shown = s.editor()->toPlainText();
        QCOMPARE(shown, u"a01"_qs + typedOn + u"\n她笑了 🌊"_qs);
    }

    // Room again: stored with no key, and the notice goes.
    disk.setMode(RefusingVfs::Mode::pass);
    QTRY_COMPARE(s.stored("A"), shown);
    QTRY_VERIFY(notice->isHidden());
    QVERIFY(!s.writing.unstored());
    // No older text went over it after.
    QCOMPARE(s.stored("A"), shown);
}

// An edit from elsewhere (a restored version) is not the typing the notice
// above the page watches: a refusal of it has the toast.
void TestWritingScreen::aRefusedEditFromElsewhereIsToasted()
{
    using testsupport::RefusingVfs;
    RefusingVfs& disk = RefusingVfs::install();
    Screen s;
    s.open("A");
    auto* notice = s.screen->findChild<QLabel*>(QStringLiteral("unstoredPageNotice"));
    QVERIFY(notice);

    disk.setMode(RefusingVfs::Mode::full);
    QTest::ignoreMessage(QtCriticalMsg,
                         QRegularExpression(QStringLiteral("page A could not be saved")));
    s.writing.add(PageUpdated{.title = "A", .content = "a0 潮汐\n🌊", .pageId = "A"});
    QVERIFY(s.settle());
    QCOMPARE(s.notices, QStringList{"updateFail"});
    QVERIFY(notice->isHidden());
    QCOMPARE(s.stored("A"), QStringLiteral("a0"));
}

void TestWritingScreen::quickSwitchesWhileASaveRunsKeepEachTextInItsPage()
{
    Screen s;
    s.open("A");
    s.remote.saveGate.close();
    QSignalSpy started(&s.writing.pendingSave(), &PendingPageSave::saving);
    s.typeInEditor("1");
    QVERIFY(started.wait());
    // A's save waits in the store; B, then P, are clicked, and the writer
    // types on while they have not opened yet.
    s.clickRow("B");
    s.clickRow("P");
    s.typeInEditor("2");
    QCoreApplication::processEvents();
    QCOMPARE(s.openId(), QStringLiteral("A"));
    s.remote.saveGate.open();
    QVERIFY(s.settle());
    QCOMPARE(s.openId(), QStringLiteral("P"));
    QCOMPARE(s.editor()->toPlainText(), QStringLiteral("p0"));
    s.typeInEditor("3");
    QVERIFY(s.settle());
    QCOMPARE(s.stored("A"), QStringLiteral("a012"));
    QCOMPARE(s.stored("B"), QStringLiteral("b0"));
    QCOMPARE(s.stored("P"), QStringLiteral("p03"));
    // One save at a time, each of its own page, in order.
    QStringList order;
    for (const Page& saved : s.remote.saved)
        order << saved.id + u':' + saved.content;
    QCOMPARE(order.last(), QStringLiteral("P:p03"));
    QVERIFY(order.indexOf("A:a01") < order.indexOf("A:a012"));
}

void TestWritingScreen::typingReachesTheStoreWithinTheBoundWithRealWaits()
{
    Screen s;
    s.open("A");
    PendingPageSave& saves = s.writing.pendingSave();
    saves.setWaits(Delays::pageSavePauseMs, Delays::pageSaveLongestMs);
    s.editor()->setFocus();
    s.editor()->moveCursor(QTextCursor::End);

    // Keys at a steady pace, never closer than the pace: the count of keys
    // between two saves bounds the time between them, however slow the
    // machine runs.
    constexpr int paceMs = 20;
    constexpr int total = 80; // longer than the longest wait
    int typed = 0;
    QString expected = s.editor()->toPlainText();
    QStringList texts;
    QList<int> keysAtSave;
    QObject::connect(&saves, &PendingPageSave::saving, &saves, [&](const PageUpdated& edit) {
        texts << edit.content;
        keysAtSave << typed;
    });
    QTimer keys;
    keys.setTimerType(Qt::PreciseTimer);
    keys.setInterval(paceMs);
    QObject::connect(&keys, &QTimer::timeout, &keys, [&] {
        const char letter = char('a' + typed % 26);
        QTest::keyClick(s.editor(), letter);
        expected += QLatin1Char(letter);
        if (++typed == total)
            keys.stop();
    });
    keys.start();
    QTRY_VERIFY_WITH_TIMEOUT(typed == total, 120000);
    const qsizetype whileTyping = texts.size();
    // After the last key, with nothing else going on, the pause saves it all.
    QTRY_VERIFY_WITH_TIMEOUT(!texts.isEmpty() && texts.last() == expected, 30000);
    QVERIFY(s.settle());
    QCOMPARE(s.stored("A"), expected);

    QVERIFY2(whileTyping >= 1, "nothing was saved while typing went on");
    const int longestInKeys = Delays::pageSaveLongestMs / paceMs;
    int previous = 0;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // Each save the newest text, in order.
        QVERIFY(expected.startsWith(texts.at(i)));
        if (i > 0)
            QVERIFY(texts.at(i).size() > texts.at(i - 1).size());
        // Never more keys unsaved than the longest wait lets pass (and a few
        // for the save itself).
        QVERIFY2(keysAtSave.at(i) - previous <= longestInKeys + 5,
                 qPrintable(
                     QStringLiteral("%1 keys between two saves").arg(keysAtSave.at(i) - previous)));
        previous = keysAtSave.at(i);
    }
}

void TestWritingScreen::theEditorTakesTheFocusWhenAPageShows()
{
    Screen s;
    s.host.editor->setFocus();
    s.open("A");
    QTRY_COMPARE(s.host.window->focusWidget(), static_cast<QWidget*>(s.editor()));
    // Keys reach the editor and the screen without a click first.
    QTest::keyClick(s.host.window->focusWidget(), Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
    QTRY_COMPARE(s.previews.size(), 1);

    // A page opened while a dialog is up leaves the keys to the dialog.
    s.screen->titleField()->setFocus();
    StyledDialog::show(new QLineEdit);
    QVERIFY(s.settle());
    QWidget* inDialog = s.host.window->focusWidget();
    s.open("B");
    QCOMPARE(s.screen->bodyState(), QStringLiteral("editor"));
    QVERIFY(s.host.window->focusWidget() != s.editor());
    QCOMPARE(s.host.window->focusWidget(), inDialog);
    StyledDialog::dismiss();
}

void TestWritingScreen::theTextSurvivesTheProcessBeingEnded_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("signalNumber");
    // Held waits: only the handling of the signal can store the text.
    QTest::newRow("SIGTERM") << "held" << int(SIGTERM);
    // Real waits: they have stored it on their own when the process is
    // killed.
    QTest::newRow("SIGKILL once the waits have stored it") << "real" << int(SIGKILL);
    // The disk refuses: the last try fails, and the log says what is lost.
    QTest::newRow("SIGTERM on a full disk") << "full" << int(SIGTERM);
}

void TestWritingScreen::theTextSurvivesTheProcessBeingEnded()
{
    QFETCH(QString, mode);
    QFETCH(int, signalNumber);
    QProcess host;
    host.setProcessChannelMode(QProcess::SeparateChannels);
    host.start(QStringLiteral(WRITING_HOST), {mode, QStringLiteral("typed on")});
    QVERIFY(host.waitForStarted());
    QByteArray line;
    while (!line.endsWith('\n') && host.state() == QProcess::Running)
        if (host.waitForReadyRead(60000))
            line += host.readLine();
    QVERIFY2(line.startsWith("typed "), line.constData());
    const QString folder = QString::fromUtf8(line.mid(6).trimmed());
    if (signalNumber == SIGKILL) {
        QByteArray stored;
        while (!stored.endsWith('\n') && host.state() == QProcess::Running)
            if (host.waitForReadyRead(60000))
                stored += host.readLine();
        QCOMPARE(stored, QByteArray("stored\n"));
    }
    ::kill(pid_t(host.processId()), signalNumber);
    QVERIFY(host.waitForFinished(60000));
    const QString log = QString::fromUtf8(host.readAllStandardError());
    if (signalNumber == SIGTERM) {
        QCOMPARE(host.exitStatus(), QProcess::NormalExit);
        QCOMPARE(host.exitCode(), 0);
    }

    {
        auto db = LocalDatabase::open(folder);
        const auto page = db->pages().getById(QStringLiteral("A"));
        QVERIFY(page);
        if (mode == u"full") {
            QCOMPARE(page->content, QStringLiteral("a0"));
            QVERIFY2(log.contains(QStringLiteral("asked to end, the store did not take page A "
                                                 "(10 characters)")),
                     qPrintable(log));
        } else {
            QCOMPARE(page->content, QStringLiteral("a0typed on"));
        }
    }
    QDir(folder).removeRecursively();
}

QTEST_MAIN(TestWritingScreen)
#include "tst_writing_screen.moc"
