// Benchmarks run with settings, data and temporary files of their own, so a
// run neither reads nor changes the user's, and on the offscreen platform
// unless told otherwise.
#pragma once

#include <QByteArray>
#include <QTemporaryDir>

inline void usePrivateHome(const QTemporaryDir &home)
{
    const QByteArray path = home.path().toUtf8();
    qputenv("XDG_CONFIG_HOME", path);
    qputenv("XDG_DATA_HOME", path);
    qputenv("TMPDIR", path);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}
