/*
 * libcurl, loaded on the first web request instead of at program start: the
 * editor needs it only for requests, and linking it would load it and the
 * two dozen libraries it depends on (TLS, Kerberos, LDAP, SSH ...) before
 * the first window shows. One list names the functions used; each becomes
 * a pointer of libcurl's own type.
 */
#pragma once

#include <QString>

#include <curl/curl.h>

namespace qx::platform {

#define QX_CURL_FUNCTIONS(F) \
    F(global_init) \
    F(easy_init) \
    F(easy_reset) \
    F(easy_cleanup) \
    F(easy_setopt) \
    F(easy_getinfo) \
    F(easy_strerror) \
    F(multi_init) \
    F(multi_cleanup) \
    F(multi_setopt) \
    F(multi_add_handle) \
    F(multi_remove_handle) \
    F(multi_socket_action) \
    F(multi_info_read) \
    F(multi_perform) \
    F(multi_poll) \
    F(multi_wakeup) \
    F(slist_append) \
    F(slist_free_all)

struct CurlApi {
#define QX_CURL_POINTER(name) decltype(&::curl_##name) name = nullptr;
    QX_CURL_FUNCTIONS(QX_CURL_POINTER)
#undef QX_CURL_POINTER
};

// The functions of libcurl, loaded (and initialised) once per process on
// the first call, from any thread. Null when libcurl or one of the
// functions is missing; curlLoadError() then says why.
const CurlApi *curlApi();
QString curlLoadError();

} // namespace qx::platform
