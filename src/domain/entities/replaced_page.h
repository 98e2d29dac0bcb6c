#pragma once

#include "domain/core/enums.h"

#include <QString>
#include <QStringList>
#include <QStringView>

// A page whose text or title, not sent from this machine yet, a pull
// replaced with the account's, and whose versions keep the writer's: the
// writer has not been told of it yet. `title` is the page's title now,
// `keptTitle` the title it had on this machine, which a version keeps, when
// the pull replaced it ("" when the page kept its title), `versionIds` the
// versions not told of.
struct ReplacedPage {
    QString pageId;
    QString title;
    QString keptTitle;
    QStringList versionIds;

    bool operator==(const ReplacedPage&) const = default;
};

// Whether an incoming change of a stored page takes away what this machine
// changed and has not sent yet: a text of its own, or its title. The stored
// page's sync status says whether it holds such a change. Groups hold no
// text, and have no versions to keep a title in.
inline bool replacesUnsent(SyncItemStatus status, PageType type, QStringView storedTitle,
                           QStringView storedContent, QStringView incomingTitle,
                           QStringView incomingContent)
{
    if (type != PageType::page ||
        (status != SyncItemStatus::created && status != SyncItemStatus::updated))
        return false;
    return (!storedContent.isEmpty() && storedContent != incomingContent) ||
           storedTitle != incomingTitle.trimmed();
}
