#pragma once

#include "app/core/theme/theme_tokens.h"

#include <QPair>
#include <QWidget>

class LoopAnimation;

// The slow gradient behind the sign-in and first-sync screens: five seconds
// forward, then back, again and again.
class AnimatedBackground : public QWidget {
    Q_OBJECT

  public:
    explicit AnimatedBackground(QWidget* parent = nullptr);

    // Top and bottom colour `seconds` into the forward run (0 to 5).
    static QPair<QColor, QColor> colorsAt(qreal seconds, const ThemeTokens& tokens);
    // The moment shown while the animation does not run (motion off, pictures).
    void setStillAt(qreal seconds);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    LoopAnimation* _loop;
    qreal _still = 0;
};
