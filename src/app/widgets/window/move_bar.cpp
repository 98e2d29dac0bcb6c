/*
 * Turns a left press followed by enough movement into a window move, and a left double click into
 * maximise or restore. A press only records its place; passing the threshold, releasing or double
 * clicking forgets it.
 */
#include "app/widgets/window/move_bar.h"

#include "app/core/window/window_manager.h"

#include <QApplication>
#include <QMouseEvent>

MoveBar::MoveBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("moveBar"));
    setFixedHeight(32);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void MoveBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    _pressed = true;
    _pressGlobal = event->globalPosition().toPoint();
}

void MoveBar::mouseMoveEvent(QMouseEvent* event)
{
    if (!_pressed || !(event->buttons() & Qt::LeftButton))
        return QWidget::mouseMoveEvent(event);
    const QPoint now = event->globalPosition().toPoint();
    // Horizontal and vertical travel are added: with a threshold of 10, 6 across and 3 down still
    // waits, 6 and 4 starts the move.
    if ((now - _pressGlobal).manhattanLength() < QApplication::startDragDistance())
        return;
    // Cleared before the hand-over, so further movement in the same press starts no second move.
    _pressed = false;
    if (WindowManager* manager = WindowManager::instance()) {
        manager->startDragging(_pressGlobal);
    }
}

void MoveBar::mouseReleaseEvent(QMouseEvent* event)
{
    _pressed = false;
    QWidget::mouseReleaseEvent(event);
}

void MoveBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    _pressed = false;
    if (event->button() == Qt::LeftButton)
        WindowActions::maximizeOrRestore();
}
