/*
 * Builds the common column of a form field: label, body, error. The base constructor finishes this
 * before a subclass constructor's body runs, so subclasses can add their control to body() and use
 * state() at once. Errors reach the label through the state's errorChanged signal.
 */
#include "app/widgets/fields/field_frame.h"

#include "platform/forms/form_field_state.h"
#include "platform/forms/form_state.h"

#include <QLabel>
#include <QVBoxLayout>

FieldFrame::FieldFrame(FormState* form, const QString& name, const QVariant& initialValue,
                       const QString& label, const QMargins& padding, QWidget* parent)
    : QWidget(parent), _state(new FormFieldState(name, initialValue, this)),
      _error(new QLabel(this))
{
    setObjectName(name);
    // Without a form the field still works on its own state.
    if (form)
        form->registerField(_state);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding);
    column->setSpacing(4);
    if (!label.isEmpty()) {
        _label = new QLabel(label, this);
        _label->setProperty("role", QStringLiteral("fieldLabel"));
        _label->setObjectName(QStringLiteral("fieldLabel"));
        column->addWidget(_label);
    }
    _body = new QVBoxLayout;
    _body->setContentsMargins(0, 0, 0, 0);
    _body->setSpacing(0);
    column->addLayout(_body);
    _error->setObjectName(QStringLiteral("fieldError"));
    _error->setProperty("role", QStringLiteral("fieldError"));
    _error->setWordWrap(true);
    // Hidden, the label takes no room in the column until an error arrives.
    _error->hide();
    column->addWidget(_error);
    connect(_state, &FormFieldState::errorChanged, this, [this](const QString& error) {
        _error->setText(error);
        _error->setVisible(!error.isEmpty());
    });
}

QString FieldFrame::errorText() const
{
    // isVisible() is also false while a parent is hidden, so an error on a page not shown reads as
    // empty.
    return _error->isVisible() ? _error->text() : QString();
}
