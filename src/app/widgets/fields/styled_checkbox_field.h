#pragma once

#include "app/widgets/fields/field_frame.h"

class QCheckBox;

// A yes/no of a form as a check box with its title beside it.
class StyledCheckboxField : public FieldFrame {
    Q_OBJECT

  public:
    StyledCheckboxField(FormState* form, const QString& name, const QString& label,
                        bool initialValue, const QMargins& padding = {}, QWidget* parent = nullptr);

    QCheckBox* checkBox() const { return _box; }

  private:
    QCheckBox* _box;
};
