/*
 * Passes validate, save and reset on to fields it holds weakly, skipping deleted ones, and keeps
 * saved values by name.
 */
#include "platform/forms/form_state.h"

#include "platform/forms/form_field_state.h"

FormState::FormState(QObject* parent) : QObject(parent) {}

void FormState::registerField(FormFieldState* field)
{
    // Drops deleted fields along with the namesake; registering one field twice moves it to the
    // end.
    _fields.removeIf(
        [&](const QPointer<FormFieldState>& f) { return !f || f->name() == field->name(); });
    _fields.append(field);
}

FormFieldState* FormState::field(const QString& name) const
{
    for (const auto& f : _fields) {
        if (f && f->name() == name)
            return f;
    }
    return nullptr;
}

QStringList FormState::fieldNames() const
{
    QStringList names;
    for (const auto& f : _fields) {
        if (f)
            names << f->name();
    }
    return names;
}

bool FormState::validate()
{
    bool ok = true;
    for (const auto& f : _fields) {
        if (f && !f->validate())
            ok = false;
    }
    return ok;
}

void FormState::save()
{
    for (const auto& f : _fields) {
        if (f)
            _saved.insert(f->name(), f->save());
    }
}

bool FormState::saveAndValidate()
{
    // Saves first, so the map also takes values that validation then rejects.
    save();
    return validate();
}

void FormState::reset()
{
    // The saved values stay; only the fields go back.
    for (const auto& f : _fields) {
        if (f)
            f->reset();
    }
}
