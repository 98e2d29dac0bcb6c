/*
 * Wraps a text field and its history and turns the field's signals into one report per text
 * change. Text, caret and history signals all end in the same handler, which collects the pending
 * edit, plays the key sound for typed ones, emits the change and may then add an indent. The field
 * can be deleted before this object, so calls to it check the pointer first, and text reads fall
 * back to the shared history.
 */
#include "app/features/editor/tarneditor.h"

#include "app/features/editor/editor_content.h"
#include "app/features/editor/editor_services.h"
#include "app/features/editor/focus_line_fader.h"
#include "app/features/editor/tarneditor_body.h"
#include "app/features/editor/text_difference.h"

#include <QScrollBar>
#include <QTextDocument>

#include <utility>

namespace {

// The body's source keeps its own copy for Tab; change both together.
const QString kIndent = u"        "_qs;

} // namespace

Tarneditor::Tarneditor(const Options& options, std::shared_ptr<EditorServices> services,
                       QObject* parent)
    : QObject(parent), _services(services), _autoIndent(options.autoIndent)
{
    // Line breaks are normalised before the first report, so that opening
    // a page saves nothing.
    const QString content = normalizeLineBreaks(options.content);
    const bool indent = _autoIndent && content.isEmpty();
    _reportOpening = indent;
    // `services` is moved from here on; later code must use `_services`.
    _editor = new TarneditorBody(indent ? kIndent : content, options, std::move(services));
    _history = _editor->sharedHistory();
    connect(_editor, &QTextEdit::textChanged, this, &Tarneditor::_onControllerChanged);
    connect(_editor, &QTextEdit::cursorPositionChanged, this, &Tarneditor::_onControllerChanged);
    // During an undo or redo, textChanged fires before the body has noted an edit, and a caret
    // already at the end may not move, so this signal makes sure the step is reported.
    connect(_editor, &TarneditorBody::historyStepApplied, this,
            &Tarneditor::_onControllerChanged);
    if (options.isZenMode) {
        connect(_editor, &QTextEdit::cursorPositionChanged, this, &Tarneditor::_reportCaret);
        connect(_editor, &QTextEdit::textChanged, this, &Tarneditor::_reportCaret);
    }
}

void Tarneditor::_reportCaret()
{
    if (!_editor)
        return;
    const QRect caret = _editor->cursorRect();
    emit caretReport(caret.top() + _editor->verticalScrollBar()->value(), caret.height());
}

Tarneditor::~Tarneditor()
{
    // The view belongs to the layout it was placed in; one never placed goes
    // with the editor.
    if (_editor && !_editor->parent())
        delete _editor.data();
}

QString Tarneditor::getContent() const
{
    return _editor ? _editor->rawText() : _history->state();
}

const QString& Tarneditor::lastText() const
{
    return _history->state();
}

qsizetype Tarneditor::wordCount() const
{
    return _history->wordCount();
}

QTextDocument* Tarneditor::controller() const
{
    return _editor ? _editor->document() : nullptr;
}

qint64 Tarneditor::markStored()
{
    return _history->edits().mark();
}

qint64 Tarneditor::lastStored() const
{
    return _history->edits().lastPlace();
}

TarneditorBody::Taken Tarneditor::takePulled(const QString& pulled, qint64 place)
{
    if (!_editor)
        return {};
    return _editor->takePulled(pulled, place);
}

void Tarneditor::focus()
{
    if (_editor)
        _editor->focusField();
}

void Tarneditor::toggleFlowMode()
{
    // The body makes a fader only in zen mode; elsewhere this does nothing.
    if (_editor && _editor->fader())
        _editor->fader()->toggleFlowMode();
}

void Tarneditor::setText(const QString& text)
{
    if (_editor)
        _editor->setTextFromOutside(text);
}

void Tarneditor::setTheme(const ThemeTokens& theme)
{
    if (_editor)
        _editor->setTheme(theme);
}

void Tarneditor::_onControllerChanged()
{
    if (!_editor)
        return;
    const std::optional<TarneditorBody::Edit> edit = _editor->takeEdit();
    // A new page's indent goes in before the signals are connected, so the first signal, even a
    // caret move, reports it once.
    if (!edit && !std::exchange(_reportOpening, false))
        return; // the caret or the highlighting moved, not the text
    _reportOpening = false;
    const bool typed = edit && edit->typed;
    if (typed && _services->isSoundEffectOn())
        _services->playKeydown();
    // A slot of changed() may delete this object or its field.
    QPointer<Tarneditor> self(this);
    emit changed();
    if (!self || !_editor)
        return;
    // Only after an insertion: a deletion, an undo or redo, or a text set
    // from outside never brings an indent back.
    if (_autoIndent && typed && edit->inserted)
        _autoIndentCheck(_history->state());
}

void Tarneditor::_autoIndentCheck(const QString& text)
{
    if (_skipNextIndent) {
        _skipNextIndent = false;
        return;
    }
    if (text.isEmpty())
        return;
    const int p = _editor->textCursor().anchor();
    if (p < 2 || p > text.size() || text[p - 1] != u'\n')
        return;
    // Breaking "abcd" into "ab\ncd" leaves p = 3 before 'c': no indent, and the next typed
    // insertion skips its check too. With "ab\n", p equals the size and the indent goes in.
    if (p <= text.size() - 1 && text[p] != u' ' && text[p] != u'\n') {
        _skipNextIndent = true;
        return;
    }
    // This counts as the body's own edit, not a typed one, so the nested report cannot indent
    // again. It also changes the string behind `text`.
    _editor->insertBeforeSelection(kIndent);
}
