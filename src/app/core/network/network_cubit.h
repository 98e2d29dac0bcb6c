#pragma once

#include "app/core/network/connectivity.h"
#include "platform/state/cubit.h"

struct NetworkState {
    ConnectivityResult connectivityResult = ConnectivityResult::none;
    bool isConnected = false;
    bool operator==(const NetworkState&) const = default;
};

// Follows the connectivity for the whole run and keeps Global::isConnected.
// The platform sends no first event, so the first reading is taken here, at
// construction, before any view listens: a stable network counts as online.
class NetworkCubit : public Cubit<NetworkState> {
    Q_OBJECT
  public:
    explicit NetworkCubit(Connectivity& connectivity);

  private:
    void _onConnectivity(ConnectivityResult result);
};
