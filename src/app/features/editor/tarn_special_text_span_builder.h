#pragma once

#include "app/features/editor/special_text_scanner.h"

#include <QColor>
#include <QFont>
#include <QSyntaxHighlighter>
#include <QTextCursor>
#include <QTextLayout>
#include <QTimer>

#include <functional>
#include <optional>
#include <utility>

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

    // The stretch of the document on screen, as positions, when a view shows
    // it: a space that opens or closes a page-long hashtag re-colours that
    // stretch at once and the rest a slice at a time from the event loop, so
    // that the key costs what the screen shows, not the page. Without it
    // (or before the view is drawn) everything is re-coloured at once.
    void setVisibleRange(std::function<std::pair<int, int>()> range);
    // Whether a re-colouring is still under way.
    bool isRecolouring() const { return !_pendingFrom.isNull(); }

  signals:
    // A re-colouring left to the event loop has reached the end.
    void recoloured();

  public:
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
    // Re-colours the open hashtags in [from, to]; past `budget` units it
    // stops at a paragraph's end and returns the first position left.
    int _recolour(int from, int to, int budget = -1);
    void _recolourSlice();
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
    std::function<std::pair<int, int>()> _visibleRange;
    // What is left to re-colour from the event loop, following the edits.
    QTextCursor _pendingFrom;
    QTextCursor _pendingTo;
    QTimer* _slices = nullptr;
    QTextCharFormat _hashTag;
    QTextCharFormat _bold;
    QTextCharFormat _strike;
    QTextCharFormat _imageName;
    QTextCharFormat _hidden;
};
