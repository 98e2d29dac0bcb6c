/*
 * Reads the kind of connection from Qt's network information and announces it again when
 * reachability or medium changes. Both signals lead to a fresh reading through current(), so they
 * cannot disagree on the rules.
 */
#include "app/core/network/connectivity.h"

#include "platform/network/connectivity.h"

#include <QNetworkInformation>

SystemConnectivity::SystemConnectivity(QObject* parent) : Connectivity(parent)
{
    if (QNetworkInformation* info = connectivity::backend()) {
        const auto notify = [this] { Q_EMIT changed(current()); };
        connect(info, &QNetworkInformation::reachabilityChanged, this, notify);
        connect(info, &QNetworkInformation::transportMediumChanged, this, notify);
    }
}

ConnectivityResult SystemConnectivity::current() const
{
    QNetworkInformation* info = connectivity::backend();
    if (!info)
        return ConnectivityResult::other;
    // Asked before the medium, because only this value means offline; Unknown, Local and Site go
    // on to the switch.
    if (info->reachability() == QNetworkInformation::Reachability::Disconnected)
        return ConnectivityResult::none;
    switch (info->transportMedium()) {
    case QNetworkInformation::TransportMedium::WiFi:
        return ConnectivityResult::wifi;
    case QNetworkInformation::TransportMedium::Ethernet:
        return ConnectivityResult::ethernet;
    case QNetworkInformation::TransportMedium::Cellular:
        return ConnectivityResult::mobile;
    // Bluetooth and an unknown medium end here and still count as online.
    default:
        return ConnectivityResult::other;
    }
}
