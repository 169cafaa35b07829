/*
 * Checks the part of a "data:" URL before its first comma: a media type, parameters and an
 * optional base64 mark. dataUrlFault() cuts that part off, decodes its percent escapes, removes
 * the mark and passes the rest to mediaTypeFault(). The data after the comma is not looked at.
 */
#include "engine/check/values/dataurl.h"

#include "engine/check/textmap.h"
#include "support/asciitext.h"

#include <algorithm>

namespace qx::engine {

namespace {

using support::ascii::equalsNoCase;

// Setting bit 0x20 turns "A" to "F" into "a" to "f", so one range test serves both cases; -1 marks
// a character that is no hex digit.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    const char lower = static_cast<char>(c | 0x20);
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// "%2F" becomes "/" (2 * 16 + 15 = 47). A "%" without two hex digits after it is copied as it
// stands and is no error here.
std::string percentDecoded(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

/// A token of MIME (RFC 2045): ASCII but controls, space and the special characters.
bool isToken(std::string_view text)
{
    constexpr std::string_view kSpecials = "()<>@,;:\\\"/[]?=";
    // The cast keeps bytes from 0x80 up positive, so that they fail the upper bound. The test for
    // empty text matters because all_of accepts it: "/plain" has an empty type and must fail.
    return !text.empty() && std::all_of(text.begin(), text.end(), [&](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u > 0x20 && u < 0x7F && kSpecials.find(c) == std::string_view::npos;
    });
}

bool isQuotedString(std::string_view text)
{
    if (text.size() < 2 || text.front() != '"' || text.back() != '"')
        return false;
    for (size_t i = 1; i + 1 < text.size(); ++i) {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '"')
            return false;
    }
    return true;
}

std::u16string quoted(std::string_view text)
{
    return u"\u201C" + utf8ToUtf16(text) + u"\u201D";
}

/// Why head, a "data:" URL's part before its ",", is no media type with parameters.
std::u16string mediaTypeFault(std::string_view all)
{
    if (all.empty())
        return {};
    const size_t typeEnd = std::min(all.find(';'), all.size());
    const std::string_view type = all.substr(0, typeEnd);
    const size_t slash = type.find('/');
    // An empty type is allowed, as in ";charset=utf-8". Splitting at the first "/" leaves any
    // second one in the subtype, where isToken() refuses it.
    if (!type.empty() &&
        (slash == std::string_view::npos || !isToken(type.substr(0, slash)) || !isToken(type.substr(slash + 1))))
        return u"the media type " + quoted(type) + u" of a \u201Cdata:\u201D URL is not a type and a subtype, such "
                                                   u"as \u201Ctext/plain\u201D";
    // at stands on the ";" before each parameter. In "text/plain;" it stands on the last
    // character, so the parameter is empty, has no "=" and is reported.
    for (size_t at = typeEnd; at < all.size();) {
        const size_t end = std::min(all.find(';', at + 1), all.size());
        const std::string_view parameter = all.substr(at + 1, end - at - 1);
        const size_t equals = parameter.find('=');
        if (equals == std::string_view::npos || !isToken(parameter.substr(0, equals)) ||
            !(isToken(parameter.substr(equals + 1)) || isQuotedString(parameter.substr(equals + 1))))
            return u"the parameter " + quoted(parameter) + u" of a \u201Cdata:\u201D URL is not a name, \u201C=\u201D "
                                                           u"and a value";
        at = end;
    }
    return {};
}

} // namespace

std::u16string dataUrlFault(std::string_view content)
{
    // The comma is looked for before decoding, so an escaped "%2C" does not end the media type.
    // Without a comma the whole content is taken as the media type.
    const size_t comma = content.find(',');
    std::string head = percentDecoded(content.substr(0, comma));
    constexpr std::string_view kBase64 = ";base64";
    // The mark must go before the parameters are read: it has no "=" and would be reported as a
    // broken parameter.
    if (head.size() >= kBase64.size() && equalsNoCase(std::string_view(head).substr(head.size() - kBase64.size()), kBase64))
        head.resize(head.size() - kBase64.size());
    // A fault in the media type is reported ahead of a missing comma, so the latter shows only
    // when the rest is in order.
    const std::u16string why = mediaTypeFault(head);
    if (why.empty() && comma == std::string_view::npos)
        return u"a \u201Cdata:\u201D URL needs a \u201C,\u201D between its media type and its data";
    return why;
}

} // namespace qx::engine
