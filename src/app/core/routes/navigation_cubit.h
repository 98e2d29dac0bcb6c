#pragma once

#include "platform/state/cubit.h"

#include <QString>

struct NavigationState {
    QString location;
    bool operator==(const NavigationState&) const = default;
};

// The current location, for the views that change with it.
class NavigationCubit : public Cubit<NavigationState> {
    Q_OBJECT
  public:
    explicit NavigationCubit(NavigationState initial) : Cubit(std::move(initial)) {}

    // An empty location is no location and is ignored.
    void changeNavigation(const QString& location)
    {
        if (location.isEmpty())
            return;
        emitState(NavigationState{location});
    }
};
