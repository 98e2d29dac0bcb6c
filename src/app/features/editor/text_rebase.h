#pragma once

#include "app/features/editor/text_difference.h"

#include <QList>
#include <QString>

// Changes of one text, each given on that text: in order of position, none
// overlapping another or standing at the same place.
using TextChanges = QList<TextDifference>;

// Edits made one after another (each on the text the one before left) as
// the changes of the text they started from. It needs none of the texts:
// what an edit took out of the first text it says itself.
TextChanges composed(const QList<TextDifference>& edits);

// The text the changes make of `text`, and the one they were made on, from
// the text they made.
QString applied(const QString& text, const TextChanges& changes);
QString unapplied(const QString& text, const TextChanges& changes);

// The same changes as edits one after another: the last one first, so that
// each stands where it was given.
QList<TextDifference> asEdits(const TextChanges& changes);

// Where a place of a text stands after its changes: as for one change (see
// positionAfter), so a caret at the place of an insertion stays before it.
int positionAfter(const TextChanges& changes, int position);

// Two sets of changes made apart on one text, each carried onto the text
// that the other made. Both lead to one text, which holds what each of them
// put in once, in its order, keeps what neither took out and nothing else.
// At one place, what `first` puts in comes before what `second` does.
struct TransformedChanges {
    TextChanges first;  // made on the text `second` made
    TextChanges second; // made on the text `first` made
};
// `spanFirst`: `first` (a single change) comes back as one change over the
// whole stretch it touches, the other's insertions inside it kept as they
// are, so that a history step stays one step.
TransformedChanges transformed(const TextChanges& first, const TextChanges& second,
                               bool spanFirst = false);

// The writer's edits since a text (one after another, as the field made
// them, which led to `edited`) carried onto `pulled`, a text that replaced
// that one elsewhere. The edits are known, not guessed from the texts: every
// character they put in is in the result once, in order; every character of
// `pulled` is in it once, unless the writer's own edits took it out; nothing
// else is. Where both put text at one place, the writer's comes first.
struct Rebase {
    // Turn `edited` into the result: the other machine's changes.
    TextChanges onEdited;
    // Turn `pulled` into the result: the writer's edits.
    TextChanges onPulled;
};
Rebase rebased(const QString& edited, const QList<TextDifference>& edits, const QString& pulled);
