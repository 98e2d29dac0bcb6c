#pragma once

#include "app/core/theme/markdown_style_sheet.h"
#include "app/core/theme/theme_tokens.h"

#include <QString>

enum class AppThemes { light, dark };

// The index a profile stores, read back; anything but 1 is light, so that a
// value the account sends out of range never stops a start-up.
inline AppThemes appThemeFromIndex(int index)
{
    return index == 1 ? AppThemes::dark : AppThemes::light;
}

// The two themes: their tokens and their Markdown style sheets.
class PenmoorTheme {
  public:
    virtual ~PenmoorTheme() = default;
    virtual ThemeTokens lightTheme() const = 0;
    virtual ThemeTokens darkTheme() const = 0;
    virtual MarkdownStyleSheet lightMarkdownStyleSheet(const QString& fontFamily) const = 0;
    virtual MarkdownStyleSheet darkMarkdownStyleSheet(const QString& fontFamily) const = 0;
};

class DefaultTheme final : public PenmoorTheme {
  public:
    ThemeTokens lightTheme() const override { return ThemeTokens::light(); }
    ThemeTokens darkTheme() const override { return ThemeTokens::dark(); }
    MarkdownStyleSheet lightMarkdownStyleSheet(const QString& fontFamily) const override;
    MarkdownStyleSheet darkMarkdownStyleSheet(const QString& fontFamily) const override;
};
