#include "app/features/editor/text_difference.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstring>

TextDifference differenceOf(QStringView before, QStringView after)
{
    // Runs on every keystroke over the whole page: compare in blocks first.
    constexpr qsizetype block = 256;
    const char16_t* a = before.utf16();
    const char16_t* b = after.utf16();
    const qsizetype na = before.size();
    const qsizetype nb = after.size();
    const qsizetype shorter = std::min(na, nb);
    qsizetype prefix = 0;
    while (prefix + block <= shorter &&
           std::memcmp(a + prefix, b + prefix, block * sizeof(char16_t)) == 0)
        prefix += block;
    while (prefix < shorter && a[prefix] == b[prefix])
        ++prefix;
    if (prefix > 0 && QChar::isHighSurrogate(a[prefix - 1]) && (prefix < na || prefix < nb))
        --prefix;
    const qsizetype room = shorter - prefix;
    qsizetype suffix = 0;
    while (suffix + block <= room && std::memcmp(a + na - suffix - block, b + nb - suffix - block,
                                                 block * sizeof(char16_t)) == 0)
        suffix += block;
    while (suffix < room && a[na - 1 - suffix] == b[nb - 1 - suffix])
        ++suffix;
    if (suffix > 0 && QChar::isLowSurrogate(a[na - suffix]))
        --suffix;
    return TextDifference{
        .position = int(prefix),
        .removed = before.sliced(prefix, na - prefix - suffix).toString(),
        .inserted = after.sliced(prefix, nb - prefix - suffix).toString(),
    };
}

int positionAfter(const TextDifference& change, int position)
{
    const int removedEnd = change.position + int(change.removed.size());
    if (position <= change.position)
        return position;
    if (position >= removedEnd)
        return position + int(change.inserted.size()) - int(change.removed.size());
    return change.position + int(change.inserted.size());
}

QString applied(const QString& text, const TextDifference& change)
{
    QString out = text;
    out.replace(change.position, change.removed.size(), change.inserted);
    return out;
}

QString reverted(const QString& text, const TextDifference& change)
{
    QString out = text;
    out.replace(change.position, change.inserted.size(), change.removed);
    return out;
}

QString normalizeLineBreaks(QString text)
{
    if (text.contains(u'\r')) {
        text.replace(u"\r\n"_qs, u"\n"_qs);
        text.replace(u'\r', u'\n');
    }
    // The two separators, and the two marks of a frame's edges, which the
    // field breaks the paragraph at as well: each pair differs in its lowest
    // bit. One look for any of them; a text without them stays as it is.
    const auto isBreak = [](QChar c) {
        const char16_t odd = c.unicode() | 1;
        return odd == 0x2029 || odd == 0xFDD1;
    };
    const auto first = std::find_if(text.cbegin(), text.cend(), isBreak);
    if (first == text.cend())
        return text;
    const qsizetype from = first - text.cbegin();
    QChar* units = text.data();
    for (qsizetype i = from; i < text.size(); ++i) {
        if (isBreak(units[i]))
            units[i] = u'\n';
    }
    return text;
}

QString rawText(const QTextDocument& document)
{
    QString text = document.toRawText();
    // One branch-free pass in place (it runs on every keystroke over the
    // whole page); the text is fresh, nothing else shares it. U+2028 and
    // U+2029 differ in their lowest bit only.
    char16_t* units = reinterpret_cast<char16_t*>(text.data());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = units[i];
        units[i] = (c | 1) == 0x2029 ? u'\n' : c;
    }
    return text;
}

TextDifference replaceMinimal(QTextDocument& document, const QString& current,
                              const QString& wanted)
{
    TextDifference change = differenceOf(current, wanted);
    applyDifference(document, change);
    return change;
}

void applyDifference(QTextDocument& document, const TextDifference& change)
{
    if (change.isEmpty())
        return;
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    cursor.setPosition(change.position);
    cursor.setPosition(change.position + int(change.removed.size()), QTextCursor::KeepAnchor);
    // insertText turns each "\n" into a new paragraph, which keeps the
    // paragraph format of the one it splits (the line height with it).
    cursor.insertText(change.inserted);
    cursor.endEditBlock();
}
