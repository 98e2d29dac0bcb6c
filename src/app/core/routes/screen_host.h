#pragma once

#include <QPixmap>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

// Shows the screen of the current location, filling its parent. Each change
// of location builds a fresh screen; a change to the location on show keeps
// the screen as it is. The old screen fades out as a picture painted over
// the new one, so no opacity effect ever sits on a live screen (an editor
// under a graphics effect repaints in full on every keystroke).
class ScreenHost : public QWidget {
    Q_OBJECT
  public:
    using Builder = std::function<QWidget*(const QString& location)>;

    explicit ScreenHost(Builder builder, QWidget* parent = nullptr);

    void showLocation(const QString& location);
    QString location() const { return _location; }
    QWidget* screen() const { return _screen; }
    bool isFading() const { return _fade.state() == QAbstractAnimation::Running; }

  signals:
    // After a fresh screen is in place.
    void screenChanged(QWidget* screen);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    class Snapshot;

    Builder _builder;
    QString _location;
    QPointer<QWidget> _screen;
    Snapshot* _snapshot;
    QVariantAnimation _fade;
};
