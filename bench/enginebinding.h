/*
 * The built engine library bound by name once per benchmark process, the
 * way the editor binds it.
 */
#pragma once

#include "engine/pyxvalidator.h"

#include <dlfcn.h>

struct BenchEngine {
#define QX_BENCH_POINTER(name) name##Fn name = nullptr;
    QX_ENGINE_ENTRY_POINTS(QX_BENCH_POINTER)
#undef QX_BENCH_POINTER

    // Null pointers throughout when the library cannot be loaded.
    static const BenchEngine &instance()
    {
        static const BenchEngine e = [] {
            BenchEngine x;
            void *lib = ::dlopen(QX_ENGINE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
            if (!lib)
                return x;
#define QX_BENCH_BIND(name) x.name = reinterpret_cast<name##Fn>(::dlsym(lib, #name));
            QX_ENGINE_ENTRY_POINTS(QX_BENCH_BIND)
#undef QX_BENCH_BIND
            return x;
        }();
        return e;
    }
    bool ok() const { return PYXRunJob != nullptr; }
};
