/*
 * A URL as the URL Standard's parser gives it (its URL record), and the
 * validation errors the parser meets on the way. Qt-free: the support
 * library's JyxURL and the engine's checking core share this one parser.
 *
 * Each validation error keeps where in the URL it stood and the code point
 * it is about, so that a checker can say what is wrong in the value, not
 * only that something is.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qx::support::url {

// The standard's validation errors, plus two of its failures that it names
// with no error of their own (a forbidden code point in a domain, a host
// that is nothing once mapped).
enum class Error : uint8_t {
    DomainToAscii,
    DomainInvalidCodePoint,
    DomainEmpty,
    DomainPercentEncoded,
    HostInvalidCodePoint,
    IPv4EmptyPart,
    IPv4TooFewParts,
    IPv4TooManyParts,
    IPv4NonNumericPart,
    IPv4NonDecimalPart,
    IPv4OutOfRangePart,
    IPv6Unclosed,
    IPv6InvalidCompression,
    IPv6TooManyPieces,
    IPv6MultipleCompression,
    IPv6InvalidCodePoint,
    IPv6TooFewPieces,
    IPv6PieceLeadingZero,
    IPv4InIPv6TooManyPieces,
    IPv4InIPv6InvalidCodePoint,
    IPv4InIPv6OutOfRangePart,
    IPv4InIPv6TooFewParts,
    InvalidUrlUnit,
    SpecialSchemeMissingFollowingSolidus,
    MissingSchemeNonRelativeUrl,
    InvalidReverseSolidus,
    InvalidCredentials,
    HostMissing,
    PortOutOfRange,
    PortInvalid,
    FileInvalidWindowsDriveLetter,
    FileInvalidWindowsDriveLetterHost,
};

// Where in the URL an error stands.
enum class Part : uint8_t { Whole, Scheme, Authority, Host, Port, Path, OpaquePath, Query, Fragment };

struct Issue {
    Error error;
    Part part;
    // The code point the error is about (the unit that is not allowed, the
    // "%" of a bad escape); 0 when it is about no one code point.
    char32_t codePoint = 0;
};

enum class HostKind : uint8_t { None, Domain, IPv4, IPv6, Opaque, Empty };

// A parsed URL. Every text is ASCII, percent-encoded as the standard says;
// the host is in its serialised form ("[::1]" for an IPv6 address).
struct Record {
    std::string scheme;
    std::string username;
    std::string password;
    HostKind hostKind = HostKind::None;
    std::string host;
    int port = -1; // -1: none (or the scheme's default)
    bool opaquePath = false;
    std::vector<std::string> path; // one text when opaquePath
    bool hasQuery = false;
    std::string query;
    bool hasFragment = false;
    std::string fragment;

    bool special() const noexcept;
    bool hasHost() const noexcept { return hostKind != HostKind::None; }
    bool hasCredentials() const noexcept { return !username.empty() || !password.empty(); }
    // Empties every part; the texts keep their memory for the next parse.
    void clear() noexcept;
};

// Parses input (scalar values) against base (null: none). False on failure,
// when record holds what was read so far. issues (may be null) receives the
// validation errors in the order met, failure or not.
bool parse(std::u32string_view input, const Record *base, Record &record, std::vector<Issue> *issues);

// The URL serializer; without the fragment when excludeFragment.
std::string serialize(const Record &record, bool excludeFragment = false);

// The special schemes ("ftp", "file", "http", "https", "ws", "wss").
bool isSpecialScheme(std::string_view scheme) noexcept;

// The default port of a special scheme; -1 for "file" and any other scheme.
int defaultPort(std::string_view scheme) noexcept;

// The URL code points other than ASCII letters and digits: "!", "$", "&",
// "'", "(", ")", "*", "+", ",", "-", ".", "/", ":", ";", "=", "?", "@", "_",
// "~", and U+00A0 to U+10FFFD except surrogates and noncharacters.
constexpr bool isUrlCodePointOtherThanAlphanumeric(char32_t c) noexcept
{
    if (c < 0x80) {
        constexpr std::string_view kAllowed = "!$&'()*+,-./:;=?@_~";
        return c != 0 && kAllowed.find(static_cast<char>(c)) != std::string_view::npos;
    }
    if (c < 0xA0 || c > 0x10FFFD || (c >= 0xD800 && c <= 0xDFFF))
        return false;
    return !((c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE);
}

constexpr bool isUrlCodePoint(char32_t c) noexcept
{
    const char32_t lower = c | 0x20;
    return (c >= '0' && c <= '9') || (lower >= 'a' && lower <= 'z') || isUrlCodePointOtherThanAlphanumeric(c);
}

} // namespace qx::support::url
