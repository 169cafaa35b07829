/*
 * Turns one Issue of the URL parser into an English phrase. describe chooses the phrase by the
 * error code and fills in the scheme or the offending code point where the wording needs it.
 * InvalidUrlUnit goes on to unitFault, which words it by the part of the URL and the code point.
 * For some errors the code point also selects between phrases, with 0 standing for none, so the
 * wording depends on what the parser stored in the issue. Nothing here keeps state between calls.
 */
#include "support/url/urldescription.h"

#include "support/url/urlhost.h"

namespace qx::support::url {

namespace {

// Widens byte by byte without decoding, so it is right only for ASCII input.
std::u16string fromAscii(std::string_view text)
{
    return std::u16string(text.begin(), text.end());
}

std::u16string quoted(std::u16string_view text)
{
    return u"\u201C" + std::u16string(text) + u"\u201D";
}

/// A code point as a message shows it: itself, or its U+ number where it
/// would not show.
std::u16string shown(char32_t c)
{
    // Covers controls, space and no-break space, surrogates, noncharacters, the soft hyphen,
    // zero-width and direction marks and the byte order mark. The mask 0xFFFE ignores the plane
    // and the lowest bit, so it catches the last two code points of a plane: 0x1FFFF & 0xFFFE is
    // 0xFFFE.
    const bool invisible = c < 0x21 || (c >= 0x7F && c <= 0xA0) || (c >= 0xD800 && c <= 0xDFFF) ||
        (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE || c == 0xAD || (c >= 0x200B && c <= 0x200F) ||
        c == 0xFEFF;
    if (invisible) {
        static constexpr char16_t kHex[] = u"0123456789ABCDEF";
        std::u16string out = u"U+";
        for (int shift = c > 0xFFFF ? 16 : 12; shift >= 0; shift -= 4)
            out.push_back(kHex[(c >> shift) & 0xF]);
        return out;
    }
    std::u16string out;
    if (c > 0xFFFF) {
        // 0xD7C0 is 0xD800 less 0x40, which takes off the 0x10000 offset in the same step. U+1F600
        // gives 0xD7C0 + 0x7D = 0xD83D and 0xDC00 | 0x200 = 0xDE00.
        out.push_back(static_cast<char16_t>(0xD7C0 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 | (c & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(c));
    }
    return quoted(out);
}

std::u16string_view partName(Part part)
{
    // Any part other than query, fragment and host is called the path, so a new Part value would
    // get that name until it has a case here.
    switch (part) {
    case Part::Query:
        return u"query";
    case Part::Fragment:
        return u"fragment";
    case Part::Host:
        return u"host";
    default:
        return u"path";
    }
}

std::u16string unitFault(const Issue &issue)
{
    const char32_t c = issue.codePoint;
    // Part::Whole stands for the URL as a text rather than one component, so these phrases name no
    // part. Tab and line breaks are told apart first; any other code point is worded as a control
    // character at either end.
    if (issue.part == Part::Whole) {
        if (c == '\t' || c == '\n' || c == '\r')
            return u"it holds a tab or a line break, which browsers drop";
        return u"it starts or ends with the control character " + shown(c);
    }
    const std::u16string where = u"the " + std::u16string(partName(issue.part));
    // The percent sign, space and backslash come before the general phrase because each can be
    // given its exact replacement.
    if (c == '%')
        return where + u" holds a \u201C%\u201D not followed by two hexadecimal digits (a percent sign itself is "
                       u"written \u201C%25\u201D)";
    // Only a query is offered "+", since elsewhere a plus sign does not stand for a space.
    if (c == ' ')
        return where + u" holds a space, which must be written \u201C%20\u201D" +
            (issue.part == Part::Query ? u" (or \u201C+\u201D)" : u"");
    if (c == '\\')
        return where + u" holds a backslash, which must be written \u201C%5C\u201D";
    return where + u" holds " + shown(c) + u", which must be percent-encoded";
}

} // namespace

std::u16string describe(const Issue &issue, std::string_view scheme)
{
    // There is no default label, so a compiler can warn when an Error value has no case. A value
    // that matches none falls through to the general phrase at the end.
    switch (issue.error) {
    case Error::InvalidUrlUnit:
        return unitFault(issue);
    case Error::SpecialSchemeMissingFollowingSolidus:
        // The code point is used as a switch here: nonzero means there were too many slashes, 0
        // that the two slashes are missing.
        if (issue.codePoint)
            return u"\u201C" + fromAscii(scheme) + u":\u201D is followed by more than two slashes";
        return u"\u201C" + fromAscii(scheme) + u":\u201D must be followed by \u201C//\u201D";
    case Error::MissingSchemeNonRelativeUrl:
        return u"it has no scheme, such as \u201Chttps:\u201D";
    case Error::InvalidReverseSolidus:
        return u"it has a backslash \u201C\\\u201D where a slash \u201C/\u201D belongs";
    case Error::InvalidCredentials:
        return u"it holds a user name or password before \u201C@\u201D, which a URL must not";
    case Error::HostMissing:
        return u"it has no host";
    case Error::PortOutOfRange:
        return u"the port is greater than 65535";
    case Error::PortInvalid:
        // shown is called for the code point because the offending character may be invisible in a
        // message.
        return u"the port holds " + shown(issue.codePoint) + u", and a port is digits only";
    case Error::FileInvalidWindowsDriveLetter:
        return u"a drive letter follows the base URL's path where only a path from the root may";
    case Error::FileInvalidWindowsDriveLetterHost:
        return u"a drive letter stands where the host belongs (write \u201Cfile:///C:/\u201D)";
    case Error::DomainToAscii:
        return u"the host is not a valid domain name";
    case Error::DomainInvalidCodePoint:
        return u"the host holds " + shown(issue.codePoint) + u", which a domain name cannot hold";
    case Error::DomainEmpty:
        return u"the host is empty once its characters are mapped";
    case Error::DomainPercentEncoded:
        return u"the host holds percent-encoded characters, which must be written as they are";
    case Error::HostInvalidCodePoint:
        return u"the host holds " + shown(issue.codePoint) + u", which a host cannot hold";
    case Error::IPv4EmptyPart:
        return u"the IPv4 address ends with a dot";
    case Error::IPv4TooFewParts:
        return u"the IPv4 address has fewer than four numbers";
    case Error::IPv4TooManyParts:
        return u"the IPv4 address has more than four numbers";
    case Error::IPv4NonNumericPart:
        return u"the host ends in a number but is no IPv4 address";
    case Error::IPv4NonDecimalPart:
        return u"the IPv4 address has a hexadecimal number or one with a leading zero";
    case Error::IPv4OutOfRangePart:
        return u"a number of the IPv4 address is greater than 255";
    case Error::IPv6Unclosed:
        return u"the IPv6 address lacks its closing \u201C]\u201D";
    case Error::IPv6InvalidCompression:
        return u"the IPv6 address starts with a single \u201C:\u201D";
    case Error::IPv6TooManyPieces:
        return u"the IPv6 address has more than eight pieces";
    case Error::IPv6MultipleCompression:
        return u"the IPv6 address has \u201C::\u201D more than once";
    case Error::IPv6InvalidCodePoint:
        // The IPv6 parser reports a colon at the very end with code point 0, as there is no
        // character to name.
        if (!issue.codePoint)
            return u"the IPv6 address ends with a single \u201C:\u201D";
        // A hexadecimal digit is reported only when a piece goes on after its fourth digit:
        // "12345" is reported with the '5'. The digit itself is valid, so the length is named as
        // the fault.
        if (isAsciiHex(issue.codePoint))
            return u"a piece of the IPv6 address has more than four hexadecimal digits";
        return u"the IPv6 address holds " + shown(issue.codePoint) + u", which is no hexadecimal digit";
    case Error::IPv6TooFewPieces:
        return u"the IPv6 address has fewer than eight pieces and no \u201C::\u201D";
    case Error::IPv6PieceLeadingZero:
        return u"a piece of the IPv6 address has a leading zero";
    case Error::IPv4InIPv6TooManyPieces:
        return u"the IPv6 address has more than six pieces before its IPv4 part";
    case Error::IPv4InIPv6InvalidCodePoint:
        return u"the IPv4 part of the IPv6 address is not four decimal numbers without leading zeros";
    case Error::IPv4InIPv6OutOfRangePart:
        return u"a number in the IPv4 part of the IPv6 address is greater than 255";
    case Error::IPv4InIPv6TooFewParts:
        return u"the IPv4 part of the IPv6 address has fewer than four numbers";
    }
    // Reached only by an error value without a case above.
    return u"it is malformed";
}

} // namespace qx::support::url
