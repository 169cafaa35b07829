/*
 * A system library opened by its file name on first use instead of being
 * linked: what the program needs only for a later feature is then neither
 * loaded nor relocated at start-up. The library stays loaded for the life of
 * the process, as a linked one would. The API tables (curlapi.h,
 * cryptoapi.h) bind their functions through it.
 */
#pragma once

#include <QString>

namespace qx::platform {

class SystemLibrary {
public:
    // Opens `soname` through the system's library search.
    explicit SystemLibrary(const char *soname);

    // Binds `pointer` to the exported `name`; false (and errorText() says
    // which) when the library is not loaded or lacks it.
    template <class F>
    bool bind(F &pointer, const char *name)
    {
        pointer = reinterpret_cast<F>(symbol(name));
        return pointer != nullptr;
    }

    bool isLoaded() const { return m_handle != nullptr; }
    // Why the library or the last symbol asked for is missing.
    const QString &errorText() const { return m_error; }

private:
    void *symbol(const char *name);

    void *m_handle = nullptr;
    QString m_soname;
    QString m_error;
};

} // namespace qx::platform
