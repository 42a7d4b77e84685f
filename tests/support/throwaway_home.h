#pragma once

#include <QTemporaryDir>

// A home of its own for a test that starts the real root: the store, the secrets (in the
// fallback file, not the user's keyring) and the settings of the start land in the folder.
inline void useThrowawayHome(const QTemporaryDir& home)
{
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}
