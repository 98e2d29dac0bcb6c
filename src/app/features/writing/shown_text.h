#pragma once

#include <QStringView>

// Whether `next`, a text that takes the place of `shown` in the editor, still
// holds all of it: the same start, the same end, and what lies between them
// in `shown` whole somewhere between them in `next`. So words added before,
// after, inside or around what was shown keep it; anything taken out or
// written over does not, and neither do additions in more places than two
// around one kept stretch (the writer is told rather than not).
bool keepsShownText(QStringView shown, QStringView next);
