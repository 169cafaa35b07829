/*
 * The host parser and the host serializers of the URL parser.
 */
#include "support/url/urlhost.h"

#include "support/utf8decode.h"

#include <unicode/uidna.h>

#include <array>
#include <cstdint>

namespace qx::support::url {

namespace {

// issues may be null when the caller wants no report. Noting an issue does not stop the parsing;
// whether it is fatal depends on the return that follows. A codePoint of 0 means that no character
// is named.
void note(std::vector<Issue> *issues, Error error, char32_t codePoint = 0)
{
    if (issues)
        issues->push_back({error, Part::Host, codePoint});
}

constexpr bool isDigit(char32_t c) noexcept
{
    return c >= '0' && c <= '9';
}

// Expects a hexadecimal digit and checks nothing, so callers test with isAsciiHex first. Setting
// bit 0x20 folds upper case to lower: 'F' becomes 'f', 0x66 - 0x61 + 10 = 15.
int hexValue(char32_t c) noexcept
{
    return c <= '9' ? int(c - '0') : int((c | 0x20) - 'a' + 10);
}

// Forbidden host code points; a domain forbids also C0 controls, "%" and U+007F.
constexpr bool isForbiddenHostCodePoint(char32_t c) noexcept
{
    // U+0000 is tested apart because a view built from a literal ends at its first null and could
    // not contain it.
    constexpr std::u32string_view kForbidden = U"\t\n\r #/:<>?@[\\]^|";
    return c == 0 || kForbidden.find(c) != std::u32string_view::npos;
}

constexpr bool isForbiddenDomainCodePoint(char32_t c) noexcept
{
    return isForbiddenHostCodePoint(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

// ---- IPv6 ----

using IPv6 = std::array<uint16_t, 8>;

// Fills the pieces from left to right and remembers where "::" stood; the pieces behind it are
// moved to the end once their number is known. After a false result address may be partly filled.
bool parseIPv6(std::u32string_view input, IPv6 &address, std::vector<Issue> *issues)
{
    // The gap left by "::" and the step-by-step build-up of IPv4 pieces both rely on all pieces
    // starting at zero.
    address.fill(0);
    size_t pieceIndex = 0;
    // Index of the piece behind "::", or -1 while none has been seen.
    int compress = -1;
    size_t p = 0;
    // Gives an end marker beyond the input, so looking ahead with at(p + 1) needs no bounds check.
    const auto at = [&](size_t i) -> char32_t { return i < input.size() ? input[i] : char32_t(-1); };
    constexpr char32_t kEof = char32_t(-1);
    if (at(p) == ':') {
        if (at(p + 1) != ':') {
            note(issues, Error::IPv6InvalidCompression);
            return false;
        }
        p += 2;
        // "::" takes up one zero piece itself, so it stands for at least one.
        compress = static_cast<int>(++pieceIndex);
    }
    while (at(p) != kEof) {
        // Tested before each piece, which keeps the writes to address below within its eight
        // entries.
        if (pieceIndex == 8) {
            note(issues, Error::IPv6TooManyPieces);
            return false;
        }
        // The colon that ends a piece is consumed with that piece, so a colon met here is the
        // second one of "::".
        if (at(p) == ':') {
            if (compress >= 0) {
                note(issues, Error::IPv6MultipleCompression);
                return false;
            }
            ++p;
            compress = static_cast<int>(++pieceIndex);
            continue;
        }
        unsigned value = 0;
        int length = 0;
        // Four digits at most, so value fits into 16 bits. A fifth digit stays unread and is
        // refused below as an invalid code point.
        while (length < 4 && at(p) != kEof && isAsciiHex(at(p))) {
            value = value * 0x10 + static_cast<unsigned>(hexValue(at(p)));
            ++p;
            ++length;
        }
        // The digits just read were the first decimal number of an IPv4 tail, not a hexadecimal
        // piece.
        if (at(p) == '.') {
            if (length == 0) {
                note(issues, Error::IPv4InIPv6InvalidCodePoint, '.');
                return false;
            }
            p -= static_cast<size_t>(length);
            // The IPv4 part fills two pieces, so at most six may stand before it.
            if (pieceIndex > 6) {
                note(issues, Error::IPv4InIPv6TooManyPieces);
                return false;
            }
            int numbersSeen = 0;
            while (at(p) != kEof) {
                int ipv4Piece = -1;
                // From the second number on, a dot must come first. After four numbers even a dot
                // is refused, so nothing can follow the IPv4 part.
                if (numbersSeen > 0) {
                    if (at(p) == '.' && numbersSeen < 4) {
                        ++p;
                    } else {
                        note(issues, Error::IPv4InIPv6InvalidCodePoint, at(p));
                        return false;
                    }
                }
                if (at(p) == kEof || !isDigit(at(p))) {
                    note(issues, Error::IPv4InIPv6InvalidCodePoint, at(p) == kEof ? 0 : at(p));
                    return false;
                }
                while (at(p) != kEof && isDigit(at(p))) {
                    const int number = static_cast<int>(at(p) - '0');
                    // -1 means no digit yet. A 0 followed by another digit is a leading zero,
                    // which is refused here, unlike in parseIPv4.
                    if (ipv4Piece < 0) {
                        ipv4Piece = number;
                    } else if (ipv4Piece == 0) {
                        note(issues, Error::IPv4InIPv6InvalidCodePoint, at(p));
                        return false;
                    } else {
                        ipv4Piece = ipv4Piece * 10 + number;
                    }
                    // Checked after every digit, so the number cannot overflow however many digits
                    // follow.
                    if (ipv4Piece > 255) {
                        note(issues, Error::IPv4InIPv6OutOfRangePart);
                        return false;
                    }
                    ++p;
                }
                // Two numbers share one piece: 192 and 168 give 0xC0 * 0x100 + 0xA8 = 0xC0A8. The
                // index therefore moves on only after the second and the fourth number.
                address[pieceIndex] = static_cast<uint16_t>(address[pieceIndex] * 0x100 + ipv4Piece);
                ++numbersSeen;
                if (numbersSeen == 2 || numbersSeen == 4)
                    ++pieceIndex;
            }
            if (numbersSeen != 4) {
                note(issues, Error::IPv4InIPv6TooFewParts);
                return false;
            }
            // The inner loop has read to the end of the input, and pieceIndex already counts both
            // pieces.
            break;
        }
        if (at(p) == ':') {
            ++p;
            // A single colon at the end promises a piece that does not come. No code point is
            // passed, and describe words the issue by that.
            if (at(p) == kEof) {
                note(issues, Error::IPv6InvalidCodePoint);
                return false;
            }
        } else if (at(p) != kEof) {
            note(issues, Error::IPv6InvalidCodePoint, at(p));
            return false;
        }
        // Only noted; the address stays valid. A piece of n digits without a leading zero is at
        // least 16 to the power n - 1: "0db8" is below 0x1000 and is noted, while a single "0" is
        // exempt.
        if (length > 1 && value < (1u << (4 * (length - 1))))
            note(issues, Error::IPv6PieceLeadingZero);
        address[pieceIndex++] = static_cast<uint16_t>(value);
    }
    // Moves the pieces behind "::" to the end, last one first, and swaps zeros into the gap. For
    // "1::2" the 2 stands at index 2 with compress 2 and pieceIndex 3, so one swap takes it to
    // index 7.
    if (compress >= 0) {
        size_t swaps = pieceIndex - static_cast<size_t>(compress);
        pieceIndex = 7;
        while (pieceIndex != 0 && swaps > 0) {
            std::swap(address[pieceIndex], address[static_cast<size_t>(compress) + swaps - 1]);
            --pieceIndex;
            --swaps;
        }
    } else if (pieceIndex != 8) {
        note(issues, Error::IPv6TooFewPieces);
        return false;
    }
    return true;
}

// Looks for the run to shorten first, then writes the pieces in lower-case hexadecimal without
// leading zeros, in square brackets. The previous content of out is replaced.
void serializeIPv6(const IPv6 &address, std::string &out)
{
    // The first longest run of two or more zero pieces is written "::".
    int compress = -1, bestLength = 1;
    for (int i = 0; i < 8;) {
        int end = i;
        while (end < 8 && address[end] == 0)
            ++end;
        // The strict comparison keeps the first of equally long runs, and the starting length of 1
        // leaves a single zero piece written as "0".
        if (end - i > bestLength) {
            compress = i;
            bestLength = end - i;
        }
        // A nonzero piece leaves end at i, so the index has to be moved by hand or the loop would
        // not end.
        i = end == i ? i + 1 : end;
    }
    out.assign(1, '[');
    bool ignore0 = false;
    constexpr char kHex[] = "0123456789abcdef";
    for (int i = 0; i < 8; ++i) {
        if (ignore0 && address[i] == 0)
            continue;
        ignore0 = false;
        if (compress == i) {
            // Behind another piece one colon has already been written, so one more completes "::";
            // at the start both are needed. Pieces 2001, db8, five zeros and 1 give
            // "[2001:db8::1]".
            out.append(i == 0 ? 2 : 1, ':');
            ignore0 = true;
            continue;
        }
        bool started = false;
        for (int shift = 12; shift >= 0; shift -= 4) {
            const int digit = (address[i] >> shift) & 0xF;
            // Skips leading zeros but keeps the last digit, so a zero piece still gives "0".
            if (digit || started || shift == 0) {
                out.push_back(kHex[digit]);
                started = true;
            }
        }
        if (i != 7)
            out.push_back(':');
    }
    out.push_back(']');
}

// ---- IPv4 ----

// The IPv4 number parser: false on failure; nonDecimal set for "0x" and
// leading-zero forms.
bool parseIPv4Number(std::string_view input, uint64_t &value, bool &nonDecimal)
{
    if (input.empty())
        return false;
    nonDecimal = false;
    int radix = 10;
    // The size test keeps a plain "0" decimal. The "0x" form is tested first because it also
    // begins with a zero.
    if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
        nonDecimal = true;
        input.remove_prefix(2);
        radix = 16;
    } else if (input.size() >= 2 && input[0] == '0') {
        nonDecimal = true;
        input.remove_prefix(1);
        // A leading zero makes the number octal: "010" is 8, and "08" fails below because 8 is no
        // octal digit.
        radix = 8;
    }
    value = 0;
    // Only a bare "0x" gets here with nothing left, and it counts as zero.
    if (input.empty())
        return true;
    for (const char c : input) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (radix == 16 && isAsciiHex(static_cast<unsigned char>(c)))
            digit = hexValue(static_cast<unsigned char>(c));
        else
            return false;
        if (digit >= radix)
            return false;
        // Past 2^32 the number fails whatever follows: stop it growing.
        value = std::min<uint64_t>(value * static_cast<uint64_t>(radix) + static_cast<uint64_t>(digit), 1ull << 40);
    }
    return true;
}

// Keeps empty parts, so "a..b" gives three and an empty input gives one; callers may therefore use
// back() unchecked. The parts are views into input and must not outlive it.
std::vector<std::string_view> splitOnDots(std::string_view input)
{
    std::vector<std::string_view> parts;
    for (size_t at = 0;;) {
        const size_t dot = input.find('.', at);
        parts.push_back(input.substr(at, dot == std::string_view::npos ? std::string_view::npos : dot - at));
        if (dot == std::string_view::npos)
            return parts;
        at = dot + 1;
    }
}

// Decides whether a host is treated as an IPv4 address. One final dot is ignored, so "1.2.3.4."
// counts.
bool endsInANumber(std::string_view input)
{
    std::vector<std::string_view> parts = splitOnDots(input);
    if (parts.back().empty() && parts.size() > 1)
        parts.pop_back();
    const std::string_view last = parts.back();
    // Digits alone are enough, even if they form no valid number: "a.09" is sent to parseIPv4 and
    // fails there instead of passing as a domain.
    if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos)
        return true;
    uint64_t value = 0;
    bool nonDecimal = false;
    return parseIPv4Number(last, value, nonDecimal);
}

// Accepts the short, octal and hexadecimal forms and writes four decimal numbers to out. Unusual
// forms are only noted; out is written only on success.
bool parseIPv4(std::string_view input, std::string &out, std::vector<Issue> *issues)
{
    std::vector<std::string_view> parts = splitOnDots(input);
    if (parts.back().empty()) {
        note(issues, Error::IPv4EmptyPart);
        if (parts.size() > 1)
            parts.pop_back();
    }
    // Not fatal, as the last number can fill the bytes that are left out.
    if (parts.size() < 4)
        note(issues, Error::IPv4TooFewParts);
    if (parts.size() > 4) {
        note(issues, Error::IPv4TooManyParts);
        return false;
    }
    std::array<uint64_t, 4> numbers{};
    bool nonDecimalSeen = false;
    for (size_t i = 0; i < parts.size(); ++i) {
        bool nonDecimal = false;
        if (!parseIPv4Number(parts[i], numbers[i], nonDecimal)) {
            note(issues, Error::IPv4NonNumericPart);
            return false;
        }
        nonDecimalSeen = nonDecimalSeen || nonDecimal;
    }
    if (nonDecimalSeen)
        note(issues, Error::IPv4NonDecimalPart);
    const size_t count = parts.size();
    bool outOfRange = false;
    for (size_t i = 0; i < count; ++i)
        outOfRange = outOfRange || numbers[i] > 255;
    if (outOfRange)
        note(issues, Error::IPv4OutOfRangePart);
    // Only the last number may span several bytes; each earlier one is a single byte.
    for (size_t i = 0; i + 1 < count; ++i)
        if (numbers[i] > 255)
            return false;
    // The last number has 5 - count bytes to itself: with two parts the limit is 2^24, with four
    // it is 256. The cap in parseIPv4Number lies above the largest limit, 2^32, so a capped number
    // fails here too.
    if (numbers[count - 1] >= (1ull << (8 * (5 - count))))
        return false;
    uint64_t ipv4 = numbers[count - 1];
    for (size_t i = 0; i + 1 < count; ++i)
        ipv4 += numbers[i] << (8 * (3 - i));
    out.clear();
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += std::to_string((ipv4 >> shift) & 0xFF);
        if (shift)
            out.push_back('.');
    }
    return true;
}

// ---- Domains ----

const UIDNA *uts46(bool strict)
{
    const auto open = [](uint32_t options) {
        UErrorCode status = U_ZERO_ERROR;
        const UIDNA *idna = uidna_openUTS46(options, &status);
        return U_SUCCESS(status) ? idna : nullptr;
    };
    constexpr uint32_t kBoth = UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII;
    // Each instance is opened once, on the first call, and kept until the program ends. A failed
    // open is kept as null too, and toAscii then fails on every call in that mode.
    static const UIDNA *const relaxed = open(kBoth);
    static const UIDNA *const strictOne = open(kBoth | UIDNA_USE_STD3_RULES);
    return strict ? strictOne : relaxed;
}

// The errors that the relaxed ToASCII (CheckHyphens and VerifyDnsLength off) does not count.
constexpr uint32_t kHyphenAndLengthErrors = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
    UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN |
    UIDNA_ERROR_HYPHEN_3_4;

// Unicode ToASCII of domain; false on failure. The last empty label of a
// name with a final dot is the root, no empty label.
bool toAscii(std::u32string_view domain, bool strict, std::string &out)
{
    const UIDNA *idna = uts46(strict);
    if (!idna)
        return false;
    // ICU takes UTF-16, so code points above U+FFFF are split into surrogate pairs.
    std::u16string name;
    name.reserve(domain.size());
    for (const char32_t c : domain) {
        if (c >= 0x10000) {
            name.push_back(static_cast<char16_t>(0xD7C0 + (c >> 10)));
            name.push_back(static_cast<char16_t>(0xDC00 | (c & 0x3FF)));
        } else {
            name.push_back(static_cast<char16_t>(c));
        }
    }
    std::u16string ascii(name.size() * 2 + 64, u'\0');
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = uidna_nameToASCII(idna, name.data(), static_cast<int32_t>(name.size()), ascii.data(),
        static_cast<int32_t>(ascii.size()), &info, &status);
    // ICU reports the length it needs, so the second call gets a buffer of that size. status must
    // be reset before it, because ICU functions do nothing when handed a failure code; info is
    // reset so that errors are not carried over.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        ascii.assign(static_cast<size_t>(length), u'\0');
        status = U_ZERO_ERROR;
        info = UIDNA_INFO_INITIALIZER;
        length = uidna_nameToASCII(idna, name.data(), static_cast<int32_t>(name.size()), ascii.data(),
            static_cast<int32_t>(ascii.size()), &info, &status);
    }
    if (U_FAILURE(status))
        return false;
    ascii.resize(static_cast<size_t>(length));
    // Faults of the name itself arrive in info.errors while status still reports success, so both
    // have to be checked.
    uint32_t errors = info.errors;
    // The strict mode drops only the empty-label error, and only for a single final dot:
    // "example.com." passes, "a..b" and ".a" do not.
    if (!strict)
        errors &= ~kHyphenAndLengthErrors;
    else if ((errors & UIDNA_ERROR_EMPTY_LABEL) && ascii.size() > 1 && ascii.back() == u'.' &&
        ascii.find(u"..") == std::u16string::npos && ascii.front() != u'.')
        errors &= ~uint32_t(UIDNA_ERROR_EMPTY_LABEL);
    if (errors)
        return false;
    out.clear();
    // A unit that is not ASCII becomes '?', which is a forbidden domain code point, so parseDomain
    // refuses it in the relaxed result.
    for (const char16_t c : ascii)
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return true;
}

// Strict ToASCII of a name already ASCII and lower case, without ICU where
// the name is plain letters, digits and hyphens in labels of the DNS's sizes.
bool passesStrictly(std::string_view ascii)
{
    // False means only that the quick test cannot decide; parseDomain then asks ICU.
    std::string_view name = ascii;
    // A final dot is the root label and is not counted in the 253 characters. A lone "." is kept
    // and fails on its empty labels.
    if (name.size() > 1 && name.back() == '.')
        name.remove_suffix(1);
    if (name.empty() || name.size() > 253)
        return false;
    for (const std::string_view label : splitOnDots(name)) {
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
            return false;
        if (label.size() >= 4 && label[2] == '-' && label[3] == '-')
            return false; // "xn--" and the like: ICU decides
        for (const char c : label)
            if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'))
                return false;
    }
    return true;
}

// Maps the name to lower-case ASCII, refuses forbidden characters, and only then decides between
// domain and IPv4. kind may be set even if the result is false.
bool parseDomain(std::u32string_view domain, HostKind &kind, std::string &host, std::vector<Issue> *issues)
{
    bool ascii = true;
    // An ASCII name needs no mapping beyond lower case, so it skips the relaxed ICU call.
    for (const char32_t c : domain)
        ascii = ascii && c < 0x80;
    std::string result;
    if (ascii) {
        for (const char32_t c : domain)
            result.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + 0x20 : c));
    } else if (!toAscii(domain, false, result)) {
        note(issues, Error::DomainToAscii);
        return false;
    }
    if (result.empty()) {
        note(issues, Error::DomainEmpty);
        return false;
    }
    // Runs on the mapped name, because mapping can produce characters that the input did not hold.
    // The cast keeps bytes above 0x7F from turning negative.
    for (const char c : result) {
        if (isForbiddenDomainCodePoint(static_cast<unsigned char>(c))) {
            note(issues, Error::DomainInvalidCodePoint, static_cast<unsigned char>(c));
            return false;
        }
    }
    std::string strict;
    // A name that fails the strict rules is noted but still accepted. passesStrictly comes first
    // to save the ICU call for ordinary names.
    if (!passesStrictly(result) && !toAscii(domain, true, strict))
        note(issues, Error::DomainToAscii);
    if (endsInANumber(result)) {
        kind = HostKind::IPv4;
        return parseIPv4(result, host, issues);
    }
    kind = HostKind::Domain;
    host = std::move(result);
    return true;
}

// For schemes that are not special: no domain mapping and no IPv4 detection. An empty input gives
// an empty host and true.
bool parseOpaqueHost(std::u32string_view input, std::string &host, std::vector<Issue> *issues)
{
    // A separate pass before host is cleared, so a refused input leaves host unchanged.
    for (const char32_t c : input) {
        if (isForbiddenHostCodePoint(c)) {
            note(issues, Error::HostInvalidCodePoint, c);
            return false;
        }
    }
    host.clear();
    for (size_t i = 0; i < input.size(); ++i) {
        const char32_t c = input[i];
        // A "%" needs two hexadecimal digits behind it, any other character must be a URL code
        // point. A breach is only noted, and the character is still written.
        if (c == '%' ? !(i + 2 < input.size() && isAsciiHex(input[i + 1]) && isAsciiHex(input[i + 2]))
                     : !isUrlCodePoint(c))
            note(issues, Error::InvalidUrlUnit, c);
        percentEncode(host, c, inC0ControlSet);
    }
    return true;
}

} // namespace

// Writes one to four bytes, the lead byte holding the top bits and each further byte six more.
// U+00E9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Chooses the path by the input: a leading '[' means IPv6 for any scheme, otherwise a scheme that
// is not special gets an opaque host, and the rest is percent-decoded and parsed as a domain. kind
// and host hold a result only when true is returned.
bool parseHost(std::u32string_view input, bool special, HostKind &kind, std::string &host, std::vector<Issue> *issues)
{
    if (!input.empty() && input.front() == '[') {
        // Once this passes, both brackets are present and the substr length below cannot wrap
        // around.
        if (input.back() != ']' || input.size() < 2) {
            note(issues, Error::IPv6Unclosed);
            return false;
        }
        IPv6 address;
        if (!parseIPv6(input.substr(1, input.size() - 2), address, issues))
            return false;
        kind = HostKind::IPv6;
        serializeIPv6(address, host);
        return true;
    }
    if (!special) {
        kind = HostKind::Opaque;
        return parseOpaqueHost(input, host, issues);
    }
    // Percent-decoded UTF-8, decoded again (bad sequences as U+FFFD).
    std::string bytes;
    bool encoded = false;
    for (size_t i = 0; i < input.size(); ++i) {
        // Bytes are collected first because one character can span several escapes: "%C3%A9" is
        // the two bytes of U+00E9. An incomplete escape stays as a literal "%", which parseDomain
        // later refuses.
        if (input[i] == '%' && i + 2 < input.size() && isAsciiHex(input[i + 1]) && isAsciiHex(input[i + 2])) {
            bytes.push_back(static_cast<char>(hexValue(input[i + 1]) * 16 + hexValue(input[i + 2])));
            i += 2;
            encoded = true;
        } else {
            appendUtf8(bytes, input[i]);
        }
    }
    if (encoded)
        note(issues, Error::DomainPercentEncoded);
    std::u32string domain;
    domain.reserve(bytes.size());
    const auto *p = reinterpret_cast<const uint8_t *>(bytes.data());
    const auto *end = p + bytes.size();
    while (p < end) {
        char32_t point = 0;
        const int length = decodeUtf8(p, end, point);
        domain.push_back(length ? point : U'\uFFFD');
        // An undecodable byte is skipped singly; without a step of at least 1 the loop would not
        // end.
        p += length ? length : 1;
    }
    return parseDomain(domain, kind, host, issues);
}

} // namespace qx::support::url
