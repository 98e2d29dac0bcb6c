#pragma once

#include <QList>
#include <QWidget>

// The 32-pixel title row over every screen. Given no actions it is one drag
// area; given actions it is exactly them (a screen that wants a drag area
// among its controls puts a MoveBar there). Everywhere but on macOS the
// caption buttons follow at the right end when `showWindowButtons` is set.
class WindowTitleBar : public QWidget {
    Q_OBJECT
  public:
    explicit WindowTitleBar(QList<QWidget*> actions = {}, bool showWindowButtons = true,
                            QWidget* parent = nullptr);

    static constexpr int height = 32;
    // Whether this build appends the caption buttons for `showWindowButtons`.
    static bool appendsWindowButtons(bool showWindowButtons);
};
