#pragma once

#include "app/core/theme/theme_tokens.h"
#include "app/widgets/controls/animated_wave.h"

#include <QElapsedTimer>
#include <QList>
#include <QPair>
#include <QTimer>
#include <QWidget>

// The slow gradient behind the sign-in and first-sync screens: five seconds
// forward, then back, again and again; with the waves along its bottom edge,
// later ones over earlier ones.
//
// It idles for as long as the screen shows, so each picture costs as little as
// it can: one opaque widget paints the gradient and the waves in one pass, a
// picture repaints only the strips that the edges of the waves cross unless the
// gradient has moved by a step that shows, no translucent colour is blended on
// Qt's thread pool, and nothing runs while the window is hidden or minimised.
class AnimatedBackground : public QWidget {
    Q_OBJECT

  public:
    explicit AnimatedBackground(QWidget* parent = nullptr);

    void addWave(const AnimatedWave& wave);

    // Top and bottom colour `seconds` into the forward run (0 to 5).
    static QPair<QColor, QColor> colorsAt(qreal seconds, const ThemeTokens& tokens);
    // The seconds into the forward run after `ms` of running time.
    static qreal secondsAt(qint64 ms);
    // Whether a gradient of `to` shows a change from one of `from`: a colour
    // under two levels of 255 away is not seen, and is not worth a picture.
    static bool showsChange(const QPair<QColor, QColor>& from, const QPair<QColor, QColor>& to);
    // The moment shown while the animation does not run (motion off, pictures).
    void setStillAt(qreal seconds);
    bool isRunning() const { return _frames.isActive(); }
    // Where a picture of `waves` at the phases `after` differs from one at
    // `before`, in a background of `size`: what a picture repaints.
    static QRegion changedStrips(const QSize& size, const QList<AnimatedWave>& waves,
                                 const QList<qreal>& before, const QList<qreal>& after);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void updateRunning();
    void advance();
    qint64 runningMs() const;
    QRect waveBand() const;
    QRegion changedStrips(const QList<qreal>& before) const;

    QList<AnimatedWave> _waves;
    QList<qreal> _values;
    QTimer _frames;
    QElapsedTimer _clock;
    qint64 _runBefore = 0;
    qreal _seconds = 0;
    QPair<QColor, QColor> _colors;
};
