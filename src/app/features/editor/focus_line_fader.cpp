/*
 * Dims a text field by lowering the alpha of its palette's text colour, then paints the anchor's
 * paragraph in the opaque colour through a single extra selection. Cursor moves, text edits and
 * focus changes lead to _refresh(), which hands over a new selection only when the present one no
 * longer fits. Input method events are caught in the event filter, given explicit colours and sent
 * to the field a second time in place of the original.
 */
#include "app/features/editor/focus_line_fader.h"

#include <QCoreApplication>
#include <QEvent>
#include <QInputMethodEvent>
#include <QTextBlock>
#include <QTextEdit>

#include <algorithm>

FocusLineFader::FocusLineFader(QTextEdit* field)
    : QObject(field), _field(field), _colour(field->palette().color(QPalette::Text))
{
    // Kept opaque because _coversWhole() compares it with the selection's colour; the fading alpha
    // goes only onto a copy in _applyPalette().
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
    // The palette alone changes: the focus line's selection carries its own opaque colour and
    // stays valid in both modes.
    _applyPalette();
}

void FocusLineFader::setTextColour(const QColor& colour)
{
    _colour = colour;
    _colour.setAlphaF(1.0);
    _applyPalette();
    // The selection still holds the old colour, so _coversWhole() turns it down and a new one is
    // set.
    _refresh();
}

bool FocusLineFader::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _field &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        _refresh();
    // The event sent by _drawComposition() passes through this same filter; without the flag it
    // would be caught again without end.
    if (watched == _field && event->type() == QEvent::InputMethod && !_resending)
        return _drawComposition(*static_cast<QInputMethodEvent*>(event));
    return QObject::eventFilter(watched, event);
}

bool FocusLineFader::_drawComposition(const QInputMethodEvent& event)
{
    const qsizetype length = event.preeditString().size();
    // With no composed text there is nothing to colour, so the field handles the original event,
    // including a plain commit.
    if (length == 0)
        return false;
    // The composition is drawn in the palette's text colour, which is the
    // faded one, unless its own formats say otherwise.
    QList<QInputMethodEvent::Attribute> attributes = event.attributes();
    QList<bool> coloured(length, false);
    for (QInputMethodEvent::Attribute& attribute : attributes) {
        if (attribute.type != QInputMethodEvent::TextFormat)
            continue;
        QTextCharFormat format = qvariant_cast<QTextFormat>(attribute.value).toCharFormat();
        if (!format.isValid())
            continue;
        if (!format.hasProperty(QTextFormat::ForegroundBrush))
            format.setForeground(_colour);
        attribute.value = QVariant::fromValue(QTextFormat(format));
        // Limits the range to the composition: with length 5, start 3 and attribute length 9 it
        // becomes 3 to 5.
        const qsizetype from = std::clamp<qsizetype>(attribute.start, 0, length);
        const qsizetype to =
            std::clamp<qsizetype>(attribute.start + attribute.length, from, length);
        for (qsizetype i = from; i < to; ++i)
            coloured[i] = true;
    }
    QTextCharFormat full;
    full.setForeground(_colour);
    // Covers each stretch left without a format: if units 1 and 2 of 5 are coloured, this appends
    // ranges (0, 1) and (3, 2).
    for (qsizetype i = 0; i < length;) {
        if (coloured[i]) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < length && !coloured[end])
            ++end;
        attributes.append({QInputMethodEvent::TextFormat, int(i), int(end - i), full});
        i = end;
    }
    QInputMethodEvent drawn(event.preeditString(), attributes);
    // One event can commit text and go on composing, so the commit must travel with the copy.
    drawn.setCommitString(event.commitString(), event.replacementStart(),
                          event.replacementLength());
    _resending = true;
    QCoreApplication::sendEvent(_field, &drawn);
    _resending = false;
    // Stops the original here; otherwise the field would handle the commit twice.
    return true;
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
    // An empty paragraph has length 1, its separator alone; the list then stays empty and clears
    // the former selection.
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
    // The length counts the separator: a paragraph at 10 with 5 characters has length 6 and must
    // be selected from 10 to 15.
    return line.selectionStart() == block.position() &&
           line.selectionEnd() == block.position() + block.length() - 1 &&
           current.first().format.foreground().color() == _colour;
}
