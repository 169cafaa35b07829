/*
 * Cookie store over the network module's jar, used only under our lock;
 * returned objects are tracked so that a stray or repeated free is harmless.
 */
#include "engine/cookiestore.h"

#include "engine_ids.h"
#include "engine/netmodulelink.h"
#include "engine/textutil.h"

#include <QUrl>

namespace qx::engine {

struct CookieStore::Holder {
    PYXCookieObject object{};
    std::u16string text;
};

// The module is loaded here, before the store is complete: the store then
// goes at exit before the libraries the jar needs.
CookieStore::CookieStore()
{
    if (qx::net::NetModule *module = netModule())
        m_jar = module->newCookieJar();
}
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
    std::lock_guard lock(m_mutex);
    return m_jar ? m_jar->setCookies(toQString(*cookie).toUtf8(), where) : 0;
}

PYXCookieObject *CookieStore::cookiesFor(TextArg url)
{
    if (!url)
        return nullptr;
    const QUrl where = webUrl(*url);
    if (where.isEmpty())
        return nullptr;
    std::lock_guard lock(m_mutex);
    int count = 0;
    const QString header = m_jar ? m_jar->cookieHeader(where, count) : QString();
    if (count == 0)
        return nullptr;
    auto holder = std::make_unique<Holder>();
    holder->text = toU16String(header);
    holder->object.count = int32_t(count);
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
    if (m_jar)
        m_jar->clear();
}

} // namespace qx::engine
