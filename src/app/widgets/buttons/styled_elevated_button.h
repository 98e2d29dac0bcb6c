#pragma once

#include <QPushButton>

// A small filled button in the theme's primary scheme colour.
class StyledElevatedButton : public QPushButton {
    Q_OBJECT

  public:
    explicit StyledElevatedButton(const QString& text, QWidget* parent = nullptr);
};
