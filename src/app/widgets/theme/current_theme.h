#pragma once

#include "app/core/theme/theme_tokens.h"

#include <QObject>

// The theme the interface shows now. The root view feeds it from the theme
// state holder; setting it applies the palette and the style sheet to the
// application and tells every custom painter to draw again.
class CurrentTheme : public QObject {
    Q_OBJECT

  public:
    static CurrentTheme* instance();
    static const ThemeTokens& tokens();
    // Applies a theme; setting the theme in force again does nothing.
    static void set(const ThemeTokens& tokens);

  signals:
    void changed();

  private:
    CurrentTheme() = default;
    ThemeTokens _tokens = ThemeTokens::light();
    bool _applied = false;
};
