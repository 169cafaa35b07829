#include "core/netmoduleloader.h"

#include "core/prgclass.h"
#include "platform/modulelibrary.h"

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
        loaded.module = entry();
    } else {
        why = QString::fromLatin1(qx::net::kNetModuleEntry) + u" is missing in "_qs + loaded.library.loadedPath();
    }
    if (!loaded.module && prg)
        prg->global.appendDebugLogLine(StrStoreW(u"The network module could not be loaded: "_qs + why));
}

} // namespace

qx::net::NetModule *netModule()
{
    static LoadedModule loaded;
    static bool tried = false;
    if (!tried) {
        tried = true;
        loadInto(loaded);
    }
    return loaded.module;
}

} // namespace qx::core
