/*
 * Carries the caption actions to the main window and reports its changes as window events. The
 * free functions look up the registered manager at each call and do nothing without one. The
 * widget's manager learns of changes through an event filter on the window, comparing each new
 * state with the last one seen. For a drag the system will not take, it also filters the whole
 * application's events until the button is up.
 */
#include "app/core/window/window_manager.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace {
// Turns null by itself when the manager is destroyed, so instance() then gives nullptr again.
QPointer<WindowManager> current;
}

WindowManager* WindowManager::instance()
{
    return current;
}

void WindowManager::setInstance(WindowManager* manager)
{
    current = manager;
}

void WindowActions::minimizeOrRestore()
{
    if (WindowManager* manager = WindowManager::instance())
        manager->isMinimized() ? manager->restore() : manager->minimize();
}

void WindowActions::maximizeOrRestore()
{
    if (WindowManager* manager = WindowManager::instance())
        manager->isMaximized() ? manager->unmaximize() : manager->maximize();
}

void WindowActions::close()
{
    if (WindowManager* manager = WindowManager::instance())
        manager->close();
}

// The window is also the QObject parent, so the manager is deleted with it. The state at this
// moment is the baseline for the first state change.
WidgetWindowManager::WidgetWindowManager(QWidget* window)
    : WindowManager(window), _window(window), _lastStates(window->windowState())
{
    window->installEventFilter(this);
}

WidgetWindowManager::~WidgetWindowManager()
{
    if (_dragging)
        qApp->removeEventFilter(this);
}

bool WidgetWindowManager::isMaximized() const
{
    return _window && _window->isMaximized();
}

bool WidgetWindowManager::isMinimized() const
{
    return _window && _window->isMinimized();
}

void WidgetWindowManager::maximize()
{
    if (_window)
        _window->showMaximized();
}

void WidgetWindowManager::unmaximize()
{
    if (_window)
        _window->showNormal();
}

void WidgetWindowManager::minimize()
{
    if (_window)
        _window->showMinimized();
}

void WidgetWindowManager::restore()
{
    if (!_window)
        return;
    // Clears the minimized flag alone, so a window minimized while maximized comes back maximized;
    // showNormal() would lose that.
    _window->setWindowState(_window->windowState() & ~Qt::WindowMinimized);
    _window->show();
    _window->activateWindow();
}

void WidgetWindowManager::close()
{
    if (_window)
        _window->close();
}

void WidgetWindowManager::startDragging(QPoint globalPosition)
{
    if (!_window || _dragging)
        return;
    // Once the system moves the window, _dragging stays false, and no moved event is sent for that
    // drag.
    if (QWindow* handle = _window->windowHandle(); handle && handle->startSystemMove())
        return;
    _dragging = true;
    // Pressed at (500, 300) with the window at (400, 250), the offset is (100, 50); a pointer at
    // (520, 310) then puts the window at (420, 260).
    _dragOffset = globalPosition - _window->pos();
    qApp->installEventFilter(this);
}

bool WidgetWindowManager::eventFilter(QObject* watched, QEvent* event)
{
    if (_dragging) {
        if (event->type() == QEvent::MouseMove) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // The application filter sees a mouse event at the native window before the widget
            // gets it. Only the widget's is handled, so one motion is not handled twice.
            if (_window && watched->isWidgetType()) {
                // A move without the left button means that the release went unseen; the drag ends
                // here, without a moved event.
                if (!(mouse->buttons() & Qt::LeftButton)) {
                    _dragging = false;
                    qApp->removeEventFilter(this);
                } else {
                    _window->move(mouse->globalPosition().toPoint() - _dragOffset);
                }
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonRelease && watched->isWidgetType()) {
            _dragging = false;
            qApp->removeEventFilter(this);
            Q_EMIT windowEvent(WindowEvent::moved);
        }
    }
    if (watched != _window)
        return false;
    switch (event->type()) {
    case QEvent::WindowStateChange: {
        const Qt::WindowStates now = _window->windowState();
        // Each flag is compared on its own, since one change can touch several. Going from
        // maximized to maximized and minimized sends only minimize.
        const Qt::WindowStates was = std::exchange(_lastStates, now);
        if ((now & Qt::WindowFullScreen) != (was & Qt::WindowFullScreen))
            Q_EMIT windowEvent(now & Qt::WindowFullScreen ? WindowEvent::enterFullScreen
                                                          : WindowEvent::leaveFullScreen);
        if ((now & Qt::WindowMinimized) != (was & Qt::WindowMinimized))
            Q_EMIT windowEvent(now & Qt::WindowMinimized ? WindowEvent::minimize
                                                         : WindowEvent::restore);
        if ((now & Qt::WindowMaximized) != (was & Qt::WindowMaximized))
            Q_EMIT windowEvent(now & Qt::WindowMaximized ? WindowEvent::maximize
                                                         : WindowEvent::unmaximize);
        break;
    }
    case QEvent::Resize:
        // Each resize step sends both events, so resized does not mark the end of a drag.
        Q_EMIT windowEvent(WindowEvent::resize);
        Q_EMIT windowEvent(WindowEvent::resized);
        break;
    case QEvent::Move:
        Q_EMIT windowEvent(WindowEvent::move);
        break;
    case QEvent::WindowActivate:
        Q_EMIT windowEvent(WindowEvent::focus);
        break;
    case QEvent::WindowDeactivate:
        Q_EMIT windowEvent(WindowEvent::blur);
        break;
    case QEvent::Close:
        // Sent before the window handles the event, so the closing may still be refused.
        Q_EMIT windowEvent(WindowEvent::close);
        break;
    default:
        break;
    }
    return false;
}
