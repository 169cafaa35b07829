/*
 * fileinfoextraclass: one web request and what its response told: the URL,
 * agent, accept-language, optional credentials and POST body, flag bits, and
 * after a fetch the final URL, media type, character set and header lines.
 * A document opened from the web keeps its record so that it can be fetched
 * again, and every URL target of the batch wizard carries one, which is why
 * the record has two stored forms: the node form (attributes of a "fiec"
 * element, read and written) and the tagged text form between "<FIEC>" and
 * "</FIEC>" (read; the writer exists for completeness).
 *
 * The agent and the media type point into program-wide pools of interned
 * texts (webpools.h); the record never frees them.
 */
#pragma once

#include "support/filestorew.h"
#include "support/strstorew.h"

#include <QPointer>

#include <cstdint>
#include <memory>

class AddNewFileTabParmClass;
class JyxNodeClassW;
class QBuffer;
class TUpdateCheckForm;

namespace qx::platform {
class HttpClient;
}

class fileinfoextraclass {
public:
    // Flag bits.
    static constexpr uint32_t kSendCredentials = 0x01;
    static constexpr uint32_t kRelocated = 0x02;
    static constexpr uint32_t kHttp10 = 0x04;
    static constexpr uint32_t kNoCookies = 0x08;
    static constexpr uint32_t kEmptyIsNotReported = 0x10;
    static constexpr uint32_t kHttps = 0x20;
    // State bits; callers set 1, 2 or 4 before a fetch, the fetch adds the rest.
    static constexpr uint32_t kStateOpenInNewTab = 0x01;
    static constexpr uint32_t kStatePendingOpen = 0x02;
    static constexpr uint32_t kStateWait = 0x04;
    static constexpr uint32_t kStateDone = 0x08;
    static constexpr uint32_t kStateCancelled = 0x10;
    static constexpr uint32_t kStateBinaryRefused = 0x20;
    // Outcomes in `result`.
    static constexpr int32_t kResultOk = 0;
    static constexpr int32_t kResultFailed = -1;
    static constexpr int32_t kResultHttpsUnavailable = -3;
    static constexpr int32_t kResultBusy = -4;
    static constexpr int32_t kResultNoProgressWindow = -5;
    // initFrom selection bits.
    static constexpr uint32_t kInheritAgent = 0x1;
    static constexpr uint32_t kInheritCredentials = 0x2;
    static constexpr uint32_t kInheritReferrer = 0x4;

    // Every text empty, no credentials, no POST data, flags and state 0, the
    // default user agent.
    fileinfoextraclass();
    // Frees the credentials, then the client with its streams (a running
    // request is dropped without events), the body stream and the rest.
    ~fileinfoextraclass();
    fileinfoextraclass(const fileinfoextraclass &other) : fileinfoextraclass() { assign(other); }
    fileinfoextraclass &operator=(const fileinfoextraclass &other)
    {
        assign(other);
        return *this;
    }

    // Copies the request and the response's type fields, credentials, POST
    // data and body stream deeply; frees this record's client and forgets its
    // progress window. Charset, header lines, pendingOpen and the TLS text are
    // not copied.
    void assign(const fileinfoextraclass &other);
    // Inherits from a parent request (null: defaults) by kInherit* bits.
    void initFrom(const fileinfoextraclass *source, uint32_t selection);
    // Forgets the response: relocation bit, final URL, request URL, content
    // type, charset, media type.
    void clearResponse();
    // Takes a relocation of the client: flag 0x02, final URL := its new
    // location, its receive stream truncated, header lines emptied. Raises
    // JyxException "2012120759" without a client.
    void takeRelocation(qx::platform::HttpClient *client);
    // The header events of a client fetching for this record without the
    // progress window (batch downloads): each response header line is kept;
    // at the end of the header the content type, the media type (without
    // parameters, pooled) and the charset are taken.
    void onHeaderData(const QString &line);
    void onHeaderEnd(const qx::platform::HttpClient &client);
    // The code page of the charset, or defaultCodePage when unknown.
    int32_t getResponseCodePage(int32_t defaultCodePage) const;
    // The code page of the response's charset, -1 when it names none.
    int32_t charsetCodePage() const { return getResponseCodePage(-1); }
    // The document type from the media type, else from the URL's extension.
    int32_t getDocumentType() const;
    // Hands the response's charset, content type and header lines to a job.
    void passToJob(int32_t job);

    // The credentials (empty when there are none).
    const StrStoreW &userName() const;
    const StrStoreW &password() const;
    void setUserName(const StrStoreW &name);
    void setPassword(const StrStoreW &password);
    bool hasCredentials() const { return m_credentials != nullptr; }
    void dropCredentials() { m_credentials.reset(); }

    // The agent text (empty when none is sent); sets it interned.
    const StrStoreW &agentText() const;
    void setAgent(const char16_t *text);
    // The media type text (empty when unknown); sets it interned (null: none).
    const StrStoreW &mediaTypeText() const;
    void setMediaType(const char16_t *text);
    // POST data: absent means GET.
    bool isPost() const { return postData != nullptr; }
    void setPostData(const char16_t *text);
    void dropPostData() { postData.reset(); }

    // ---- the request's end (webfetch.cpp) ----
    // Cancels a running request (state 0x10); its end follows as a failure.
    void cancelRequest();
    // The last step of a request that reached the server or failed there:
    // response type fields, body file closed, status bar, the downloaded
    // document opened (unless the caller waits), state 0x08. Returns result.
    int finishRequest();
    // Refuses a binary media type (state 0x20 and a box) once per request.
    void refuseBinaryMediaType(qx::platform::HttpClient *client);
    // Whether an empty body gets the "Document is empty." box: not with flag
    // 0x10, nor after a failure, whose own box has said what went wrong.
    bool reportsEmptyBody() const { return !(flags & kEmptyIsNotReported) && result >= 0; }

    // ---- stored forms (fileinfoextraclass_stored.cpp) ----
    // Reads the text form from line start (after "<FIEC>") up to a line that
    // begins with "</FIEC>"; *next gets the index after it. Null when the
    // lines end first.
    static fileinfoextraclass *LoadFromLines(FileStoreW &lines, int start, int *next);
    // Reads the attributes of a "fiec" element; null for a null element.
    // Raises EOutOfMemoryError when the record cannot be made.
    static fileinfoextraclass *LoadFromNode(const JyxNodeClassW *element);
    // Writes the attributes, removing those whose value is not written.
    void SaveToNode(JyxNodeClassW *element) const;
    // Appends the text form.
    void SaveToLines(FileStoreW &lines) const;

    // The running client's ready state: true while a request runs.
    bool requestRunning() const;
    // Detaches and frees the client (a running request is dropped without
    // events; the object goes at the next event-loop turn, so this may run
    // inside one of its events).
    void releaseClient();

    // Request part.
    StrStoreW url;
    StrStoreW acceptLanguage;
    StrStoreW referrer;
    StrStoreW bodyFilePath;
    StrStoreW requestUrl;
    StrStoreW finalUrl;
    std::unique_ptr<QBuffer> bodyStream;
    StrStoreW charset;
    uint32_t state = 0;
    int32_t result = 0;
    AddNewFileTabParmClass *pendingOpen = nullptr; // not owned
    StrStoreW sslHandshakeText;
    const StrStoreW *agent = nullptr;     // interned; null or empty: no User-Agent
    const StrStoreW *mediaType = nullptr; // interned; null while unknown
    std::unique_ptr<StrStoreW> postData;
    uint32_t flags = 0;
    FileStoreW responseHeaders;
    StrStoreW contentType;
    QPointer<TUpdateCheckForm> progressWindow; // not owned; clears itself when the window goes
    std::unique_ptr<qx::platform::HttpClient> httpClient;

private:
    struct Credentials {
        StrStoreW userName;
        StrStoreW password;
    };
    Credentials &credentials();

    std::unique_ptr<Credentials> m_credentials;
};
