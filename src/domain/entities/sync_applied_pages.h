#pragma once

#include <QStringList>

// What one applied reply of the sync channel changed among the stored pages:
// the screen that shows one of them reloads it. `keptAsVersion` names the
// pages whose unsent local text was kept as a version before the server's
// text replaced it.
struct SyncAppliedPages {
    QStringList pageIds;
    QStringList keptAsVersion;
};
