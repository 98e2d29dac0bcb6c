#pragma once

#include <QList>
#include <QStringView>

// The marks that the editor styles in place, in the order a scan tests them.
// The values are stored as QSyntaxHighlighter block states: keep them stable.
enum class SpecialTextKind : int {
    None = 0, // plain text
    HashTag = 1,
    Strikethrough = 2,
    Bold = 3,
    ImageLink = 4,
};

// One run of the scanned text. Offsets are UTF-16 units into the scanned
// text. A run's range covers its source text exactly, from the first unit of
// its start mark.
struct SpecialTextRun {
    int start = 0;
    int length = 0;
    SpecialTextKind kind = SpecialTextKind::None;
    // A special text still open where the scanned piece ends (only the last
    // run of a scan can be open).
    bool open = false;
    // Image links: "[name]" with its brackets, and the address.
    int nameStart = -1;
    int nameLength = 0;
    int linkStart = -1;
    int linkLength = 0;

    int end() const { return start + length; }
    bool operator==(const SpecialTextRun&) const = default;
};

struct SpecialTextScan {
    // Runs in text order; together they cover the whole piece.
    QList<SpecialTextRun> runs;
    // The kind still open after the last unit (None when every mark closed).
    SpecialTextKind open = SpecialTextKind::None;
};

// Scans one piece of text. `carriedIn` is the kind left open by the pieces
// before it (a line of the editor continues what the previous line opened);
// such a special text has a line break in it, so only a hashtag stays styled.
// A special text open at the end is returned as an open last run, for the
// caller to decide: in a whole text it is plain.
SpecialTextScan scanSpecialText(QStringView text,
                                SpecialTextKind carriedIn = SpecialTextKind::None);

// The runs of a whole text: every run closed, an unclosed mark plain. An
// empty text gives one empty plain run.
QList<SpecialTextRun> buildSpecialTextRuns(QStringView text);

// The first match of "\[([^\s]+)\]" and of "((https|http)?:\/\/)[^\s\)]+" in
// ECMAScript's sense (leftmost, greedy); {-1, 0} when there is none.
struct TextMatch {
    int start = -1;
    int length = 0;
    bool found() const { return start >= 0; }
};
TextMatch findImageName(QStringView text);
TextMatch findImageLinkAddress(QStringView text);
