#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

class FormFieldState;

// A form: its fields by name. The owner validates and saves it on its confirm
// action, then reads the saved values by field name.
//
//     if (!form->validate()) return;   // errors show under the fields
//     form->save();
//     const QString title = form->value("title").toString();
class FormState : public QObject {
    Q_OBJECT

  public:
    explicit FormState(QObject* parent = nullptr);

    // A field of the same name as one registered before takes its place.
    void registerField(FormFieldState* field);
    FormFieldState* field(const QString& name) const;
    QStringList fieldNames() const;

    // Every field validates, not only up to the first error, so that each
    // shows its own.
    bool validate();
    void save();
    bool saveAndValidate();
    void reset();

    // The saved value of a field; invalid before the first save or for an
    // unknown name.
    QVariant value(const QString& name) const { return _saved.value(name); }
    const QVariantMap& values() const { return _saved; }

  private:
    QList<QPointer<FormFieldState>> _fields;
    QVariantMap _saved;
};
