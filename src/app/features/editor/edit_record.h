#pragma once

#include "app/features/editor/text_rebase.h"

#include <QList>

// The edits of a text one after another, as they were made, since the last
// few texts that were handed on (to the store). A place in the record stands
// for the text as it was then; the text of a place is found from the text
// now by taking the edits since back. Typing on at the end of the last edit
// joins it, so that the record of a second's typing is a few edits.
class EditRecord {
  public:
    // The places kept: older ones, and the edits before them, are let go.
    static constexpr int kPlaces = 4;

    EditRecord() { _places.append(0); }

    void add(const TextDifference& edit);
    // Notes the text as it stands; its place.
    qint64 mark();
    // The newest place noted.
    qint64 lastPlace() const { return _places.last(); }
    // The places noted after `place`, newest first.
    QList<qint64> placesAfter(qint64 place) const;
    // The edits since `place` (since the oldest kept, for one let go).
    QList<TextDifference> since(qint64 place) const;
    // Starts again: the text before `edits` is the newest place.
    void restart(const QList<TextDifference>& edits);

  private:
    QList<TextDifference> _edits;
    // The place of `_edits.first()`.
    qint64 _first = 0;
    QList<qint64> _places;
};
