#pragma once

#include "app/widgets/fields/styled_text_field.h"

class HoverIconButton;

// A password input behind a lock, its characters hidden until the eye button
// shows them; the button's tooltip says what a click will do.
class StyledPasswordField : public StyledTextField {
    Q_OBJECT

  public:
    struct Options {
        QString name = QStringLiteral("password");
        QString label;
        bool autofocus = false;
        FormFieldState::Validator validator;
        QString initialValue;
        std::function<void(const QString&)> onSubmitted;
        std::optional<int> width;
        bool outlined = false;
        LabelPlacement labelPlacement = LabelPlacement::always;
    };

    StyledPasswordField(FormState* form, const Options& options, QWidget* parent = nullptr);

    bool isPasswordVisible() const { return _visible; }
    HoverIconButton* eyeButton() const { return _eye; }

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void render();

    HoverIconButton* _eye;
    bool _visible = false;
};
