/*
 * Loads a shared library with its symbols resolved up front and looks up exports by name, turning
 * each failure into stored text and a null result.
 */
#include "platform/systemlibrary.h"

#include <dlfcn.h>

namespace qx::platform {

SystemLibrary::SystemLibrary(const char *soname) : m_soname(QString::fromLatin1(soname))
{
    // RTLD_NOW makes an unresolvable function reference fail here, where it can be reported,
    // rather than at its first call.
    m_handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (m_handle)
        return;
    const char *why = ::dlerror();
    m_error = why ? QString::fromLocal8Bit(why) : QStringLiteral("cannot load ") + m_soname;
}

void *SystemLibrary::symbol(const char *name)
{
    if (!m_handle)
        return nullptr;
    void *address = ::dlsym(m_handle, name);
    if (!address)
        m_error = m_soname + QStringLiteral(" has no ") + QString::fromLatin1(name);
    return address;
}

} // namespace qx::platform
