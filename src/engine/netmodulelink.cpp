/*
 * Finds and opens the network module's shared library, asks its entry function for the module
 * object and keeps that answer for the process. A missing library or entry symbol ends as a null
 * module, which callers must check for.
 */
#include "engine/netmodulelink.h"

#include "engine/check/libraryfolders.h"

#include <QByteArray>
#include <QFile>

#include <dlfcn.h>

namespace qx::engine {

namespace {

void *openModule()
{
    constexpr int kFlags = RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE;
    const QByteArray name = QFile::encodeName(QString::fromUtf16(qx::net::kNetModuleLibrary));
    for (const std::string &folder : engineLibraryFolders()) {
        // Joined without a separator, so each folder has to end with its own slash.
        const QByteArray beside = QByteArray::fromStdString(folder) + name;
        if (folder.empty() || !QFile::exists(QFile::decodeName(beside)))
            continue;
        if (void *handle = ::dlopen(beside.constData(), kFlags))
            return handle;
    }
    return ::dlopen(name.constData(), kFlags);
}

qx::net::NetModule *load()
{
    // Kept for the life of the process: the module's objects live that long.
    void *handle = openModule();
    if (!handle)
        return nullptr;
    const auto entry = reinterpret_cast<qx::net::NetModuleEntry>(::dlsym(handle, qx::net::kNetModuleEntry));
    return entry ? entry() : nullptr;
}

} // namespace

qx::net::NetModule *netModule()
{
    // Initialised once even when several threads arrive together; a null result is kept too, so a
    // failed load is not tried again.
    static qx::net::NetModule *const module = load();
    return module;
}

} // namespace qx::engine
