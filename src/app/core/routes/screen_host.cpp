/*
 * Swaps the screens made by the builder and fades a picture of the old one out above the new one.
 * showLocation() takes the picture before it hides the old screen, and starts the fade once the
 * new one is in place. The animation drives the picture's opacity and drops the picture at its
 * end.
 */
#include "app/core/routes/screen_host.h"

#include "app/core/timing/motion.h"

#include <QPainter>

class ScreenHost::Snapshot : public QWidget {
  public:
    explicit Snapshot(QWidget* parent) : QWidget(parent)
    {
        // Clicks during the fade must reach the new screen underneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }
    QPixmap picture;
    qreal opacity = 1;

  protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setOpacity(opacity);
        painter.drawPixmap(0, 0, picture);
    }
};

ScreenHost::ScreenHost(Builder builder, QWidget* parent)
    : QWidget(parent), _builder(std::move(builder)), _snapshot(new Snapshot(this))
{
    setObjectName(QStringLiteral("screenHost"));
    _fade.setStartValue(1.0);
    _fade.setEndValue(0.0);
    _fade.setEasingCurve(Motion::screenFade.curve);
    connect(&_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _snapshot->opacity = value.toReal();
        _snapshot->update();
    });
    connect(&_fade, &QVariantAnimation::finished, this, [this] {
        _snapshot->hide();
        _snapshot->picture = {};
    });
}

void ScreenHost::showLocation(const QString& location)
{
    // A screen deleted elsewhere leaves the guarded pointer null, and the same location is then
    // built again.
    if (location == _location && _screen)
        return;
    _location = location;
    const int duration = Motion::screenFade.scaled();
    if (_screen && duration > 0 && isVisible()) {
        _snapshot->picture = _screen->grab();
        _snapshot->opacity = 1;
    }
    if (_screen) {
        _screen->hide();
        // Deleted later, so that a call coming out of the old screen's own handler can still
        // return through it.
        _screen->deleteLater();
    }
    _screen = _builder ? _builder(location) : nullptr;
    if (_screen) {
        _screen->setParent(this);
        _screen->setGeometry(rect());
        _screen->show();
    }
    // stop() emits no finished(), so the picture just taken is not cleared when a running fade is
    // cut short.
    _fade.stop();
    if (!_snapshot->picture.isNull()) {
        _snapshot->setGeometry(rect());
        _snapshot->show();
        // The new screen became a child after the snapshot and would otherwise cover it.
        _snapshot->raise();
        _fade.setDuration(duration);
        _fade.start();
    }
    Q_EMIT screenChanged(_screen);
}

void ScreenHost::resizeEvent(QResizeEvent* event)
{
    if (_screen)
        _screen->setGeometry(rect());
    _snapshot->setGeometry(rect());
    QWidget::resizeEvent(event);
}
