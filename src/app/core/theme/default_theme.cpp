/*
 * Builds the Markdown style sheets for light and dark from one table of base text styles. common()
 * fills in what both modes share; the two public methods then add paragraph, rule, code and table
 * values. The font family goes to the headings and the paragraph only, the other styles leave it
 * unset. Each call builds a new sheet, so callers share no state.
 */
#include "app/core/theme/penmoor_theme.h"

namespace {

// This QColor constructor ignores the alpha byte and makes the color opaque; a translucent color
// needs the four-part form, as the ink in baseText() does.
const QColor kAccent(0xFF70C1B3u);
const QColor kQuoteText(0xFF6A737Du);

// The standard text theme that the style sheets start from (the older
// generation's sizes: headline 24, title 20 medium, subtitle 16, body 16 and
// 14), in black for light and white for dark.
struct BaseText {
    MarkdownTextStyle headlineSmall, titleLarge, titleMedium, bodyLarge, bodyMedium;
};

BaseText baseText(bool dark)
{
    const QColor ink = dark ? QColor(Qt::white) : QColor(0, 0, 0, 0xDD);
    auto style = [&](double size, int weight) {
        return MarkdownTextStyle{.color = ink, .fontSize = size, .fontWeight = weight};
    };
    // titleMedium and bodyLarge have the same values, so h3 to h6 all come out at 16, weight 400.
    return BaseText{style(24, 400), style(20, 500), style(16, 400), style(16, 400), style(14, 400)};
}

MarkdownTextStyle withFamily(MarkdownTextStyle style, const QString& family)
{
    style.fontFamily = family;
    return style;
}

MarkdownStyleSheet common(const BaseText& base, const QString& family)
{
    MarkdownStyleSheet s;
    // Only the color is given: the size stays 0, "not set", and the renderer's default applies.
    s.a = MarkdownTextStyle{.color = kAccent};
    s.h1 = withFamily(base.headlineSmall, family);
    s.h2 = withFamily(base.titleLarge, family);
    s.h3 = withFamily(base.titleMedium, family);
    s.h4 = withFamily(base.bodyLarge, family);
    s.h5 = withFamily(base.bodyLarge, family);
    s.h6 = withFamily(base.bodyLarge, family);
    s.blockquote = MarkdownTextStyle{.color = kQuoteText};
    s.blockquoteBarColor = kAccent;
    s.blockquoteBarWidth = 4;
    // Left, top, right, bottom: 16 at both sides, nothing above, 8 below.
    s.blockquotePadding = {16, 0, 16, 8};
    // baseText() sets no background, so this color is invalid and counts as not set; the same
    // holds for tableCellsBackground in the dark sheet.
    s.codeblockBackground = base.bodyMedium.background;
    s.codeblockRadius = 2;
    s.listBullet = base.bodyMedium;
    s.listBullet.color = kAccent;
    s.listIndent = 24;
    s.listBulletPadding = {8, 0, 8, 0};
    s.checkbox = base.bodyMedium;
    s.checkbox.color = kAccent;
    s.checkbox.ideographicBaseline = true;
    s.blockSpacing = 16;
    return s;
}

} // namespace

MarkdownStyleSheet DefaultTheme::lightMarkdownStyleSheet(const QString& fontFamily) const
{
    const BaseText base = baseText(false);
    MarkdownStyleSheet s = common(base, fontFamily);
    // A line is 14 * 1.8 = 25.2 high. Designated initializers must keep the order in which the
    // struct declares its members.
    s.p = MarkdownTextStyle{
        .color = Qt::black, .fontSize = 14, .lineHeight = 1.8, .fontFamily = fontFamily};
    s.horizontalRuleColor = QColor(0xFFEEEEEEu);
    s.horizontalRuleWidth = 2;
    s.code = base.bodyMedium;
    s.code.background = Qt::white;
    // Set for light only; in the dark sheet tableBody stays without a value.
    s.tableBody = base.bodyMedium;
    return s;
}

MarkdownStyleSheet DefaultTheme::darkMarkdownStyleSheet(const QString& fontFamily) const
{
    const BaseText base = baseText(true);
    MarkdownStyleSheet s = common(base, fontFamily);
    // The copy brings in the white ink, so the softer grey has to be assigned after it.
    s.p = base.bodyMedium;
    s.p.fontSize = 14;
    s.p.lineHeight = 1.8;
    s.p.color = QColor(0xFFB5B5B5u);
    s.p.fontFamily = fontFamily;
    s.horizontalRuleColor = kQuoteText;
    s.horizontalRuleWidth = 2;
    s.code = base.bodyMedium;
    s.code.background = QColor(0xFF50514Fu);
    s.tableCellsBackground = base.bodyMedium.background;
    return s;
}
