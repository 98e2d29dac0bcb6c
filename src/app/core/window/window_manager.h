#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

class QWidget;

// The window events that listeners hear of.
enum class WindowEvent {
    maximize,
    unmaximize,
    minimize,
    restore,
    resize,
    resized,
    move,
    moved,
    enterFullScreen,
    leaveFullScreen,
    blur,
    focus,
    close,
};

// Everything the chrome asks of the window: its state, the caption actions,
// the drag that moves it, and its events. The main window's real manager
// works on a top-level widget; tests may give a fake one.
class WindowManager : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    virtual bool isMaximized() const = 0;
    virtual bool isMinimized() const = 0;
    virtual void maximize() = 0;
    virtual void unmaximize() = 0;
    virtual void minimize() = 0;
    virtual void restore() = 0;
    virtual void close() = 0;
    // Starts moving the window with the pointer, which is pressed at
    // `globalPosition`.
    virtual void startDragging(QPoint globalPosition) = 0;

    // The manager of the main window, or nullptr before there is one.
    static WindowManager* instance();
    static void setInstance(WindowManager* manager);

  signals:
    void windowEvent(WindowEvent event);
};

// The caption actions on the main window's manager; nothing before there is one.
namespace WindowActions {
void minimizeOrRestore();
void maximizeOrRestore();
void close();
} // namespace WindowActions

// The manager of a top-level widget. The system moves the window when the
// platform can (startSystemMove); where it cannot (a bare X server without a
// window manager, the offscreen platform) the window follows the pointer
// until the button is released.
class WidgetWindowManager final : public WindowManager {
    Q_OBJECT
  public:
    explicit WidgetWindowManager(QWidget* window);
    ~WidgetWindowManager() override;

    bool isMaximized() const override;
    bool isMinimized() const override;
    void maximize() override;
    void unmaximize() override;
    void minimize() override;
    void restore() override;
    void close() override;
    void startDragging(QPoint globalPosition) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPointer<QWidget> _window;
    bool _dragging = false;
    QPoint _dragOffset; // pointer position minus window position
    Qt::WindowStates _lastStates;
};
