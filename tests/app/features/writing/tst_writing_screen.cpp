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

#include "app/features/editor/tarneditor.h"
#include "app/features/editor/tarneditor_body.h"
#include <QLineEdit>

#include <QTest>
#include <QTextEdit>

using testsupport::Workspace;

namespace {

// The writing screen beside the page tree, as on the writing route.
struct Screen : Workspace {
    PageTreeView* panel = nullptr;
    WritingScreen* screen = nullptr;
    QStringList previews;

    explicit Screen(std::optional<DesktopSetting> desktop = std::nullopt, bool seedStore = true)
        : Workspace(seedStore)
    {
        setting = desktop;
        panel = new PageTreeView(tree, writing, context, host.window.get());
        panel->setGeometry(0, 0, 280, 640);
        panel->show();
        screen = new WritingScreen(
            writing, tree, context,
            {.preview = [this](const QString& title, const QString&) { previews << title; }},
            host.window.get());
        screen->setGeometry(280, 0, 742, 640);
        screen->show();
        settle();
    }

    QTextEdit* editor() const { return screen->editor() ? screen->editor()->editor() : nullptr; }
    QString openId() const { return writing.state().currentPage.id; }
    void typeInEditor(const QString& text)
    {
        editor()->setFocus();
        editor()->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor(), text);
    }
    void clickRow(const QString& key)
    {
        const QModelIndex index = panel->model()->indexOf(key);
        QTest::mouseClick(panel->tree()->viewport(), Qt::LeftButton, {},
                          panel->tree()->visualRect(index).center());
    }
};

// The screen as the window wires it to the sync state holder, whose engine
// the test plays.
struct SyncedScreen : Screen {
    SyncReposityImpl syncs{f.local, nullptr, f.clock};
    KeyValueStore store{f.dir.path()};
    PreferencesDataSource preferences{store};
    MemorySecretStore secrets;
    ProfileReposityImpl profiles{preferences, secrets};
    testsupport::SyncHarness sync{f.notebooks, f.stories, f.pages, syncs, profiles, f.clock};

    SyncedScreen()
    {
        QObject::connect(&sync.cubit, &SyncCubit::pagesApplied, screen,
                         &WritingScreen::reloadFromSync);
    }

    // What a pull does to the store: the account's text over the page's.
    void pull(const QString& id, const QString& content, const QString& title)
    {
        PageModel model = *f.page(id);
        model.content = content;
        model.title = title;
        model.syncStatus = SyncItemStatus::synced;
        f.db->write([&] { f.db->pages().put(model); });
    }
    void applied(QStringList pageIds, QStringList keptAsVersion = {})
    {
        sync.schedule.appliedPages().add(
            SyncAppliedPages{.pageIds = pageIds, .keptAsVersion = keptAsVersion});
        settle();
    }
};

} // namespace

class TestWritingScreen : public QObject {
    Q_OBJECT

  private slots:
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
    void aSyncThatChangedNoTextKeepsTheEditor();
    void unsentTextKeptAsVersionIsToldOnce();
    void aBlankLineTypedAtTheEndIsStored_data();
    void aBlankLineTypedAtTheEndIsStored();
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
    QTest::addColumn<int>("width");
    QTest::newRow("default") << "default" << 1022 << 636;
    QTest::newRow("wide") << "wide" << 1022 << 681;
    QTest::newRow("full") << "full" << 1022 << 942;
    QTest::newRow("default in a narrow window") << "default" << 500 << 500;
}

void TestWritingScreen::editorWidths()
{
    QFETCH(QString, mode);
    QFETCH(int, window);
    QFETCH(int, width);
    Screen s(DesktopSetting{.editorWidth = mode});
    QCOMPARE(s.screen->editorWidthFor(window), width);
    s.host.window->resize(window, 640);
    s.screen->resize(window, 640);
    QCoreApplication::processEvents();
    QCOMPARE(s.screen->editorPanel()->width(), width);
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
    QTest::addColumn<QString>("pulled");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("caretAfter");
    QTest::newRow("caret still fits") << "the account's longer text" << 2 << 2;
    QTest::newRow("caret past the new end") << "ab" << 4 << 2;
}

// A pull that changed the open page puts its text into the editor, the
// caret where it stood; the next keystroke saves onto the pulled text.
void TestWritingScreen::aSyncReloadsTheOpenPage()
{
    QFETCH(QString, pulled);
    QFETCH(int, caret);
    QFETCH(int, caretAfter);
    SyncedScreen s;
    QVERIFY(s.open("A"));
    s.typeInEditor("12");
    QVERIFY(s.settle());
    QCOMPARE(s.f.page("A")->content, u"a012");
    QTextCursor cursor = s.editor()->textCursor();
    cursor.setPosition(caret);
    s.editor()->setTextCursor(cursor);

    s.pull("A", pulled, "A from the account");
    s.applied({"A", "B"});
    QTRY_COMPARE(s.editor()->toPlainText(), pulled);
    QCOMPARE(s.screen->titleField()->text(), u"A from the account");
    QCOMPARE(s.editor()->textCursor().position(), caretAfter);
    QCOMPARE(s.writing.state().currentPage.content, pulled);
    QCOMPARE(s.toasts, QStringList());
    // Nothing was saved by the reload itself.
    QCOMPARE(s.f.page("A")->syncStatus, SyncItemStatus::synced);

    QTest::keyClicks(s.editor(), "x");
    QVERIFY(s.settle());
    QString expected = pulled;
    expected.insert(caretAfter, u'x');
    QCOMPARE(s.f.page("A")->content, expected);
    QCOMPARE(s.f.page("A")->title, u"A from the account");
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
    QTRY_COMPARE(s.toasts, QStringList{UxLocalizations().unsentTextKeptAsVersion()});
    QTest::qWait(50);
    QCOMPARE(s.toasts.size(), 1);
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

QTEST_MAIN(TestWritingScreen)
#include "tst_writing_screen.moc"
