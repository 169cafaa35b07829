/*
 * The web-address finder and linker.
 */
#include "support/urllinker.h"

#include "support/charclass.h"
#include "support/textcompare.h"
#include "support/urlcodepoints.h"

#include <algorithm>

namespace {

constexpr std::u16string_view kHttp = u"http://";
constexpr std::u16string_view kHttps = u"https://";
constexpr const char16_t *kLinkStart = u"<a href=\"";
constexpr const char16_t *kNewWindow = u" title=\"Opens in new window\" target=\"_blank\"";
constexpr const char16_t *kLinkEnd = u"</a>";

bool isAsciiAlnum(char32_t c) noexcept
{
    return c < 0x80 && (qx::support::isAsciiLetter(char16_t(c)) || qx::support::isDecimalDigit(char16_t(c)));
}

bool isBareScheme(std::u16string_view address) noexcept
{
    return qx::support::equalsNoCase(address, kHttp) || qx::support::equalsNoCase(address, kHttps);
}

bool isTrailingPunctuation(char16_t c) noexcept
{
    return c == u')' || c == u',' || c == u'.' || c == u':' || c == u';';
}

} // namespace

int findNextWebURL(std::u16string_view text, int from, int &end)
{
    end = -1;
    if (from < 0)
        from = 0;
    // The earlier of the two; "https://" cannot start inside "http://".
    const size_t http = qx::support::findText(text, kHttp, size_t(from), true);
    const size_t https = qx::support::findText(text, kHttps, size_t(from), true);
    const size_t start = std::min(http, https);
    if (start == qx::support::kNoMatch)
        return -1;

    bool hashSeen = false;
    size_t i = start;
    while (i < text.size()) {
        int units = 1;
        const char32_t c = codePointAt(text, i, units);
        if (c == u'#') {
            if (hashSeen)
                break;
            hashSeen = true;
        } else if (c == u'%') {
            if (isBadPercentSequence(text, i))
                break;
        } else if (!isAsciiAlnum(c) && !isURLCodePoint(c)) {
            break;
        }
        i += size_t(units);
    }
    size_t last = i - 1;
    if (isTrailingPunctuation(text[last]))
        --last;
    end = int(last);
    return int(start);
}

void convertURLsToLinks(StrStoreW &text, uint32_t flags)
{
    const std::u16string_view source = text.view();
    if (qx::support::findText(source, u"http", 0, true) == qx::support::kNoMatch)
        return;

    StrStoreW result(int(0), source.size() + 64);
    StrStoreW address;
    StrStoreW escaped;
    size_t copied = 0;
    int end = -1;
    for (int pos = findNextWebURL(source, 0, end); pos >= 0; pos = findNextWebURL(source, end + 1, end)) {
        const std::u16string_view found = source.substr(size_t(pos), size_t(end - pos + 1));
        if (isBareScheme(found))
            continue;
        result.append(source.data() + copied, int(size_t(pos) - copied));
        address.setStringAndStringLength_NoTerminatingNull(found.data(), uint32_t(found.size()));
        result.append(kLinkStart);
        if (flags & kLinkEscapeHref)
            result.append(escaped.setHtmlEscaped(address, nullptr, 0));
        else
            result.append(address);
        result.append(u'"');
        if (flags & kLinkNewWindow)
            result.append(kNewWindow);
        result.append(u'>');
        result.append(address);
        result.append(kLinkEnd);
        copied = size_t(end) + 1;
    }
    if (copied == 0)
        return;
    result.append(source.data() + copied, int(source.size() - copied));
    text.swap(result);
}
