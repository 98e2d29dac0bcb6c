/*
 * Builds a password input on top of the text field by translating its options and adding an eye
 * button to the input row. _visible holds the state; the button flips it and render brings echo
 * mode, glyph and tooltip into line.
 */
#include "app/widgets/fields/styled_password_field.h"

#include "app/l10n/ux_localizations.h"
#include "app/widgets/buttons/hover_icon_button.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>

namespace {

// Options not copied here, such as the hint or the suffix, keep the text field's defaults.
StyledTextField::Options textOptions(const StyledPasswordField::Options& o)
{
    StyledTextField::Options t;
    t.name = o.name;
    t.label = o.label;
    t.initialValue = o.initialValue;
    t.autofocus = o.autofocus;
    t.validator = o.validator;
    t.onSubmitted = o.onSubmitted;
    t.width = o.width;
    t.outlined = o.outlined;
    t.labelPlacement = o.labelPlacement;
    t.prefixIcon = Icons::Glyph::lock;
    t.obscureText = true;
    return t;
}

} // namespace

StyledPasswordField::StyledPasswordField(FormState* form, const Options& options, QWidget* parent)
    : StyledTextField(form, textOptions(options), parent),
      _eye(new HoverIconButton(Icons::Glyph::eye, this))
{
    _eye->setObjectName(QStringLiteral("eyeButton"));
    _eye->setOnTap([this] {
        _visible = !_visible;
        render();
    });
    inputRow()->addWidget(_eye);
    // This replaces the hints set by the base constructor, so the one against prediction is named
    // again.
    input()->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText |
                                 Qt::ImhSensitiveData);
    render();
}

void StyledPasswordField::render()
{
    setObscured(!_visible);
    const UxLocalizations l10n;
    // The glyph shows what a click will do, not the present state: a crossed eye while the text is
    // readable.
    _eye->setGlyph(_visible ? Icons::Glyph::eyeOff : Icons::Glyph::eye);
    _eye->setTip(_visible ? l10n.hidePassword() : l10n.showPassword());
}

void StyledPasswordField::changeEvent(QEvent* event)
{
    // The tooltip is stored as text, so it must be fetched anew in the new language.
    if (event->type() == QEvent::LanguageChange)
        render();
    StyledTextField::changeEvent(event);
}
