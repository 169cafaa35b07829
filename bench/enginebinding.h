/*
 * The built engine library bound by name once per benchmark process, the
 * way the editor binds it.
 */
#pragma once

#include "pyxentrypoints.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <dlfcn.h>

struct BenchEngine : PyxEntryPoints {
    // Null pointers throughout when the library cannot be loaded.
    static const BenchEngine &instance()
    {
        static const BenchEngine e = load(QX_ENGINE_LIBRARY);
        return e;
    }
    /// Another build of the library; one engine per process (the script engine starts once).
    static BenchEngine load(const char *path)
    {
        BenchEngine x;
        if (void *lib = ::dlopen(path, RTLD_NOW | RTLD_LOCAL))
            x.bind([lib](const char *name) { return ::dlsym(lib, name); });
        return x;
    }
    bool ok() const { return PYXRunJob != nullptr; }
};

// The main() of an engine benchmark: runs the registered benchmarks inside a
// QCoreApplication with the engine's settings kept away from the user's.
inline int runEngineBenchmarks(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
