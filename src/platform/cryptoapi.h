/*
 * The few OpenSSL functions the update check needs to verify a download's
 * signature, loaded from libcrypto on first use rather than linked, so that
 * the program does not load and relocate the library at every start. One
 * list names the functions; each becomes a pointer of OpenSSL's own type.
 */
#pragma once

#include <QString>

#include <openssl/evp.h>
#include <openssl/pem.h>

namespace qx::platform {

#define QX_CRYPTO_FUNCTIONS(F) \
    F(BIO_new_mem_buf) \
    F(BIO_free) \
    F(PEM_read_bio_PUBKEY) \
    F(EVP_PKEY_free) \
    F(EVP_PKEY_get_base_id) \
    F(EVP_MD_CTX_new) \
    F(EVP_MD_CTX_free) \
    F(EVP_DigestVerifyInit) \
    F(EVP_DigestVerify)

struct CryptoApi {
#define QX_CRYPTO_POINTER(name) decltype(&::name) name = nullptr;
    QX_CRYPTO_FUNCTIONS(QX_CRYPTO_POINTER)
#undef QX_CRYPTO_POINTER
};

// The functions, loaded once per process on the first call, from any
// thread. Null when libcrypto or one of the functions is missing;
// cryptoLoadError() then says why.
const CryptoApi *cryptoApi();
QString cryptoLoadError();

} // namespace qx::platform
