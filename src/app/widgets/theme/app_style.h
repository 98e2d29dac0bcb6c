#pragma once

#include "app/core/theme/theme_tokens.h"

#include <QPalette>
#include <QString>

class QApplication;

// The look a theme gives the standard controls: Fusion under an explicit
// palette and one style sheet generated from the tokens.
namespace AppStyle {

QPalette palette(const ThemeTokens& tokens);
QString styleSheet(const ThemeTokens& tokens);
// Sets the style (once), the palette and the style sheet on the application.
void apply(QApplication& app, const ThemeTokens& tokens);

} // namespace AppStyle
