#include "app/features/editor/editor_content.h"

#include <algorithm>

void EditorContent::_apply(const TextDifference& change)
{
    _words += wordcount::countChange(_state, change.position, change.removed.size(),
                                     change.inserted);
    _state.replace(change.position, change.removed.size(), change.inserted);
}

void EditorContent::setContent(const QString& text)
{
    record(differenceOf(_state, text));
}

void EditorContent::record(const TextDifference& change)
{
    if (change.isEmpty())
        return;
    _commitFollowed();
    _apply(change);
    _undo.append(change);
    _redo.clear();
}

void EditorContent::follow(const TextDifference& change)
{
    if (change.isEmpty())
        return;
    if (!_followed) {
        _followed = change;
        _apply(change);
        return;
    }
    // Both changes as one, over the stretch of the current text that either
    // touches: as it was before the first, and as it is after the second.
    const TextDifference& first = *_followed;
    const int firstEnd = first.position + int(first.inserted.size());
    const int low = std::min(first.position, change.position);
    const int high = std::max(firstEnd, change.position + int(change.removed.size()));
    const QString between = _state.mid(low, high - low);
    QString before = between;
    before.replace(first.position - low, first.inserted.size(), first.removed);
    QString after = between;
    after.replace(change.position - low, change.removed.size(), change.inserted);
    TextDifference merged = differenceOf(before, after);
    merged.position += low;
    _apply(change);
    if (merged.isEmpty())
        _followed.reset();
    else
        _followed = std::move(merged);
}

void EditorContent::_commitFollowed()
{
    if (!_followed)
        return;
    _undo.append(std::move(*_followed));
    _followed.reset();
    _redo.clear();
}

std::optional<TextDifference> EditorContent::undoStep()
{
    _commitFollowed();
    if (_undo.isEmpty())
        return std::nullopt;
    TextDifference change = _undo.takeLast();
    TextDifference back{change.position, change.inserted, change.removed};
    _apply(back);
    _redo.append(std::move(change));
    return back;
}

std::optional<TextDifference> EditorContent::redoStep()
{
    _commitFollowed();
    if (_redo.isEmpty())
        return std::nullopt;
    TextDifference change = _redo.takeLast();
    _apply(change);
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
