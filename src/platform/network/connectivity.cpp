#include "platform/network/connectivity.h"

#include <QNetworkInformation>

QNetworkInformation* connectivity::backend()
{
    // Loading scans the plugins, so it is tried once per run even when no
    // backend answers.
    static const bool loaded =
        QNetworkInformation::instance() != nullptr ||
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    return loaded ? QNetworkInformation::instance() : nullptr;
}

QCoro::Task<bool> connectivity::isConnected()
{
    QNetworkInformation* info = backend();
    // Without a backend (no NetworkManager on the bus, say) the state cannot
    // be known; the machine is taken as online, so that a request is tried
    // and its own failure tells the user, rather than every online action
    // being refused for good. "Unknown" is read the same way.
    if (!info)
        co_return true;
    co_return info->reachability() != QNetworkInformation::Reachability::Disconnected;
}
