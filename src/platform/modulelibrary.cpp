/*
 * Opens a shared library and keeps its handle, path and last error in one object. load() drops the
 * old handle, maps the name to a file name and hands each candidate path to tryOpen(), which fills
 * the handle and path on success; unload() clears both, so the path is set only while a library is
 * held.
 */
#include "platform/modulelibrary.h"

#include "platform/paths.h"

#include <QFileInfo>

#include <dlfcn.h>

namespace qx::platform {

ModuleLibrary::~ModuleLibrary() { unload(); }

QString ModuleLibrary::fileNameFor(const QString &name)
{
    // Without a slash this is -1, so the folder is empty and the file is the whole name.
    const qsizetype slash = name.lastIndexOf(u'/');
    const QString folder = name.left(slash + 1);
    const QString file = name.mid(slash + 1);
    // "a/Spell.DLL" becomes "a/libSpell.so"; a bare ".dll" has no stem and is kept as it is.
    if (!file.endsWith(u".dll", Qt::CaseInsensitive) || file.size() <= 4)
        return name;
    return folder + QStringLiteral("lib") + file.chopped(4) + QStringLiteral(".so");
}

QString ModuleLibrary::preferredPathFor(const QString &name)
{
    const QString file = fileNameFor(name);
    return file.contains(u'/') ? file : programFolder() + u'/' + file;
}

bool ModuleLibrary::load(const QString &name)
{
    unload();
    m_error.clear();
    const QString file = fileNameFor(name);
    if (file.isEmpty()) {
        m_error = QStringLiteral("no library name");
        return false;
    }
    if (file.contains(u'/'))
        return tryOpen(file);
    const QString beside = preferredPathFor(file);
    // A file here that fails to open does not end the search; the error text then comes from the
    // last attempt.
    if (QFileInfo::exists(beside) && tryOpen(beside))
        return true;
    return tryOpen(file);
}

bool ModuleLibrary::tryOpen(const QString &path)
{
    // RTLD_NODELETE: a library may still have threads winding down when we
    // let go of it; its code must stay mapped.
    m_handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!m_handle) {
        const char *why = ::dlerror();
        m_error = why ? QString::fromLocal8Bit(why) : QStringLiteral("cannot load ") + path;
        return false;
    }
    m_path = path;
    m_error.clear();
    return true;
}

void ModuleLibrary::unload()
{
    if (!m_handle)
        return;
    ::dlclose(m_handle);
    m_handle = nullptr;
    m_path.clear();
}

void *ModuleLibrary::symbol(const char *name) const
{
    return m_handle ? ::dlsym(m_handle, name) : nullptr;
}

} // namespace qx::platform
