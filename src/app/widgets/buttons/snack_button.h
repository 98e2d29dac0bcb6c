#pragma once

#include "app/widgets/painting/icons.h"

#include <QAbstractButton>

// One segment of a row of joined icon buttons: its outer corners are rounded
// when it is the first or the last of the row.
class SnackButton : public QAbstractButton {
    Q_OBJECT

  public:
    SnackButton(Icons::Glyph icon, const QString& tooltip, bool isFirst, bool isLast,
                QWidget* parent = nullptr);

    // Top-left, top-right, bottom-right, bottom-left.
    QList<int> cornerRadii() const;
    QSize sizeHint() const override { return {48, 16 + 2 * 18}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Icons::Glyph _icon;
    bool _first;
    bool _last;
};
