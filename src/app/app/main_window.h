#pragma once

#include <QWidget>

class ResizeBand;
class WidgetWindowManager;

// The one window of the program: frameless, with the resize band along its
// edges and a window manager for the chrome. Screens, dialogs, the loading
// card and toasts are all child widgets of it.
class MainWindow : public QWidget {
    Q_OBJECT
  public:
    static constexpr QSize startSize{1022, 640};

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    WidgetWindowManager* windowManager() const { return _manager; }
    // Titles, sizes and centres the window on its screen, then shows it.
    void setUpAndShow();
    // Shown, restored from the task bar when minimised, above the other
    // windows and active: a second start on the same data folder asks for it.
    void bringForward();

  private:
    WidgetWindowManager* _manager;
    ResizeBand* _band;
};
