#include "engine/check/values/urlcheck.h"
#include "engine/check/values/valuetext.h"

#include "engine/check/values/attributesyntax.h"
#include "engine/check/values/dataurl.h"
#include "engine/check/textmap.h"
#include "support/asciitext.h"
#include "support/url/urldescription.h"
#include "support/url/urlrecord.h"
#include "support/utf8decode.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace qx::engine {

namespace {

namespace url = qx::support::url;
using url::Error;

struct UrlAttribute {
    std::string_view attribute;
    std::string_view element; ///< "*" for every element
    UrlNeed need;
};

// The URL-valued attributes of HTML elements.
constexpr UrlAttribute kUrlAttributes[] = {
    {"href", "a", UrlNeed::Any},
    {"href", "area", UrlNeed::Any},
    {"href", "base", UrlNeed::Any},
    {"href", "link", UrlNeed::NonEmpty},
    {"src", "audio", UrlNeed::NonEmpty},
    {"src", "embed", UrlNeed::NonEmpty},
    {"src", "iframe", UrlNeed::NonEmpty},
    {"src", "img", UrlNeed::NonEmpty},
    {"src", "input", UrlNeed::NonEmpty},
    {"src", "script", UrlNeed::NonEmpty},
    {"src", "source", UrlNeed::NonEmpty},
    {"src", "track", UrlNeed::NonEmpty},
    {"src", "video", UrlNeed::NonEmpty},
    {"cite", "blockquote", UrlNeed::Any},
    {"cite", "del", UrlNeed::Any},
    {"cite", "ins", UrlNeed::Any},
    {"cite", "q", UrlNeed::Any},
    {"action", "form", UrlNeed::NonEmpty},
    {"formaction", "button", UrlNeed::NonEmpty},
    {"formaction", "input", UrlNeed::NonEmpty},
    {"poster", "video", UrlNeed::NonEmpty},
    {"data", "object", UrlNeed::NonEmpty},
    {"manifest", "html", UrlNeed::NonEmpty},
    // Obsolete, but its value still has to be a URL (body's background and
    // iframe's longdesc are only obsolete).
    {"longdesc", "img", UrlNeed::NonEmpty},
    {"ping", "a", UrlNeed::HttpSet},
    {"ping", "area", UrlNeed::HttpSet},
    {"itemid", "*", UrlNeed::Any},
    {"itemtype", "*", UrlNeed::AbsoluteSet},
    {"value", "input", UrlNeed::Absolute}, // of type "url" only
};

// A bit per length and per first letter of the names above.
constexpr uint32_t kUrlNameLengths = [] {
    uint32_t bits = 0;
    for (const UrlAttribute &row : kUrlAttributes)
        bits |= 1u << row.attribute.size();
    return bits;
}();
constexpr uint32_t kUrlNameInitials = [] {
    uint32_t bits = 0;
    for (const UrlAttribute &row : kUrlAttributes)
        bits |= 1u << (row.attribute[0] - 'a');
    return bits;
}();

constexpr std::string_view kSpaces = " \t\n\f\r";

std::string_view trimSpaces(std::string_view text)
{
    const size_t begin = text.find_first_not_of(kSpaces);
    if (begin == std::string_view::npos)
        return {};
    return text.substr(begin, text.find_last_not_of(kSpaces) - begin + 1);
}

/// The parse of one URL, its record and issues kept per thread: a page
/// holds thousands of URLs, and their memory is used again.
struct Parse {
    std::u32string points;
    url::Record record;
    std::vector<url::Issue> issues;
    bool ok = false;
};

const url::Record &baseUrl()
{
    static const url::Record base = [] {
        url::Record record;
        url::parse(U"http://example.org/", nullptr, record, nullptr);
        return record;
    }();
    return base;
}

/// The parse of text, against the fixed base unless base is null.
template <typename Unit> Parse &parsed(std::basic_string_view<Unit> text, const url::Record *base)
{
    thread_local Parse p;
    p.points.clear();
    p.issues.clear();
    if constexpr (sizeof(Unit) == 1) {
        const auto *at = reinterpret_cast<const uint8_t *>(text.data());
        const auto *end = at + text.size();
        while (at < end) {
            char32_t point = 0;
            const int length = qx::support::decodeUtf8(at, end, point);
            p.points.push_back(length ? point : U'\uFFFD');
            at += length ? length : 1;
        }
    } else {
        for (size_t i = 0; i < text.size(); ++i) {
            const char16_t c = text[i];
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
                p.points.push_back(0x10000 + ((char32_t(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
                ++i;
            } else {
                p.points.push_back(c >= 0xD800 && c <= 0xDFFF ? U'\uFFFD' : char32_t(c));
            }
        }
    }
    p.ok = url::parse(p.points, base, p.record, &p.issues);
    return p;
}

/// The faults of a parse, each said once, joined.
std::u16string faultsOf(const Parse &p)
{
    constexpr size_t kMostFaults = 4;
    std::vector<std::u16string> said;
    for (const url::Issue &issue : p.issues) {
        std::u16string text = url::describe(issue, p.record.scheme);
        if (std::find(said.begin(), said.end(), text) == said.end())
            said.push_back(std::move(text));
    }
    if (said.empty() && !p.ok)
        said.emplace_back(u"it is malformed");
    std::u16string out;
    for (size_t i = 0; i < said.size() && i < kMostFaults; ++i)
        out += (i ? u"; " : u"") + said[i];
    if (said.size() > kMostFaults)
        out += u"; and more";
    return out;
}

template <typename Unit> bool isHexDigit(Unit unit)
{
    const auto c = static_cast<char32_t>(unit);
    return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
}

/// Whether text is surely a valid relative URL without a parse: a path,
/// query and fragment of plain ASCII URL code points and whole escapes,
/// with neither a scheme nor an authority to read. Most links of a page are.
template <typename Unit> bool plainRelativeUrl(std::basic_string_view<Unit> text)
{
    if (text.size() >= 2 && text[0] == '/' && text[1] == '/')
        return false;
    bool pathEnded = false, inFragment = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<char32_t>(text[i]);
        if (c >= 0x80)
            return false;
        if (c == '#') {
            if (inFragment)
                return false;
            inFragment = pathEnded = true;
        } else if (c == '?' || c == '/') {
            pathEnded = true;
        } else if (c == ':') {
            if (!pathEnded)
                return false; // maybe a scheme
        } else if (c == '%') {
            if (i + 2 >= text.size() || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2]))
                return false;
        } else if (!url::isUrlCodePoint(c)) {
            return false;
        }
    }
    return true;
}

/// Whether text is surely a valid "http:" or "https:" URL without a parse:
/// a lower-case host name of letters, digits, hyphens and dots that no
/// rule of domain names refuses, no port or user, then a plain path.
template <typename Unit> bool plainWebUrl(std::basic_string_view<Unit> text)
{
    size_t at = 0;
    for (const std::string_view start : {std::string_view("http://"), std::string_view("https://")}) {
        if (text.size() > start.size() && std::equal(start.begin(), start.end(), text.begin()))
            at = start.size();
    }
    if (at == 0)
        return false;
    const size_t hostBegin = at;
    size_t labelBegin = at;
    for (;; ++at) {
        const auto c = at < text.size() ? static_cast<char32_t>(text[at]) : char32_t('/');
        if (c == '.' || c == '/' || c == '?' || c == '#') {
            const size_t label = at - labelBegin;
            if (label == 0 || label > 63 || text[labelBegin] == '-' || text[at - 1] == '-' ||
                (label >= 4 && text[labelBegin + 2] == '-' && text[labelBegin + 3] == '-'))
                return false;
            if (c != '.')
                break;
            labelBegin = at + 1;
        } else if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) {
            return false;
        }
    }
    // A host ending in a number is read as an IPv4 address.
    const auto last = static_cast<char32_t>(text[labelBegin]);
    if (at - hostBegin > 253 || !(last >= 'a' && last <= 'z'))
        return false;
    return at == text.size() || plainRelativeUrl(text.substr(at));
}

/// text with its character references decoded into out: the numeric ones
/// and the few named ones a URL holds. False for any other "&".
bool decodeReferences(std::u16string_view text, std::u16string &out)
{
    static constexpr std::pair<std::u16string_view, char16_t> kNamed[] = {
        {u"amp;", u'&'}, {u"lt;", u'<'}, {u"gt;", u'>'}, {u"quot;", u'"'}, {u"apos;", u'\''}};
    for (size_t i = 0; i < text.size();) {
        if (text[i] != u'&') {
            out.push_back(text[i++]);
            continue;
        }
        const std::u16string_view rest = text.substr(i + 1);
        const auto named = std::find_if(std::begin(kNamed), std::end(kNamed),
            [&](const auto &n) { return rest.substr(0, n.first.size()) == n.first; });
        if (named != std::end(kNamed)) {
            out.push_back(named->second);
            i += 1 + named->first.size();
            continue;
        }
        const bool hex = rest.size() > 1 && rest[0] == u'#' && (rest[1] == u'x' || rest[1] == u'X');
        size_t at = hex ? 2 : 1;
        char32_t value = 0;
        const size_t digits = at;
        while (at < rest.size() && at - digits < 6 && (hex ? isHexDigit(rest[at]) : rest[at] >= u'0' && rest[at] <= u'9')) {
            const char16_t c = rest[at++];
            value = value * (hex ? 16 : 10) + (c <= u'9' ? c - u'0' : (c | 0x20) - u'a' + 10);
        }
        if (rest.empty() || rest[0] != u'#' || at == digits || at >= rest.size() || rest[at] != u';' || value == 0 ||
            value > 0xFFFF || (value >= 0xD800 && value <= 0xDFFF) || (value >= 0x80 && value < 0xA0))
            return false; // not one this check reads as the parser does
        out.push_back(static_cast<char16_t>(value));
        i += 2 + at;
    }
    return true;
}

struct Finding {
    OwnMessage which;
    std::string_view value; ///< the URL the message is about
    std::u16string why;     ///< for UrlInvalid
};

/// The first fault of one URL (spaces around it allowed) for need; false when it has none.
template <typename Unit> bool findFault(std::basic_string_view<Unit> text, std::string_view utf8, UrlNeed need, Finding &out)
{
    // Absolute URLs are parsed without a base: a relative one fails for want of a scheme.
    const bool relativeAllowed = need == UrlNeed::Any || need == UrlNeed::NonEmpty;
    if ((relativeAllowed && plainRelativeUrl(text)) || plainWebUrl(text))
        return false;
    const Parse &p = parsed(text, relativeAllowed ? &baseUrl() : nullptr);
    if (!relativeAllowed && !p.ok && !p.issues.empty() && p.issues.back().error == Error::MissingSchemeNonRelativeUrl) {
        out = {need == UrlNeed::HttpSet ? OwnMessage::UrlNotHttp : OwnMessage::UrlNotAbsolute, utf8, {}};
        return true;
    }
    if (!p.ok || !p.issues.empty()) {
        out = {OwnMessage::UrlInvalid, utf8, faultsOf(p)};
        return true;
    }
    if (p.record.scheme == "data") {
        // What the parser reads as a path and a query is the media type and the data.
        constexpr size_t kScheme = 5; // "data:"
        const std::string content = url::serialize(p.record, true).substr(kScheme);
        if (std::u16string why = dataUrlFault(content); !why.empty()) {
            out = {OwnMessage::UrlInvalid, utf8, std::move(why)};
            return true;
        }
        if (p.record.hasFragment) {
            out = {OwnMessage::UrlDataFragment, utf8, {}};
            return true;
        }
    }
    if (need == UrlNeed::HttpSet && p.record.scheme != "http" && p.record.scheme != "https") {
        out = {OwnMessage::UrlNotHttp, utf8, {}};
        return true;
    }
    return false;
}

bool findFault(std::string_view value, UrlNeed need, Finding &out)
{
    const std::string_view trimmed = trimSpaces(value);
    if (trimmed.empty()) {
        const bool needsOne = need == UrlNeed::NonEmpty || need == UrlNeed::AbsoluteSet;
        if (needsOne)
            out = {OwnMessage::UrlEmpty, value, {}};
        return needsOne;
    }
    if (need != UrlNeed::AbsoluteSet && need != UrlNeed::HttpSet)
        return findFault(trimmed, trimmed, need, out);
    bool found = false;
    forEachToken(trimmed, [&](std::string_view token) {
        found = found || findFault(token, token, need, out);
    });
    return found;
}

} // namespace

UrlNeed urlNeedOf(std::string_view element, std::string_view attribute, const GumboElement *attributes)
{
    // Most attributes are no URL's: their names are told apart by length and first letter.
    if (attribute.empty() || attribute.size() >= 32 || !(kUrlNameLengths & (1u << attribute.size())) ||
        attribute[0] < 'a' || attribute[0] > 'z' || !(kUrlNameInitials & (1u << (attribute[0] - 'a'))))
        return UrlNeed::None;
    for (const UrlAttribute &row : kUrlAttributes) {
        if (row.attribute != attribute || !(row.element == "*" || row.element == element))
            continue;
        if (attribute == "value") {
            const GumboAttribute *type = attributes ? gumbo_get_attribute(&attributes->attributes, "type") : nullptr;
            return type && qx::support::ascii::equalsNoCase(trimSpaces(type->value), "url") ? row.need : UrlNeed::None;
        }
        return row.need;
    }
    return UrlNeed::None;
}

std::u16string urlFault(std::string_view url)
{
    Finding finding;
    return findFault(url, UrlNeed::Any, finding) ? finding.why : std::u16string();
}

std::u16string absoluteUrlFault(std::string_view url)
{
    Finding finding;
    if (!findFault(url, UrlNeed::Absolute, finding))
        return {};
    return finding.which == OwnMessage::UrlNotAbsolute ? u"it has no scheme, such as \u201Chttps:\u201D"
                                                       : finding.why;
}

void checkUrlValue(std::string_view value, UrlNeed need, std::string_view element, std::string_view attribute,
    size_t byteOffset, size_t byteSpan, Html5Messages &out)
{
    Finding finding;
    if (need == UrlNeed::None || !findFault(value, need, finding))
        return;
    out.add(finding.which, byteOffset, byteSpan, shownValue(finding.value), utf8ToUtf16(attribute),
        utf8ToUtf16(element), std::move(finding.why));
}

bool urlTextIsClean(std::u16string_view text, UrlNeed need)
{
    if (!text.empty() && (text.front() == u'"' || text.front() == u'\'')) {
        if (text.size() < 2 || text.back() != text.front())
            return false;
        text = text.substr(1, text.size() - 2);
    }
    std::u16string decoded;
    if (text.find(u'&') != std::u16string_view::npos) {
        if (!decodeReferences(text, decoded))
            return false;
        text = decoded;
    }
    const std::u16string_view trimmed = qx::support::ascii::trimAscii(text);
    if (trimmed.empty())
        return !(need == UrlNeed::NonEmpty || need == UrlNeed::AbsoluteSet);
    if (need != UrlNeed::Any && need != UrlNeed::NonEmpty)
        return false; // token lists: the walk reads them
    Finding finding;
    return !findFault(trimmed, std::string_view(), need, finding);
}

} // namespace qx::engine
