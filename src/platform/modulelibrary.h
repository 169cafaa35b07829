/*
 * Loading a shared library at run time (where Windows had LoadLibrary and
 * GetProcAddress). A Windows-style name "name.dll" becomes "libname.so"; a
 * bare name is looked for beside the program first, then through the
 * system's normal library search; a name with a folder is loaded from that
 * folder only. The handle is released when the object dies.
 */
#pragma once

#include <QString>

namespace qx::platform {

class ModuleLibrary {
public:
    ModuleLibrary() = default;
    ~ModuleLibrary();
    ModuleLibrary(const ModuleLibrary &) = delete;
    ModuleLibrary &operator=(const ModuleLibrary &) = delete;

    // The Linux file name for a library name: "dir/name.dll" -> "dir/libname.so";
    // other names are kept as they are.
    static QString fileNameFor(const QString &name);
    // Where load() tries `name` first: the path it names, else the file in
    // the program's folder. Call on the thread that owns the application.
    static QString preferredPathFor(const QString &name);

    // Releases any loaded library, then loads `name` (see above). False when
    // it cannot be loaded; errorText() then says why.
    bool load(const QString &name);
    // Releases the library (nothing when none is loaded).
    void unload();
    bool isLoaded() const { return m_handle != nullptr; }
    // The address of an exported symbol, null when missing or not loaded.
    void *symbol(const char *name) const;
    // The loader's last error text (empty after a successful load).
    const QString &errorText() const { return m_error; }
    // The path the library was loaded from.
    const QString &loadedPath() const { return m_path; }

private:
    bool tryOpen(const QString &path);

    void *m_handle = nullptr;
    QString m_path;
    QString m_error;
};

} // namespace qx::platform
