/*
 * Cookie store over QNetworkCookieJar. The jar is used only under our lock;
 * returned objects are tracked so that a stray or repeated free is harmless.
 */
#include "engine/cookiestore.h"

#include "engine_ids.h"
#include "engine/textutil.h"

#include <QNetworkCookie>
#include <QUrl>

namespace qx::engine {

struct CookieStore::Holder {
    PYXCookieObject object{};
    std::u16string text;
};

class CookieStore::Jar : public QNetworkCookieJar {
public:
    void removeAll() { setAllCookies({}); }
    /// Whether the jar takes the cookie from url (a deletion counts as taken).
    bool accepts(QNetworkCookie cookie, const QUrl &url) const
    {
        cookie.normalize(url);
        return validateCookie(cookie, url);
    }
};

CookieStore::CookieStore() : m_jar(std::make_unique<Jar>()) {}
CookieStore::~CookieStore() = default;

CookieStore &CookieStore::instance()
{
    static CookieStore store;
    return store;
}

namespace {

QUrl webUrl(std::u16string_view text)
{
    const QUrl url(toQString(trimAscii(text)), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return url;
}

} // namespace

int32_t CookieStore::set(TextArg cookie, TextArg url)
{
    if (!cookie) {
        if (url && *url == u"*") {
            clear();
            return 0;
        }
        return id::kBadArgument;
    }
    if (!url)
        return id::kBadArgument;
    const QUrl where = webUrl(*url);
    if (where.isEmpty())
        return 0;
    const QList<QNetworkCookie> parsed = QNetworkCookie::parseCookies(toQString(*cookie).toUtf8());
    if (parsed.isEmpty())
        return 0;
    std::lock_guard lock(m_mutex);
    // The jar refuses cookies for other domains and public suffixes; an
    // expired cookie removes the stored one of the same name.
    int32_t stored = 0;
    for (const QNetworkCookie &c : parsed) {
        if (!m_jar->accepts(c, where))
            continue;
        m_jar->setCookiesFromUrl({c}, where);
        ++stored;
    }
    return stored;
}

PYXCookieObject *CookieStore::cookiesFor(TextArg url)
{
    if (!url)
        return nullptr;
    const QUrl where = webUrl(*url);
    if (where.isEmpty())
        return nullptr;
    std::lock_guard lock(m_mutex);
    const QList<QNetworkCookie> cookies = m_jar->cookiesForUrl(where);
    if (cookies.isEmpty())
        return nullptr;
    auto holder = std::make_unique<Holder>();
    QString header;
    for (const QNetworkCookie &c : cookies) {
        if (!header.isEmpty())
            header += QLatin1String("; ");
        header += QString::fromUtf8(c.toRawForm(QNetworkCookie::NameAndValueOnly));
    }
    holder->text = toU16String(header);
    holder->object.count = int32_t(cookies.size());
    holder->object.cookieText = holder->text.c_str();
    PYXCookieObject *object = &holder->object;
    m_objects.emplace(object, std::move(holder));
    return object;
}

void CookieStore::release(PYXCookieObject *object)
{
    if (!object)
        return;
    std::lock_guard lock(m_mutex);
    m_objects.erase(object);
}

void CookieStore::clear()
{
    std::lock_guard lock(m_mutex);
    m_jar->removeAll();
}

} // namespace qx::engine
