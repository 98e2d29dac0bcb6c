/*
 * Gives a flat button its look through a style sheet that setColor() rebuilds, and provides the
 * guard that button handlers run in.
 */
#include "app/widgets/buttons/text_button.h"

#include "app/widgets/painting/paint_util.h"
#include "app/widgets/theme/current_theme.h"
#include "core/utils/logger.h"

TextButton::TextButton(const QString& text, const QColor& color, QWidget* parent)
    : QPushButton(text, parent)
{
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
    setColor(color);
}

void TextButton::setColor(const QColor& color)
{
    _color = color;
    const QColor hover = PaintUtil::withAlpha(CurrentTheme::tokens().accent, 30);
    // HexArgb keeps the alpha, which the default name() would drop, turning the translucent hover
    // shade solid.
    setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                                 " padding: 8px 12px; font-size: 14px; border-radius: 4px; }"
                                 " QPushButton:hover, QPushButton:focus { background: %2; }")
                      .arg(color.name(QColor::HexArgb), hover.name(QColor::HexArgb)));
}

void runGuarded(const char* where, const std::function<void()>& action)
{
    try {
        action();
    } catch (...) {
        // The exception can be fetched only while it is being handled, hence inside the catch. An
        // empty action ends here too, as std::bad_function_call.
        Logger::error(QString::fromLatin1(where), std::current_exception());
    }
}
