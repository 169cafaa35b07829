/*
 * The one binder of the engine's entry points: a pointer per entry point of
 * PYX_ENTRY_POINTS, filled by name from a loaded library. The editor, the
 * tests and the benchmarks all bind through it; each brings its own lookup
 * (ModuleLibrary::symbol, dlsym), so the header needs nothing but the list.
 */
#pragma once

#include "pyxvalidator.h"

struct PyxEntryPoints {
#define PYX_POINTER(ret, name, params) name##Fn name = nullptr;
    PYX_ENTRY_POINTS(PYX_POINTER)
#undef PYX_POINTER

    /// Looks every entry point up through lookup(const char *name) -> void *
    /// and stores each result, null included; never stops at a missing name.
    /// Returns the number found (kPyxEntryPointCount when all were).
    template <class Lookup>
    int bind(Lookup &&lookup)
    {
        int found = 0;
#define PYX_BIND(ret, name, params)                                                                                    \
    name = reinterpret_cast<name##Fn>(lookup(#name));                                                                  \
    found += name != nullptr;
        PYX_ENTRY_POINTS(PYX_BIND)
#undef PYX_BIND
        return found;
    }

    /// Calls visit(const char *name, bool bound) once per entry point, in list order.
    template <class Visit>
    void forEach(Visit &&visit) const
    {
#define PYX_VISIT(ret, name, params) visit(#name, name != nullptr);
        PYX_ENTRY_POINTS(PYX_VISIT)
#undef PYX_VISIT
    }
};
