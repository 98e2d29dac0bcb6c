#include "app/features/editor/tarneditor_body.h"

#include "app/core/theme/theme_tokens.h"
#include "app/features/editor/custom_text_selection_toolbar.h"
#include "app/features/editor/editor_images.h"
#include "app/features/editor/editor_services.h"
#include "app/features/editor/focus_line_fader.h"
#include "app/features/editor/tarn_special_text_span_builder.h"
#include "app/features/editor/text_difference.h"
#include "app/l10n/ux_localizations.h"
#include "app/widgets/dialog/delayed_loading.h"

#include <QContextMenuEvent>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>

#include <algorithm>
#include <optional>

namespace {

const QString kIndent = u"        "_qs; // what Tab and the auto-indent insert

bool hasLocalFile(const QMimeData* mime)
{
    if (!mime || !mime->hasUrls())
        return false;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile())
            return true;
    return false;
}

// A block's layout once the document's layout has reached it, else null.
const QTextLayout* laidOut(const QTextBlock& block)
{
    const QTextLayout* layout = block.layout();
    return layout && layout->lineCount() > 0 ? layout : nullptr;
}

// The last laid-out block whose top is at or above `y` (document
// coordinates); the first block when none is. The layout reaches the blocks
// in order, so the laid-out ones come first and stand in order of height.
QTextBlock blockAtHeight(const QTextDocument& doc, qreal y)
{
    int low = 0;
    int high = doc.blockCount() - 1;
    while (low < high) {
        const int middle = low + (high - low + 1) / 2;
        const QTextLayout* layout = laidOut(doc.findBlockByNumber(middle));
        if (layout && layout->position().y() <= y)
            low = middle;
        else
            high = middle - 1;
    }
    return doc.findBlockByNumber(low);
}

// The first position on a line that reaches below `top`: the lines of a
// block stand in order, and a line spacing above the font's height leaves a
// gap under each line that belongs to no line.
int firstShownPosition(const QTextDocument& doc, qreal top)
{
    for (QTextBlock block = blockAtHeight(doc, top); block.isValid(); block = block.next()) {
        const QTextLayout* layout = laidOut(block);
        if (!layout)
            return block.position();
        const qreal local = top - layout->position().y();
        int low = 0;
        int high = layout->lineCount();
        while (low < high) {
            const int middle = low + (high - low) / 2;
            const QTextLine line = layout->lineAt(middle);
            if (line.y() + line.height() > local)
                high = middle;
            else
                low = middle + 1;
        }
        if (low < layout->lineCount())
            return block.position() + layout->lineAt(low).textStart();
    }
    return doc.characterCount() - 1;
}

// The end of the last line that starts above `bottom`.
int lastShownPosition(const QTextDocument& doc, qreal bottom)
{
    const QTextBlock block = blockAtHeight(doc, bottom);
    const QTextLayout* layout = laidOut(block);
    if (!layout)
        return block.position() + block.length() - 1;
    const qreal local = bottom - layout->position().y();
    int low = 0;
    int high = layout->lineCount() - 1;
    while (low < high) {
        const int middle = low + (high - low + 1) / 2;
        if (layout->lineAt(middle).y() < local)
            low = middle;
        else
            high = middle - 1;
    }
    const QTextLine line = layout->lineAt(low);
    return block.position() + line.textStart() + line.textLength();
}

} // namespace

class TarneditorBody::OwnEdit {
  public:
    explicit OwnEdit(TarneditorBody* body) : _body(body) { ++_body->_ownEdits; }
    ~OwnEdit() { --_body->_ownEdits; }
    OwnEdit(const OwnEdit&) = delete;
    OwnEdit& operator=(const OwnEdit&) = delete;

  private:
    TarneditorBody* _body;
};

int TarneditorBody::fontPixelSize(const QString& key)
{
    if (key == u"small")
        return 14;
    if (key == u"medium")
        return 16;
    if (key == u"large")
        return 18;
    if (key == u"extraLarge")
        return 20;
    return 0;
}

TarneditorBody::TarneditorBody(const QString& initialText, const TarneditorOptions& options,
                               std::shared_ptr<EditorServices> services, QWidget* parent)
    : QTextEdit(parent), _services(std::move(services)),
      _history(std::make_shared<EditorContent>(initialText)),
      _isZenMode(options.isZenMode)
{
    setObjectName(_isZenMode ? u"zenEditor"_qs : u"pageEditor"_qs);
    setAcceptRichText(false);
    setUndoRedoEnabled(false);
    setTabChangesFocus(false);
    setFrameShape(QFrame::NoFrame);
    setCursorWidth(2);
    setAcceptDrops(true);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    viewport()->setAutoFillBackground(false);
    viewport()->setMouseTracking(true);

    QFont font = this->font();
    if (!options.fontFamily.isEmpty() && options.fontFamily != u"system")
        font.setFamily(options.fontFamily);
    if (const int pixels = fontPixelSize(options.fontSize); pixels > 0)
        font.setPixelSize(pixels);
    setFont(font);

    QTextDocument* doc = document();
    doc->setUndoRedoEnabled(false);
    QTextFrameFormat frame = doc->rootFrame()->frameFormat();
    frame.setMargin(0);
    frame.setTopMargin(8);
    frame.setBottomMargin(24);
    doc->rootFrame()->setFrameFormat(frame);
    if (!_isZenMode) {
        _spans = new TarnSpecialTextSpanBuilder(doc);
        _spans->setVisibleRange([this] { return shownRange(); });
    }
    // The paragraphs that the text and later line breaks make keep the format
    // of the one they split.
    {
        QTextCursor cursor(doc);
        cursor.setBlockFormat(paragraphFormat());
        cursor.insertText(initialText);
    }
    moveCursor(QTextCursor::End);
    connect(doc, &QTextDocument::contentsChange, this, &TarneditorBody::_followContentsChange);
    if (_isZenMode)
        _fader = new FocusLineFader(this);

    _images = new EditorImages(
        this,
        {.insertBeforeSelection = [this](const QString& text) { insertBeforeSelection(text); },
         .replaceText = [this](const QString& text) { setTextFromOutside(text); }},
        _services);
    _toolbar = new CustomTextSelectionToolbar(
        this, {
                  CustomSelectionToolbarItem{.label = u"B"_qs,
                                             .kind = CustomSelectionToolbarItem::Bold,
                                             .onPressed = [this] { wrapSelection(u"**"_qs); }},
                  CustomSelectionToolbarItem{.label = u"S"_qs,
                                             .kind = CustomSelectionToolbarItem::Strike,
                                             .onPressed = [this] { wrapSelection(u"~~"_qs); }},
              });
    // The toolbar belongs to a selection on screen: scrolling or leaving the
    // field puts it away (its buttons take no focus, so pressing them does not).
    connect(verticalScrollBar(), &QScrollBar::valueChanged, _toolbar, &QWidget::hide);
    _retranslate();
}

TarneditorBody::~TarneditorBody() = default;

QTextBlockFormat TarneditorBody::paragraphFormat()
{
    QTextBlockFormat format;
    format.setLineHeight(200, QTextBlockFormat::ProportionalHeight);
    return format;
}

void TarneditorBody::focusOutEvent(QFocusEvent* event)
{
    _toolbar->hide();
    QTextEdit::focusOutEvent(event);
}

QString TarneditorBody::rawText() const
{
    return ::rawText(*document());
}

void TarneditorBody::_retranslate()
{
    const UxLocalizations l10n;
    setPlaceholderText(l10n.writeSomething());
    setAccessibleName(l10n.editor());
    _toolbar->retranslate();
}

void TarneditorBody::setTheme(const ThemeTokens& theme)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Text, theme.text);
    palette.setColor(QPalette::Highlight, theme.selection);
    palette.setColor(QPalette::Base, Qt::transparent);
    setPalette(palette);
    if (_fader)
        _fader->setTextColour(theme.text);
}

void TarneditorBody::_followContentsChange(int position, int /*removed*/, int added)
{
    if (_applyingHistory)
        return; // the history has the step already
    // The document reports the stretch it touched, which may be wider than
    // the change and reach into its closing paragraph mark: the text outside
    // it is the same before and after, the stretch is compared on its own.
    const QString& before = _history->state();
    const int oldSize = int(before.size());
    const int newSize = document()->characterCount() - 1;
    const int start = std::clamp(position, 0, std::min(oldSize, newSize));
    const int addedHere = std::clamp(added + (position - start), 0, newSize - start);
    const int removedHere = oldSize - newSize + addedHere;
    TextDifference change;
    if (removedHere < 0 || start + removedHere > oldSize) {
        // Not a report of this document's change: compare the whole text.
        change = differenceOf(before, rawText());
    } else {
        QTextCursor cursor(document());
        cursor.setPosition(start);
        cursor.setPosition(start + addedHere, QTextCursor::KeepAnchor);
        change = differenceOf(QStringView(before).sliced(start, removedHere),
                              normalizeLineBreaks(cursor.selectedText()));
        change.position += start;
    }
    if (change.isEmpty())
        return; // a change of the formats alone
    Edit& edit = _unreported ? *_unreported : _unreported.emplace();
    if (isApplyingOwnEdit()) {
        _history->follow(change);
        return;
    }
    edit.typed = true;
    edit.inserted = edit.inserted || !change.inserted.isEmpty();
    _history->record(change);
}

void TarneditorBody::_applyFromHistory(const std::optional<TextDifference>& step)
{
    // The step is the history's move from the text as the field holds it.
    if (step) {
        OwnEdit guard(this);
        _applyingHistory = true;
        applyDifference(*document(), *step);
        _applyingHistory = false;
        if (!_unreported)
            _unreported.emplace();
    }
    moveCursor(QTextCursor::End);
    emit historyStepApplied();
}

void TarneditorBody::undoContent()
{
    _applyFromHistory(_history->undoStep());
}

void TarneditorBody::redoContent()
{
    _applyFromHistory(_history->redoStep());
}

void TarneditorBody::insertTab()
{
    OwnEdit guard(this);
    QTextCursor cursor = textCursor();
    cursor.insertText(kIndent);
    setTextCursor(cursor);
}

void TarneditorBody::_insertAround(const QString& before, const QString& after)
{
    QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    {
        OwnEdit guard(this);
        QTextCursor edit(document());
        edit.beginEditBlock();
        if (!after.isEmpty()) {
            edit.setPosition(end);
            edit.insertText(after);
        }
        edit.setPosition(start);
        edit.insertText(before);
        edit.endEditBlock();
    }
    cursor.setPosition(start + int(before.size()) + (end - start));
    setTextCursor(cursor);
}

void TarneditorBody::wrapSelection(const QString& mark)
{
    _insertAround(mark, mark);
}

void TarneditorBody::insertBeforeSelection(const QString& text)
{
    _insertAround(text, {});
}

void TarneditorBody::setTextFromOutside(const QString& text)
{
    {
        OwnEdit guard(this);
        replaceMinimal(*document(), _history->state(), normalizeLineBreaks(text));
    }
    moveCursor(QTextCursor::End);
}

void TarneditorBody::replaceTextKeepingPlace(const QString& text)
{
    // Read before the change: a cursor follows the document's edits.
    const int anchor = textCursor().anchor();
    const int position = textCursor().position();
    TextDifference change;
    {
        OwnEdit guard(this);
        change = replaceMinimal(*document(), _history->state(), normalizeLineBreaks(text));
    }
    _select(positionAfter(change, anchor), positionAfter(change, position));
}

bool TarneditorBody::takeChanges(const TextChanges& changes, const QList<TextDifference>& own)
{
    const QString& text = _history->state();
    qsizetype from = 0;
    for (const TextDifference& change : changes) {
        if (change.position < from || change.position + change.removed.size() > text.size() ||
            QStringView(text).sliced(change.position, change.removed.size()) != change.removed)
            return false;
        from = change.position + change.removed.size();
    }
    // Read before the change: a cursor follows the document's edits, but
    // moves past what goes in at its place.
    const int anchor = positionAfter(changes, textCursor().anchor());
    const int position = positionAfter(changes, textCursor().position());
    if (!changes.isEmpty()) {
        OwnEdit guard(this);
        _applyingHistory = true;
        QTextCursor cursor(document());
        cursor.beginEditBlock();
        // The last first: each change stands where it was given.
        for (auto change = changes.crbegin(); change != changes.crend(); ++change) {
            cursor.setPosition(change->position);
            cursor.setPosition(change->position + int(change->removed.size()),
                               QTextCursor::KeepAnchor);
            cursor.insertText(change->inserted);
        }
        cursor.endEditBlock();
        _applyingHistory = false;
    }
    _history->take(changes, own);
    if (changes.isEmpty())
        return true;
    _select(anchor, position);
    if (!_unreported)
        _unreported.emplace();
    emit historyStepApplied();
    return true;
}

TarneditorBody::Taken TarneditorBody::takePulled(const QString& pulled, qint64 place)
{
    const Rebase rebase = _history->rebaseOnto(normalizeLineBreaks(pulled), place);
    takeChanges(rebase.onEdited, asEdits(rebase.onPulled));
    return {.changes = rebase.onEdited, .keepsEdits = !rebase.onPulled.isEmpty()};
}

void TarneditorBody::_select(int anchor, int position)
{
    const int end = document()->characterCount() - 1;
    QTextCursor cursor = textCursor();
    cursor.setPosition(std::clamp(anchor, 0, end));
    cursor.setPosition(std::clamp(position, 0, end), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

bool TarneditorBody::_handleEditorKey(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if (key == Qt::Key_Tab && mods == Qt::NoModifier) {
        insertTab();
        return true;
    }
    if (key == Qt::Key_Z && mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
        redoContent();
        return true;
    }
    if (key == Qt::Key_Z && mods == Qt::ControlModifier) {
        undoContent();
        return true;
    }
    if (mods != (Qt::ControlModifier | Qt::AltModifier))
        return false;
    switch (key) {
    case Qt::Key_O:
        _services->dismissTopDialog();
        _services->showRecentPages();
        return true;
    case Qt::Key_E:
        _services->exportCurrentPage();
        return true;
    case Qt::Key_I:
        _images->pickImage();
        return true;
    case Qt::Key_Z: {
        _services->dismissTopDialog();
        if (!_isZenMode) {
            QPointer<TarneditorBody> self(this);
            _services->showZenPanel(_history->state(), [self](const QString& text) {
                if (self)
                    self->setTextFromOutside(text);
            });
        }
        return true;
    }
    default:
        return false;
    }
}

bool TarneditorBody::event(QEvent* event)
{
    // The editor's keys win over shortcuts bound further up.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        const bool ours =
            (key->key() == Qt::Key_Tab && mods == Qt::NoModifier) ||
            (key->key() == Qt::Key_Z &&
             (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier))) ||
            (mods == (Qt::ControlModifier | Qt::AltModifier) &&
             (key->key() == Qt::Key_O || key->key() == Qt::Key_E || key->key() == Qt::Key_I ||
              key->key() == Qt::Key_Z));
        if (ours) {
            event->accept();
            return true;
        }
    }
    return QTextEdit::event(event);
}

bool TarneditorBody::focusNextPrevChild(bool next)
{
    if (next)
        return QTextEdit::focusNextPrevChild(next);
    return QWidget::focusNextPrevChild(next);
}

void TarneditorBody::keyPressEvent(QKeyEvent* event)
{
    _toolbar->hide();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool isEnter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!event->isAutoRepeat() && _services->isSoundEffectOn()) {
        if (event->key() == Qt::Key_Space)
            _services->playSpace();
        else if (isEnter)
            _services->playEnter();
    }
    if (event->key() == Qt::Key_V && mods == Qt::ControlModifier)
        _images->handlePasted(); // the text paste below runs as well

    if (_handleEditorKey(event)) {
        event->accept();
        return;
    }
    if (isEnter && (mods & ~Qt::ShiftModifier) == Qt::NoModifier && !isReadOnly()) {
        // The field's own Enter takes an empty paragraph with a format of its
        // own for the end of a list: it clears the line height instead of
        // breaking the line, and the blank line is lost. Shift+Enter breaks
        // the paragraph too, since a line separator is a line break the page
        // does not store.
        QTextCursor cursor = textCursor();
        cursor.insertBlock(paragraphFormat());
        setTextCursor(cursor);
        ensureCursorVisible();
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

std::optional<QString> TarneditorBody::_imageLinkAt(const QPoint& viewportPoint) const
{
    if (!_spans)
        return std::nullopt;
    const QTextCursor hit = cursorForPosition(viewportPoint);
    // The position under the point may sit before or after the character
    // hit; the name is at least one character long, so check both sides.
    const int position = hit.position();
    const QRect left = cursorRect(hit);
    const int at = viewportPoint.x() < left.x() ? position - 1 : position;
    return _spans->imageLinkAt(at);
}

void TarneditorBody::mousePressEvent(QMouseEvent* event)
{
    _toolbar->hide();
    _pressPoint = event->position().toPoint();
    QTextEdit::mousePressEvent(event);
}

void TarneditorBody::mouseReleaseEvent(QMouseEvent* event)
{
    QTextEdit::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || textCursor().hasSelection())
        return;
    const QPoint point = event->position().toPoint();
    if ((point - _pressPoint).manhattanLength() > 4)
        return;
    if (const auto link = _imageLinkAt(point))
        _services->showImage(*link);
}

void TarneditorBody::mouseMoveEvent(QMouseEvent* event)
{
    QTextEdit::mouseMoveEvent(event);
    if (event->buttons() == Qt::NoButton)
        viewport()->setCursor(_imageLinkAt(event->position().toPoint()) ? Qt::PointingHandCursor
                                                                        : Qt::IBeamCursor);
}

void TarneditorBody::contextMenuEvent(QContextMenuEvent* event)
{
    // The selection toolbar takes the place of the context menu.
    const QTextCursor cursor = textCursor();
    QTextCursor first(document());
    first.setPosition(cursor.selectionStart());
    QTextCursor second(document());
    second.setPosition(cursor.selectionEnd());
    const QRect a = cursorRect(first).translated(viewport()->pos());
    const QRect b = cursorRect(second).translated(viewport()->pos());
    const int x = cursor.hasSelection() ? (a.center().x() + b.center().x()) / 2 : a.center().x();
    if (!cursor.hasSelection() && event->reason() == QContextMenuEvent::Mouse) {
        // A right click without a selection places the toolbar at the pointer.
        _toolbar->showAt(QPoint(event->pos().x(), event->pos().y() - 8),
                         QPoint(event->pos().x(), event->pos().y() + 20));
    } else {
        _toolbar->showAt(QPoint(x, a.top() - 8), QPoint(x, b.bottom() + 20));
    }
    event->accept();
}

void TarneditorBody::dragEnterEvent(QDragEnterEvent* event)
{
    if (hasLocalFile(event->mimeData())) {
        event->acceptProposedAction();
        return;
    }
    QTextEdit::dragEnterEvent(event);
}

void TarneditorBody::dragMoveEvent(QDragMoveEvent* event)
{
    if (hasLocalFile(event->mimeData())) {
        event->acceptProposedAction();
        return;
    }
    QTextEdit::dragMoveEvent(event);
}

void TarneditorBody::dropEvent(QDropEvent* event)
{
    if (hasLocalFile(event->mimeData())) {
        event->acceptProposedAction();
        _images->handleDrop(event->mimeData());
        return;
    }
    QTextEdit::dropEvent(event);
}

void TarneditorBody::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        _retranslate();
    QTextEdit::changeEvent(event);
}

void TarneditorBody::paintEvent(QPaintEvent* event)
{
    QTextEdit::paintEvent(event);
    _painted = true;
}

std::pair<int, int> TarneditorBody::shownRange() const
{
    if (!_painted)
        return {-1, -1};
    // A hit test (cursorForPosition) may walk the blocks from the document's
    // start; the blocks' own positions give the lines on screen by a search
    // over the block numbers.
    const qreal top = verticalScrollBar()->value();
    const qreal bottom = top + viewport()->height();
    const QTextDocument& doc = *document();
    return {firstShownPosition(doc, top), lastShownPosition(doc, bottom)};
}

void TarneditorBody::insertFromMimeData(const QMimeData* source)
{
    // A copied file is uploaded as an image or refused; the text Qt makes of
    // its address is not the writer's.
    if (!source || !source->hasText() || hasLocalFile(source))
        return;
    const QString text = normalizeLineBreaks(source->text());
    // A long text holds the window a while as it comes in: the card says so.
    std::optional<DelayedLoading> loading;
    if (text.size() >= EditorImages::longTextUnits) {
        loading.emplace();
        loading->showNow();
    }
    QTextCursor cursor = textCursor();
    cursor.insertText(text);
    setTextCursor(cursor);
    ensureCursorVisible();
}

QMimeData* TarneditorBody::createMimeDataFromSelection() const
{
    // The fragment's plain text would turn no-break spaces into spaces.
    auto* mime = new QMimeData;
    mime->setText(normalizeLineBreaks(textCursor().selection().toRawText()));
    return mime;
}
