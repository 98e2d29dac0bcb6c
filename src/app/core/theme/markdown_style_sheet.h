#pragma once

#include <QColor>
#include <QString>

#include <optional>

// One text style of rendered Markdown. An unset member keeps the renderer's
// default.
struct MarkdownTextStyle {
    QColor color;        // invalid: not set
    QColor background;   // invalid: not set
    double fontSize = 0; // 0: not set
    int fontWeight = 400;
    double lineHeight = 0; // a factor of the size; 0: not set
    QString fontFamily;    // empty: not set
    bool ideographicBaseline = false;
    bool operator==(const MarkdownTextStyle&) const = default;
};

struct MarkdownPadding {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const MarkdownPadding&) const = default;
};

// The style sheet of the Markdown preview for one theme and one font family.
struct MarkdownStyleSheet {
    MarkdownTextStyle p;
    MarkdownTextStyle a;
    MarkdownTextStyle h1, h2, h3, h4, h5, h6;
    MarkdownTextStyle blockquote;
    QColor blockquoteBarColor;
    int blockquoteBarWidth = 0;
    MarkdownPadding blockquotePadding;
    QColor horizontalRuleColor;
    int horizontalRuleWidth = 0;
    MarkdownTextStyle code;
    QColor codeblockBackground; // invalid: not set
    int codeblockRadius = 0;
    MarkdownTextStyle listBullet;
    int listIndent = 0;
    MarkdownPadding listBulletPadding;
    std::optional<MarkdownTextStyle> tableBody;
    QColor tableCellsBackground; // invalid: not set
    MarkdownTextStyle checkbox;
    int blockSpacing = 0;
    bool operator==(const MarkdownStyleSheet&) const = default;
};
