#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

// One named field of a form: its current value, its validation error and the
// value saved last. Views show it and write to it; the form's owner validates,
// saves and reads.
class FormFieldState : public QObject {
    Q_OBJECT

  public:
    // Returns an error text, or an empty text when the value is fine.
    using Validator = std::function<QString(const QVariant&)>;

    FormFieldState(const QString& name, const QVariant& initialValue, QObject* parent = nullptr);

    const QString& name() const { return _name; }
    const QVariant& value() const { return _value; }
    const QVariant& initialValue() const { return _initial; }
    const QString& error() const { return _error; }
    bool hasError() const { return !_error.isEmpty(); }

    void setValidator(Validator validator) { _validator = std::move(validator); }
    // A field that validates itself runs its validator after each change.
    void setValidatesOnChange(bool on) { _validatesOnChange = on; }

    // Emits valueChanged when the value differs.
    void setValue(const QVariant& value);
    // Runs the validator; true when it found nothing.
    bool validate();
    void reset();
    // The value as it was at the last save.
    QVariant save();

  signals:
    void valueChanged(const QVariant& value);
    void errorChanged(const QString& error);

  private:
    void setError(const QString& error);

    QString _name;
    QVariant _initial;
    QVariant _value;
    QString _error;
    Validator _validator;
    bool _validatesOnChange = false;
};
