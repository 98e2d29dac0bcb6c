/*
 * Builds the frameless top-level window, registers its window manager as the shared instance, and
 * takes that registration back on destruction. Sizing, centring and showing are left to
 * setUpAndShow(), so constructing the window puts nothing on screen; bringForward() serves later
 * requests to see it.
 */
#include "app/app/main_window.h"

#include "app/core/window/resize_band.h"
#include "app/core/window/window_manager.h"

#include <QGuiApplication>
#include <QScreen>

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      _manager(new WidgetWindowManager(this)), _band(new ResizeBand(this))
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Penmoor"));
    setAccessibleName(QStringLiteral("Penmoor"));
    WindowManager::setInstance(_manager);
}

MainWindow::~MainWindow()
{
    // Another manager may have been registered since; that one is left in place.
    if (WindowManager::instance() == _manager)
        WindowManager::setInstance(nullptr);
}

void MainWindow::setUpAndShow()
{
    setWindowFlag(Qt::FramelessWindowHint, true);
    setWindowTitle(QStringLiteral("Penmoor"));
    resize(startSize);
    setMinimumSize(startSize);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        // A screen smaller than the window keeps its top left corner (and so
        // the title bar) in reach.
        QPoint topLeft = available.center() - QPoint(startSize.width() / 2, startSize.height() / 2);
        // On an 800 pixel wide screen starting at 0 the centre is 399, and 399 - 511 gives -112,
        // which is raised to 0.
        topLeft.rx() = std::max(topLeft.x(), available.left());
        topLeft.ry() = std::max(topLeft.y(), available.top());
        move(topLeft);
    }
    show();
}

void MainWindow::bringForward()
{
    // Only the minimised bit is cleared, so a maximised window comes back maximised.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    if (!isVisible())
        show();
    raise();
    activateWindow();
}
