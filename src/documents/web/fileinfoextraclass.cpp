#include "documents/web/fileinfoextraclass.h"

#include "core/engineentrypoints.h"
#include "engine_ids.h"
#include "support/codepages.h"

namespace id = qx::engine::id;

namespace {
const StrStoreW &emptyText()
{
    static const StrStoreW empty;
    return empty;
}
} // namespace

void fileinfoextraclass::assign(const fileinfoextraclass &other)
{
    if (&other == this)
        return;
    url = other.url;
    acceptLanguage = other.acceptLanguage;
    bodyFilePath = other.bodyFilePath;
    finalUrl = other.finalUrl;
    charset = other.charset;
    mediaType = other.mediaType;
    contentType = other.contentType;
    agent = other.agent;
    responseHeaders = other.responseHeaders;
    flags = other.flags;
    state = other.state;
    result = other.result;
    m_credentials = other.m_credentials ? std::make_unique<Credentials>(*other.m_credentials) : nullptr;
}

void fileinfoextraclass::clearResponse()
{
    finalUrl.clear();
    charset.clear();
    mediaType.clear();
    contentType.clear();
    responseHeaders.clear();
    flags &= ~kRelocated;
}

void fileinfoextraclass::passToJob(int32_t job) const
{
    if (job < 0 || !pyx.PYXSetStringW)
        return;
    if (!charset.isEmpty())
        pyx.PYXSetStringW(job, id::kJobCharset, charset.getString());
    if (!contentType.isEmpty())
        pyx.PYXSetStringW(job, id::kJobContentType, contentType.getString());
    for (const QString &line : responseHeaders) {
        const std::u16string text = line.toStdU16String();
        pyx.PYXSetStringW(job, id::kJobHeaderLine, text.c_str());
    }
}

int32_t fileinfoextraclass::charsetCodePage() const
{
    return charset.isEmpty() ? -1 : getCodePageFromCharsetName(charset.getString());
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

fileinfoextraclass::Credentials &fileinfoextraclass::credentials()
{
    if (!m_credentials)
        m_credentials = std::make_unique<Credentials>();
    return *m_credentials;
}
