#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

enum class ConnectivityResult { none, wifi, ethernet, mobile, other };

// The platform's connectivity: the kind of the active connection, and a
// signal on each change. "Unknown" is `other`: only a certain "no connection"
// counts as offline.
class Connectivity : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    virtual ConnectivityResult current() const = 0;
    QCoro::Task<bool> isConnected() const { co_return current() != ConnectivityResult::none; }

  signals:
    void changed(ConnectivityResult result);
};

// Over QNetworkInformation. Without a backend (no NetworkManager, say) the
// state cannot be known and the machine counts as online, so that requests
// are tried and their own failures tell the user.
class SystemConnectivity final : public Connectivity {
    Q_OBJECT
  public:
    explicit SystemConnectivity(QObject* parent = nullptr);
    ConnectivityResult current() const override;
};
