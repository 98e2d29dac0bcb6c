/*
 * Shows a row of equally wide options with an indicator that slides under the chosen one. Clicks
 * and arrow keys go through choose(), which drops invalid or unchanged choices, calls setIndex()
 * and emits chosen; setIndex() called directly emits nothing. _index changes at once and decides
 * the caption's colour, while _indicator, counted in cells, follows it through _slide.
 */
#include "app/widgets/controls/segmented_toggle.h"

#include "app/widgets/painting/kit_accessibility.h"

#include "app/core/timing/motion.h"
#include "app/widgets/painting/paint_util.h"
#include "app/widgets/theme/current_theme.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

SegmentedToggle::SegmentedToggle(const QStringList& options, int itemWidth, int itemHeight,
                                 QWidget* parent)
    : QWidget(parent), _options(options), _itemWidth(itemWidth), _itemHeight(itemHeight)
{
    KitAccessibility::install();
    setObjectName(QStringLiteral("segmentedToggle"));
    fitCells();
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    connect(&_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _indicator = v.toReal();
        update();
    });
    connect(CurrentTheme::instance(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
    setIndex(0);
}

QSize SegmentedToggle::sizeHint() const
{
    return QSize(_cellWidth * int(_options.size()), _itemHeight);
}

QFont SegmentedToggle::captionFont() const
{
    QFont f = font();
    f.setPixelSize(12);
    return f;
}

void SegmentedToggle::fitCells()
{
    // The width asked for, or wider where a caption (another language's,
    // say) would not fit it.
    const QFontMetrics metrics(captionFont());
    _cellWidth = _itemWidth;
    // The widest caption sets the width of every cell: with 60 asked for and a caption of 70, all
    // become 82. The 12 added here is more than the 8 that paintEvent() holds back, so a measured
    // caption is not cut.
    for (const QString& option : _options)
        _cellWidth = std::max(_cellWidth, metrics.horizontalAdvance(option) + 12);
    setFixedSize(sizeHint());
}

void SegmentedToggle::setOptions(const QStringList& options)
{
    _options = options;
    // Has to follow the assignment, since it measures the new captions and resizes the widget for
    // them.
    fitCells();
    update();
    // The chosen option has another caption now (another language, say).
    announceValue();
}

void SegmentedToggle::announceValue()
{
    // A screen reader keeps what it read last until it hears of a change.
    QAccessibleValueChangeEvent event(this, _options.value(_index));
    QAccessible::updateAccessibility(&event);
}

QPoint SegmentedToggle::optionCentre(int index) const
{
    // With cells 60 wide, option 1 has its centre at x = 90.
    return QPoint(index * _cellWidth + _cellWidth / 2, _itemHeight / 2);
}

void SegmentedToggle::setIndex(int index)
{
    // With no options the upper bound below would be -1, under the lower one, which std::clamp
    // does not allow.
    if (_options.isEmpty())
        return;
    const int previous = _index;
    // An index out of range goes to the nearest end: 5 of three options becomes 2.
    _index = std::clamp(index, 0, int(_options.size()) - 1);
    // Only a real change is announced, but the indicator is sent to its place either way.
    if (_index != previous)
        announceValue();
    if (!PaintUtil::tween(_slide, Motion::toggleIndicator, _indicator, qreal(_index),
                          isVisible())) {
        _indicator = _index;
        update();
    }
}

void SegmentedToggle::choose(int index)
{
    // Arrow keys at either end arrive here as -1 or the option count and do nothing, so the choice
    // does not wrap round.
    if (index < 0 || index >= _options.size() || index == _index)
        return;
    setIndex(index);
    emit chosen(_index);
}

void SegmentedToggle::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // Whole-number division finds the cell: x = 130 with cells of 60 is option 2. The widget is
    // exactly as wide as its cells, so a point inside it gives a valid option.
    if (event->button() == Qt::LeftButton && rect().contains(p))
        choose(p.x() / _cellWidth);
}

void SegmentedToggle::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Left)
        choose(_index - 1);
    else if (event->key() == Qt::Key_Right)
        choose(_index + 1);
    else
        QWidget::keyPressEvent(event);
}

void SegmentedToggle::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = CurrentTheme::tokens();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(hasFocus() ? t.accent : t.divider, 1));
    painter.setBrush(t.primary);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);

    painter.setPen(Qt::NoPen);
    painter.setBrush(t.accent);
    // Halfway between options 0 and 1, with cells of 60, _indicator is 0.5 and the box starts at
    // 32, 56 wide.
    painter.drawRoundedRect(QRectF(_indicator * _cellWidth + 2, 2, _cellWidth - 4, _itemHeight - 4),
                            4, 4);
    painter.setFont(captionFont());
    for (int i = 0; i < _options.size(); ++i) {
        const QRect cell(i * _cellWidth, 0, _cellWidth, _itemHeight);
        // The colour follows _index, so the new caption turns white as the slide begins.
        painter.setPen(i == _index ? QColor(Qt::white) : t.text);
        const QString caption =
            painter.fontMetrics().elidedText(_options[i], Qt::ElideRight, _cellWidth - 8);
        painter.drawText(cell, Qt::AlignCenter, caption);
    }
}
