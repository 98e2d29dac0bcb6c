#include "app/features/editor/text_difference.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

TextDifference differenceOf(QStringView before, QStringView after)
{
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype prefix = 0;
    while (prefix < shorter && before[prefix] == after[prefix])
        ++prefix;
    if (prefix > 0 && before[prefix - 1].isHighSurrogate() &&
        (prefix < before.size() || prefix < after.size()))
        --prefix;
    qsizetype suffix = 0;
    const qsizetype room = shorter - prefix;
    while (suffix < room && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    if (suffix > 0 && before[before.size() - suffix].isLowSurrogate())
        --suffix;
    return TextDifference{
        .position = int(prefix),
        .removed = before.sliced(prefix, before.size() - prefix - suffix).toString(),
        .inserted = after.sliced(prefix, after.size() - prefix - suffix).toString(),
    };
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
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

QString rawText(const QTextDocument& document)
{
    QString text = document.toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

TextDifference replaceMinimal(QTextDocument& document, const QString& current,
                              const QString& wanted)
{
    TextDifference change = differenceOf(current, wanted);
    if (change.isEmpty())
        return change;
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    cursor.setPosition(change.position);
    cursor.setPosition(change.position + int(change.removed.size()), QTextCursor::KeepAnchor);
    // insertText turns each "\n" into a new paragraph, which keeps the
    // paragraph format of the one it splits (the line height with it).
    cursor.insertText(change.inserted);
    cursor.endEditBlock();
    return change;
}
