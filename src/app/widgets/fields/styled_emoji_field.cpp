/*
 * Shows the form's emoji on a small button and lets the user change it in a dialog. The button's
 * click builds a fresh picker inside a painted box and shows that box as a dialog; the chosen
 * emoji goes to the field's state, whose change signal redraws the button. The dialog may outlive
 * the field, so the link back to it is a guarded pointer.
 */
#include "app/widgets/fields/styled_emoji_field.h"

#include "app/l10n/ux_localizations.h"
#include "app/widgets/dialog/dialog_layer.h"
#include "app/widgets/dialog/styled_dialog.h"
#include "app/widgets/fields/emoji_picker.h"
#include "app/widgets/theme/current_theme.h"
#include "platform/forms/form_field_state.h"

#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The picker's box: rounded, in the theme's background colour.
class PickerBox : public QWidget {
  public:
    // The layout makes the picker a child of the box, so both are destroyed together. Of a box of
    // 348 the margins leave the picker 348 - 24 = 324.
    PickerBox(int size, EmojiPicker* picker)
    {
        setObjectName(QStringLiteral("emojiPickerBox"));
        setAccessibleName(UxLocalizations().icon());
        setFixedSize(size, size);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(12, 12, 12, 12);
        layout->addWidget(picker);
    }

  protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(CurrentTheme::tokens().background);
        painter.drawRoundedRect(rect(), 12, 12);
    }
};

} // namespace

QString StyledEmojiField::defaultEmoji()
{
    return QStringLiteral("\U0001F4D6");
}

// An empty initial value is replaced before the state is built, so the form starts with the
// default emoji and not with an empty text.
StyledEmojiField::StyledEmojiField(FormState* form, const QString& initialValue, int pickerSize,
                                   QWidget* parent, const QString& name)
    : FieldFrame(form, name, initialValue.isEmpty() ? defaultEmoji() : initialValue,
                 UxLocalizations().icon(), QMargins(0, 0, 0, 24), parent),
      _button(new QPushButton(this)), _pickerSize(pickerSize)
{
    state()->setValidatesOnChange(true);
    _button->setObjectName(QStringLiteral("emojiButton"));
    _button->setCursor(Qt::PointingHandCursor);
    _button->setFixedSize(28, 28);
    QColor hover = CurrentTheme::tokens().accent;
    // 40 of 255 is a light tint of about 16 percent. HexArgb below keeps it in the style sheet, as
    // 28 in hex ahead of the colour; the plain name would lose the alpha.
    hover.setAlpha(40);
    _button->setStyleSheet(
        QStringLiteral("QPushButton { font-size: 16px; border: none;"
                       " border-radius: 4px; background: transparent; padding: 0; }"
                       " QPushButton:hover, QPushButton:focus { background: %1; }")
            .arg(hover.name(QColor::HexArgb)));
    // Used for the first drawing and again on a change of value, so text and accessible name stay
    // in step.
    auto render = [this] {
        _button->setText(state()->value().toString());
        _button->setAccessibleName(UxLocalizations().icon() + QLatin1Char(' ') + _button->text());
    };
    render();
    body()->addWidget(_button, 0, Qt::AlignLeft);
    connect(state(), &FormFieldState::valueChanged, this, render);
    connect(_button, &QPushButton::clicked, this, &StyledEmojiField::openPicker);
}

QWidget* StyledEmojiField::openPicker()
{
    auto* picker = new EmojiPicker;
    auto* box = new PickerBox(_pickerSize, picker);
    // Becomes null when the field is destroyed while the picker is open; the choice is then
    // dropped and the dialog still closes.
    QPointer<StyledEmojiField> self(this);
    // With box as the context, the connection ends with it, so the raw pointer in the lambda is
    // not used after its death.
    connect(picker, &EmojiPicker::chosen, box, [self, box](const QString& emoji) {
        if (self)
            self->state()->setValue(emoji);
        // The picker's own layer, not whatever lies on top.
        StyledDialog::dismissOwn(box);
    });
    StyledDialog::show(box);
    // For reference alone: the box can be dismissed by a choice, so a caller that keeps the
    // pointer should guard it.
    return box;
}
