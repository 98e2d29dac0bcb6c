#pragma once

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

class CircularSpinner;

// The large rounded action button that shrinks into a spinner while its action
// runs. A click at rest shrinks it and then runs the action; the action calls
// start() when its work really begins and stop() when it ends or gives up.
// Presses while it shrinks, or while it is loading, are ignored: a double
// submit never runs the work twice.
class LoadingElevatedButton : public QWidget {
    Q_OBJECT

  public:
    // What the action is given: the spinner's start and stop.
    class Controller {
      public:
        explicit Controller(LoadingElevatedButton* button) : _button(button) {}
        void start() { _button->start(); }
        void stop() { _button->stop(); }

      private:
        LoadingElevatedButton* _button;
    };
    using Action = std::function<void(Controller&)>;

    struct Options {
        QString text;
        Action onPressed;
        int width = 200;
        int borderRadius = 35;
        QColor color; // invalid: the theme's primary scheme colour (the accent)
    };

    explicit LoadingElevatedButton(const Options& options, QWidget* parent = nullptr);

    bool isLoading() const { return _loading; }
    bool isShrunk() const { return _stage == Stage::shrunk; }
    Controller& controller() { return _controller; }
    void setText(const QString& text);

    void start();
    void stop();
    // Runs the action at once, without a shrink (Enter in a form).
    void press();
    // What a click does: at rest it shrinks, then runs the action; busy,
    // nothing. Also the press action of assistive technology.
    void click();

    QSize sizeHint() const override { return {_options.width, 50}; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    enum class Stage { rest, shrinking, shrunk, widening };
    void shrink();
    void widen();
    void animateTo(qreal width, Stage end);
    void runAction();

    Options _options;
    Controller _controller;
    Stage _stage = Stage::rest;
    bool _loading = false;
    qreal _bodyWidth;
    QVariantAnimation _resize;
    CircularSpinner* _spinner;
};
