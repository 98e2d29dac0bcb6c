/*
 * Holds two independent pieces: an event filter that turns a wheel event into one longer move of a
 * scroll bar, and a small widget that paints a number. The filter either handles a wheel event
 * completely or passes it on untouched. The widget derives its digits, size hint and spoken name
 * from one stored count, so setWordCount() refreshes all three.
 */
#include "app/widgets/controls/adjustable_scroll.h"

#include "app/l10n/ux_localizations.h"
#include "app/widgets/painting/kit_accessibility.h"

#include "app/widgets/theme/current_theme.h"
#include "core/utils/helper.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

AdjustableScrollController::AdjustableScrollController(QAbstractScrollArea* area)
    : QObject(area), _area(area)
{
    // A scroll area receives its wheel events through the viewport, so the filter has to sit
    // there.
    area->viewport()->installEventFilter(this);
}

bool AdjustableScrollController::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel || !_area || watched != _area->viewport())
        return QObject::eventFilter(watched, event);
    auto* wheel = static_cast<QWheelEvent*>(event);
    // Only a purely sideways turn counts as horizontal; a diagonal one moves the vertical bar.
    const bool horizontal = wheel->angleDelta().y() == 0 && wheel->angleDelta().x() != 0;
    QScrollBar* bar = horizontal ? _area->horizontalScrollBar() : _area->verticalScrollBar();
    const int delta = horizontal ? wheel->angleDelta().x() : wheel->angleDelta().y();
    // With no range to scroll, the event takes its ordinary way.
    if (!bar || delta == 0 || bar->maximum() == bar->minimum())
        return QObject::eventFilter(watched, event);
    // The ordinary step, then 100 further in the same direction.
    const int ordinary =
        int(qreal(-delta) / 120 * QApplication::wheelScrollLines() * bar->singleStep());
    const int extra = delta < 0 ? extraStep : -extraStep;
    // Turning down gives a negative delta and raises the value: -120 with 3 lines and a single
    // step of 20 gives 60 + 100 = 160. From 900 with a maximum of 1000 the bar stops at 1000.
    bar->setValue(std::clamp(bar->value() + ordinary + extra, bar->minimum(), bar->maximum()));
    event->accept();
    // Reporting the event as handled keeps the area from scrolling by its own step as well.
    return true;
}

WordCountText::WordCountText(qsizetype initialCount, QWidget* parent)
    : QWidget(parent), _count(initialCount)
{
    KitAccessibility::install();
    setObjectName(QStringLiteral("wordCount"));
    setAccessibleName(spokenName());
    QFont f = font();
    f.setPixelSize(14);
    setFont(f);
    connect(CurrentTheme::instance(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

void WordCountText::updateWordCount(const QString& text)
{
    setWordCount(Helper::wordCount(text));
}

void WordCountText::setWordCount(qsizetype count)
{
    if (count == _count)
        return;
    _count = count;
    setAccessibleName(spokenName());
    // The size hint follows the digits, so going from 99 to 100 needs more room and the layout has
    // to ask again.
    updateGeometry();
    update();
}

QString WordCountText::spokenName() const
{
    // Read as words, not as a bare number.
    return QStringLiteral("%1: %2").arg(UxLocalizations().wordCountName()).arg(_count);
}

void WordCountText::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        setAccessibleName(spokenName());
    QWidget::changeEvent(event);
}

QSize WordCountText::sizeHint() const
{
    return QSize(fontMetrics().horizontalAdvance(QString::number(_count)) + 4,
                 fontMetrics().height());
}

void WordCountText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setOpacity(0.7);
    painter.setPen(CurrentTheme::tokens().wordCount);
    painter.drawText(rect(), Qt::AlignRight | Qt::AlignVCenter, QString::number(_count));
}
