/*
 * Presses the buttons and menus with simulated mouse and key events and checks what their
 * callbacks did, by counters the callbacks raise and by state read back from the widget. The icon,
 * loading and snack buttons stand alone; the two menus need a HostWindow, one for a focused editor
 * and the other for the dialog layers it opens in. Work that waits for the event loop is checked
 * with QTRY_COMPARE, which keeps the loop turning until the value fits. The picture folder and the
 * setting reader are static state, so the opacity test sets both before it makes its button.
 */
#include "host_window.h"

#include "app/core/global/global.h"
#include "app/widgets/buttons/desktop_context_menu.h"
#include "app/widgets/buttons/editor_background.h"
#include "app/widgets/buttons/hover_icon_button.h"
#include "app/widgets/buttons/loading_elevated_button.h"
#include "app/widgets/buttons/popup_menu.h"
#include "app/widgets/buttons/snack_button.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTemporaryDir>

class TestButtonsMenus : public QObject {
    Q_OBJECT

  private slots:
    void iconButtonIsA16PixelGlyphInA30PixelSquare()
    {
        // The button is not shown here: QTest hands the press and release straight to the widget,
        // so no window is needed.
        HoverIconButton button(Icons::Glyph::close);
        QCOMPARE(button.glyphSize(), 16);
        QCOMPARE(button.size(), QSize(30, 30));
        int taps = 0;
        button.setOnTap([&] { ++taps; });
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(taps, 1);
    }

    void iconButtonOpacityFollowsTheCustomBackground_data()
    {
        // Full opacity needs both halves, the setting "custom" and the picture on disk. Each of
        // the other rows lacks one of them and expects 0.7.
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("fileThere");
        QTest::addColumn<qreal>("opacity");
        QTest::newRow("custom with its picture") << "custom" << true << 1.0;
        QTest::newRow("custom, picture missing") << "custom" << false << 0.7;
        QTest::newRow("default, a picture left over") << "default" << true << 0.7;
        QTest::newRow("no profile") << "" << true << 0.7;
    }
    void iconButtonOpacityFollowsTheCustomBackground()
    {
        QFETCH(QString, setting);
        QFETCH(bool, fileThere);
        QFETCH(qreal, opacity);
        QTemporaryDir data;
        Global::applicationDocumentPath = data.path();
        // QFile::open creates no folders, so "backgrounds" has to be made first. The document path
        // is set before that, so that the picture is written under the temporary folder, which is
        // removed with its contents at the end of the row.
        if (fileThere) {
            QDir(data.path()).mkpath("backgrounds");
            QFile file(EditorBackground::customFilePath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("png");
        }
        EditorBackground::setSettingReader([setting] { return setting; });
        HoverIconButton button(Icons::Glyph::menu);
        // The same button is asked twice, here and after the reader is replaced, so an opacity
        // worked out once in the constructor would fail the first row, where 1.0 has to become
        // 0.7.
        QCOMPARE(button.restingOpacity(), opacity);
        // Read when drawn, not kept: a changed setting shows at once.
        EditorBackground::setSettingReader([] { return QStringLiteral("default"); });
        QCOMPARE(button.restingOpacity(), 0.7);
        // The reader is set through a static call and outlives this slot, so an empty one is put
        // back for the tests that follow.
        EditorBackground::setSettingReader({});
    }

    void loadingButtonRunsItsWorkOnceAfterTheShrink()
    {
        // runs counts every call of the callback, work just those that got past the isLoading()
        // check; comparing the two shows whether a call came while the button was busy.
        int runs = 0;
        int work = 0;
        // The lambda takes button by reference inside button's own initializer. That holds because
        // the reference is first used when the callback runs, after construction is complete.
        LoadingElevatedButton button({.text = "Sign in", .onPressed = [&](auto& controller) {
                                          ++runs;
                                          if (button.isLoading())
                                              return;
                                          controller.start();
                                          ++work;
                                      }});
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        // The call follows the shrink and so may come after mouseClick has returned; the loop is
        // turned until it does.
        QTRY_COMPARE(runs, 1);
        QVERIFY(button.isShrunk());
        QVERIFY(button.isLoading());
        // Presses while loading are ignored.
        HostWindow::doubleClickWidget(&button);
        QTest::mouseClick(&button, Qt::LeftButton);
        // Gives a call that was wrongly put off a turn of the event loop in which to show up
        // before the counts are compared.
        QTest::qWait(1);
        QCOMPARE(runs, 1);
        QCOMPARE(work, 1);

        // stop() ends the loading and the shrink together, without a turn of the loop between it
        // and the checks. The press after it must be accepted again, which takes work from 1 to 2.
        button.controller().stop();
        QVERIFY(!button.isLoading());
        QVERIFY(!button.isShrunk());
        QTest::mouseClick(&button, Qt::LeftButton);
        QTRY_COMPARE(work, 2);
    }

    void loadingButtonPressRunsAtOnceAndTheShrinkRunFindsItBusy()
    {
        int runs = 0;
        int work = 0;
        // The callback reaches the button through this pointer, which is therefore set after
        // construction and before the first press().
        LoadingElevatedButton* self = nullptr;
        LoadingElevatedButton button({.text = "Sign in", .onPressed = [&](auto& controller) {
                                          ++runs;
                                          if (self->isLoading())
                                              return;
                                          controller.start();
                                          ++work;
                                      }});
        self = &button;
        // press() calls the callback before it returns, giving runs 1 and work 1. The end of the
        // shrink calls it again, and as start() has made the button busy by then, runs becomes 2
        // while work stays 1. A callback without the isLoading() check would do its work twice.
        button.press();
        QCOMPARE(runs, 1);
        QCOMPARE(work, 1);
        QTRY_COMPARE(runs, 2);
        QCOMPARE(work, 1);
    }

    void loadingButtonThatGivesUpWidensAgain()
    {
        int runs = 0;
        LoadingElevatedButton button({.text = "Sign in", .onPressed = [&](auto& controller) {
                                          ++runs;
                                          controller.stop(); // the form did not validate
                                      }});
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        // The callback ran after the shrink and called stop() without any start(), so the button
        // must be wide again with no later event needed.
        QTRY_COMPARE(runs, 1);
        QVERIFY(!button.isShrunk());
        QVERIFY(!button.isLoading());
    }

    void snackButtonCorners_data()
    {
        // Places 0 and 3 of the list are rounded for a first button, places 1 and 2 for a last
        // one. A button that is both gets 6 in all four, a middle one gets 0 in all four.
        QTest::addColumn<bool>("first");
        QTest::addColumn<bool>("last");
        QTest::addColumn<QList<int>>("radii");
        QTest::newRow("alone") << true << true << QList<int>{6, 6, 6, 6};
        QTest::newRow("first") << true << false << QList<int>{6, 0, 0, 6};
        QTest::newRow("last") << false << true << QList<int>{0, 6, 6, 0};
        QTest::newRow("middle") << false << false << QList<int>{0, 0, 0, 0};
    }
    void snackButtonCorners()
    {
        QFETCH(bool, first);
        QFETCH(bool, last);
        QFETCH(QList<int>, radii);
        QCOMPARE(SnackButton(Icons::Glyph::history, "History", first, last).cornerRadii(), radii);
    }

    void contextMenuShowsItsItemsAndBindsNoKey()
    {
        HostWindow w;
        int newPages = 0;
        // The writing screen binds the key; the menu shows its label only.
        auto* binding = new QShortcut(QKeySequence("Ctrl+Alt+N"), w.editor);
        // With this context the shortcut fires while the editor or a child of it has the focus,
        // which is why the focus is put back on the editor before the key is sent below.
        binding->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(binding, &QShortcut::activated, [&] { ++newPages; });
        DesktopContextMenu menu(w.editor, {DesktopContextMenuItem::divider(),
                                           {.icon = Icons::Glyph::plus,
                                            .label = "New page",
                                            .onPressed = [&] { ++newPages; },
                                            .shortcutLabel = "Ctrl+Alt+N"},
                                           {.label = "Not now"},
                                           DesktopContextMenuItem::divider()});
        // The event carries the same point twice, in the editor's coordinates and in the screen's.
        // sendEvent has to return with the menu still open, so the menu must not run an event loop
        // of its own.
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(10, 10),
                                w.editor->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(w.editor, &click);
        QMenu* shown = menu.menu();
        QVERIFY(shown);
        const QList<QAction*> actions = shown->actions();
        QCOMPARE(actions.size(), 4);
        QVERIFY(actions[0]->isSeparator());
        // QMenu draws what follows the tab in its shortcut column. The action's real shortcut
        // stays empty: a second binding of the same keys would make them ambiguous in Qt, and the
        // writing screen's own shortcut would no longer be activated.
        QCOMPARE(actions[1]->text(), QStringLiteral("New page\tCtrl+Alt+N"));
        QVERIFY(actions[1]->isEnabled());
        QCOMPARE(actions[2]->text(), QStringLiteral("Not now"));
        // An item given no onPressed is still listed, but greyed out.
        QVERIFY(!actions[2]->isEnabled());
        QVERIFY(actions[3]->isSeparator());
        for (QAction* action : actions)
            QVERIFY(action->shortcut().isEmpty());

        actions[1]->trigger();
        QCOMPARE(newPages, 1);
        // An open menu takes the keys, so it is closed and the editor focused before the shortcut
        // is tried. The count then goes from 1, by the menu entry, to 2, by the key.
        shown->close();
        w.window->activateWindow();
        w.editor->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.editor));
        QTest::keyClick(w.window->windowHandle(), Qt::Key_N, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(newPages, 2);
    }

    void popupMenuRunsAChipOnceAndTheShadeRunsNothing()
    {
        HostWindow w;
        auto* button = new HoverIconButton(Icons::Glyph::menu, w.window.get());
        // A 30 pixel square at (100, 10) has its centre at (115, 25); the column's expected place,
        // (110, 55), is counted from there.
        button->move(100, 10);
        button->show();
        int exports = 0;
        new PopupMenu(button, {{Icons::Glyph::exportFile, "Export", [&] { ++exports; }},
                               {Icons::Glyph::history, "History", [] {}}});
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(w.openLayers(), 1);
        QWidget* column = w.host->layers().front()->view();
        // Below the button, starting just left of its centre.
        QCOMPARE(column->pos(), QPoint(115 - 5, 25 + 30));
        auto chips = column->findChildren<QPushButton*>("popupMenuItem");
        QCOMPARE(chips.size(), 2);
        QVERIFY(chips[0]->geometry().bottom() < chips[1]->geometry().top());
        QCOMPARE(chips[0]->geometry().left(), chips[1]->geometry().left());
        // Several presses reach the same chip, yet the first must close the layer and use the chip
        // up, so that exports stays at 1.
        HostWindow::doubleClickWidget(chips[0]);
        QCOMPARE(exports, 1);
        QCOMPARE(w.openLayers(), 0);

        QTest::mouseClick(button, Qt::LeftButton);
        // Far from the column at (110, 55), so the click lands on the shade: the layer closes and
        // exports keeps its value.
        w.clickAt(QPoint(700, 500));
        QCOMPARE(w.openLayers(), 0);
        QCOMPARE(exports, 1);
    }
};

// Supplies main() with the QApplication that widgets need. The .moc file is included after it
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestButtonsMenus)
#include "tst_buttons_menus.moc"
