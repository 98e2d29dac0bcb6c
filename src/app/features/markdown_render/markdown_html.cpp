#include "app/features/markdown_render/markdown_html.h"

#include "app/features/markdown_render/emoji_shortcodes.h"
#include "app/features/markdown_render/literal_underscores.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

QString fromC(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// Each node once, collected before any change to the tree.
std::vector<cmark_node*> nodesOf(cmark_node* root)
{
    std::vector<cmark_node*> nodes;
    cmark_iter* iter = cmark_iter_new(root);
    for (cmark_event_type ev; (ev = cmark_iter_next(iter)) != CMARK_EVENT_DONE;)
        if (ev == CMARK_EVENT_ENTER)
            nodes.push_back(cmark_iter_get_node(iter));
    cmark_iter_free(iter);
    return nodes;
}

bool insideLink(cmark_node* node)
{
    for (cmark_node* up = cmark_node_parent(node); up; up = cmark_node_parent(up)) {
        const auto type = cmark_node_get_type(up);
        if (type == CMARK_NODE_LINK || type == CMARK_NODE_IMAGE)
            return true;
    }
    return false;
}

void setLiteral(cmark_node* node, const QString& text)
{
    cmark_node_set_literal(node, text.toUtf8().constData());
}

cmark_node* textNode(const QString& text)
{
    cmark_node* node = cmark_node_new(CMARK_NODE_TEXT);
    setLiteral(node, text);
    return node;
}

// QTextDocument lays out a nested block or inline in time that grows with
// the square of its depth (4,000 quotes one inside the other take seconds),
// and a page can nest about as deep as it is long. Levels past these are
// shown flat: their containers go, and what they held stays, in the deepest
// level kept. Real pages come nowhere near them, and a list this deep is
// already indented across half the preview.
constexpr int kMaxBlockNesting = 8;  // quotes and list items
constexpr int kMaxInlineNesting = 8; // emphasis, strike-through, links, images

bool isInlineContainer(cmark_node* node)
{
    return (cmark_node_get_type(node) & CMARK_NODE_TYPE_MASK) == CMARK_NODE_TYPE_INLINE &&
           cmark_node_first_child(node);
}

// Moves the children of `node` (of a list: the content of its items) before
// it and frees it.
void unwrap(cmark_node* node)
{
    const bool list = cmark_node_get_type(node) == CMARK_NODE_LIST;
    while (cmark_node* child = cmark_node_first_child(node)) {
        cmark_node* from = list ? child : node;
        while (cmark_node* inner = cmark_node_first_child(from))
            if (!cmark_node_insert_before(node, inner))
                return; // not a place it may stand: this level stays
        if (list)
            cmark_node_free(child);
    }
    cmark_node_free(node);
}

void boundNesting(cmark_node* document)
{
    // Outermost first, so that each one unwrapped already stands in a level
    // that stays.
    std::vector<cmark_node*> excess;
    int blocks = 0;
    int inlines = 0;
    cmark_iter* iter = cmark_iter_new(document);
    for (cmark_event_type ev; (ev = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
        cmark_node* node = cmark_iter_get_node(iter);
        const int step = ev == CMARK_EVENT_ENTER ? 1 : -1;
        switch (cmark_node_get_type(node)) {
        case CMARK_NODE_LIST:
            // A list goes with its items, so that no item stands outside one.
            if (ev == CMARK_EVENT_ENTER && blocks + 1 > kMaxBlockNesting)
                excess.push_back(node);
            break;
        case CMARK_NODE_ITEM:
            blocks += step;
            break;
        case CMARK_NODE_BLOCK_QUOTE:
            blocks += step;
            if (ev == CMARK_EVENT_ENTER && blocks > kMaxBlockNesting)
                excess.push_back(node);
            break;
        default:
            if (!isInlineContainer(node))
                break;
            inlines += step;
            if (ev == CMARK_EVENT_ENTER && inlines > kMaxInlineNesting)
                excess.push_back(node);
        }
    }
    cmark_iter_free(iter);
    for (cmark_node* node : excess)
        unwrap(node);
}

// Raw HTML stays visible as the characters the writer typed.
void htmlAsText(const std::vector<cmark_node*>& nodes)
{
    for (cmark_node* node : nodes) {
        const auto type = cmark_node_get_type(node);
        if (type == CMARK_NODE_HTML_INLINE) {
            cmark_node_insert_before(node, textNode(fromC(cmark_node_get_literal(node))));
            cmark_node_free(node);
        } else if (type == CMARK_NODE_HTML_BLOCK) {
            QString literal = fromC(cmark_node_get_literal(node));
            while (literal.endsWith(u'\n'))
                literal.chop(1);
            cmark_node* paragraph = cmark_node_new(CMARK_NODE_PARAGRAPH);
            const QStringList lines = literal.split(u'\n');
            for (qsizetype i = 0; i < lines.size(); ++i) {
                if (i > 0)
                    cmark_node_append_child(paragraph, cmark_node_new(CMARK_NODE_LINEBREAK));
                if (!lines[i].isEmpty())
                    cmark_node_append_child(paragraph, textNode(lines[i]));
            }
            cmark_node_insert_before(node, paragraph);
            cmark_node_free(node);
        }
    }
}

// Hashtags and emoji shortcodes in the plain text of the page (never in code
// or inside a link).
void ownInlineSyntaxes(const std::vector<cmark_node*>& nodes)
{
    static const QRegularExpression pattern(u"#[^# \\n]+|:([a-z0-9_+-]+):"_qs);
    for (cmark_node* node : nodes) {
        if (cmark_node_get_type(node) != CMARK_NODE_TEXT || insideLink(node))
            continue;
        const QString text = fromC(cmark_node_get_literal(node));
        QString plain;
        qsizetype from = 0;
        bool changed = false;
        for (auto it = pattern.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            plain += text.mid(from, match.capturedStart() - from);
            from = match.capturedEnd();
            if (match.hasCaptured(1)) {
                const QString emoji = emojiForShortcode(match.captured(1));
                plain += emoji.isEmpty() ? match.captured() : emoji;
                changed = changed || !emoji.isEmpty();
                continue;
            }
            const QString tag = match.captured().trimmed();
            if (!plain.isEmpty())
                cmark_node_insert_before(node, textNode(plain));
            plain.clear();
            cmark_node* link = cmark_node_new(CMARK_NODE_LINK);
            cmark_node_set_url(
                link, (QLatin1String(MarkdownHtml::hashtagMark) + QString(tag).remove(u'#'))
                          .toUtf8()
                          .constData());
            cmark_node_append_child(link, textNode(tag));
            cmark_node_insert_before(node, link);
            changed = true;
        }
        if (!changed)
            continue;
        plain += text.mid(from);
        if (plain.isEmpty())
            cmark_node_free(node);
        else
            setLiteral(node, plain);
    }
}

// With hard breaks every line of a paragraph would end in a line break, so a
// page of single-newline lines would reach QTextDocument as one huge block,
// which it lays out again at each inline element of that block: quadratic.
// Each line of a page-level paragraph becomes a block of its own instead,
// with no spacing under it, and the paragraph's own spacing stays under its
// last line; the page looks the same. Only line breaks directly in the
// paragraph split it: one inside emphasis or a link stays a break, and so do
// those in lists, quotes, tables and headings, whose blocks are small.
bool isBreak(cmark_node* node)
{
    // Hard breaks on: a soft break is shown as a line break too.
    const auto type = cmark_node_get_type(node);
    return type == CMARK_NODE_SOFTBREAK || type == CMARK_NODE_LINEBREAK;
}

void linesAsBlocks(cmark_node* document)
{
    std::vector<cmark_node*> paragraphs;
    for (cmark_node* node = cmark_node_first_child(document); node; node = cmark_node_next(node))
        if (cmark_node_get_type(node) == CMARK_NODE_PARAGRAPH)
            paragraphs.push_back(node);
    for (cmark_node* paragraph : paragraphs) {
        cmark_node* lastBreak = nullptr;
        for (cmark_node* child = cmark_node_first_child(paragraph); child;
             child = cmark_node_next(child))
            if (isBreak(child))
                lastBreak = child;
        if (!lastBreak)
            continue;
        // The lines before the last break move out; the last stays in the paragraph.
        cmark_node* line = nullptr;
        for (bool done = false; !done;) {
            cmark_node* child = cmark_node_first_child(paragraph);
            if (!line) {
                line = cmark_node_new(CMARK_NODE_CUSTOM_BLOCK);
                cmark_node_set_on_enter(line, "<p style=\"margin-top:0px; margin-bottom:0px;\">");
                cmark_node_insert_before(paragraph, line);
            }
            if (isBreak(child)) {
                done = child == lastBreak;
                // An empty block would vanish: an empty line (raw HTML can
                // hold one) stays a break at the start of the next line.
                if (!cmark_node_first_child(line)) {
                    if (!done) {
                        cmark_node_append_child(line, child);
                        continue;
                    }
                    cmark_node_free(line); // the break leads the last line
                    break;
                }
                // The closing tag as an inline: the renderer puts a line
                // break before a block's own, which Qt shows as a space.
                cmark_node* end = cmark_node_new(CMARK_NODE_CUSTOM_INLINE);
                cmark_node_set_on_enter(end, "</p>");
                cmark_node_append_child(line, end);
                cmark_node_free(child);
                line = nullptr;
            } else {
                cmark_node_append_child(line, child);
            }
        }
    }
}

bool isWebAddress(const QString& url)
{
    static const QRegularExpression web(u"^https?://[^/?#\\s]+"_qs,
                                        QRegularExpression::CaseInsensitiveOption);
    return web.match(url).hasMatch();
}

void placeholderImages(const std::vector<cmark_node*>& nodes)
{
    for (cmark_node* node : nodes)
        if (cmark_node_get_type(node) == CMARK_NODE_IMAGE &&
            !isWebAddress(fromC(cmark_node_get_url(node))))
            cmark_node_set_url(node, MarkdownHtml::placeholderUrl);
}

void attach(cmark_parser* parser, const char* name)
{
    if (cmark_syntax_extension* extension = cmark_find_syntax_extension(name))
        cmark_parser_attach_syntax_extension(parser, extension);
}

bool isMarkedBlock(QStringView tag)
{
    static const QStringView kBlocks[] = {u"p",  u"li", u"pre", u"h1", u"h2",
                                          u"h3", u"h4", u"h5",  u"h6"};
    return std::find(std::begin(kBlocks), std::end(kBlocks), tag) != std::end(kBlocks);
}

// QTextDocument draws no bar beside a quote and keeps no trace of the
// quotes and lists that hold a block. Every block inside a quote carries
// them, outermost first, as the bits of its user state under a leading 1
// (1 a quote, 0 a list); the view draws the bars from it. Each "<" of the
// renderer's HTML opens one of its own tags: text, code and addresses come
// escaped, and raw HTML was made text before.
QString markQuotedBlocks(const QString& html)
{
    constexpr std::size_t kMaxChain = 30; // the bits of a user state
    QString out;
    out.reserve(html.size() + html.size() / 8);
    std::vector<bool> chain;
    int quotes = 0;
    qsizetype copied = 0;
    for (qsizetype at = html.indexOf(u'<'); at >= 0; at = html.indexOf(u'<', at + 1)) {
        const bool closing = html.at(std::min(at + 1, html.size() - 1)) == u'/';
        const qsizetype nameStart = at + (closing ? 2 : 1);
        qsizetype nameEnd = nameStart;
        while (nameEnd < html.size() && html.at(nameEnd).isLetterOrNumber())
            ++nameEnd;
        const QStringView tag = QStringView(html).sliced(nameStart, nameEnd - nameStart);
        if (tag == u"blockquote" || tag == u"ul" || tag == u"ol") {
            if (!closing) {
                chain.push_back(tag == u"blockquote");
                quotes += chain.back() ? 1 : 0;
            } else if (!chain.empty()) {
                quotes -= chain.back() ? 1 : 0;
                chain.pop_back();
            }
            continue;
        }
        if (closing || quotes == 0 || chain.size() > kMaxChain || !isMarkedBlock(tag))
            continue;
        int state = 1;
        for (const bool quote : chain)
            state = state << 1 | (quote ? 1 : 0);
        out += QStringView(html).sliced(copied, nameEnd - copied);
        out += u" style=\"-qt-user-state: %1\""_qs.arg(state);
        copied = nameEnd;
    }
    out += QStringView(html).sliced(copied);
    return out;
}

QString px(double value)
{
    // QTextDocument's CSS reads whole pixels only.
    return QString::number(qRound(value)) + u"px"_qs;
}

QString textCss(const MarkdownTextStyle& style)
{
    QString css;
    if (style.color.isValid())
        css += u"color: %1; "_qs.arg(style.color.name(QColor::HexRgb));
    if (style.background.isValid() && style.background.alpha() > 0)
        css += u"background-color: %1; "_qs.arg(style.background.name(QColor::HexRgb));
    if (style.fontSize > 0)
        css += u"font-size: %1; "_qs.arg(px(style.fontSize));
    if (style.fontWeight != 400)
        css += u"font-weight: %1; "_qs.arg(style.fontWeight);
    if (style.lineHeight > 0)
        css += u"line-height: %1%; "_qs.arg(int(style.lineHeight * 100));
    if (!style.fontFamily.isEmpty() && style.fontFamily != u"system")
        css += u"font-family: '%1'; "_qs.arg(QString(style.fontFamily).remove(u'\''));
    return css;
}

} // namespace

namespace MarkdownHtml {

QString toHtml(const QString& markdown)
{
    cmark_gfm_core_extensions_ensure_registered();
    // No CMARK_OPT_UNSAFE: the renderer drops javascript: and similar links.
    const int options = CMARK_OPT_HARDBREAKS;
    cmark_parser* parser = cmark_parser_new(options);
    attach(parser, "table");
    attach(parser, "strikethrough");
    attach(parser, "autolink");
    cmark_parser_attach_syntax_extension(parser, LiteralUnderscores::extension());
    const QByteArray bytes = markdown.toUtf8();
    cmark_parser_feed(parser, bytes.constData(), size_t(bytes.size()));
    cmark_node* document = cmark_parser_finish(parser);
    LiteralUnderscores::parseFinished();

    boundNesting(document);
    htmlAsText(nodesOf(document));
    cmark_consolidate_text_nodes(document);
    ownInlineSyntaxes(nodesOf(document));
    placeholderImages(nodesOf(document));
    linesAsBlocks(document);

    char* html = cmark_render_html(document, options, cmark_parser_get_syntax_extensions(parser));
    QString result = QString::fromUtf8(html);
    cmark_get_default_mem_allocator()->free(html);
    cmark_node_free(document);
    cmark_parser_free(parser);
    // QTextDocument strikes out only "s", and draws table borders only from
    // the table's own attributes.
    result.replace(u"<del>"_qs, u"<s>"_qs).replace(u"</del>"_qs, u"</s>"_qs);
    result.replace(u"<table>"_qs, u"<table border=\"1\" cellspacing=\"0\" cellpadding=\"6\">"_qs);
    return markQuotedBlocks(result);
}

std::vector<bool> quoteChain(int userState)
{
    std::vector<bool> chain;
    if (userState < 2)
        return chain;
    int top = 30;
    while (!((userState >> top) & 1))
        --top;
    for (int bit = top - 1; bit >= 0; --bit)
        chain.push_back((userState >> bit) & 1);
    return chain;
}

QString css(const MarkdownStyleSheet& s)
{
    QString css;
    css += u"body, p, li { %1}\n"_qs.arg(textCss(s.p));
    css += u"p { margin-top: 0px; margin-bottom: %1px; }\n"_qs.arg(s.blockSpacing / 2);
    css += u"a { %1}\n"_qs.arg(textCss(s.a));
    const MarkdownTextStyle* headers[] = {&s.h1, &s.h2, &s.h3, &s.h4, &s.h5, &s.h6};
    for (int i = 0; i < 6; ++i)
        css += u"h%1 { %2}\n"_qs.arg(i + 1).arg(textCss(*headers[i]));
    // The bar takes its own width left of the padding; the view draws it.
    css += u"blockquote { %1margin-left: %2px; margin-right: %3px; margin-top: %4px; "
           u"margin-bottom: %5px; }\n"_qs.arg(textCss(s.blockquote))
               .arg(s.blockquoteBarWidth + s.blockquotePadding.left)
               .arg(s.blockquotePadding.right)
               .arg(s.blockquotePadding.top)
               .arg(s.blockquotePadding.bottom);
    // What a quote holds takes its colour over the paragraph's and the
    // headings' own.
    if (s.blockquote.color.isValid())
        css += u"blockquote p, blockquote li, blockquote h1, blockquote h2, blockquote h3, "
               u"blockquote h4, blockquote h5, blockquote h6 { color: %1; }\n"_qs.arg(
                   s.blockquote.color.name(QColor::HexRgb));
    css += u"code { %1font-family: monospace; }\n"_qs.arg(textCss(s.code));
    // A code line wider than the view wraps: the preview has no sideways
    // scrolling, and what is cut off at the right could not be read.
    css += u"pre { white-space: pre-wrap; }\n"_qs;
    if (s.codeblockBackground.isValid())
        css += u"pre { background-color: %1; }\n"_qs.arg(s.codeblockBackground.name());
    if (s.tableBody)
        css += u"td, th { %1}\n"_qs.arg(textCss(*s.tableBody));
    if (s.tableCellsBackground.isValid())
        css += u"td { background-color: %1; }\n"_qs.arg(s.tableCellsBackground.name());
    css += u"ul, ol { margin-left: %1px; }\n"_qs.arg(s.listIndent);
    // QTextDocument draws a rule in its block's background colour; without
    // one its fallback does not show on the themed preview at all.
    if (s.horizontalRuleColor.isValid())
        css += u"hr { background-color: %1; }\n"_qs.arg(s.horizontalRuleColor.name(QColor::HexRgb));
    return css;
}

} // namespace MarkdownHtml
