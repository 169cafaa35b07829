/*
 * Holds a web request's settings and what its response said, and copies, inherits or resets them.
 * onHeaderData and onHeaderEnd fill in the header lines, content type, media type and charset,
 * which getResponseCodePage, getDocumentType and passToJob read later. Credentials, POST data and
 * body stream belong to one record and are copied deeply, while agent and media type are pooled
 * texts of which only the pointer is copied. Client and progress window are not handed on: assign
 * drops the target's own and takes none from the source.
 */
#include "documents/web/fileinfoextraclass.h"

#include "core/engine/engineentrypoints.h"
#include "documents/scheme_assignment.h"
#include "documents/web/fetchownership.h"
#include "documents/web/tupdatecheckform.h"
#include "documents/web/webpools.h"
#include "platform/httpclient.h"
#include "engine_ids.h"
#include "support/codepages.h"
#include "support/documentkind.h"
#include "support/jyxexception.h"

#include <QBuffer>

namespace id = qx::engine::id;

namespace {
// One lasting empty text lets the getters return a reference even when the optional part is
// absent.
const StrStoreW &emptyText()
{
    static const StrStoreW empty;
    return empty;
}
} // namespace

fileinfoextraclass::fileinfoextraclass() : agent(defaultUserAgent()) {}

fileinfoextraclass::~fileinfoextraclass()
{
    m_credentials.reset();
    releaseClient();
    forgetFetchRecord(this);
    // The window may outlive the record: it must not reach back into it.
    if (progressWindow)
        progressWindow->forgetRecord(this);
}

// release() empties the unique_ptr without deleting, so deleteLater is the only deletion and a
// second call finds nothing to do.
void fileinfoextraclass::releaseClient()
{
    if (!httpClient)
        return;
    httpClient->abandon();
    httpClient->freeReceiveStream();
    // Possibly inside one of the client's own events: let it go later.
    httpClient.release()->deleteLater();
}

bool fileinfoextraclass::requestRunning() const
{
    return httpClient && httpClient->busy();
}

void fileinfoextraclass::assign(const fileinfoextraclass &other)
{
    // Copying a record onto itself would otherwise drop its own client and progress window.
    if (&other == this)
        return;
    acceptLanguage = other.acceptLanguage;
    agent = other.agent;
    contentType = other.contentType;
    bodyFilePath = other.bodyFilePath;
    flags = other.flags;
    state = other.state;
    result = other.result;
    mediaType = other.mediaType;
    m_credentials = other.m_credentials ? std::make_unique<Credentials>(*other.m_credentials) : nullptr;
    finalUrl = other.finalUrl;
    referrer = other.referrer;
    requestUrl = other.requestUrl;
    postData = other.postData ? std::make_unique<StrStoreW>(*other.postData) : nullptr;
    if (other.bodyStream) {
        // The copy gets a buffer of its own, unopened, whatever the read position of the source's
        // buffer.
        bodyStream = std::make_unique<QBuffer>();
        bodyStream->setData(other.bodyStream->data());
    } else {
        bodyStream.reset();
    }
    url = other.url;
    releaseClient();
    if (progressWindow)
        progressWindow->forgetRecord(this);
    progressWindow = nullptr;
}

void fileinfoextraclass::initFrom(const fileinfoextraclass *source, uint32_t selection)
{
    if (selection & kInheritAgent) {
        if (source) {
            agent = source->agent;
            acceptLanguage = source->acceptLanguage;
            // Only these two bits come from the source, the others stay: flags 0x24 with source
            // flags 0x09 give 0x20 | 0x08 = 0x28.
            flags = (flags & ~(kHttp10 | kNoCookies)) | (source->flags & (kHttp10 | kNoCookies));
        } else {
            agent = defaultUserAgent();
            acceptLanguage.clear();
        }
        mediaType = nullptr;
    }
    if (selection & kInheritCredentials) {
        if (source) {
            m_credentials =
                source->m_credentials ? std::make_unique<Credentials>(*source->m_credentials) : nullptr;
            flags |= kSendCredentials;
        } else {
            m_credentials.reset();
            flags &= ~kSendCredentials;
        }
    }
    if (selection & kInheritReferrer) {
        if (!source)
            referrer.clear();
        else if ((source->flags & kRelocated) && !source->finalUrl.isEmpty())
            referrer = source->finalUrl;
        else
            referrer = source->url;
    }
}

// The header lines stay; takeRelocation is what empties them.
void fileinfoextraclass::clearResponse()
{
    flags &= ~kRelocated;
    finalUrl.clear();
    requestUrl.clear();
    contentType.clear();
    charset.clear();
    mediaType = nullptr;
}

void fileinfoextraclass::takeRelocation(qx::platform::HttpClient *client)
{
    if (!client)
        throw JyxException(std::u16string_view(u"2012120759"));
    flags |= kRelocated;
    finalUrl.setQString(client->location());
    // Drops the body and header lines of the relocating answer, so that those of the next answer
    // do not follow on from them.
    client->truncateReceiveStream();
    responseHeaders.clear();
}

void fileinfoextraclass::onHeaderData(const QString &line)
{
    responseHeaders.addStringAsLines(std::u16string_view(reinterpret_cast<const char16_t *>(line.utf16()),
                                                         size_t(line.size())),
                                     0);
}

void fileinfoextraclass::onHeaderEnd(const qx::platform::HttpClient &client)
{
    const QString type = client.contentType();
    contentType.setQString(type);
    // "text/html; charset=utf-8" gives the media type "text/html"; contentType keeps the whole
    // text, from which the charset is read.
    const qsizetype semicolon = type.indexOf(u';');
    const QString media = (semicolon < 0 ? type : type.left(semicolon)).trimmed();
    setMediaType(reinterpret_cast<const char16_t *>(media.utf16()));
    charset.setCharsetFromText(contentType.getString());
}

int32_t fileinfoextraclass::getResponseCodePage(int32_t defaultCodePage) const
{
    if (charset.isEmpty())
        return defaultCodePage;
    const int32_t codePage = getCodePageFromCharsetName(charset.getString());
    // A negative code page means the name is unknown and gives way to the default; 0 is passed on
    // as it is.
    return codePage >= 0 ? codePage : defaultCodePage;
}

int32_t fileinfoextraclass::getDocumentType() const
{
    if (mediaType) {
        const int32_t type = getDocumentTypeFromContentType(mediaType->getString());
        // Type 7 does not settle the matter, so the URL decides then, as it does without a media
        // type.
        if (type != 7)
            return type;
    }
    return getDocumentTypeForFileName(url, nullptr, 2);
}

void fileinfoextraclass::passToJob(int32_t job)
{
    // The engine's function is called through a pointer that can be null; the job then gets
    // nothing.
    if (job < 0 || !pyx.PYXSetStringW)
        return;
    if (!charset.isEmpty())
        pyx.PYXSetStringW(job, id::kJobCharset, charset.getString());
    if (!contentType.isEmpty())
        pyx.PYXSetStringW(job, id::kJobContentType, contentType.getString());
    // Each header line is a separate call under the same id.
    for (int i = 0; i < responseHeaders.lineCount(); ++i) {
        if (const char16_t *line = responseHeaders.getLine(i))
            pyx.PYXSetStringW(job, id::kJobHeaderLine, line);
    }
}

const StrStoreW &fileinfoextraclass::userName() const
{
    return m_credentials ? m_credentials->userName : emptyText();
}

const StrStoreW &fileinfoextraclass::password() const
{
    return m_credentials ? m_credentials->password : emptyText();
}

void fileinfoextraclass::setUserName(const StrStoreW &name)
{
    credentials().userName = name;
}

void fileinfoextraclass::setPassword(const StrStoreW &text)
{
    credentials().password = text;
}

// Made on first need, so setting even an empty name or password makes hasCredentials() true. The
// getters never create them.
fileinfoextraclass::Credentials &fileinfoextraclass::credentials()
{
    if (!m_credentials)
        m_credentials = std::make_unique<Credentials>();
    return *m_credentials;
}

const StrStoreW &fileinfoextraclass::agentText() const
{
    return agent ? *agent : emptyText();
}

// Null is stored as the empty text, unlike in setMediaType, which passes null on.
void fileinfoextraclass::setAgent(const char16_t *text)
{
    agent = internUserAgent(text ? text : u"");
}

const StrStoreW &fileinfoextraclass::mediaTypeText() const
{
    return mediaType ? *mediaType : emptyText();
}

void fileinfoextraclass::setMediaType(const char16_t *text)
{
    mediaType = internMediaType(text);
}

// Even an empty text makes the request a POST, since isPost() looks only at whether postData
// exists.
void fileinfoextraclass::setPostData(const char16_t *text)
{
    postData = std::make_unique<StrStoreW>();
    postData->setString(text);
}
