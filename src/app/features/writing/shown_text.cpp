#include "app/features/writing/shown_text.h"

#include <algorithm>

bool keepsShownText(QStringView shown, QStringView next)
{
    if (shown.size() > next.size())
        return false;
    const auto start =
        std::mismatch(shown.begin(), shown.end(), next.begin(), next.end()).first - shown.begin();
    // The common end never reaches into the common start of the shorter text.
    const qsizetype most = shown.size() - start;
    qsizetype end = 0;
    while (end < most && shown[shown.size() - 1 - end] == next[next.size() - 1 - end])
        ++end;
    const QStringView kept = shown.sliced(start, shown.size() - start - end);
    return next.sliced(start, next.size() - start - end).contains(kept);
}
