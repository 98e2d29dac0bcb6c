/*
 * Names the paths that the router compares in full, leading slash included.
 */
#pragma once

#include <QString>

struct Routes {
    static inline const QString login = QStringLiteral("/login");
    static inline const QString firstSync = QStringLiteral("/first-sync");
    static inline const QString writing = QStringLiteral("/writing");
};
