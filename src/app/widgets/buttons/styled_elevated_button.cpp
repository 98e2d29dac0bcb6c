/*
 * Styles a push button wholly by a style sheet, with shades derived from the accent as it is at
 * construction.
 */
#include "app/widgets/buttons/styled_elevated_button.h"

#include "app/widgets/theme/current_theme.h"

StyledElevatedButton::StyledElevatedButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    setCursor(Qt::PointingHandCursor);
    const QColor accent = CurrentTheme::tokens().accent;
    // The pressed rule stands last because a pressed button is usually hovered as well, and of
    // equally specific rules the later wins.
    setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none;"
                                 " border-radius: 6px; padding: 6px 14px; font-size: 12px; }"
                                 " QPushButton:hover, QPushButton:focus { background: %2; }"
                                 " QPushButton:pressed { background: %3; }")
                      .arg(accent.name(), accent.darker(108).name(), accent.darker(118).name()));
}
