/*
 * Offers the named colours as round chips of which the one matching the form value is checked. A
 * click writes the chip's name to the state, and render then sets the check marks from that value.
 * The value is thus the single source: chips hold no choice of their own, and no button group is
 * needed.
 */
#include "app/widgets/fields/styled_color_field.h"

#include "app/core/global/global.h"
#include "app/l10n/ux_localizations.h"
#include "app/widgets/controls/flow_layout.h"
#include "app/widgets/painting/icons.h"
#include "app/widgets/theme/current_theme.h"
#include "platform/forms/form_field_state.h"

#include <QPainter>
#include <QVBoxLayout>

ColorChip::ColorChip(const QString& name, const QColor& color, QWidget* parent)
    : QAbstractButton(parent), _name(name), _color(color)
{
    setObjectName(QStringLiteral("colorChip_") + name);
    setAccessibleName(name);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(sizeHint());
}

void ColorChip::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = CurrentTheme::tokens();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // One pixel in from the edge, so the smoothed outline is not cut off: a chip of 32 draws a
    // circle of 30.
    const QRectF chip = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (isChecked()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(_color);
    } else {
        painter.setPen(QPen(hasFocus() ? t.accent : t.divider, 1));
        painter.setBrush(t.chipBackground);
    }
    painter.drawEllipse(chip);
    // The dot: white on its own colour when chosen, so it still shows.
    const QColor dot = isChecked() ? QColor(Qt::white) : _color;
    // The dot is centred: (32 - 18) / 2 = 7 pixels from the left and the top.
    const int size = 18;
    painter.drawPixmap((width() - size) / 2, (height() - size) / 2,
                       Icons::pixmap(Icons::Glyph::dot, dot, size, devicePixelRatioF()));
}

StyledColorField::StyledColorField(FormState* form, const QString& initialValue, QWidget* parent)
    : FieldFrame(form, QStringLiteral("style"), initialValue, UxLocalizations().color(),
                 QMargins(0, 0, 0, 24), parent)
{
    state()->setValidatesOnChange(true);
    auto* chips = new QWidget(this);
    auto* flow = new FlowLayout(chips, 12);
    for (const auto& [name, color] : Global::styles()) {
        auto* chip = new ColorChip(name, color, chips);
        flow->addWidget(chip);
        _chips.append(chip);
        // A click flips a checkable button before clicked is emitted, so the chosen chip would
        // turn off. The direct call to render puts it back even if setting the same value
        // announces no change. The name is captured by copy, as the loop variable is gone by then.
        connect(chip, &QAbstractButton::clicked, this, [this, name] {
            // Choosing the chosen chip keeps it: the value is never cleared.
            state()->setValue(name);
            render();
        });
    }
    body()->addSpacing(8);
    body()->addWidget(chips);
    connect(state(), &FormFieldState::valueChanged, this, &StyledColorField::render);
    render();
}

// setChecked does not emit clicked, so this cannot start another round. A value that matches no
// chip leaves them all unchecked.
void StyledColorField::render()
{
    const QString value = state()->value().toString();
    for (ColorChip* chip : _chips)
        chip->setChecked(chip->colorName() == value);
}
