/*
 * fileinfoextraclass: one web request and what its response told: the URL
 * and credentials, flag bits, and after a fetch the final URL, media type,
 * character set and header lines. A document opened from the web keeps its
 * record so that it can be fetched again and so the engine sees the
 * response's headers. The stored forms and the fetching itself live with
 * the open-from-web code.
 */
#pragma once

#include "support/strstorew.h"

#include <QStringList>

#include <cstdint>
#include <memory>

class fileinfoextraclass {
public:
    // Flag bits.
    static constexpr uint32_t kSendCredentials = 0x01;
    static constexpr uint32_t kRelocated = 0x02;
    static constexpr uint32_t kHttp10 = 0x04;
    static constexpr uint32_t kNoCookies = 0x08;
    static constexpr uint32_t kEmptyIsNotReported = 0x10;
    static constexpr uint32_t kHttps = 0x20;
    // State bit: the caller waits for the end of the request.
    static constexpr uint32_t kStateWait = 0x04;

    fileinfoextraclass() = default;
    fileinfoextraclass(const fileinfoextraclass &other) { assign(other); }
    fileinfoextraclass &operator=(const fileinfoextraclass &other)
    {
        assign(other);
        return *this;
    }

    // Copies the request and response parts.
    void assign(const fileinfoextraclass &other);
    // Forgets the response: final URL, media type, charset, header lines,
    // content type; clears the relocation bit.
    void clearResponse();
    // Hands the response's charset, content type and header lines to a job.
    void passToJob(int32_t job) const;
    // The code page of the response's charset, -1 when it names none.
    int32_t charsetCodePage() const;

    // The credentials (empty when there are none).
    const StrStoreW &userName() const;
    const StrStoreW &password() const;
    void setUserName(const StrStoreW &name);
    void setPassword(const StrStoreW &password);
    bool hasCredentials() const { return m_credentials != nullptr; }

    StrStoreW url;
    StrStoreW acceptLanguage;
    StrStoreW bodyFilePath;
    StrStoreW finalUrl;
    StrStoreW charset;
    StrStoreW mediaType;
    StrStoreW contentType;
    StrStoreW agent;
    QStringList responseHeaders;
    uint32_t flags = 0;
    uint32_t state = 0;
    int32_t result = 0;

private:
    struct Credentials {
        StrStoreW userName;
        StrStoreW password;
    };
    Credentials &credentials();

    std::unique_ptr<Credentials> m_credentials;
};
