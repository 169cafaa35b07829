/*
 * Builds a table of name, setter and bound test for each entry point, which binding and the
 * missing-name check both walk. Both work on the shared pyx table.
 */
#include "core/engineentrypoints.h"

#include "platform/modulelibrary.h"

#include <QStringList>

EngineEntryPoints pyx;

namespace {

// One row per entry point: its exported name and where its pointer lives.
struct EntryPointRow {
    const char *name;
    void (*store)(void *address);
    bool (*isBound)();
};

// The lambdas capture nothing, so they convert to plain function pointers and the table can be
// constexpr.
#define QX_ENGINE_ROW(name)                                                                                            \
    {#name, [](void *address) { pyx.name = reinterpret_cast<name##Fn>(address); },                                     \
     [] { return pyx.name != nullptr; }},
constexpr EntryPointRow kEntryPoints[] = {QX_ENGINE_ENTRY_POINTS(QX_ENGINE_ROW)};
#undef QX_ENGINE_ROW

static_assert(std::size(kEntryPoints) == kEngineEntryPointCount);

} // namespace

int bindEngineEntryPoints(const qx::platform::ModuleLibrary &module)
{
    int result = 0;
    for (const EntryPointRow &row : kEntryPoints) {
        void *address = module.symbol(row.name);
        // A null is stored as well, so a name this module lacks cannot keep the pointer of an
        // earlier binding.
        row.store(address);
        if (!address)
            result = -1;
    }
    return result;
}

QStringList missingEngineEntryPoints()
{
    QStringList names;
    for (const EntryPointRow &row : kEntryPoints) {
        if (!row.isBound())
            names.append(QString::fromLatin1(row.name));
    }
    return names;
}

void clearEngineEntryPoints() { pyx = EngineEntryPoints{}; }
