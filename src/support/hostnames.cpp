/*
 * Host parsing, IDN to ASCII, IPv6 literals and file URL <-> path.
 */
#include "support/hostnames.h"

#include "support/charclass.h"
#include "support/errorstorew.h"
#include "support/textcompare.h"
#include "support/urlcodepoints.h"

#include <unicode/uidna.h>
#include <unicode/usprep.h>

#include <string>

namespace {

// Messages of this module, each added with code 0.
constexpr const char16_t *kHostMissing = u"host is missing";
constexpr const char16_t *kHostMissingBracket = u"host starts with '[' but has missing ']'";
constexpr const char16_t *kHostBadPercent = u"host contains bad % encoding(s)";
constexpr const char16_t *kHostInvalidChar = u"host contains invalid character";
constexpr const char16_t *kDomainError = u"error in domain name";
constexpr const char16_t *kPunycodeFailed = u"punycode conversion of a label failed";
constexpr const char16_t *kLabelEmpty = u"domain contains a label of 0 length (perhaps an invalid '..' sequence)";
constexpr const char16_t *kLabelTooLong = u"domain contains a label greater than 63 characters";
constexpr const char16_t *kDomainEmpty = u"domain length is 0, missing domain?";
constexpr const char16_t *kDomainTooLong = u"domain length (excluding root label and its dot) exceeds 253 characters";
constexpr const char16_t *kV6StartsWithColon = u"IPv6 address starts with \":\" instead of \"::\"";
constexpr const char16_t *kV6TooManyPieces = u"IPv6 address has too many pieces";
constexpr const char16_t *kV6InvalidColon = u"IPv6 address has invalid ':' character";
constexpr const char16_t *kV6InvalidDot = u"IPv6 address has invalid '.' character";
constexpr const char16_t *kV6ColonAtEnd = u"IPv6 address has invalid ':' at end";
constexpr const char16_t *kV6InvalidChar = u"IPv6 address has invalid character";
constexpr const char16_t *kV6DigitExpected = u"IPv6 address has invalid character where ASCII digit expected";
constexpr const char16_t *kV4BadNumber = u"an IPv4 part of IPv6 address has a leading zero or is greater than 255";
constexpr const char16_t *kV4FewDots = u"IPv4 part of IPv6 address does not have enough dots";
constexpr const char16_t *kV4Trailing = u"parse error in IPv4 part of IPv6 address";
constexpr const char16_t *kV6NotEightPieces = u"IPv6 address does not have 8 pieces";
// Thrown in a JyxException by the piece accessors, not added to an error store like the others.
constexpr const char16_t *kPieceIndex = u"piece index >=8";

// The platform buffers the IDN and path conversions wrote into.
constexpr int32_t kIdnBufferSize = 1024;
constexpr size_t kPathBufferSize = 2084;

// Both limits count characters of the ASCII form, after any punycode conversion.
constexpr size_t kMaxLabelLength = 63;
constexpr size_t kMaxDomainLength = 253;

// Returns false so that callers can report and leave in one statement; a null errors means the
// caller wants no message.
bool fail(ErrorStoreW *errors, const char16_t *message)
{
    if (errors)
        errors->addError(0, message);
    return false;
}

// Empties the output as well, so a failed conversion does not leave an earlier or partial result
// behind.
bool fail(StrStoreW &out, ErrorStoreW *errors, const char16_t *message)
{
    out.clear();
    return fail(errors, message);
}

using qx::support::isAsciiLetter;
using qx::support::isDecimalDigit;
// Setting bit 0x20 lowers a letter ("A" 0x41 becomes "a" 0x61); the range test keeps it from
// changing other characters, such as "[" into "{".
constexpr char16_t asciiLower(char16_t ch) noexcept { return ch >= u'A' && ch <= u'Z' ? char16_t(ch | 0x20) : ch; }

// Characters a parsed host may not hold. U+0000 is refused too: a "%00" in a
// host would otherwise end the stored text early.
bool isForbiddenHostChar(char16_t ch) noexcept
{
    switch (ch) {
    case 0: case u'\t': case u'\n': case u'\r': case u' ': case u'#': case u'%': case u'/': case u':':
    case u'?': case u'@': case u'[': case u'\\': case u']':
        return true;
    default:
        return false;
    }
}

// STD3 ASCII rules over a prepared name: ASCII characters of a label are
// letters, digits and "-", and no label begins or ends with "-".
bool meetsStd3Rules(std::u16string_view name) noexcept
{
    // The loop runs one step past the last character so that the end closes a label just as a dot
    // does. For an empty label i equals labelStart, and the hyphen test is skipped before name[i -
    // 1] could reach outside the label.
    size_t labelStart = 0;
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == u'.') {
            if (i > labelStart && (name[labelStart] == u'-' || name[i - 1] == u'-'))
                return false;
            labelStart = i + 1;
            continue;
        }
        const char16_t ch = name[i];
        // Non-ASCII characters pass, because their labels are still to be converted to punycode.
        if (ch < 0x80 && !isAsciiLetter(ch) && !isDecimalDigit(ch) && ch != u'-')
            return false;
    }
    return true;
}

// Opened once, on first use, and kept for the life of the process. A failed open is remembered as
// null too, so non-ASCII names are then refused without another try.
const UStringPrepProfile *nameprepProfile()
{
    static const UStringPrepProfile *profile = [] {
        UErrorCode status = U_ZERO_ERROR;
        UStringPrepProfile *p = usprep_openByType(USPREP_RFC3491_NAMEPREP, &status);
        return U_SUCCESS(status) ? p : nullptr;
    }();
    return profile;
}

// Nameprep of the whole name into a buffer of kIdnBufferSize units. An ASCII
// name only has its letters lowered by nameprep, so that path skips ICU.
bool nameprep(std::u16string &out, std::u16string_view input, bool useStd3Rules)
{
    bool ascii = true;
    for (char16_t ch : input) {
        if (ch >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        // The same limit as on the ICU path, so a name's greatest length does not depend on
        // whether it is ASCII.
        if (input.size() > size_t(kIdnBufferSize))
            return false;
        out.resize(input.size());
        for (size_t i = 0; i < input.size(); ++i)
            out[i] = asciiLower(input[i]);
    } else {
        const UStringPrepProfile *profile = nameprepProfile();
        // ICU takes the length as an int32_t, so a longer input has to be refused before the cast.
        if (!profile || input.size() > size_t(INT32_MAX))
            return false;
        out.resize(size_t(kIdnBufferSize));
        UErrorCode status = U_ZERO_ERROR;
        // A result that does not fit is a failure status in ICU. One of exactly kIdnBufferSize
        // units only lacks its terminator, which is a warning, and is accepted because the length
        // comes from n.
        const int32_t n = usprep_prepare(profile, reinterpret_cast<const UChar *>(input.data()),
                                         int32_t(input.size()), reinterpret_cast<UChar *>(out.data()),
                                         kIdnBufferSize, USPREP_DEFAULT, nullptr, &status);
        if (U_FAILURE(status) || n > kIdnBufferSize)
            return false;
        out.resize(size_t(n));
    }
    // Checked on the prepared text, since nameprep can produce ASCII: a fullwidth solidus (U+FF0F)
    // has become "/" by now and is caught.
    return !useStd3Rules || meetsStd3Rules(out);
}

// The DNS length rules over an ASCII name: labels of 1 to 63 characters,
// except an empty last label (the root after a final dot), and at most 253
// characters without that root label and its dot. Null when the name passes.
const char16_t *domainLengthProblem(std::u16string_view name) noexcept
{
    // Walks label by label. "a..b" fails at its middle label of length 0, while "a.b." passes
    // because its empty label is the last one.
    size_t start = 0;
    for (;;) {
        size_t end = name.find(u'.', start);
        const bool last = end == std::u16string_view::npos;
        if (last)
            end = name.size();
        const size_t length = end - start;
        if (length == 0 && !last)
            return kLabelEmpty;
        if (length > kMaxLabelLength)
            return kLabelTooLong;
        if (last)
            break;
        start = end + 1;
    }
    size_t nameLength = name.size();
    // Leaves out the dot of the root label: "example.com." counts as 11 characters, and a name of
    // 254 characters still passes when the last is that dot. The empty name gets through the loop
    // as one empty last label and is refused just below.
    if (nameLength > 0 && name.back() == u'.')
        --nameLength;
    if (nameLength == 0)
        return kDomainEmpty;
    if (nameLength > kMaxDomainLength)
        return kDomainTooLong;
    return nullptr;
}

// Letters, digits, "-" and ".": a host that needs neither decoding nor IDN.
bool isPlainAsciiHost(std::u16string_view host) noexcept
{
    for (char16_t ch : host) {
        if (!isAsciiLetter(ch) && !isDecimalDigit(ch) && ch != u'-' && ch != u'.')
            return false;
    }
    return true;
}

} // namespace

// A bad index is a caller's mistake, not bad input, so it throws instead of going through an
// ErrorStoreW.
uint16_t &JyxIPv6Address::piece(int index)
{
    if (index < 0 || index >= kPieceCount)
        throw JyxException(kPieceIndex);
    return pieces[index];
}

uint16_t JyxIPv6Address::piece(int index) const
{
    if (index < 0 || index >= kPieceCount)
        throw JyxException(kPieceIndex);
    return pieces[index];
}

void JyxIPv6Address::clear() noexcept
{
    for (uint16_t &p : pieces)
        p = 0;
}

bool isAsciiLabel(std::u16string_view label) noexcept
{
    // An empty label is not ASCII by this test, which is why domainNameToAscii asks for empty
    // parts separately.
    if (label.empty())
        return false;
    for (char16_t ch : label) {
        if (ch >= 0x80)
            return false;
    }
    return true;
}

bool labelToAscii(StrStoreW &label, bool useStd3Rules)
{
    UChar buffer[kIdnBufferSize];
    UParseError parseError;
    UErrorCode status = U_ZERO_ERROR;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // IDNA2003 ToASCII of one label, as the platform's conversion did.
    const int32_t n = uidna_toASCII(reinterpret_cast<const UChar *>(label.getString()),
                                    int32_t(label.getStringLength()), buffer, kIdnBufferSize,
                                    useStd3Rules ? UIDNA_USE_STD3_RULES : UIDNA_DEFAULT, &parseError, &status);
#pragma GCC diagnostic pop
    // An empty result counts as failure. label is not changed until the conversion has succeeded.
    if (U_FAILURE(status) || n > kIdnBufferSize || n <= 0)
        return false;
    // The length is passed along because ICU writes no terminator when the result fills the buffer
    // exactly.
    label.setStringAndStringLength_NoTerminatingNull(reinterpret_cast<const char16_t *>(buffer), uint32_t(n));
    return true;
}

bool domainNameToAscii(StrStoreW &out, std::u16string_view input, bool useStd3Rules, bool checkLengths,
                       ErrorStoreW *errors)
{
    std::u16string prepared;
    // The whole name is prepared before it is split, because preparation can create separators: a
    // fullwidth full stop (U+FF0E) becomes "." and must divide labels.
    if (!nameprep(prepared, input, useStd3Rules))
        return fail(out, errors, kDomainError);

    StrStoreW_NoPreAlloc result;
    StrStoreW_NoPreAlloc label;
    const std::u16string_view name(prepared);
    // The "<=" gives a name with a final dot one more, empty part: for "a." the second round
    // starts at 2, the size, and writes the dot with nothing after it. start then moves past the
    // size and ends the loop.
    for (size_t start = 0; start <= name.size();) {
        size_t end = name.find(u'.', start);
        if (end == std::u16string_view::npos)
            end = name.size();
        const std::u16string_view part = name.substr(start, end - start);
        if (start > 0)
            result.append(u'.');
        // ASCII labels are taken over as they are, including ones that already begin with "xn--";
        // their punycode is not decoded or checked here.
        if (isAsciiLabel(part) || part.empty()) {
            result.append(part.data(), int(part.size()));
        } else {
            label.setStringAndStringLength_NoTerminatingNull(part.data(), uint32_t(part.size()));
            if (!labelToAscii(label, useStd3Rules))
                return fail(out, errors, kPunycodeFailed);
            result.append(label);
        }
        start = end + 1;
    }
    // Measured after conversion because punycode lengthens a label: "bücher" has 6 characters,
    // "xn--bcher-kva" has 13.
    if (checkLengths) {
        if (const char16_t *problem = domainLengthProblem(result.view()))
            return fail(out, errors, problem);
    }
    out.swap(result);
    return true;
}

bool domainToAscii(StrStoreW &out, std::u16string_view input, ErrorStoreW *errors)
{
    // STD3 rules are off, so a name such as "a_b.example" is accepted; length rules are on.
    return domainNameToAscii(out, input, false, true, errors);
}

// Takes one of three routes: an IPv6 literal in brackets, a short cut for plain ASCII names, or
// percent decoding followed by IDN conversion. Each route leaves out empty on failure.
bool parseHost(StrStoreW &out, std::u16string_view input, ErrorStoreW *errors)
{
    if (input.empty())
        return fail(out, errors, kHostMissing);
    if (input.front() == u'[') {
        if (input.size() < 2 || input.back() != u']')
            return fail(out, errors, kHostMissingBracket);
        JyxIPv6Address address;
        // parseIPv6 has already added its own message, so only the output is cleared here.
        if (!parseIPv6(address, input.substr(1, input.size() - 2), errors)) {
            out.clear();
            return false;
        }
        // The address is written anew from its pieces, so different spellings give the same host:
        // "[0:0:0:0:0:0:0:1]" becomes "[::1]".
        serializeIPv6(out, address, true);
        return true;
    }
    // A longer plain host goes on to the general route, where nameprep refuses it for its size.
    if (isPlainAsciiHost(input) && input.size() <= size_t(kIdnBufferSize)) {
        // Name preparation only lowers the letters of such a host.
        if (const char16_t *problem = domainLengthProblem(input))
            return fail(out, errors, problem);
        out.setStringAndStringLength_NoTerminatingNull(input.data(), uint32_t(input.size()));
        char16_t *text = out.getBuffer();
        for (size_t i = 0; i < input.size(); ++i)
            text[i] = asciiLower(text[i]);
        return true;
    }
    StrStoreW_NoPreAlloc decoded;
    // Escapes are decoded first so that the IDN step sees real characters: "ex%41mple.com" is
    // lowered to "example.com".
    if (!percentDecodeUtf8(decoded, input, true))
        return fail(out, errors, kHostBadPercent);
    StrStoreW_NoPreAlloc ascii;
    if (!domainToAscii(ascii, decoded.view(), errors)) {
        out.clear();
        return false;
    }
    // This test must come last, since forbidden characters can appear along the way: "a%2Fb" only
    // shows its "/" after decoding. A "%" still present, as from "%2541", is refused as well, so
    // nothing is decoded twice.
    for (char16_t ch : ascii.view()) {
        if (isForbiddenHostChar(ch))
            return fail(out, errors, kHostInvalidChar);
    }
    out.swap(ascii);
    return true;
}

// Reads hex pieces from left to right, then an optional IPv4 tail, and last spreads the pieces
// around a "::". Work is done in a local array; out is zeroed first and filled only on success, so
// it holds all zeros after a failure.
bool parseIPv6(JyxIPv6Address &out, std::u16string_view input, ErrorStoreW *errors)
{
    out.clear();
    uint16_t pieces[JyxIPv6Address::kPieceCount] = {};
    int pieceIndex = 0;
    int compress = -1;
    size_t p = 0;
    const size_t end = input.size();
    // Reading past the end gives 0, which matches no digit, colon or dot, so lookahead needs no
    // bounds test. A real U+0000 in the input looks the same, which is why the checks below also
    // compare p with end.
    auto at = [&](size_t i) -> char16_t { return i < end ? input[i] : char16_t(0); };
    auto failed = [&](const char16_t *message) { return fail(errors, message); };

    if (at(p) == u':') {
        if (at(p + 1) != u':')
            return failed(kV6StartsWithColon);
        p += 2;
        // A leading "::" stands for at least one zero piece, so piece 0 is left as zero and
        // compress marks the index after it.
        pieceIndex = 1;
        compress = 1;
    }
    bool ipv4 = false;
    while (p < end) {
        if (pieceIndex == JyxIPv6Address::kPieceCount)
            return failed(kV6TooManyPieces);
        // The colon after a piece is consumed with that piece, so one found here is the second of
        // a "::". Only one "::" is allowed, as two would leave the number of zeros in each open.
        if (at(p) == u':') {
            if (compress != -1)
                return failed(kV6InvalidColon);
            ++p;
            compress = ++pieceIndex;
            continue;
        }
        int value = 0;
        size_t length = 0;
        // Four digits at most keep the value within 0xFFFF; a fifth is left unread and fails below
        // as an invalid character.
        while (length < 4 && isAsciiHexDigit(at(p))) {
            value = value * 16 + asciiHexValue(at(p));
            ++p;
            ++length;
        }
        // The digits just read were the first decimal number of an IPv4 tail, not a hex piece, so
        // p goes back to read them again in base 10.
        if (at(p) == u'.') {
            if (length == 0)
                return failed(kV6InvalidDot);
            p -= length;
            ipv4 = true;
            break;
        }
        if (at(p) == u':') {
            ++p;
            // Refuses a single colon at the end, as in "1:". "1::" passes, because its second
            // colon is still unread at this point.
            if (p >= end)
                return failed(kV6ColonAtEnd);
        } else if (p < end) {
            return failed(kV6InvalidChar);
        }
        pieces[pieceIndex++] = uint16_t(value);
    }

    if (ipv4) {
        // The IPv4 tail fills two pieces, so no more than six may come before it.
        if (pieceIndex > 6)
            return failed(kV6TooManyPieces);
        for (int dotsSeen = 0; dotsSeen < 4; ++dotsSeen) {
            if (!isDecimalDigit(at(p)))
                return failed(kV6DigitExpected);
            // -1 means no digit yet. Once the value is 0 a further digit is refused, so "0" passes
            // and "01" does not.
            int value = -1;
            while (isDecimalDigit(at(p))) {
                const int number = at(p) - u'0';
                if (value == 0)
                    return failed(kV4BadNumber);
                value = value < 0 ? number : value * 10 + number;
                ++p;
                if (value > 255)
                    return failed(kV4BadNumber);
            }
            if (dotsSeen < 3) {
                if (at(p) != u'.')
                    return failed(kV4FewDots);
                ++p;
            } else if (p < end) {
                return failed(kV4Trailing);
            }
            // Two decimal numbers share a piece, the first in the high byte: 192.168 gives 192 *
            // 256 + 168 = 0xC0A8. The index moves on after the second and the fourth number.
            pieces[pieceIndex] = uint16_t(pieces[pieceIndex] * 0x100 + value);
            if (dotsSeen == 1 || dotsSeen == 3)
                ++pieceIndex;
        }
    }

    if (compress != -1) {
        // Moves the pieces read after "::" to the end, last one first, and the zeros swapped out
        // fill the gap. For "1::2" compress is 2 and pieceIndex 3, so one swap exchanges pieces 7
        // and 2, giving 1:0:0:0:0:0:0:2.
        int swaps = pieceIndex - compress;
        pieceIndex = JyxIPv6Address::kPieceCount - 1;
        while (pieceIndex != 0 && swaps > 0) {
            std::swap(pieces[pieceIndex], pieces[compress + swaps - 1]);
            --pieceIndex;
            --swaps;
        }
    } else if (pieceIndex != JyxIPv6Address::kPieceCount) {
        return failed(kV6NotEightPieces);
    }
    for (int i = 0; i < JyxIPv6Address::kPieceCount; ++i)
        out.piece(i) = pieces[i];
    return true;
}

StrStoreW &serializeIPv6(StrStoreW &out, const JyxIPv6Address &address, bool withBrackets)
{
    // The first longest run of two or more zero pieces.
    int compress = -1;
    // Starting at 1 with a strict comparison leaves a lone zero piece written as "0" and lets the
    // earlier of two equal runs win.
    int longest = 1;
    for (int i = 0; i < JyxIPv6Address::kPieceCount;) {
        if (address.piece(i) != 0) {
            ++i;
            continue;
        }
        int run = 0;
        while (i + run < JyxIPv6Address::kPieceCount && address.piece(i + run) == 0)
            ++run;
        if (run > longest) {
            longest = run;
            compress = i;
        }
        i += run;
    }

    out.clear();
    if (withBrackets)
        out.append(u'[');
    for (int i = 0; i < JyxIPv6Address::kPieceCount; ++i) {
        if (i == compress) {
            // After an earlier piece one colon is already written, so a single one completes the
            // "::"; at the very start both are needed.
            out.append(i == 0 ? u"::" : u":");
            // The loop's own increment adds the last step, so i lands on the first piece after the
            // run.
            i += longest - 1;
            continue;
        }
        char16_t hex[4];
        int n = 0;
        unsigned value = address.piece(i);
        // Digits come out lowest first and are appended in reverse, without leading zeros: 0x00AB
        // is stored as "b", "a" and written "ab". The do loop makes a zero piece give "0".
        do {
            hex[n++] = u"0123456789abcdef"[value & 0xF];
            value >>= 4;
        } while (value != 0);
        while (n > 0)
            out.append(hex[--n]);
        if (i != JyxIPv6Address::kPieceCount - 1)
            out.append(u':');
    }
    if (withBrackets)
        out.append(u']');
    return out;
}

// Expects the address without brackets, whatever withBrackets asks of the output. Errors are not
// reported; an empty out is the only sign of failure. "2001:DB8:0:0:0:0:0:1" gives "2001:db8::1".
void normalizeIPv6(StrStoreW &out, std::u16string_view input, bool withBrackets)
{
    JyxIPv6Address address;
    if (!parseIPv6(address, input, nullptr)) {
        out.clear();
        return;
    }
    serializeIPv6(out, address, withBrackets);
}

namespace {

constexpr bool isSlash(char16_t ch) noexcept { return ch == u'/' || ch == u'\\'; }

// A drive ("C:" or "C|") followed by a separator or the end.
bool beginsWithDrive(std::u16string_view text) noexcept
{
    return text.size() >= 2 && isAsciiLetter(text[0]) && (text[1] == u':' || text[1] == u'|')
           && (text.size() == 2 || isSlash(text[2]));
}

// Characters a local path may hold that a file URL must escape.
bool escapedInFileURL(char16_t ch) noexcept
{
    if (ch < 0x20 || ch == 0x7F)
        return true;
    switch (ch) {
    // "%" has to be in this list for names to survive the way back: "50%25" in a file name would
    // otherwise be decoded to "50%".
    case u' ': case u'"': case u'#': case u'%': case u'<': case u'>': case u'?': case u'^': case u'`':
    case u'{': case u'|': case u'}':
        return true;
    default:
        return false;
    }
}

void appendAsciiEscape(StrStoreW &out, char16_t ch)
{
    constexpr char16_t hex[] = u"0123456789ABCDEF";
    const char16_t escape[3] = {u'%', hex[(ch >> 4) & 0xF], hex[ch & 0xF]};
    out.append(escape, 3);
}

void appendPathAsURL(StrStoreW &out, std::u16string_view path)
{
    for (char16_t ch : path) {
        if (ch == u'\\')
            out.append(u'/');
        else if (escapedInFileURL(ch))
            appendAsciiEscape(out, ch);
        else
            out.append(ch);
    }
}

void replaceChar(StrStoreW &text, char16_t from, char16_t to)
{
    char16_t *buffer = text.getBuffer();
    for (uint32_t i = 0; buffer && i < text.getStringLength(); ++i) {
        if (buffer[i] == from)
            buffer[i] = to;
    }
}

} // namespace

bool pathFromFileURL(StrStoreW &text)
{
    constexpr std::u16string_view scheme = u"file:";
    std::u16string_view url = text.view();
    if (!qx::support::startsWith(url, scheme, true))
        return false;
    url.remove_prefix(scheme.size());
    // Query and fragment are not part of the path.
    url = url.substr(0, url.find_first_of(u"?#"));

    size_t slashes = 0;
    while (slashes < url.size() && isSlash(url[slashes]))
        ++slashes;
    std::u16string_view rest = url.substr(slashes);
    bool unc = false;
    if (slashes == 2 || slashes >= 4) {
        // "//host/..." names a host; "localhost" is this machine.
        const std::u16string_view host = slashes == 2 ? rest.substr(0, rest.find_first_of(u"/\\")) : rest;
        if (slashes == 2 && qx::support::equalsNoCase(host, u"localhost")) {
            rest.remove_prefix(host.size());
            while (!rest.empty() && isSlash(rest.front()))
                rest.remove_prefix(1);
        } else if (!host.empty()) {
            unc = true;
        }
    }

    StrStoreW decoded;
    // The result of the call is not looked at, so a malformed escape does not by itself refuse the
    // URL.
    percentDecodeUtf8(decoded, rest, false);
    // A "%00" would cut the path short wherever it is read as a zero-terminated string, as the
    // drive branch below does.
    if (decoded.view().find(u'\0') != std::u16string_view::npos)
        return false;
    StrStoreW path;
    if (unc) {
        path.setString(u"\\\\");
        path.append(decoded);
        replaceChar(path, u'/', u'\\');
    } else if (beginsWithDrive(decoded.view())) {
        path.setString(decoded.getString());
        path.getBuffer()[1] = u':';
        replaceChar(path, u'/', u'\\');
    } else if (slashes > 0) {
        path.setString(u"/");
        path.append(decoded);
    } else {
        return false;
    }
    // The longest path accepted has 2,083 units, counted after decoding.
    if (path.getStringLength() >= kPathBufferSize)
        return false;
    text.swap(path);
    return true;
}

bool fileURLFromPath(StrStoreW &out, std::u16string_view path)
{
    // Built in a local and swapped in at the end, so out is not touched while path is still being
    // read.
    StrStoreW url;
    const bool drive = path.size() >= 3 && isAsciiLetter(path[0]) && path[1] == u':' && isSlash(path[2]);
    const bool unc = path.size() >= 2 && path[0] == u'\\' && path[1] == u'\\';
    const bool posix = !path.empty() && path[0] == u'/';
    if (drive) {
        url.setString(u"file:///");
        appendPathAsURL(url, path);
    } else if (unc) {
        url.setString(u"file://");
        appendPathAsURL(url, path.substr(2));
    } else if (posix) {
        url.setString(u"file://");
        appendPathAsURL(url, path);
    } else {
        // Not a local absolute path: handed back as it is.
        url.setStringAndStringLength_NoTerminatingNull(path.data(), uint32_t(path.size()));
    }
    // The limit counts the escaped form, where one character may take three units, and applies to
    // text copied unchanged as well.
    if (url.getStringLength() >= kPathBufferSize) {
        out.clear();
        return false;
    }
    out.swap(url);
    return true;
}
