// The frameless window's own chrome: the drag area of the title bar, its
// double click, the caption buttons that follow the window, the minimum
// size and the resize band along the edges.
#include "shell_fixture.h"

#include "app/core/window/resize_band.h"
#include "app/core/window/window_manager.h"
#include "app/widgets/window/macos_window_buttons.h"
#include "app/widgets/window/move_bar.h"
#include "app/widgets/window/window_buttons.h"

#include "app/core/localization/locale_cubit.h"

#include <QAccessible>
#include <QMouseEvent>

namespace {

// Hands the event straight to the target and returns once it is handled, so the real cursor plays
// no part. `buttons` is what stays held after the event: the left button for a press or a drag,
// none for a release. A move names no button of its own, as Qt expects.
void sendMouse(QWidget* target, QEvent::Type type, QPoint global, Qt::MouseButtons buttons)
{
    // Mapped anew on each call: once a drag has moved the window, the same global point lies
    // elsewhere in the widget.
    const QPointF local = target->mapFromGlobal(global);
    QMouseEvent event(type, local, local, global,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, {});
    QApplication::sendEvent(target, &event);
}

} // namespace

// One service serves the whole run, while each test that needs a window opens a shell of its own,
// so a maximised or resized window does not carry over.
class TestWindowChrome : public QObject {
    Q_OBJECT

    testsupport::StandInService _service;

  private slots:
    void initTestCase()
    {
        // A failed start ends the function here, before any settings are applied.
        QVERIFY2(_service.start(), qPrintable(_service.errorString()));
        _service.applyToAppSettings();
    }

    void dragOnTheTitleBarMovesTheWindow()
    {
        ShellFixture shell;
        QVERIFY(shell.open());
        auto* bar = shell.find<MoveBar>(QStringLiteral("moveBar"));
        QVERIFY(bar);
        const QPoint start = shell.window()->pos();
        // Taken once, in global coordinates, before anything moves. Every later point is an offset
        // from it.
        const QPoint press = bar->mapToGlobal(bar->rect().center());
        sendMouse(bar, QEvent::MouseButtonPress, press, Qt::LeftButton);
        // Below the drag threshold nothing moves, so a double click stays one.
        sendMouse(bar, QEvent::MouseMove, press + QPoint(1, 0), Qt::LeftButton);
        QCOMPARE(shell.window()->pos(), start);
        sendMouse(bar, QEvent::MouseMove, press + QPoint(30, 0), Qt::LeftButton);
        sendMouse(bar, QEvent::MouseMove, press + QPoint(60, 40), Qt::LeftButton);
        sendMouse(bar, QEvent::MouseButtonRelease, press + QPoint(60, 40), Qt::NoButton);
        // The window follows the pointer's whole distance from the press, not the sum of the
        // offsets: after (30, 0) and (60, 40) it stands at (60, 40), not (90, 40).
        QTRY_COMPARE(shell.window()->pos(), start + QPoint(60, 40));
        // After the release the pointer moves the window no more.
        sendMouse(bar, QEvent::MouseMove, press + QPoint(90, 40), Qt::NoButton);
        QCOMPARE(shell.window()->pos(), start + QPoint(60, 40));
    }

    void doubleClickMaximisesAndRestores()
    {
        ShellFixture shell;
        QVERIFY(shell.open());
        auto* bar = shell.find<MoveBar>(QStringLiteral("moveBar"));
        // Both styles are built by hand, so either is tested on any platform. The window is their
        // parent and deletes them.
        auto* windows = new WindowButtons(shell.window());
        auto* macos = new MacOSWindowButtons({}, {}, shell.window());
        QCOMPARE(windows->maximizeButton()->kind(), CaptionButton::Kind::maximize);
        QTest::mouseDClick(bar, Qt::LeftButton);
        QTRY_VERIFY(shell.window()->isMaximized());
        // Only the first check waits. The second reads at once, so both sets of buttons have to
        // follow the same change of the window.
        QTRY_COMPARE(windows->maximizeButton()->kind(), CaptionButton::Kind::restore);
        QCOMPARE(macos->maximizeButton()->glyph(), MacOSWindowButton::Glyph::unmaximize);
        QTest::mouseDClick(bar, Qt::LeftButton);
        QTRY_VERIFY(!shell.window()->isMaximized());
        QTRY_COMPARE(windows->maximizeButton()->kind(), CaptionButton::Kind::maximize);
        QCOMPARE(macos->maximizeButton()->glyph(), MacOSWindowButton::Glyph::maximize);
#ifndef Q_OS_WIN
        // F11 maximises on Windows only.
        shell.press(Qt::Key_F11);
        // Lets queued events run first, or a maximise still under way would go unnoticed.
        QCoreApplication::processEvents();
        QVERIFY(!shell.window()->isMaximized());
#endif
        // The caption button does the same.
        QTest::mouseClick(windows->maximizeButton(), Qt::LeftButton);
        QTRY_VERIFY(shell.window()->isMaximized());
    }

    // Without caption buttons a frameless window could not be closed without
    // a window manager's shortcut; macOS has its own round buttons instead.
    void captionButtonsShowOutsideMacOS_data()
    {
        QTest::addColumn<QString>("locale");
        // In the order minimise, maximise, close: the test pairs them by index with the object
        // names.
        QTest::addColumn<QStringList>("names");
        QTest::newRow("English") << "en_US" << QStringList{"Minimize", "Maximize", "Close"};
        QTest::newRow("Chinese") << "zh_CN" << QStringList{"最小化", "最大化", "关闭"};
    }
    void captionButtonsShowOutsideMacOS()
    {
        QFETCH(QString, locale);
        QFETCH(QStringList, names);
        ShellFixture shell;
        QVERIFY(shell.open());
        // The language changes with the window already open, so the buttons have to rename
        // themselves. That is why the names below are waited for.
        QVERIFY(shell.app.get<LocaleCubit>().changeLocale(locale));
        auto* buttons = shell.find<WindowButtons>(QStringLiteral("windowButtons"));
#ifdef Q_OS_MACOS
        QVERIFY(!buttons);
#else
        QVERIFY(buttons);
        QTRY_VERIFY(buttons->isVisible());
        const QStringList objects{"minimizeButton", "maximizeButton", "closeButton"};
        for (int i = 0; i < objects.size(); ++i) {
            auto* button = buttons->findChild<CaptionButton*>(objects[i]);
            QVERIFY2(button, qPrintable(objects[i]));
            QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(button);
            QVERIFY(spoken);
            QCOMPARE(spoken->role(), QAccessible::Button);
            QTRY_COMPARE(spoken->text(QAccessible::Name), names[i]);
            // The press action lets assistive tools work the button without a mouse.
            QVERIFY(spoken->actionInterface()->actionNames().contains(
                QAccessibleActionInterface::pressAction()));
        }
        // The maximise button says what it would do now.
        QTest::mouseClick(buttons->maximizeButton(), Qt::LeftButton);
        QTRY_VERIFY(shell.window()->isMaximized());
        QTRY_COMPARE(buttons->maximizeButton()->kind(), CaptionButton::Kind::restore);
        // Read without waiting, so the spoken name has to be up to date as soon as the kind is.
        QCOMPARE(QAccessible::queryAccessibleInterface(buttons->maximizeButton())
                     ->text(QAccessible::Name),
                 locale == u"zh_CN" ? QStringLiteral("还原") : QStringLiteral("Restore"));
#endif
    }

    void theWindowStartsAtItsMinimumSize()
    {
        ShellFixture shell;
        QVERIFY(shell.open());
        QCOMPARE(shell.window()->size(), MainWindow::startSize);
        QCOMPARE(shell.window()->minimumSize(), MainWindow::startSize);
        QVERIFY(shell.window()->windowFlags() & Qt::FramelessWindowHint);
        shell.window()->resize(600, 400);
        // QWidget clamps a resize to the minimum size at once, so nothing needs waiting for.
        QCOMPARE(shell.window()->size(), MainWindow::startSize);
    }

    void theEdgeBandResizes_data()
    {
        QTest::addColumn<QPoint>("grab");   // from the window's top left
        QTest::addColumn<QPoint>("drag");   // the pointer's way
        QTest::addColumn<QSize>("grownBy"); // the size's change
        QTest::newRow("right edge wider") << QPoint(-2, 300) << QPoint(50, 0) << QSize(50, 0);
        QTest::newRow("bottom edge taller") << QPoint(500, -2) << QPoint(0, 30) << QSize(0, 30);
        QTest::newRow("corner both") << QPoint(-2, -2) << QPoint(20, 10) << QSize(20, 10);
        // The window opens at its minimum size, so dragging the right edge 300 pixels inwards
        // leaves it as it was.
        QTest::newRow("never below the minimum")
            << QPoint(-2, 300) << QPoint(-300, 0) << QSize(0, 0);
        // Eight pixels in from the right is past the band, which is five pixels deep.
        QTest::newRow("inside the band's width nothing")
            << QPoint(-8, 300) << QPoint(50, 0) << QSize(0, 0);
    }
    void theEdgeBandResizes()
    {
        QFETCH(QPoint, grab);
        QFETCH(QPoint, drag);
        QFETCH(QSize, grownBy);
        ShellFixture shell;
        QVERIFY(shell.open());
        // The events go to the native window rather than to a widget, so they take Qt's usual way
        // in and positions count from the window's top left.
        QWindow* handle = shell.window()->windowHandle();
        const QSize before = shell.window()->size();
        // Negative coordinates count from the right and bottom edges.
        const QPoint at(grab.x() < 0 ? before.width() + grab.x() : grab.x(),
                        grab.y() < 0 ? before.height() + grab.y() : grab.y());
        QTest::mousePress(handle, Qt::LeftButton, {}, at);
        // The rows grab only the right and bottom edges. The top left corner stays put, so these
        // positions hold while the size changes.
        QTest::mouseMove(handle, at + drag);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, at + drag);
        QTRY_COMPARE(shell.window()->size(), before + grownBy);
    }

    void edgesOfAPoint_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("edges");
        QTest::newRow("inside") << QPoint(100, 50) << 0;
        QTest::newRow("left") << QPoint(0, 50) << int(Qt::LeftEdge);
        // The band covers pixels 0 to 4, so 4 is in and 5 is out.
        QTest::newRow("last pixel of the band") << QPoint(4, 50) << int(Qt::LeftEdge);
        QTest::newRow("past the band") << QPoint(5, 50) << 0;
        QTest::newRow("bottom right") << QPoint(199, 99) << int(Qt::RightEdge | Qt::BottomEdge);
        // In a width of 200 the last pixel is 199, so 196 lies three from it and 2 lies two from
        // the top: both edges count, and their flags are joined.
        QTest::newRow("top right") << QPoint(196, 2) << int(Qt::RightEdge | Qt::TopEdge);
    }
    void edgesOfAPoint()
    {
        QFETCH(QPoint, point);
        QFETCH(int, edges);
        // Needs no window: the edges follow from the point and the size alone.
        QCOMPARE(int(ResizeBand::edgesAt(point, QSize(200, 100))), edges);
    }
};

QTEST_MAIN(TestWindowChrome)
#include "tst_window_chrome.moc"
