/*
 * Loads the network library on the first request and gives each later caller the same module
 * pointer. The function-local static makes the attempt once, even with several threads asking, so
 * a failure stays null for the rest of the run.
 */
#include "core/netmoduleloader.h"

#include "core/prgclass.h"
#include "platform/modulelibrary.h"

#include <memory>

namespace qx::core {

namespace {

struct LoadedModule {
    qx::platform::ModuleLibrary library;
    qx::net::NetModule *module = nullptr;
};

void loadInto(LoadedModule &loaded)
{
    const QString name = QString::fromUtf16(qx::net::kNetModuleLibrary);
    QString why;
    if (!loaded.library.load(name)) {
        why = loaded.library.errorText();
    } else if (auto entry = reinterpret_cast<qx::net::NetModuleEntry>(loaded.library.symbol(qx::net::kNetModuleEntry))) {
        // An entry that returns null leaves why empty; the log line then ends after its colon.
        loaded.module = entry();
    } else {
        why = QString::fromLatin1(qx::net::kNetModuleEntry) + u" is missing in "_qs + loaded.library.loadedPath();
    }
    // Before the program object exists there is no log to write to, and the null result is the one
    // sign of failure.
    if (!loaded.module && prg)
        prg->global.appendDebugLogLine(StrStoreW(u"The network module could not be loaded: "_qs + why));
}

} // namespace

qx::net::NetModule *netModule()
{
    // Loaded once, by whichever thread asks first; kept for the process's
    // life, as the module's objects live that long.
    static const std::unique_ptr<LoadedModule> loaded = [] {
        auto module = std::make_unique<LoadedModule>();
        loadInto(*module);
        return module;
    }();
    return loaded->module;
}

} // namespace qx::core
