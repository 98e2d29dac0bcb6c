#pragma once

#include "app/widgets/fields/field_frame.h"
#include "app/widgets/painting/icons.h"
#include "platform/forms/form_field_state.h"

#include <functional>
#include <optional>

class QHBoxLayout;
class QLineEdit;
class QValidator;

// A text input of a form: a bold label above (or inside, as its placeholder),
// the input with an optional icon before it and a unit after it.
class StyledTextField : public FieldFrame {
    Q_OBJECT

  public:
    enum class LabelPlacement { always, never };

    struct Options {
        QString name;
        QString label;
        QString hint;
        QString initialValue;
        bool autofocus = false;
        FormFieldState::Validator validator;
        QString suffixText;
        bool numeric = false; // digits only
        std::function<void(const QString&)> onSubmitted;
        std::optional<int> width; // cap of the input's width
        bool outlined = false;
        LabelPlacement labelPlacement = LabelPlacement::always;
        std::optional<Icons::Glyph> prefixIcon;
        bool obscureText = false;
    };

    StyledTextField(FormState* form, const Options& options, QWidget* parent = nullptr);

    QLineEdit* input() const { return _input; }
    void setObscured(bool obscured);

  protected:
    // Room at the input's right end for a control of a subclass.
    QHBoxLayout* inputRow() const { return _row; }
    void showEvent(QShowEvent* event) override;

  private:
    QLineEdit* _input;
    QHBoxLayout* _row;
    bool _autofocus;
};
