#include "app/features/editor/focus_line_fader.h"

#include <QEvent>
#include <QTextBlock>
#include <QTextEdit>

FocusLineFader::FocusLineFader(QTextEdit* field)
    : QObject(field), _field(field), _colour(field->palette().color(QPalette::Text))
{
    _colour.setAlphaF(1.0);
    connect(field, &QTextEdit::cursorPositionChanged, this, &FocusLineFader::_refresh);
    connect(field, &QTextEdit::textChanged, this, &FocusLineFader::_refresh);
    field->installEventFilter(this);
    _applyPalette();
    _refresh();
}

void FocusLineFader::toggleFlowMode()
{
    _flowMode = !_flowMode;
    _dimOpacity = _flowMode ? 0.0 : 0.1;
    _applyPalette();
}

void FocusLineFader::setTextColour(const QColor& colour)
{
    _colour = colour;
    _colour.setAlphaF(1.0);
    _applyPalette();
    _refresh();
}

bool FocusLineFader::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _field &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        _refresh();
    return QObject::eventFilter(watched, event);
}

void FocusLineFader::_applyPalette()
{
    QPalette palette = _field->palette();
    QColor faded = _colour;
    faded.setAlphaF(_dimOpacity);
    palette.setColor(QPalette::Text, faded);
    _field->setPalette(palette);
}

void FocusLineFader::_refresh()
{
    // A line is one or more characters up to its line break: the anchor at
    // the end of a line, before the break, still counts for that line.
    const QTextBlock block = _field->document()->findBlock(_field->textCursor().anchor());
    if (_coversWhole(block))
        return;
    QList<QTextEdit::ExtraSelection> selections;
    _focusedBlock = -1;
    if (block.isValid() && block.length() > 1) {
        QTextEdit::ExtraSelection line;
        line.cursor = QTextCursor(block);
        line.cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        line.format.setForeground(_colour);
        selections << line;
        _focusedBlock = block.blockNumber();
    }
    _field->setExtraSelections(selections);
}

bool FocusLineFader::_coversWhole(const QTextBlock& block) const
{
    // The field's copy of the line's selection moves with the edits of its
    // text: while it still spans the focused line in the line's colour,
    // handing it over again would repaint the whole line on every key.
    if (!block.isValid() || block.length() <= 1 || block.blockNumber() != _focusedBlock)
        return false;
    const QList<QTextEdit::ExtraSelection> current = _field->extraSelections();
    if (current.size() != 1)
        return false;
    const QTextCursor& line = current.first().cursor;
    return line.selectionStart() == block.position() &&
           line.selectionEnd() == block.position() + block.length() - 1 &&
           current.first().format.foreground().color() == _colour;
}
