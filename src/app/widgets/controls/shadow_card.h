#pragma once

#include <QWidget>

class QGraphicsOpacityEffect;

// The card of the screens on the animated background (sign-in, first sync):
// the theme's primary colour, corners of 6 and a soft shadow, with an opaque
// face that holds the content. The face paints the card's colour itself and
// says it is opaque (all but the rounded corners), so that a picture of the
// animated background behind the card repaints only the card's edge and
// shadow, never what stands on it.
class ShadowCard : public QWidget {
    Q_OBJECT
  public:
    // `maxWidth` is the card's own width limit, without its shadow.
    explicit ShadowCard(int maxWidth, QWidget* parent = nullptr);

    QWidget* face() const { return _face; }
    // Fades the face in over `durationMs` (nothing when 0); the effect goes
    // once the card stands, so typing is never drawn through it.
    void fadeIn(int durationMs);

    static int margin();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QWidget* _face;
};
