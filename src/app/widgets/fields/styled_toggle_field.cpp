/*
 * Ties a segmented selector to the form's field state, so that the chosen index is the field's
 * value and a change on either side reaches the other.
 */
#include "app/widgets/fields/styled_toggle_field.h"

#include "platform/forms/form_field_state.h"

#include <QVBoxLayout>

StyledToggleField::StyledToggleField(FormState* form, const Options& o, QWidget* parent)
    : FieldFrame(form, o.name, o.initialIndex, o.label, o.padding, parent),
      _toggle(new SegmentedToggle(o.options, o.itemWidth, o.itemHeight, this))
{
    state()->setValidatesOnChange(true);
    _toggle->setIndex(o.initialIndex);
    _toggle->setAccessibleName(o.label);
    body()->addSpacing(8);
    body()->addWidget(_toggle, 0, Qt::AlignLeft);
    connect(_toggle, &SegmentedToggle::chosen, this, [this, onChanged = o.onChanged](int index) {
        state()->setValue(index);
        if (onChanged)
            onChanged(index);
    });
    // The way back: a value set through the form moves the selector, and one that is no number
    // selects index 0.
    connect(state(), &FormFieldState::valueChanged, this,
            [this](const QVariant& v) { _toggle->setIndex(v.toInt()); });
}
