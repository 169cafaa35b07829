/*
 * Link resolution through QUrl (RFC 3986 reference resolution).
 */
#include "engine/linkresolver.h"

#include "engine/textutil.h"

#include "support/asciitext.h"

#include <QUrl>

#include <algorithm>
#include <array>
#include <string_view>

namespace qx::engine {

namespace {

bool isDrivePath(const QString &s) { return qx::support::isDrivePath(u16View(s)); }

bool isAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool hasScheme(std::u16string_view s)
{
    if (s.empty() || !isAsciiLetter(s[0]) || qx::support::isDrivePath(s))
        return false;
    for (size_t i = 1; i < s.size(); ++i) {
        const char16_t c = s[i];
        if (c == u':')
            return i > 1; // a single letter before ":" is a drive, not a scheme
        if (!(isAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.'))
            return false;
    }
    return false;
}

bool hasScheme(const QString &s) { return hasScheme(u16View(s)); }

QUrl toBaseUrl(const QString &base)
{
    if (base.startsWith(QLatin1Char('/')) && !base.startsWith(QLatin1String("//")))
        return QUrl::fromLocalFile(base);
    if (isDrivePath(base)) {
        QString p = base;
        p.replace(QLatin1Char('\\'), QLatin1Char('/'));
        QUrl url;
        url.setScheme(QStringLiteral("file"));
        url.setPath(QLatin1Char('/') + p);
        return url;
    }
    if (!hasScheme(base))
        return {};
    const QUrl url(base, QUrl::TolerantMode);
    return url.isValid() ? url : QUrl();
}

/// Characters QUrl leaves as they stand in any part of a reference: a
/// reference of these alone resolves by text, without QUrl's parse.
constexpr auto kPlainReferenceCharacters = [] {
    std::array<bool, 128> plain{};
    for (char c = 'a'; c <= 'z'; ++c)
        plain[size_t(c)] = plain[size_t(c - 'a' + 'A')] = true;
    for (char c = '0'; c <= '9'; ++c)
        plain[size_t(c)] = true;
    for (const char c : std::string_view("-._~/?#=&+,;:@"))
        plain[size_t(c)] = true;
    return plain;
}();

inline bool plainReferenceCharacter(char16_t c) { return c < 128 && kPlainReferenceCharacters[c]; }

bool allPlainReferenceCharacters(std::u16string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return plainReferenceCharacter(c); });
}

/// A relative reference the text resolution takes: plain characters, no
/// scheme, no authority of its own, no ":" in its first segment, one "#"
/// at most.
bool plainRelativeReference(std::u16string_view ref)
{
    if (ref.empty() || ref.substr(0, 2) == u"//" || !allPlainReferenceCharacters(ref))
        return false;
    const size_t firstSegmentEnd = std::min(ref.find_first_of(u"/?#"), ref.size());
    return ref.substr(0, firstSegmentEnd).find(u':') == std::u16string_view::npos &&
        std::count(ref.begin(), ref.end(), u'#') <= 1;
}

/// An absolute "http:" or "https:" link QUrl would write back as it stands:
/// lower-case scheme and host name, plain characters, one "#" at most, no
/// dot segment in its path.
bool plainAbsoluteLink(std::u16string_view link)
{
    const size_t authority = link.starts_with(u"http://") ? 7 : link.starts_with(u"https://") ? 8 : 0;
    if (authority == 0)
        return false;
    const size_t hostEnd = std::min(link.find_first_of(u"/?#", authority), link.size());
    if (hostEnd == authority || !std::all_of(link.begin() + authority, link.begin() + hostEnd, [](char16_t c) {
            return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
        }))
        return false;
    if (!allPlainReferenceCharacters(link.substr(hostEnd)) ||
        std::count(link.begin(), link.end(), u'#') > 1)
        return false;
    const std::u16string_view path = link.substr(hostEnd, std::min(link.find_first_of(u"?#", hostEnd), link.size()) - hostEnd);
    for (size_t at = 0; at < path.size(); ++at) {
        if (path[at] != u'/')
            continue;
        const std::u16string_view segment = path.substr(at + 1, std::min(path.find(u'/', at + 1), path.size()) - at - 1);
        if (segment == u"." || segment == u"..")
            return false;
    }
    return true;
}

/// Appends path's segments from `at` on to out, each after a "/", dot
/// segments resolved no further back than root; last is true when path's
/// last segment is the last of the whole path.
void appendSegments(std::u16string &out, size_t root, std::u16string_view path, size_t at, bool last)
{
    while (at <= path.size()) {
        size_t end = path.find(u'/', at);
        if (end == std::u16string_view::npos)
            end = path.size();
        const std::u16string_view segment = path.substr(at, end - at);
        const bool final = last && end == path.size();
        if (segment == u"..") {
            const size_t slash = out.rfind(u'/');
            out.resize(slash == std::u16string::npos || slash < root ? root : slash);
        }
        if (segment == u".." || segment == u".") {
            if (final)
                out += u'/'; // "/a/b/.." ends in "/"
        } else {
            out += u'/';
            out += segment;
        }
        at = end + 1;
    }
}

/// Appends path, which starts with "/", to out without its dot segments
/// (RFC 3986's remove_dot_segments); out's own text before stays.
void appendWithoutDotSegments(std::u16string &out, std::u16string_view path)
{
    const size_t root = out.size();
    appendSegments(out, root, path, 1, true);
    if (out.size() == root)
        out += u'/';
}

/// The same for folder + path, folder from a "/" to a "/", without a joined copy.
void appendWithoutDotSegments(std::u16string &out, std::u16string_view folder, std::u16string_view path)
{
    const size_t root = out.size();
    appendSegments(out, root, folder.substr(0, folder.size() - 1), 1, false);
    appendSegments(out, root, path, 0, true);
    if (out.size() == root)
        out += u'/';
}

} // namespace

std::optional<std::u16string> baseUrl(std::u16string_view base)
{
    const QUrl url = toBaseUrl(toQString(trimAscii(base)));
    if (url.isEmpty())
        return std::nullopt;
    return toU16String(url.toString(QUrl::FullyEncoded));
}

std::u16string baseProblem(std::u16string_view base)
{
    const std::u16string_view b = trimAscii(base);
    if (b.empty())
        return u"No base URL or path is known, so relative links cannot be resolved.";
    if (toBaseUrl(toQString(b)).isEmpty())
        return u"The base \"" + std::u16string(b) + u"\" is neither an absolute URL nor an absolute path.";
    return {};
}

std::optional<std::u16string> resolveLink(std::u16string_view base, std::u16string_view link)
{
    return LinkBase(base).resolve(link);
}

LinkBase::LinkBase(std::u16string_view base)
    : m_url(toBaseUrl(toQString(trimAscii(base))))
    , m_file(m_url.isLocalFile() || m_url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) == 0)
{
    // The base's parts as QUrl writes them, for references resolved by text.
    if (m_url.isEmpty())
        return;
    const std::u16string text = toU16String(m_url.toString(QUrl::FullyEncoded | QUrl::RemoveFragment));
    const size_t colon = text.find(u':');
    if (colon == std::u16string::npos)
        return;
    size_t pathBegin = colon + 1;
    const bool authority = text.compare(pathBegin, 2, u"//") == 0;
    if (authority) {
        pathBegin = text.find_first_of(u"/?", pathBegin + 2);
        if (pathBegin == std::u16string::npos)
            pathBegin = text.size();
    }
    const size_t query = text.find(u'?', pathBegin);
    const size_t pathEnd = query == std::u16string::npos ? text.size() : query;
    m_prefix = text.substr(0, pathBegin);
    m_path = text.substr(pathBegin, pathEnd - pathBegin);
    m_query = query == std::u16string::npos ? std::u16string() : text.substr(query);
    // A path of its own from "/", or none under an authority ("https://host").
    m_byText = m_path.empty() ? authority : m_path.front() == u'/';
}

std::optional<std::u16string> LinkBase::resolveByText(std::u16string_view ref) const
{
    const size_t hash = std::min(ref.find(u'#'), ref.size());
    const std::u16string_view fragment = ref.substr(hash);
    const std::u16string_view rest = ref.substr(0, hash);
    const size_t question = std::min(rest.find(u'?'), rest.size());
    const std::u16string_view query = rest.substr(question);
    const std::u16string_view path = rest.substr(0, question);
    std::u16string out;
    out.reserve(m_prefix.size() + m_path.size() + ref.size() + m_query.size());
    out = m_prefix;
    if (path.empty()) {
        out += m_path;
        out += question == rest.size() ? std::u16string_view(m_query) : query;
    } else {
        if (path.front() == u'/') {
            appendWithoutDotSegments(out, path);
        } else {
            // m_path is empty or starts with "/" here (m_byText).
            const std::u16string_view folder =
                m_path.empty() ? std::u16string_view(u"/") : std::u16string_view(m_path).substr(0, m_path.rfind(u'/') + 1);
            appendWithoutDotSegments(out, folder, path);
        }
        out += query;
    }
    out += fragment;
    return out;
}

std::optional<std::u16string> LinkBase::resolve(std::u16string_view link) const
{
    const std::u16string_view trimmed = trimAscii(link);
    if (m_byText && plainRelativeReference(trimmed) && !hasScheme(trimmed))
        return resolveByText(trimmed);
    if (plainAbsoluteLink(trimmed))
        return std::u16string(trimmed);
    const QString l = toQString(trimmed);
    if (hasScheme(l)) {
        const QUrl url(l, QUrl::TolerantMode);
        if (!url.isValid())
            return std::nullopt;
        return toU16String(url.toString(QUrl::FullyEncoded));
    }
    if (isDrivePath(l))
        return baseUrl(toU16String(l));
    if (m_url.isEmpty())
        return std::nullopt;
    if (l.isEmpty()) {
        QUrl self = m_url; // an empty reference is the document itself
        self.setFragment(QString());
        return toU16String(self.toString(QUrl::FullyEncoded));
    }
    QString ref = l;
    if (m_file)
        ref.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QUrl r(ref, QUrl::TolerantMode);
    if (!r.isValid())
        return std::nullopt;
    const QUrl resolved = m_url.resolved(r);
    if (!resolved.isValid())
        return std::nullopt;
    return toU16String(resolved.toString(QUrl::FullyEncoded));
}

} // namespace qx::engine
