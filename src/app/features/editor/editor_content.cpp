#include "app/features/editor/editor_content.h"

void EditorContent::setContent(const QString& text)
{
    TextDifference change = differenceOf(_state, text);
    if (change.isEmpty())
        return;
    _state = text;
    _undo.append(std::move(change));
    _redo.clear();
}

std::optional<TextDifference> EditorContent::undoStep()
{
    if (_undo.isEmpty())
        return std::nullopt;
    TextDifference change = _undo.takeLast();
    _state = reverted(_state, change);
    TextDifference back{change.position, change.inserted, change.removed};
    _redo.append(std::move(change));
    return back;
}

std::optional<TextDifference> EditorContent::redoStep()
{
    if (_redo.isEmpty())
        return std::nullopt;
    TextDifference change = _redo.takeLast();
    _state = applied(_state, change);
    _undo.append(change);
    return change;
}

const QString& EditorContent::undoContent()
{
    undoStep();
    return _state;
}

const QString& EditorContent::redoContent()
{
    redoStep();
    return _state;
}
