/*
 * Loads libcurl into one static table on first use, and runs its global initialisation before
 * handing out a pointer.
 */
#include "platform/curlapi.h"

#include "platform/systemlibrary.h"

namespace qx::platform {

namespace {

struct LoadedCurl {
    SystemLibrary library{"libcurl.so.4"};
    CurlApi api;
    QString error;
    bool ok = false;

    LoadedCurl()
    {
        ok = library.isLoaded()
#define QX_CURL_BIND(name) &&library.bind(api.name, "curl_" #name)
             QX_CURL_FUNCTIONS(QX_CURL_BIND);
#undef QX_CURL_BIND
        error = library.errorText();
        // The functions may all be bound and initialisation still fail, so the error is kept apart
        // from the library's own text.
        if (ok && api.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            ok = false;
            error = QStringLiteral("libcurl cannot be initialised");
        }
    }
};

const LoadedCurl &loadedCurl()
{
    static const LoadedCurl curl;
    return curl;
}

} // namespace

const CurlApi *curlApi()
{
    const LoadedCurl &curl = loadedCurl();
    return curl.ok ? &curl.api : nullptr;
}

QString curlLoadError() { return loadedCurl().error; }

} // namespace qx::platform
