#include "app/features/editor/editor_content.h"

#include <algorithm>

void EditorContent::_apply(const TextDifference& change)
{
    _words += wordcount::countChange(_state, change.position, change.removed.size(),
                                     change.inserted);
    _state.replace(change.position, change.removed.size(), change.inserted);
    _edits.add(change);
}

Rebase EditorContent::rebaseOnto(const QString& pulled, qint64 place) const
{
    // The newest first: the text of a later save may come back, and the
    // edits before it are in it already.
    for (const qint64 later : _edits.placesAfter(place)) {
        const QList<TextDifference> since = _edits.since(later);
        if (unapplied(_state, composed(since)) == pulled)
            return rebased(_state, since, pulled);
    }
    return rebased(_state, _edits.since(place), pulled);
}

void EditorContent::take(const TextChanges& changes, const QList<TextDifference>& own)
{
    _commitFollowed();
    // A step carried over stays one change; one that could not would undo
    // what it never did, so then no step goes further back than this.
    bool kept = true;
    const auto carry = [&kept](QList<TextDifference>& steps, bool undone,
                               const TextChanges& changes) {
        TextChanges over = changes;
        for (auto step = steps.rbegin(); step != steps.rend() && !over.isEmpty() && kept; ++step) {
            // A step done is carried as its undoing: the text before it
            // stands before the text after it.
            const TextDifference move =
                undone ? *step : TextDifference{step->position, step->inserted, step->removed};
            TransformedChanges carried = transformed({move}, over, true);
            if (carried.first.size() > 1) {
                kept = false;
                break;
            }
            const TextDifference moved = carried.first.value(0);
            *step = undone ? moved : TextDifference{moved.position, moved.inserted, moved.removed};
            over = std::move(carried.second);
        }
    };
    // Back through the steps done, each undoing carried over the changes as
    // they stood after it; forward through the steps undone, the next first.
    carry(_undo, false, changes);
    carry(_redo, true, changes);
    if (!kept) {
        _undo.clear();
        _redo.clear();
    }
    _undo.removeIf([](const TextDifference& step) { return step.isEmpty(); });
    _redo.removeIf([](const TextDifference& step) { return step.isEmpty(); });
    for (auto change = changes.crbegin(); change != changes.crend(); ++change) {
        _words += wordcount::countChange(_state, change->position, change->removed.size(),
                                         change->inserted);
        _state.replace(change->position, change->removed.size(), change->inserted);
    }
    _edits.restart(own);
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
