/*
 * Paints a rounded card with a shadow around it, and lays an opaque inner widget over the card
 * that can be faded in. The outer widget draws the shadow and the rounded surface. The face sits
 * in a layout inset by margin(), with its corners cut away so that the outer surface shows there.
 * Both read the theme's tokens as they paint and repaint when it changes.
 */
#include "app/widgets/controls/shadow_card.h"

#include "app/widgets/painting/shadow_painter.h"
#include "app/widgets/theme/current_theme.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr qreal kRadius = 6;

ShadowPainter::Shadow cardShadow()
{
    const bool dark = CurrentTheme::tokens().isDark;
    return {.color = dark ? QColor(0, 0, 0, 222) : QColor(0x2B000000u), .blur = 25, .spread = -10};
}

class CardFace : public QWidget {
  public:
    explicit CardFace(QWidget* parent) : QWidget(parent), _radius(int(std::ceil(kRadius)))
    {
        // Qt no longer clears what lies behind the face, so paintEvent has to fill everything
        // inside the mask.
        setAttribute(Qt::WA_OpaquePaintEvent);
        connect(CurrentTheme::instance(), &CurrentTheme::changed, this,
                qOverload<>(&QWidget::update));
    }

  protected:
    void resizeEvent(QResizeEvent*) override
    {
        const QRect r = rect();
        // Two overlapping bands make a cross that leaves out the corner squares: a face of 100 x
        // 50 loses 6 x 6 pixels at each corner.
        setMask(QRegion(r.adjusted(_radius, 0, -_radius, 0)) +
                QRegion(r.adjusted(0, _radius, 0, -_radius)));
    }
    void paintEvent(QPaintEvent*) override
    {
        // Within the mask also while the fade's effect draws the face, which
        // does not clip to it: the corners stay the card's round ones.
        QPainter painter(this);
        painter.setClipRegion(mask());
        painter.fillRect(rect(), CurrentTheme::tokens().primary);
    }

  private:
    int _radius;
};

} // namespace

ShadowCard::ShadowCard(int maxWidth, QWidget* parent) : QWidget(parent), _face(new CardFace(this))
{
    setMaximumWidth(maxWidth + 2 * margin());
    auto* layout = new QVBoxLayout(this);
    const int m = margin();
    layout->setContentsMargins(m, m, m, m);
    layout->addWidget(_face);
    connect(CurrentTheme::instance(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

int ShadowCard::margin()
{
    return ShadowPainter::margin(cardShadow());
}

void ShadowCard::fadeIn(int durationMs)
{
    if (durationMs <= 0)
        return;
    auto* effect = new QGraphicsOpacityEffect(_face);
    effect->setOpacity(0);
    _face->setGraphicsEffect(effect);
    auto* animation = new QPropertyAnimation(effect, "opacity", _face);
    animation->setDuration(durationMs);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    QWidget* face = _face;
    // Taking the effect off also deletes it, so it must not be used after this. The animation
    // deletes itself once it stops.
    connect(animation, &QPropertyAnimation::finished, face,
            [face] { face->setGraphicsEffect(nullptr); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ShadowCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int m = margin();
    // The same inset as the layout's margins, so the painted card and the face cover the same
    // rectangle.
    const QRectF card = QRectF(rect()).marginsRemoved(QMarginsF(m, m, m, m));
    ShadowPainter::paint(painter, card, kRadius, cardShadow());
    painter.setPen(Qt::NoPen);
    painter.setBrush(CurrentTheme::tokens().primary);
    painter.drawRoundedRect(card, kRadius, kRadius);
}
