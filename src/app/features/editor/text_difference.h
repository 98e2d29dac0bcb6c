#pragma once

#include <QString>
#include <QStringView>

class QTextDocument;

// One change of a text: at `position`, `removed` gave way to `inserted`.
struct TextDifference {
    int position = 0;
    QString removed;
    QString inserted;

    bool isEmpty() const { return removed.isEmpty() && inserted.isEmpty(); }
    bool operator==(const TextDifference&) const = default;
};

// The smallest single change that turns `before` into `after`: their common
// prefix and suffix stay out of it. It never splits a surrogate pair.
TextDifference differenceOf(QStringView before, QStringView after);

// Where a place of the text before `change` stands in the text after it,
// so that a caret keeps its place in the words around it: before the change
// it keeps its offset, after the replaced range its distance from the end,
// and inside that range it goes to the end of what replaced it.
int positionAfter(const TextDifference& change, int position);

// `text` with the change applied, and with it undone.
QString applied(const QString& text, const TextDifference& change);
QString reverted(const QString& text, const TextDifference& change);

// "\r\n", "\r", the two Unicode separators and the two marks of a frame's
// edges (U+FDD0, U+FDD1: the text field breaks the paragraph at them) become
// "\n": the page keeps "\n" alone, and the text field's text and positions
// match the text's only then.
QString normalizeLineBreaks(QString text);

// The document's text as the page stores it: no-break spaces kept (which
// toPlainText() would turn into spaces), paragraph and line separators "\n".
QString rawText(const QTextDocument& document);

// Turns the document's text (which is `current`) into `wanted` by replacing
// only what differs, in one edit block, so that the untouched paragraphs keep
// their layout and highlighting. Returns the change made.
TextDifference replaceMinimal(QTextDocument& document, const QString& current,
                              const QString& wanted);

// Applies a change to a document whose text it was computed on.
void applyDifference(QTextDocument& document, const TextDifference& change);
