#pragma once

#include <QMargins>
#include <QWidget>

class FormFieldState;
class FormState;
class QLabel;
class QVBoxLayout;

// What every field of the kit shares: its named state registered in the form,
// an optional bold label above, the error text under it and the space around.
class FieldFrame : public QWidget {
    Q_OBJECT

  public:
    FormFieldState* state() const { return _state; }
    QLabel* labelWidget() const { return _label; }
    QString errorText() const;

  protected:
    FieldFrame(FormState* form, const QString& name, const QVariant& initialValue,
               const QString& label, const QMargins& padding, QWidget* parent);
    // Where the field's own control goes, between label and error.
    QVBoxLayout* body() const { return _body; }

  private:
    FormFieldState* _state;
    QLabel* _label = nullptr;
    QLabel* _error;
    QVBoxLayout* _body;
};
