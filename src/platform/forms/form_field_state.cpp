/*
 * Keeps one value and its error, signalling only real changes; a change can run the validator,
 * whose text becomes the error.
 */
#include "platform/forms/form_field_state.h"

FormFieldState::FormFieldState(const QString& name, const QVariant& initialValue, QObject* parent)
    : QObject(parent), _name(name), _initial(initialValue), _value(initialValue)
{
}

void FormFieldState::setValue(const QVariant& value)
{
    // Variants holding 1 and 1.0 compare equal, so the type must match too.
    if (value == _value && value.metaType() == _value.metaType())
        return;
    _value = value;
    emit valueChanged(_value);
    if (_validatesOnChange)
        validate();
}

bool FormFieldState::validate()
{
    setError(_validator ? _validator(_value) : QString());
    return _error.isEmpty();
}

void FormFieldState::reset()
{
    setValue(_initial);
    // Comes last, since setValue may validate and leave an error.
    setError(QString());
}

QVariant FormFieldState::save()
{
    return _value;
}

void FormFieldState::setError(const QString& error)
{
    if (error == _error)
        return;
    _error = error;
    emit errorChanged(_error);
}
