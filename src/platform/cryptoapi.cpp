/*
 * Binds the listed libcrypto functions into one static table that the first caller builds, and
 * hands it out only when every one was found.
 */
#include "platform/cryptoapi.h"

#include "platform/systemlibrary.h"

namespace qx::platform {

namespace {

struct LoadedCrypto {
    SystemLibrary library{"libcrypto.so.3"};
    CryptoApi api;
    bool ok = false;

    LoadedCrypto()
    {
        // Expands to a chain of && bind calls, so binding stops at the first missing function.
        ok = library.isLoaded()
#define QX_CRYPTO_BIND(name) &&library.bind(api.name, #name)
             QX_CRYPTO_FUNCTIONS(QX_CRYPTO_BIND);
#undef QX_CRYPTO_BIND
    }
};

const LoadedCrypto &loadedCrypto()
{
    static const LoadedCrypto crypto;
    return crypto;
}

} // namespace

const CryptoApi *cryptoApi()
{
    const LoadedCrypto &crypto = loadedCrypto();
    return crypto.ok ? &crypto.api : nullptr;
}

QString cryptoLoadError() { return loadedCrypto().library.errorText(); }

} // namespace qx::platform
