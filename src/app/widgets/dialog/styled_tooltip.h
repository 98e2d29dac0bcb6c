#pragma once

#include "app/widgets/painting/icons.h"

#include <QWidget>

// An information bubble hung below a control as an attached layer: a click
// anywhere outside it, Escape or a dismiss closes it.
class StyledTooltip : public QWidget {
    Q_OBJECT

  public:
    StyledTooltip(const QString& message, Icons::Glyph icon = Icons::Glyph::info, int width = 250,
                  QWidget* parent = nullptr);

    // Hangs a tooltip with the message below the control.
    static StyledTooltip* show(QWidget* control, const QString& message);

    const QString& message() const { return _message; }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString _message;
    Icons::Glyph _icon;
    int _width;
};
