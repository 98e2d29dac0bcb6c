#pragma once

#include "app/core/theme/markdown_style_sheet.h"

#include <QString>

#include <vector>

// Page text to the HTML that the preview shows. The text is the writer's own
// and may come from anywhere, so nothing in it reaches the HTML as markup:
// raw HTML is shown as text, link addresses are cleaned by the renderer, and
// every image that is no http or https address points at `placeholderUrl`.
namespace MarkdownHtml {

// The address of the picture shown in place of an image that is not loaded.
inline constexpr auto placeholderUrl = "penmoor-placeholder:image";
// Hashtags become links whose address starts with this mark; they open nothing.
inline constexpr auto hashtagMark = "$$";

// GitHub-flavoured Markdown (tables, strike-through, extended autolinks) with
// a line break for every single line break, hashtags, emoji shortcodes, and
// underscores that never make emphasis. Each block inside a quote carries in
// its user state the quotes and lists around it (see quoteChain).
QString toHtml(const QString& markdown);

// The quotes and lists around a block of toHtml's, outermost first (true a
// quote), from its user state; empty outside quotes.
std::vector<bool> quoteChain(int userState);

// The CSS of the theme's Markdown values, for QTextDocument's subset.
QString css(const MarkdownStyleSheet& style);

} // namespace MarkdownHtml
