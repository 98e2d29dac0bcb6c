#pragma once

#include "app/widgets/fields/field_frame.h"

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QPair>

// One round chip of the colour field: a dot in its colour, filled in that
// colour when chosen.
class ColorChip : public QAbstractButton {
    Q_OBJECT

  public:
    ColorChip(const QString& name, const QColor& color, QWidget* parent = nullptr);
    const QString& colorName() const { return _name; }
    QSize sizeHint() const override { return {32, 32}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString _name;
    QColor _color;
};

// The colour of a notebook, chosen from the nine named colours; it always
// holds one of them.
class StyledColorField : public FieldFrame {
    Q_OBJECT

  public:
    StyledColorField(FormState* form, const QString& initialValue, QWidget* parent = nullptr);

    QList<ColorChip*> chips() const { return _chips; }

  private:
    void render();

    QList<ColorChip*> _chips;
};
