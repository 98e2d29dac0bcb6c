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
