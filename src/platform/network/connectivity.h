#pragma once

#include <QCoro/QCoroTask>

class QNetworkInformation;

// Whether the machine is online, from the operating system's own view of its
// connections.
namespace connectivity {

// True for any connection but none. No server is contacted, so a network
// without internet access counts as online.
QCoro::Task<bool> isConnected();

// The platform's connectivity backend, loaded on first use; null when none
// answers.
QNetworkInformation* backend();

} // namespace connectivity
