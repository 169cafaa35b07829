#include "engine/netmodulelink.h"

#include <QByteArray>
#include <QFile>

#include <dlfcn.h>

namespace qx::engine {

namespace {

// The folder of the file this library was loaded from ("" when unknown).
QByteArray ownFolder()
{
    Dl_info info {};
    if (::dladdr(reinterpret_cast<const void *>(&ownFolder), &info) == 0 || !info.dli_fname)
        return {};
    const QByteArray path(info.dli_fname);
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray() : path.left(slash + 1);
}

qx::net::NetModule *load()
{
    const QByteArray name = QFile::encodeName(QString::fromUtf16(qx::net::kNetModuleLibrary));
    // Kept for the life of the process: the module's objects live that long.
    void *handle = nullptr;
    const QByteArray folder = ownFolder();
    const QByteArray beside = folder + name;
    if (!folder.isEmpty() && QFile::exists(QFile::decodeName(beside)))
        handle = ::dlopen(beside.constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle)
        handle = ::dlopen(name.constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle)
        return nullptr;
    const auto entry = reinterpret_cast<qx::net::NetModuleEntry>(::dlsym(handle, qx::net::kNetModuleEntry));
    return entry ? entry() : nullptr;
}

} // namespace

qx::net::NetModule *netModule()
{
    static qx::net::NetModule *const module = load();
    return module;
}

} // namespace qx::engine
