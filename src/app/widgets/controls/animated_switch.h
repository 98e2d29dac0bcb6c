#pragma once

#include "app/widgets/painting/icons.h"

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

// A two-position switch: a knob that slides between its places and the text of
// the current position beside it.
class AnimatedSwitch : public QWidget {
    Q_OBJECT

  public:
    struct Look {
        int width = 60;
        int height = 24;
        int indicatorGap = 8;
        QColor activeColor;   // invalid: the accent
        QColor inactiveColor; // invalid: grey
        QString activeText;
        QString inactiveText;
        // A glyph in place of a position's text.
        std::optional<Icons::Glyph> activeIcon;
        std::optional<Icons::Glyph> inactiveIcon;
    };

    explicit AnimatedSwitch(const Look& look, QWidget* parent = nullptr);

    bool isOn() const { return _on; }
    // Moves the knob without reporting a change.
    void setOn(bool on);
    void setTexts(const QString& activeText, const QString& inactiveText);
    QSize sizeHint() const override { return {_look.width, _look.height}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

  signals:
    // A click flipped it.
    void toggled(bool on);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void flip();
    void animateTo(qreal position);

    Look _look;
    bool _on = false;
    qreal _position = 0; // 0 off, 1 on
    QVariantAnimation _slide;
};
