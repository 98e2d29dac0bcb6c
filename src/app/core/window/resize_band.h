#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>

class QWidget;
class QWindow;

// The band along the edges of a frameless window that resizes it: the
// pointer shows the resize cursor there, and a press starts the system's
// resize (or, where the platform has none, follows the pointer itself). It
// watches the window's events before any child widget sees them, so it works
// over every screen and layer. A maximised or full-screen window has no band.
class ResizeBand : public QObject {
    Q_OBJECT
  public:
    static constexpr int width = 5;

    explicit ResizeBand(QWidget* window);
    ~ResizeBand() override;

    // The edges a point of the window (its own coordinates) lies on.
    static Qt::Edges edgesAt(QPoint point, QSize size);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void attach();
    void showCursorFor(Qt::Edges edges);
    void resizeTo(QPoint globalPosition);

    QPointer<QWidget> _window;
    QPointer<QWindow> _handle;
    bool _cursorOverridden = false;
    Qt::Edges _dragEdges;
    QPoint _pressGlobal;
    QRect _pressGeometry;
};
