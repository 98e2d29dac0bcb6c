/*
 * Ties an animated switch to a form value in both directions, under the frame's label. The label
 * also serves as the switch's accessible name.
 */
#include "app/widgets/fields/styled_switch_field.h"

#include "platform/forms/form_field_state.h"

#include <QVBoxLayout>

StyledSwitchField::StyledSwitchField(FormState* form, const Options& o, QWidget* parent)
    : FieldFrame(form, o.name, o.initialValue, o.label, o.padding, parent),
      _switch(new AnimatedSwitch(o.look, this))
{
    state()->setValidatesOnChange(true);
    // Set before the signals are connected, so the initial value does not reach onChanged.
    _switch->setOn(o.initialValue);
    _switch->setAccessibleName(o.label);
    body()->addWidget(_switch, 0, Qt::AlignLeft);
    connect(_switch, &AnimatedSwitch::toggled, this, [this, onChanged = o.onChanged](bool on) {
        // The state is written first, so onChanged already finds the new value in the form.
        state()->setValue(on);
        if (onChanged)
            onChanged(on);
    });
    connect(state(), &FormFieldState::valueChanged, this,
            [this](const QVariant& v) { _switch->setOn(v.toBool()); });
}
