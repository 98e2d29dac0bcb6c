#pragma once

#include <QStringList>

// What an applied reply of the sync channel (or one slice of it) changed
// among the stored items: the screen that shows one of the pages reloads it.
// `keptAsVersion` names the pages whose unsent local text or title was kept
// as a version before the server's replaced it. `storyIds` and `notebookIds`
// name where a tree or a list of items now shows something else: a story
// whose rows came, went, moved or were renamed (for a page that moved, both
// of its stories), and a notebook that changed or whose stories did (the
// default notebook is ""). `keptInRecycleBin` names the pages that another
// machine deleted while they held text not sent from here: they are in the
// recycle bin, for the writer to be told.
struct SyncAppliedPages {
    QStringList pageIds;
    QStringList keptAsVersion;
    QStringList storyIds;
    QStringList notebookIds;
    QStringList keptInRecycleBin;

    bool isEmpty() const
    {
        return pageIds.isEmpty() && storyIds.isEmpty() && notebookIds.isEmpty();
    }
};
