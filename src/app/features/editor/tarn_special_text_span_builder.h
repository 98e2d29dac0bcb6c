#pragma once

#include "app/features/editor/special_text_scanner.h"

#include <QColor>
#include <QFont>
#include <QSyntaxHighlighter>
#include <QTextCursor>
#include <QTextLayout>

#include <optional>

// Styles the marks of a page in place, one paragraph at a time; the text is
// never changed. A paragraph's block state is the kind it leaves open, so an
// edit re-highlights its own paragraph and goes on only while the states
// change.
//
// A hashtag runs on to the next ASCII space, over line breaks, and stays plain
// when no space follows at all. Whether one follows is kept incremental: the
// builder follows the position of the document's last ASCII space through
// every change, and re-highlights only the paragraphs whose answer flips.
class TarnSpecialTextSpanBuilder : public QSyntaxHighlighter {
    Q_OBJECT

  public:
    explicit TarnSpecialTextSpanBuilder(QTextDocument* document);
    ~TarnSpecialTextSpanBuilder() override;

    // The address of the image link whose shown name covers the position.
    std::optional<QString> imageLinkAt(int position) const;
    // The position of the document's last ASCII space, or -1.
    int lastAsciiSpace() const;

    static QColor accentColour() { return QColor(0xff70c1b3); }
    // Bold runs use the full bold weight: a semi-bold weight shows as regular
    // in a family without a semi-bold face (the Chinese fallback fonts have
    // one weight), since Qt makes a bold face up only from the bold weight.
    static constexpr QFont::Weight boldWeight = QFont::Bold;

  protected:
    void highlightBlock(const QString& text) override;

  private:
    void _followChange(int position, int removed, int added);
    void _rehighlightFlipped();
    // The formats of a paragraph and the kind it leaves open.
    QList<QTextLayout::FormatRange> _formatsFor(const QTextBlock& block, const QString& text,
                                                SpecialTextKind carried,
                                                SpecialTextKind* open = nullptr) const;
    // The last ASCII space in [from, to), or -1.
    int _lastSpaceIn(int from, int to) const;

    QTextDocument* _document;
    QMetaObject::Connection _followConnection;
    QMetaObject::Connection _flipConnection;
    QTextCursor _lastSpace; // null while the text holds no ASCII space
    int _flipFrom = -1;     // the range whose open hashtags changed their answer
    int _flipTo = -1;
    QTextCharFormat _hashTag;
    QTextCharFormat _bold;
    QTextCharFormat _strike;
    QTextCharFormat _imageName;
    QTextCharFormat _hidden;
};
