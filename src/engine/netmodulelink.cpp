#include "engine/netmodulelink.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <cstdlib>

#include <dlfcn.h>

namespace qx::engine {

namespace {

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray() : path.left(slash + 1);
}

// The folders this library was loaded from: as named, then with links
// resolved (a linked engine finds the module beside the real file).
QList<QByteArray> ownFolders()
{
    Dl_info info {};
    if (::dladdr(reinterpret_cast<const void *>(&folderOf), &info) == 0 || !info.dli_fname)
        return {};
    QList<QByteArray> folders{folderOf(info.dli_fname)};
    if (char *real = ::realpath(info.dli_fname, nullptr)) {
        folders << folderOf(real);
        ::free(real);
    }
    return folders;
}

void *openModule()
{
    constexpr int kFlags = RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE;
    const QByteArray name = QFile::encodeName(QString::fromUtf16(qx::net::kNetModuleLibrary));
    for (const QByteArray &folder : ownFolders()) {
        const QByteArray beside = folder + name;
        if (folder.isEmpty() || !QFile::exists(QFile::decodeName(beside)))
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
    static qx::net::NetModule *const module = load();
    return module;
}

} // namespace qx::engine
