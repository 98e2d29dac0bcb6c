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

const QString& EditorContent::undoContent()
{
    if (_undo.isEmpty())
        return _state;
    TextDifference change = _undo.takeLast();
    _state = reverted(_state, change);
    _redo.append(std::move(change));
    return _state;
}

const QString& EditorContent::redoContent()
{
    if (_redo.isEmpty())
        return _state;
    TextDifference change = _redo.takeLast();
    _state = applied(_state, change);
    _undo.append(std::move(change));
    return _state;
}
