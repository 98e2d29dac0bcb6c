#include "app/features/editor/special_text_scanner.h"

#include "app/features/editor/ecma_space.h"

namespace {

bool hasLineBreak(QStringView text)
{
    for (QChar c : text)
        if (c == u'\n' || c == u'\r')
            return true;
    return false;
}

bool hasEcmaSpace(QStringView text)
{
    for (QChar c : text)
        if (isEcmaSpace(c))
            return true;
    return false;
}

// The kind whose start mark ends at `i`, given that the current run began at
// `runStart`; the marks' last units differ, so at most one can match.
SpecialTextKind markEndingAt(QStringView text, int runStart, int i, int* markLength)
{
    const QChar c = text[i];
    if (c == u'#') {
        *markLength = 1;
        return SpecialTextKind::HashTag;
    }
    if (i - 1 < runStart)
        return SpecialTextKind::None;
    const QChar before = text[i - 1];
    *markLength = 2;
    if (c == u'~' && before == u'~')
        return SpecialTextKind::Strikethrough;
    if (c == u'*' && before == u'*')
        return SpecialTextKind::Bold;
    if (c == u'[' && before == u'!')
        return SpecialTextKind::ImageLink;
    return SpecialTextKind::None;
}

// Whether the special text that is open since `contentStart` ends at `i`.
bool endsAt(SpecialTextKind kind, QStringView text, int contentStart, int i)
{
    const QChar c = text[i];
    switch (kind) {
    case SpecialTextKind::HashTag:
        // Only the ASCII space ends a hashtag; a line break or another white
        // space does not.
        return c == u' ';
    case SpecialTextKind::ImageLink:
        return c == u')';
    case SpecialTextKind::Bold:
        return c == u'*' && i - 1 >= contentStart && text[i - 1] == u'*';
    case SpecialTextKind::Strikethrough:
        return c == u'~' && i - 1 >= contentStart && text[i - 1] == u'~';
    case SpecialTextKind::None:
        break;
    }
    return false;
}

SpecialTextRun plainRun(int start, int end)
{
    return SpecialTextRun{.start = start, .length = end - start};
}

// Turns a closed special text [start, end) into its run. `carried` says that
// the special text began in an earlier piece, so its full text holds a line
// break that this piece does not show.
SpecialTextRun finish(SpecialTextKind kind, QStringView text, int start, int end, bool carried)
{
    const QStringView source = text.sliced(start, end - start);
    SpecialTextRun run = plainRun(start, end);
    switch (kind) {
    case SpecialTextKind::HashTag:
        run.kind = kind;
        break;
    case SpecialTextKind::Bold:
    case SpecialTextKind::Strikethrough:
        if (!carried && !hasLineBreak(source))
            run.kind = kind;
        break;
    case SpecialTextKind::ImageLink: {
        if (carried || hasEcmaSpace(source))
            break;
        const TextMatch link = findImageLinkAddress(source);
        const TextMatch name = findImageName(source);
        if (link.found() && name.found()) {
            run.kind = kind;
            run.nameStart = start + name.start;
            run.nameLength = name.length;
            run.linkStart = start + link.start;
            run.linkLength = link.length;
        }
        break;
    }
    case SpecialTextKind::None:
        break;
    }
    return run;
}

} // namespace

TextMatch findImageName(QStringView text)
{
    // [^\s]+ is greedy, so a "[" matches up to the last "]" before the next
    // white space. Within one run without white space, the first "[" is the
    // only one that can match: a later one sees the same last "]", closer.
    // Each unit is looked at once; a line of many "[" stays linear.
    const int n = int(text.size());
    int i = 0;
    while (i < n) {
        if (isEcmaSpace(text[i])) {
            ++i;
            continue;
        }
        int open = -1;
        int close = -1;
        for (; i < n && !isEcmaSpace(text[i]); ++i) {
            if (text[i] == u'[') {
                if (open < 0)
                    open = i;
            } else if (text[i] == u']') {
                close = i;
            }
        }
        if (open >= 0 && close >= open + 2)
            return TextMatch{open, close - open + 1};
    }
    return {};
}

TextMatch findImageLinkAddress(QStringView text)
{
    const int n = int(text.size());
    auto addressChar = [](QChar c) { return !isEcmaSpace(c) && c != u')'; };
    // The leftmost match starts at the scheme of the first "://" that is
    // followed by an address character; the scheme is optional.
    for (int k = text.indexOf(u"://"); k >= 0; k = int(text.indexOf(u"://", k + 1))) {
        int after = k + 3;
        if (after >= n || !addressChar(text[after]))
            continue;
        int start = k;
        if (k >= 5 && text.sliced(k - 5, 5) == u"https")
            start = k - 5;
        else if (k >= 4 && text.sliced(k - 4, 4) == u"http")
            start = k - 4;
        int end = after;
        while (end < n && addressChar(text[end]))
            ++end;
        return TextMatch{start, end - start};
    }
    return {};
}

SpecialTextScan scanSpecialText(QStringView text, SpecialTextKind carriedIn)
{
    SpecialTextScan scan;
    const int n = int(text.size());
    SpecialTextKind open = carriedIn;
    bool carried = carriedIn != SpecialTextKind::None;
    int openStart = 0;    // where the open special text's source begins
    int contentStart = 0; // the first unit after its start mark
    int runStart = 0;     // where the current plain run begins

    for (int i = 0; i < n; ++i) {
        if (open == SpecialTextKind::None) {
            int markLength = 0;
            const SpecialTextKind kind = markEndingAt(text, runStart, i, &markLength);
            if (kind == SpecialTextKind::None)
                continue;
            const int markStart = i - markLength + 1;
            if (markStart > runStart)
                scan.runs.append(plainRun(runStart, markStart));
            open = kind;
            openStart = markStart;
            contentStart = i + 1;
            carried = false;
        } else if (endsAt(open, text, contentStart, i)) {
            scan.runs.append(finish(open, text, openStart, i + 1, carried));
            open = SpecialTextKind::None;
            carried = false;
            runStart = i + 1;
        }
    }

    if (open != SpecialTextKind::None) {
        SpecialTextRun tail = plainRun(openStart, n);
        tail.kind = open;
        tail.open = true;
        scan.runs.append(tail);
    } else if (runStart < n) {
        scan.runs.append(plainRun(runStart, n));
    }
    scan.open = open;
    return scan;
}

QList<SpecialTextRun> buildSpecialTextRuns(QStringView text)
{
    if (text.isEmpty())
        return {SpecialTextRun{}};
    SpecialTextScan scan = scanSpecialText(text);
    if (!scan.runs.isEmpty() && scan.runs.last().open) {
        SpecialTextRun& last = scan.runs.last();
        last.kind = SpecialTextKind::None;
        last.open = false;
    }
    return scan.runs;
}
