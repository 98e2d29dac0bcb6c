/*
 * Turns each connectivity reading, the first one included, into a global flag and a published
 * state.
 */
#include "app/core/network/network_cubit.h"

#include "app/core/global/global.h"

NetworkCubit::NetworkCubit(Connectivity& connectivity) : Cubit(NetworkState{})
{
    connect(&connectivity, &Connectivity::changed, this,
            [this](ConnectivityResult result) { _onConnectivity(result); });
    _onConnectivity(connectivity.current());
}

void NetworkCubit::_onConnectivity(ConnectivityResult result)
{
    const bool connected = result != ConnectivityResult::none;
    // Set before emitState(), so that a listener reading the flag finds it matching the state.
    Global::isConnected = connected;
    emitState(NetworkState{.connectivityResult = result, .isConnected = connected});
}
