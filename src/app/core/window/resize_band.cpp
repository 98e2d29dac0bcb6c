/*
 * Turns presses near a window's edges into resizes. A filter on the widget waits for its native
 * window, and a second filter on that native window does the work: moves choose the cursor, and a
 * press on the band asks the system to resize. If the system declines, the press position and
 * geometry are kept, and later moves work out the new geometry from them until a button is
 * released.
 */
#include "app/core/window/resize_band.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

ResizeBand::ResizeBand(QWidget* window) : QObject(window), _window(window)
{
    window->installEventFilter(this);
    attach();
}

ResizeBand::~ResizeBand()
{
    // The override cursor belongs to the whole application, so one left set would outlast this
    // object.
    if (_cursorOverridden)
        QGuiApplication::restoreOverrideCursor();
}

Qt::Edges ResizeBand::edgesAt(QPoint point, QSize size)
{
    // In a window 100 wide, x from 0 to 4 is the left edge and 95 to 99 the right. The two axes
    // are tested apart, so a corner gives two edges.
    Qt::Edges edges;
    if (point.x() < width)
        edges |= Qt::LeftEdge;
    else if (point.x() >= size.width() - width)
        edges |= Qt::RightEdge;
    if (point.y() < width)
        edges |= Qt::TopEdge;
    else if (point.y() >= size.height() - width)
        edges |= Qt::BottomEdge;
    return edges;
}

void ResizeBand::attach()
{
    // The native window exists only once the widget is shown.
    if (!_window || _handle || !_window->windowHandle())
        return;
    // The pointer turns null when the native window is destroyed, so a later Show or WinIdChange
    // can attach to its successor.
    _handle = _window->windowHandle();
    _handle->installEventFilter(this);
}

void ResizeBand::showCursorFor(Qt::Edges edges)
{
    if (!edges) {
        if (_cursorOverridden) {
            QGuiApplication::restoreOverrideCursor();
            _cursorOverridden = false;
        }
        return;
    }
    Qt::CursorShape shape = Qt::SizeAllCursor;
    if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
        shape = Qt::SizeFDiagCursor;
    else if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge))
        shape = Qt::SizeBDiagCursor;
    else if (edges & (Qt::LeftEdge | Qt::RightEdge))
        shape = Qt::SizeHorCursor;
    else
        shape = Qt::SizeVerCursor;
    // Overrides stack up in Qt. Changing the one already set keeps a single entry, which one
    // restore removes.
    if (_cursorOverridden)
        QGuiApplication::changeOverrideCursor(shape);
    else
        QGuiApplication::setOverrideCursor(shape);
    _cursorOverridden = true;
}

void ResizeBand::resizeTo(QPoint globalPosition)
{
    // Measured from the press, not from the last move, so a pointer that comes back from beyond
    // the minimum size finds the edge under it again.
    const QPoint delta = globalPosition - _pressGlobal;
    QRect geometry = _pressGeometry;
    const QSize minimum = _window->minimumSize();
    // The edge opposite the dragged one stays put. QRect's right() is left + width - 1, hence the
    // 1: with right at 299 and a minimum width of 200, left stops at 100.
    if (_dragEdges & Qt::LeftEdge)
        geometry.setLeft(
            std::min(geometry.left() + delta.x(), geometry.right() - minimum.width() + 1));
    if (_dragEdges & Qt::RightEdge)
        geometry.setRight(
            std::max(geometry.right() + delta.x(), geometry.left() + minimum.width() - 1));
    if (_dragEdges & Qt::TopEdge)
        geometry.setTop(
            std::min(geometry.top() + delta.y(), geometry.bottom() - minimum.height() + 1));
    if (_dragEdges & Qt::BottomEdge)
        geometry.setBottom(
            std::max(geometry.bottom() + delta.y(), geometry.top() + minimum.height() - 1));
    _window->setGeometry(geometry);
}

bool ResizeBand::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _window) {
        if (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange)
            attach();
        return false;
    }
    if (watched != _handle || !_window)
        return false;
    const bool fixed = _window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (_dragEdges) {
            resizeTo(mouse->globalPosition().toPoint());
            return true;
        }
        // While a button is held for something else, such as selecting text, the cursor is left
        // alone.
        if (mouse->buttons() != Qt::NoButton)
            return false;
        showCursorFor(fixed ? Qt::Edges() : edgesAt(mouse->position().toPoint(), _window->size()));
        return false;
    }
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (fixed || mouse->button() != Qt::LeftButton)
            return false;
        const Qt::Edges edges = edgesAt(mouse->position().toPoint(), _window->size());
        if (!edges)
            return false;
        // When the system takes the resize over, _dragEdges stays empty and the move branch above
        // does nothing to the geometry.
        if (!_handle->startSystemResize(edges)) {
            _dragEdges = edges;
            _pressGlobal = mouse->globalPosition().toPoint();
            _pressGeometry = _window->geometry();
        }
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (_dragEdges) {
            _dragEdges = {};
            return true;
        }
        return false;
    case QEvent::Leave:
        // In a drag of our own the pointer may leave the window, and the resize cursor has to
        // stay.
        if (!_dragEdges)
            showCursorFor({});
        return false;
    default:
        return false;
    }
}
