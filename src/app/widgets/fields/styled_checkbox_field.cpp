/*
 * Ties a check box to a form value in both directions. The frame gets an empty label because the
 * box shows the title itself.
 */
#include "app/widgets/fields/styled_checkbox_field.h"

#include "platform/forms/form_field_state.h"

#include <QCheckBox>
#include <QVBoxLayout>

StyledCheckboxField::StyledCheckboxField(FormState* form, const QString& name, const QString& label,
                                         bool initialValue, const QMargins& padding,
                                         QWidget* parent)
    : FieldFrame(form, name, initialValue, QString(), padding, parent),
      _box(new QCheckBox(label, this))
{
    _box->setChecked(initialValue);
    body()->addWidget(_box);
    // QCheckBox emits toggled on a real change alone, so a value coming back from the state ends
    // the round here.
    connect(_box, &QCheckBox::toggled, state(), [this](bool on) { state()->setValue(on); });
    connect(state(), &FormFieldState::valueChanged, this,
            [this](const QVariant& v) { _box->setChecked(v.toBool()); });
}
