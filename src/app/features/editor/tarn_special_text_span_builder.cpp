#include "app/features/editor/tarn_special_text_span_builder.h"

#include <QCoreApplication>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace {

SpecialTextKind kindOfState(int state)
{
    if (state < int(SpecialTextKind::None) || state > int(SpecialTextKind::ImageLink))
        return SpecialTextKind::None;
    return SpecialTextKind(state);
}

} // namespace

TarnSpecialTextSpanBuilder::TarnSpecialTextSpanBuilder(QTextDocument* document)
    : QSyntaxHighlighter(static_cast<QObject*>(document)), _document(document)
{
    _hashTag.setForeground(accentColour());
    _bold.setFontWeight(boldWeight);
    _strike.setFontStrikeOut(true);
    _imageName.setForeground(accentColour());
    _imageName.setFontUnderline(true);
    // The mark-up around an image's name is drawn as nothing: the characters
    // stay in the text, so that the caret and the stored page agree, but take
    // no room. A 1-pixel font keeps the line's height; its letters still
    // advance by about half a pixel each (a link of 60 letters, the room of
    // six spaces), so their spacing is the smallest percentage Qt keeps
    // (1/64 %), which leaves each advance under 1/64 pixel: none.
    _hidden.setForeground(Qt::transparent);
    _hidden.setProperty(QTextFormat::FontPixelSize, 1);
    _hidden.setFontLetterSpacingType(QFont::PercentageSpacing);
    _hidden.setFontLetterSpacing(1.0 / 64);

    // A document reports its changes only once it has a layout.
    document->documentLayout();
    // The last space must be known before the highlighter reformats the
    // changed paragraphs, and the flipped ones are redone after it: the
    // connections run in the order they are made.
    _followConnection = connect(document, &QTextDocument::contentsChange, this,
                                &TarnSpecialTextSpanBuilder::_followChange);
    setDocument(document);
    _flipConnection = connect(document, &QTextDocument::contentsChange, this,
                              &TarnSpecialTextSpanBuilder::_rehighlightFlipped);
    _followChange(0, 0, document->characterCount());
    _flipFrom = _flipTo = -1;
    // On a document that already holds text, setDocument() leaves the first
    // highlight to a queued call and ignores every edit until it has run; run
    // it now, so that the editor is right from its first keystroke. Outside a
    // change of the document that pass lays the document out again for every
    // styled paragraph: give the builder an empty document and then the text,
    // and the highlight runs within that one change, laid out once.
    if (!document->isEmpty())
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

TarnSpecialTextSpanBuilder::~TarnSpecialTextSpanBuilder()
{
    // The base class detaches the document by clearing its formats, a change
    // of the document: by then this part of the object is gone, so its slots
    // must not hear of it.
    disconnect(_followConnection);
    disconnect(_flipConnection);
}

int TarnSpecialTextSpanBuilder::lastAsciiSpace() const
{
    return _lastSpace.isNull() ? -1 : _lastSpace.position();
}

int TarnSpecialTextSpanBuilder::_lastSpaceIn(int from, int to) const
{
    if (from >= to)
        return -1;
    for (QTextBlock b = _document->findBlock(to - 1);
         b.isValid() && b.position() + b.length() > from; b = b.previous()) {
        const QString text = b.text();
        const int first = std::max(0, from - b.position());
        const int last = std::min<int>(int(text.size()), to - b.position());
        if (first >= last)
            continue;
        const qsizetype at = QStringView(text).sliced(first, last - first).lastIndexOf(u' ');
        if (at >= 0)
            return b.position() + first + int(at);
    }
    return -1;
}

void TarnSpecialTextSpanBuilder::_followChange(int position, int removed, int added)
{
    Q_UNUSED(removed);
    // Qt has already moved the cursor with the change; a space removed by it
    // leaves the cursor on another character.
    int before = lastAsciiSpace();
    const bool lost = before >= 0 && _document->characterAt(before) != u' ';
    int now = lost ? -1 : before;
    // Only what was inserted can hold a space later than the last one.
    const int inserted = _lastSpaceIn(std::max(position, now + 1), position + added);
    if (inserted >= 0)
        now = inserted;
    else if (lost)
        now = _lastSpaceIn(0, position);
    if (lost)
        before = position;
    if (now == before && !lost)
        return;
    if (now < 0) {
        _lastSpace = QTextCursor();
    } else {
        _lastSpace = QTextCursor(_document);
        _lastSpace.setPosition(now);
    }
    const int low = std::max(0, std::min(before, now));
    const int high = std::max(before, now);
    _flipFrom = _flipFrom < 0 ? low : std::min(_flipFrom, low);
    _flipTo = std::max(_flipTo, high);
}

void TarnSpecialTextSpanBuilder::setVisibleRange(std::function<std::pair<int, int>()> range)
{
    _visibleRange = std::move(range);
}

void TarnSpecialTextSpanBuilder::_rehighlightFlipped()
{
    if (_flipFrom < 0)
        return;
    const int from = _flipFrom;
    const int to = _flipTo;
    _flipFrom = _flipTo = -1;
    const std::pair<int, int> visible =
        _visibleRange ? _visibleRange() : std::pair<int, int>(-1, -1);
    if (visible.first < 0) {
        _recolour(from, to);
        return;
    }
    // What is on screen now; the rest (the screen again among it, which is
    // cheap) from the event loop, together with what an earlier change left.
    _recolour(std::max(from, visible.first), std::min(to, visible.second));
    int restFrom = from;
    int restTo = to;
    if (!_pendingFrom.isNull()) {
        restFrom = std::min(restFrom, _pendingFrom.position());
        restTo = std::max(restTo, _pendingTo.position());
    }
    const int end = _document->characterCount() - 1;
    _pendingFrom = QTextCursor(_document);
    _pendingFrom.setPosition(std::clamp(restFrom, 0, end));
    _pendingTo = QTextCursor(_document);
    _pendingTo.setPosition(std::clamp(restTo, 0, end));
    if (!_slices) {
        _slices = new QTimer(this);
        _slices->setInterval(0);
        connect(_slices, &QTimer::timeout, this, &TarnSpecialTextSpanBuilder::_recolourSlice);
    }
    _slices->start();
}

void TarnSpecialTextSpanBuilder::_recolourSlice()
{
    if (_pendingFrom.isNull()) {
        _slices->stop();
        return;
    }
    // About a few milliseconds of layout a slice.
    constexpr int kSliceUnits = 16'000;
    const int from = _pendingFrom.position();
    const int to = _pendingTo.position();
    const int next = _recolour(from, to, kSliceUnits);
    if (next >= 0 && next <= to) {
        _pendingFrom.setPosition(next);
        return;
    }
    _pendingFrom = _pendingTo = QTextCursor();
    _slices->stop();
    emit recoloured();
}

int TarnSpecialTextSpanBuilder::_recolour(int from, int to, int budget)
{
    if (from > to)
        return -1;
    // Only the colour of open hashtags changes, never a block state. Qt's
    // rehighlightBlock() lays the document out again for each paragraph; the
    // formats are set here directly and laid out once, over the whole range.
    int dirtyFrom = -1;
    int dirtyTo = -1;
    int next = -1;
    const int start = _document->findBlock(from).position();
    for (QTextBlock b = _document->findBlock(from); b.isValid() && b.position() <= to;
         b = b.next()) {
        if (budget >= 0 && b.position() - start > budget) {
            next = b.position();
            break;
        }
        if (kindOfState(b.userState()) != SpecialTextKind::HashTag)
            continue;
        QTextLayout* layout = b.layout();
        if (!layout->preeditAreaText().isEmpty()) {
            rehighlightBlock(b); // keeps the input method's own formats
            continue;
        }
        layout->setFormats(_formatsFor(b, b.text(), kindOfState(b.previous().userState())));
        if (dirtyFrom < 0)
            dirtyFrom = b.position();
        dirtyTo = b.position() + b.length();
    }
    if (dirtyFrom >= 0)
        _document->markContentsDirty(dirtyFrom, dirtyTo - dirtyFrom);
    return next;
}

QList<QTextLayout::FormatRange> TarnSpecialTextSpanBuilder::_formatsFor(const QTextBlock& block,
                                                                        const QString& text,
                                                                        SpecialTextKind carried,
                                                                        SpecialTextKind* open) const
{
    QList<QTextLayout::FormatRange> ranges;
    const auto add = [&ranges](int start, int length, const QTextCharFormat& format) {
        if (length > 0)
            ranges.append({start, length, format});
    };
    const SpecialTextScan scan = scanSpecialText(text, carried);
    for (const SpecialTextRun& run : scan.runs) {
        switch (run.kind) {
        case SpecialTextKind::None:
            break;
        case SpecialTextKind::HashTag:
            // An open hashtag is styled only when a space follows somewhere.
            if (!run.open || lastAsciiSpace() >= block.position() + block.length())
                add(run.start, run.length, _hashTag);
            break;
        case SpecialTextKind::Bold:
            if (!run.open)
                add(run.start, run.length, _bold);
            break;
        case SpecialTextKind::Strikethrough:
            if (!run.open)
                add(run.start, run.length, _strike);
            break;
        case SpecialTextKind::ImageLink:
            if (run.open)
                break;
            add(run.start, run.nameStart - run.start, _hidden);
            add(run.nameStart, run.nameLength, _imageName);
            add(run.nameStart + run.nameLength, run.end() - run.nameStart - run.nameLength,
                _hidden);
            break;
        }
    }
    if (open)
        *open = scan.open;
    return ranges;
}

void TarnSpecialTextSpanBuilder::highlightBlock(const QString& text)
{
    SpecialTextKind open = SpecialTextKind::None;
    const QList<QTextLayout::FormatRange> ranges =
        _formatsFor(currentBlock(), text, kindOfState(previousBlockState()), &open);
    for (const QTextLayout::FormatRange& range : ranges)
        setFormat(range.start, range.length, range.format);
    setCurrentBlockState(int(open));
}

std::optional<QString> TarnSpecialTextSpanBuilder::imageLinkAt(int position) const
{
    const QTextBlock block = _document->findBlock(position);
    if (!block.isValid())
        return std::nullopt;
    const QString text = block.text();
    const int offset = position - block.position();
    const SpecialTextScan scan = scanSpecialText(text, kindOfState(block.previous().userState()));
    for (const SpecialTextRun& run : scan.runs)
        if (run.kind == SpecialTextKind::ImageLink && !run.open && offset >= run.nameStart &&
            offset < run.nameStart + run.nameLength)
            return text.mid(run.linkStart, run.linkLength);
    return std::nullopt;
}
