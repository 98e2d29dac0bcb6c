/*
 * Joins a line edit to a form value, with an optional icon before it and text after it. Typing
 * flows from the input to the state, and a value set from elsewhere flows back. The connections
 * are made after the initial text is set, so construction reports no change. Focus on request
 * waits for the first show.
 */
#include "app/widgets/fields/styled_text_field.h"

#include "app/widgets/theme/current_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTimer>

StyledTextField::StyledTextField(FormState* form, const Options& o, QWidget* parent)
    : FieldFrame(form, o.name, o.initialValue,
                 o.labelPlacement == LabelPlacement::always ? o.label : QString(),
                 QMargins(0, 0, 0, 24), parent),
      _input(new QLineEdit(this)), _row(new QHBoxLayout), _autofocus(o.autofocus)
{
    _input->setObjectName(o.name + QStringLiteral("Input"));
    _input->setText(o.initialValue);
    _input->setAccessibleName(o.label);
    // With the label placed nowhere and no hint given, the label becomes the placeholder, so the
    // field still says what it is for. In other cases the hint is used, even when empty.
    _input->setPlaceholderText(
        o.hint.isEmpty() && o.labelPlacement == LabelPlacement::never ? o.label : o.hint);
    _input->setProperty("outlined", o.outlined);
    _input->setInputMethodHints(_input->inputMethodHints() | Qt::ImhNoPredictiveText |
                                (o.numeric ? Qt::ImhDigitsOnly : Qt::ImhNone));
    // The input hint just suggests a keyboard; the validator is what refuses other characters. Its
    // pattern also accepts an empty text.
    if (o.numeric)
        _input->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), _input));
    if (o.width)
        _input->setMaximumWidth(*o.width);
    setObscured(o.obscureText);
    if (o.validator)
        state()->setValidator(o.validator);

    _row->setContentsMargins(0, 0, 0, 0);
    _row->setSpacing(6);
    if (o.prefixIcon) {
        auto* icon = new QLabel(this);
        icon->setObjectName(QStringLiteral("prefixIcon"));
        icon->setPixmap(Icons::pixmap(*o.prefixIcon, CurrentTheme::tokens().secondaryText, 16,
                                      devicePixelRatioF()));
        _row->addWidget(icon);
    }
    _row->addWidget(_input, 1);
    if (!o.suffixText.isEmpty()) {
        auto* suffix = new QLabel(o.suffixText, this);
        suffix->setObjectName(QStringLiteral("suffixText"));
        _row->addWidget(suffix);
    }
    // The stretch takes the room that the capped input leaves, so the icon and suffix stay close
    // to it.
    if (o.width)
        _row->addStretch(0);
    body()->addLayout(_row);

    connect(_input, &QLineEdit::textChanged, state(),
            [this](const QString& text) { state()->setValue(text); });
    connect(state(), &FormFieldState::valueChanged, this, [this](const QVariant& v) {
        // setText moves the cursor to the end, so writing back the text just typed would disturb
        // editing in the middle.
        if (_input->text() != v.toString())
            _input->setText(v.toString());
    });
    if (o.onSubmitted) {
        // The function is copied because the options may be gone when Enter is pressed; the text
        // is read at that moment.
        connect(_input, &QLineEdit::returnPressed, this,
                [this, submitted = o.onSubmitted] { submitted(_input->text()); });
    }
}

void StyledTextField::setObscured(bool obscured)
{
    _input->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
}

void StyledTextField::showEvent(QShowEvent* event)
{
    FieldFrame::showEvent(event);
    if (_autofocus) {
        // Cleared at the first show, so showing the field again later does not take the focus from
        // another widget.
        _autofocus = false;
        // A zero timer runs once the event loop is back, after the show has been handled. With
        // _input as the context the call is dropped if the input is destroyed before then.
        QTimer::singleShot(0, _input, [input = _input] { input->setFocus(Qt::OtherFocusReason); });
    }
}
