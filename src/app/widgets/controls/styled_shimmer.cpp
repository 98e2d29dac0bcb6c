/*
 * Draws placeholder boxes with a moving band of light, singly or as a column of rows. Each box has
 * its own loop animation, whose ticks only ask for a repaint; paintEvent works out the band's
 * place from the current value and takes the colours from the theme.
 */
#include "app/widgets/controls/styled_shimmer.h"

#include "app/core/timing/motion.h"
#include "app/widgets/painting/loop_animation.h"
#include "app/widgets/theme/current_theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QVBoxLayout>

StyledShimmer::StyledShimmer(qreal width, qreal height, qreal borderRadius, QWidget* parent)
    : QWidget(parent), _radius(borderRadius),
      _sweep(new LoopAnimation(this, Motion::shimmerSweep.milliseconds))
{
    setObjectName(QStringLiteral("shimmer"));
    setFixedSize(int(width), int(height));
    connect(_sweep, &LoopAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(CurrentTheme::instance(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

StyledShimmer* StyledShimmer::round(QWidget* parent)
{
    return new StyledShimmer(16, 16, 8, parent);
}

void StyledShimmer::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = CurrentTheme::tokens();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(rect(), _radius, _radius);
    painter.fillPath(box, t.shimmerBase);
    // The sweep: a band of the highlight crossing from left to right.
    const qreal band = std::max<qreal>(width(), 80) * 0.6;
    // For a width of 100 the band is 60 wide and x runs from -60 at value 0 to 160 at value 1. The
    // band thus starts just outside the left edge, and the box is plain for a while after x passes
    // 100.
    const qreal x = -band + (width() + 2 * band) * _sweep->value();
    QLinearGradient gradient(x, 0, x + band, 0);
    QColor clear = t.shimmerHighlight;
    clear.setAlpha(0);
    gradient.setColorAt(0, clear);
    // While the loop stands still all three stops are transparent, so only the base colour shows.
    gradient.setColorAt(0.5, _sweep->isRunning() ? t.shimmerHighlight.lighter(115) : clear);
    gradient.setColorAt(1, clear);
    painter.fillPath(box, gradient);
}

ListShimmer::ListShimmer(qreal width, qreal height, int count, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("listShimmer"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 8);
    column->setSpacing(16);
    Q_UNUSED(width);
    for (int i = 0; i < count; ++i) {
        // Lengths of 250 to 495, new for each row and each build.
        const int r = QRandomGenerator::global()->bounded(50);
        column->addWidget(new StyledShimmer(5 * (50 + r), height, 4, this), 0, Qt::AlignLeft);
    }
    // Takes up the spare height, so the rows keep together at the top.
    column->addStretch(1);
}
