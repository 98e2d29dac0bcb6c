#include "app/features/editor/tarneditor.h"

#include "app/features/editor/editor_services.h"
#include "app/features/editor/focus_line_fader.h"
#include "app/features/editor/tarneditor_body.h"
#include "app/features/editor/text_difference.h"

#include <QScrollBar>
#include <QTextDocument>

#include <utility>

namespace {

const QString kIndent = u"        "_qs;

} // namespace

Tarneditor::Tarneditor(const Options& options, std::shared_ptr<EditorServices> services,
                       QObject* parent)
    : QObject(parent), _services(services), _autoIndent(options.autoIndent),
      // Line breaks are normalised before the first report, so that opening
      // a page saves nothing.
      _lastText(normalizeLineBreaks(options.content))
{
    const QString initial = (_autoIndent && _lastText.isEmpty()) ? kIndent : _lastText;
    _editor = new TarneditorBody(initial, options, std::move(services));
    // Only a change of the content can change the text: caret moves and the
    // highlighting skip the comparison of the whole page.
    connect(_editor->document(), &QTextDocument::contentsChange, this,
            [this] { _textMayHaveChanged = true; });
    connect(_editor, &QTextEdit::textChanged, this, &Tarneditor::_onControllerChanged);
    connect(_editor, &QTextEdit::cursorPositionChanged, this, &Tarneditor::_onControllerChanged);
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
    return _editor ? _editor->rawText() : _lastText;
}

QTextDocument* Tarneditor::controller() const
{
    return _editor ? _editor->document() : nullptr;
}

void Tarneditor::focus()
{
    if (_editor)
        _editor->focusField();
}

void Tarneditor::toggleFlowMode()
{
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
    if (!_textMayHaveChanged)
        return;
    _textMayHaveChanged = false;
    const QString text = _editor->rawText();
    if (text == _lastText)
        return; // the caret or the highlighting moved, not the text
    const bool inserted = !differenceOf(_lastText, text).inserted.isEmpty();
    const QString previous = std::exchange(_lastText, text);
    // The writer's own edits are history steps; the editor's edits are not.
    EditorContent& history = _editor->history();
    const bool ownEdit = _editor->isApplyingOwnEdit();
    const bool typed = !ownEdit && text != history.state();
    if (typed) {
        // A text the editor made (an indent, a link, the zen panel's) that
        // the writer goes on from becomes a step first, so undo returns to it.
        if (previous.constData() != history.state().constData() && previous != history.state())
            history.setContent(previous);
        history.setContent(text);
        if (_services->isSoundEffectOn())
            _services->playKeydown();
    }
    QPointer<Tarneditor> self(this);
    emit changed();
    if (!self || !_editor)
        return;
    // Only after an insertion: a deletion, an undo or redo, or a text set
    // from outside never brings an indent back.
    if (_autoIndent && typed && inserted)
        _autoIndentCheck(text);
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
    if (p <= text.size() - 1 && text[p] != u' ' && text[p] != u'\n') {
        _skipNextIndent = true;
        return;
    }
    _editor->insertBeforeSelection(kIndent);
}
