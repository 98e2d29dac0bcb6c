/*
 * Fills the table of interface colors, once for light and once for dark. Both functions start from
 * a default ThemeTokens and return it by value, so a caller can change its copy freely. They
 * assign independently of each other: a new token needs a value in both. Some tokens are copied
 * from one set earlier in the same function, so those lines must keep their order. Colors are
 * written as 0xAARRGGBB, and fromRgba() keeps the alpha that the translucent ones rely on.
 */
#include "app/core/theme/theme_tokens.h"

namespace {
const QColor kAccent = QColor::fromRgba(0xFF70C1B3);

// Takes the color by value, so kAccent itself stays opaque. `alpha` runs from 0 to 255: 128 is
// about 50 %.
QColor withAlpha(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}
} // namespace

ThemeTokens ThemeTokens::light()
{
    ThemeTokens t;
    t.isDark = false;
    t.accent = kAccent;
    t.primary = Qt::white;
    t.background = Qt::white;
    t.surface = Qt::white;
    t.appBarBackground = Qt::white;
    t.bottomBar = Qt::white;
    t.text = QColor::fromRgba(0xDD000000); // black at 87 %
    t.secondaryText = QColor::fromRgba(0xFF9E9E9E);
    t.icon = Qt::black;
    // 0x33 is 51 of 255, black at 20 %.
    t.divider = QColor::fromRgba(0x33000000);
    // Copies the divider, which must be set by now; the dark theme gives this rule a lighter color
    // of its own.
    t.titleRule = t.divider;
    t.selection = withAlpha(kAccent, 128);
    t.inputFocus = kAccent;
    t.snackBarBackground = kAccent;
    t.snackBarText = Qt::white;
    t.fabBackground = Qt::black;
    t.fabForeground = Qt::white;
    t.chipBackground = withAlpha(QColor::fromRgba(0xFF232F34), 31); // 12 %
    // The chip's own color at full strength, so the label stands out from its 12 % tint.
    t.chipLabel = QColor::fromRgba(0xFF232F34);
    t.tooltipBackground = QColor::fromRgba(0xE6616161); // grey 700 at 90 %
    t.tooltipText = Qt::white;
    // The same color as the bubble, so the rim does not stand out; the dark theme uses a different
    // one.
    t.tooltipBorder = t.tooltipBackground;
    t.shade = QColor::fromRgba(0x8A000000); // black at 54 %
    t.error = QColor::fromRgba(0xFFD32F2F);
    // 0x0A is 10 of 255, about 4 %: the color below stays visible under the pointer.
    t.hover = QColor::fromRgba(0x0A000000);
    // 0x99 is 153 of 255, black at 60 %, weaker than the 87 % of the text.
    t.hint = QColor::fromRgba(0x99000000);
    t.dialogSurface = QColor::fromRgba(0xFFFAFDFA);
    t.menuSurface = QColor::fromRgba(0xFFFAFDFA);
    t.onBackground = Qt::black;
    t.shadow = QColor::fromRgba(0x2B000000);
    t.toastSuccess = QColor::fromRgba(0xFF70C3B1); // deliberately not the accent
    t.toastFail = QColor::fromRgba(0xFFBD130F);
    t.toastInfo = QColor::fromRgba(0xFF1D72AA);
    t.loadingCard = kAccent;
    t.snackBackground = QColor::fromRgba(0xFFF1F9F7);
    t.snackForeground = QColor::fromRgba(0xFF2E6B60);
    t.shimmerBase = QColor::fromRgba(0xFFE6E8EB);
    // The base color again with alpha 0x77, 119 of 255 or about 47 %.
    t.shimmerHighlight = QColor::fromRgba(0x77E6E8EB);
    // This and the word count copy the icon color, so a new icon color carries over to both; in
    // the dark theme they are a grey set apart from the icons.
    t.iconButtonRest = t.icon;
    t.wordCount = t.icon;
    t.mutedButtonText = QColor::fromRgba(0xFF9E9E9E);
    // 0x59 is 89 of 255, about 35 %, so a dialog darkens less than a popup at 54 %.
    t.dialogShade = QColor::fromRgba(0x59000000);
    t.popupShade = QColor::fromRgba(0x8A000000);
    // The first and third colors are equal, with the accent between them.
    t.backgroundGradient[0] = QColor::fromRgba(0xFFF1F9F7);
    t.backgroundGradient[1] = kAccent;
    t.backgroundGradient[2] = QColor::fromRgba(0xFFF1F9F7);
    t.backgroundGradient[3] = QColor::fromRgba(0xFF48CFAD);
    return t;
}

ThemeTokens ThemeTokens::dark()
{
    ThemeTokens t;
    t.isDark = true;
    t.accent = kAccent;
    t.primary = QColor::fromRgba(0xFF50514F);
    t.background = QColor::fromRgba(0xFF303030); // grey 850
    t.surface = QColor::fromRgba(0xFF424242);    // grey 800
    t.appBarBackground = QColor::fromRgba(0xFF303030);
    t.bottomBar = QColor::fromRgba(0xFF50514F);
    t.text = QColor::fromRgba(0xFFB5B5B5);
    t.secondaryText = QColor::fromRgba(0xFF9E9E9E);
    t.icon = Qt::white;
    t.divider = QColor::fromRgba(0xFF50514F);
    t.titleRule = QColor::fromRgba(0xFF7A7B79);
    t.selection = withAlpha(kAccent, 128);
    t.inputFocus = kAccent;
    t.snackBarBackground = QColor::fromRgba(0xFF50514F);
    t.snackBarText = Qt::white;
    t.fabBackground = Qt::black;
    t.fabForeground = Qt::white;
    // The same 12 % as in light, but of white, which lightens the dark surface.
    t.chipBackground = withAlpha(Qt::white, 31);
    t.chipLabel = QColor::fromRgba(0xFFDEDEDE);
    // A dark bubble with light text and a rim, as the dark menus: a white one
    // glares on the dark window.
    t.tooltipBackground = QColor::fromRgba(0xFF191C1B);
    t.tooltipText = QColor::fromRgba(0xFFDEDEDE);
    t.tooltipBorder = QColor::fromRgba(0xFF50514F);
    t.shade = QColor::fromRgba(0x8A000000);
    t.error = QColor::fromRgba(0xFFCF6679);
    // The same 4 % as in light, with white in place of black, so that hovering brightens.
    t.hover = QColor::fromRgba(0x0AFFFFFF);
    t.hint = QColor::fromRgba(0x99FFFFFF);
    t.dialogSurface = QColor::fromRgba(0xFF252526);
    t.menuSurface = QColor::fromRgba(0xFF191C1B);
    t.onBackground = Qt::white;
    // 0xDD is about 87 %, against 17 % (0x2B) in light: a faint shadow would be lost on the dark
    // background.
    t.shadow = QColor::fromRgba(0xDD000000);
    // Follows the primary color, so it must come after that assignment.
    t.toastSuccess = t.primary;
    t.toastFail = QColor::fromRgba(0xFFBD130F);
    t.toastInfo = QColor::fromRgba(0xFF1D72AA);
    t.loadingCard = Qt::black;
    t.snackBackground = QColor::fromRgba(0xFF50514F);
    t.snackForeground = Qt::white;
    t.shimmerBase = withAlpha(QColor::fromRgba(0xFFE6E8EB), 128);
    // 179 of 255 is about 70 %, above the base's 50 %: the highlight is the more opaque one here,
    // while in light it is the fainter.
    t.shimmerHighlight = withAlpha(QColor::fromRgba(0xFFE6E8EB), 179);
    t.iconButtonRest = QColor::fromRgba(0xFF9E9E9E);
    t.wordCount = QColor::fromRgba(0xFF9E9E9E);
    t.mutedButtonText = QColor::fromRgba(0xFF9E9E9E);
    t.dialogShade = QColor::fromRgba(0x59000000);
    t.popupShade = QColor::fromRgba(0x8A000000);
    // The first three colors are equal, so the gradient changes only towards the last.
    t.backgroundGradient[0] = QColor::fromRgba(0xFF191C1B);
    t.backgroundGradient[1] = QColor::fromRgba(0xFF191C1B);
    t.backgroundGradient[2] = QColor::fromRgba(0xFF191C1B);
    t.backgroundGradient[3] = QColor::fromRgba(0xFF003730);
    return t;
}
