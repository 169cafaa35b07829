// Benchmarks run with settings, data and temporary files of their own, so a
// run neither reads nor changes the user's, and on the offscreen platform
// unless told otherwise.
#pragma once

#include <QByteArray>
#include <QTemporaryDir>

#include <string>
#include <vector>

extern char **environ;

inline void usePrivateHome(const QTemporaryDir &home)
{
    const QByteArray path = home.path().toUtf8();
    qputenv("XDG_CONFIG_HOME", path);
    qputenv("XDG_DATA_HOME", path);
    qputenv("TMPDIR", path);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The environment for a child program whose settings, data, run and temporary
// files all live below `root`: this process's own, with those folders and the
// platform replaced.
inline std::vector<std::string> privateChildEnvironment(const std::string &root)
{
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        const std::string entry(*e);
        if (entry.rfind("XDG_", 0) == 0 || entry.rfind("TMPDIR=", 0) == 0 || entry.rfind("QT_QPA_PLATFORM=", 0) == 0)
            continue;
        env.push_back(entry);
    }
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "TMPDIR"})
        env.push_back(std::string(name) + "=" + root);
    env.push_back("QT_QPA_PLATFORM=offscreen");
    return env;
}
