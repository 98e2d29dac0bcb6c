/*
 * Gives each noted text a running number, so that a place minus _first is an index into _edits.
 * Changes enter through add, mark notes the present end of the list, and since cuts out what came
 * after a place. EditorContent rebases a pulled text with those edits.
 */
#include "app/features/editor/edit_record.h"

#include <algorithm>

void EditRecord::add(const TextDifference& edit)
{
    if (edit.isEmpty())
        return;
    // An edit before the newest place stays as it was: that text is known.
    if (!_edits.isEmpty() && _first + _edits.size() - 1 >= _places.last()) {
        TextDifference& last = _edits.last();
        const qsizetype end = last.position + last.inserted.size();
        if (edit.removed.isEmpty() && edit.position == end) {
            last.inserted += edit.inserted;
            return;
        }
        // Deleting "c" right after typing "abc" leaves one insertion of "ab" rather than a second
        // edit.
        if (edit.inserted.isEmpty() && edit.position + edit.removed.size() == end &&
            QStringView(last.inserted).endsWith(edit.removed)) {
            last.inserted.chop(edit.removed.size());
            if (last.isEmpty())
                _edits.removeLast();
            return;
        }
    }
    _edits.append(edit);
}

qint64 EditRecord::mark()
{
    const qint64 place = _first + _edits.size();
    if (_places.last() != place)
        _places.append(place);
    if (_places.size() > kPlaces) {
        // With places 0, 2, 3, 5 and 7, place 0 goes, and the two edits before place 2 with it.
        _places.removeFirst();
        const qint64 oldest = _places.first();
        _edits.remove(0, oldest - _first);
        _first = oldest;
    }
    return place;
}

QList<qint64> EditRecord::placesAfter(qint64 place) const
{
    QList<qint64> after;
    for (auto it = _places.crbegin(); it != _places.crend() && *it > place; ++it)
        after.append(*it);
    return after;
}

QList<TextDifference> EditRecord::since(qint64 place) const
{
    const qint64 from = std::clamp(place - _first, qint64(0), qint64(_edits.size()));
    return _edits.mid(from);
}

// After three edits from place 0, mark may have returned 3, so the new place is 4.
void EditRecord::restart(const QList<TextDifference>& edits)
{
    // Places go on counting, so that one noted before never means a text
    // of after.
    _first += _edits.size() + 1;
    _places = {_first};
    _edits = edits;
}
