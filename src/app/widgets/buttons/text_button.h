#pragma once

#include <QColor>
#include <QPushButton>

// A flat text button of the dialogs' button rows ("cancel", "confirm").
class TextButton : public QPushButton {
    Q_OBJECT

  public:
    TextButton(const QString& text, const QColor& color, QWidget* parent = nullptr);
    void setColor(const QColor& color);

  private:
    QColor _color;
};

// Runs a handler of a view action; an exception is logged and goes no further,
// so that a failing action leaves the interface standing.
void runGuarded(const char* where, const std::function<void()>& action);
