/*
 * UTF-8 validation, the document encoding check, the XML character tables
 * and the UTF-16 to UTF-8 conversion into caller buffers.
 *
 * The validator is on the road of every document opened, so it runs over
 * ASCII 16 bytes at a time and uses a table per lead byte for the rest.
 */
#include "support/jyxunicode.h"

#include <QFile>
#include <array>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif
#include <cstring>
#include <new>

using jyxunicode_detail::allowedCharacterRanges;

// ---- UTF-8 validation ----

namespace {

// One row per class of lead byte: how long its sequence is, which range its
// second byte must be in, and the exact messages for a short sequence and for
// each wrong following byte (the later bytes must be 80-BF).
struct Utf8LeadRule {
    uint8_t firstLead, lastLead;
    int length;
    uint8_t secondLow, secondHigh;
    const char *missing;
    const char *wrong[3]; // 2nd, 3rd, 4th byte
};

constexpr Utf8LeadRule kUtf8Rules[] = {
    {0xC2, 0xDF, 2, 0x80, 0xBF,
     "After a first byte between C2 and DF, expecting a 2nd byte.",
     {"After a first byte between C2 and DF, expecting a 2nd byte between 80 and BF", nullptr, nullptr}},
    {0xE0, 0xE0, 3, 0xA0, 0xBF,
     "After a first byte of E0, expecting two following bytes.",
     {"After a first byte of E0, expecting a 2nd byte between A0 and BF.",
      "After a first byte of E0, expecting a 3nd byte between 80 and BF.", nullptr}},
    {0xE1, 0xEC, 3, 0x80, 0xBF,
     "After a first byte between E1 and EC, expecting two following bytes.",
     {"After a first byte between E1 and EC, expecting the 2nd byte between 80 and BF.",
      "After a first byte between E1 and EC, expecting the 3rd byte between 80 and BF.", nullptr}},
    {0xED, 0xED, 3, 0x80, 0x9F,
     "After a first byte of ED, expecting two following bytes.",
     {"After a first byte of ED, expecting 2nd byte between 80 and 9F.",
      "After a first byte of ED, expecting 3rd byte between 80 and BF.", nullptr}},
    {0xEE, 0xEF, 3, 0x80, 0xBF,
     "After a first byte between EE and EF, two following bytes.",
     {"After a first byte between EE and EF, expecting 2nd byte between 80 and BF.",
      "After a first byte between EE and EF, expecting 3rd byte between 80 and BF.", nullptr}},
    {0xF0, 0xF0, 4, 0x90, 0xBF,
     "After a first byte of F0, expecting three following bytes.",
     {"After a first byte of F0, expecting 2nd byte between 90 and BF.",
      "After a first byte of F0, expecting 3rd byte between 80 and BF.",
      "After a first byte of F0, expecting 4th byte between 80 and BF."}},
    {0xF1, 0xF3, 4, 0x80, 0xBF,
     "After a first byte of F1, F2, or F3, expecting three following bytes.",
     {"After a first byte of F1, F2, or F3, expecting a 2nd byte between 80 and BF.",
      "After a first byte of F1, F2, or F3, expecting a 3rd byte between 80 and BF.",
      "After a first byte of F1, F2, or F3, expecting a 4th byte between 80 and BF."}},
    {0xF4, 0xF4, 4, 0x80, 0x8F,
     "After a first byte of F4, expecting three following bytes.",
     {"After a first byte of F4, expecting 2nd byte between 80 and 8F.",
      "After a first byte of F4, expecting 3rd byte between 80 and BF.",
      "After a first byte of F4, expecting 4th byte between 80 and BF."}},
};

constexpr const char *kUtf8BadFirstByte = "Expecting bytes in the following ranges: 00..7F C2..F4.";

// Rule index per byte value; -1 for bytes that cannot start a sequence
// (ASCII is handled before the lookup).
constexpr std::array<int8_t, 256> makeLeadIndex()
{
    std::array<int8_t, 256> index{};
    for (auto &v : index)
        v = -1;
    for (int r = 0; r < int(std::size(kUtf8Rules)); ++r)
        for (int b = kUtf8Rules[r].firstLead; b <= kUtf8Rules[r].lastLead; ++b)
            index[size_t(b)] = int8_t(r);
    return index;
}
constexpr std::array<int8_t, 256> kLeadIndex = makeLeadIndex();

inline bool isAsciiBlock(const uint8_t *p)
{
    uint64_t a, b;
    std::memcpy(&a, p, 8);
    std::memcpy(&b, p + 8, 8);
    return ((a | b) & 0x8080808080808080ull) == 0;
}

size_t reportUtf8(size_t offset, const char *text, int byte, const char **message, int *byteNumber)
{
    if (message)
        *message = text;
    if (byteNumber)
        *byteNumber = byte;
    return offset;
}

// The first sequence boundary at or before pos that a scan may start from,
// when everything before pos is known to be well formed apart from a
// sequence cut by pos: the first byte in [pos - 3, pos] that is not a
// continuation byte.
size_t boundaryBefore(const uint8_t *p, size_t pos)
{
    size_t q = pos >= 3 ? pos - 3 : 0;
    while (q < pos && (p[q] & 0xC0) == 0x80)
        ++q;
    return q;
}

#if defined(__x86_64__) || defined(__i386__)
#define QX_UTF8_AVX2 1

// Keiser and Lemire's lookup validation ("Validating UTF-8 in less than one
// instruction per byte"): three 16-entry tables classify each byte pair by
// the high nibble of the first byte, its low nibble and the high nibble of
// the second; any bit left after and-ing the three is an error. A second
// check asks for the continuation bytes of 3- and 4-byte sequences. It only
// answers "well formed or not" per block: the exact place and message come
// from the scalar walk.
namespace avx2 {

constexpr uint8_t TOO_SHORT = 1 << 0;
constexpr uint8_t TOO_LONG = 1 << 1;
constexpr uint8_t OVERLONG_3 = 1 << 2;
constexpr uint8_t TOO_LARGE = 1 << 3;
constexpr uint8_t SURROGATE = 1 << 4;
constexpr uint8_t OVERLONG_2 = 1 << 5;
constexpr uint8_t TOO_LARGE_1000 = 1 << 6;
constexpr uint8_t OVERLONG_4 = 1 << 6;
constexpr uint8_t TWO_CONTS = 1 << 7;
constexpr uint8_t CARRY = TOO_SHORT | TOO_LONG | TWO_CONTS;

#define QX_TABLE16(...) _mm256_setr_epi8(__VA_ARGS__, __VA_ARGS__)

__attribute__((target("avx2"))) inline __m256i prevBytes(__m256i input, __m256i previous, int n)
{
    const __m256i carried = _mm256_permute2x128_si256(previous, input, 0x21);
    switch (n) {
    case 1:
        return _mm256_alignr_epi8(input, carried, 15);
    case 2:
        return _mm256_alignr_epi8(input, carried, 14);
    default:
        return _mm256_alignr_epi8(input, carried, 13);
    }
}

__attribute__((target("avx2"))) inline __m256i highNibbles(__m256i v)
{
    return _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(0x0F));
}

__attribute__((target("avx2"))) inline __m256i blockErrors(__m256i input, __m256i previous)
{
    const __m256i prev1 = prevBytes(input, previous, 1);
    const __m256i byte1High = _mm256_shuffle_epi8(
        QX_TABLE16(char(TOO_LONG), char(TOO_LONG), char(TOO_LONG), char(TOO_LONG), char(TOO_LONG),
                   char(TOO_LONG), char(TOO_LONG), char(TOO_LONG), char(TWO_CONTS), char(TWO_CONTS),
                   char(TWO_CONTS), char(TWO_CONTS), char(TOO_SHORT | OVERLONG_2), char(TOO_SHORT),
                   char(TOO_SHORT | OVERLONG_3 | SURROGATE),
                   char(TOO_SHORT | TOO_LARGE | TOO_LARGE_1000 | OVERLONG_4)),
        highNibbles(prev1));
    const __m256i byte1Low = _mm256_shuffle_epi8(
        QX_TABLE16(char(CARRY | OVERLONG_3 | OVERLONG_2 | OVERLONG_4), char(CARRY | OVERLONG_2), char(CARRY),
                   char(CARRY), char(CARRY | TOO_LARGE), char(CARRY | TOO_LARGE | TOO_LARGE_1000),
                   char(CARRY | TOO_LARGE | TOO_LARGE_1000), char(CARRY | TOO_LARGE | TOO_LARGE_1000),
                   char(CARRY | TOO_LARGE | TOO_LARGE_1000), char(CARRY | TOO_LARGE | TOO_LARGE_1000),
                   char(CARRY | TOO_LARGE | TOO_LARGE_1000), char(CARRY | TOO_LARGE | TOO_LARGE_1000),
                   char(CARRY | TOO_LARGE | TOO_LARGE_1000),
                   char(CARRY | TOO_LARGE | TOO_LARGE_1000 | SURROGATE),
                   char(CARRY | TOO_LARGE | TOO_LARGE_1000), char(CARRY | TOO_LARGE | TOO_LARGE_1000)),
        _mm256_and_si256(prev1, _mm256_set1_epi8(0x0F)));
    const __m256i byte2High = _mm256_shuffle_epi8(
        QX_TABLE16(char(TOO_SHORT), char(TOO_SHORT), char(TOO_SHORT), char(TOO_SHORT), char(TOO_SHORT),
                   char(TOO_SHORT), char(TOO_SHORT), char(TOO_SHORT),
                   char(TOO_LONG | OVERLONG_2 | TWO_CONTS | OVERLONG_3 | TOO_LARGE_1000 | OVERLONG_4),
                   char(TOO_LONG | OVERLONG_2 | TWO_CONTS | OVERLONG_3 | TOO_LARGE),
                   char(TOO_LONG | OVERLONG_2 | TWO_CONTS | SURROGATE | TOO_LARGE),
                   char(TOO_LONG | OVERLONG_2 | TWO_CONTS | SURROGATE | TOO_LARGE), char(TOO_SHORT),
                   char(TOO_SHORT), char(TOO_SHORT), char(TOO_SHORT)),
        highNibbles(input));
    const __m256i special = _mm256_and_si256(_mm256_and_si256(byte1High, byte1Low), byte2High);

    // Bytes 3 and 4 of a sequence must be continuations (and nothing else).
    const __m256i third = _mm256_subs_epu8(prevBytes(input, previous, 2), _mm256_set1_epi8(char(0xE0 - 0x80)));
    const __m256i fourth = _mm256_subs_epu8(prevBytes(input, previous, 3), _mm256_set1_epi8(char(0xF0 - 0x80)));
    const __m256i must23 = _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(char(0x80)));
    return _mm256_xor_si256(must23, special);
}

// Nonzero where the block ends inside a sequence.
__attribute__((target("avx2"))) inline __m256i incompleteAtEnd(__m256i input)
{
    const __m256i maxValue = _mm256_setr_epi8(
        char(255), char(255), char(255), char(255), char(255), char(255), char(255), char(255), char(255), char(255),
        char(255), char(255), char(255), char(255), char(255), char(255), char(255), char(255), char(255), char(255),
        char(255), char(255), char(255), char(255), char(255), char(255), char(255), char(255), char(255),
        char(0xF0 - 1), char(0xE0 - 1), char(0xC0 - 1));
    return _mm256_subs_epu8(input, maxValue);
}

// The start of the first 64-byte chunk in which the data is not well formed
// (counting a sequence cut at the chunk's start), or the end of the last
// whole chunk when all are well formed.
__attribute__((target("avx2"))) size_t firstSuspectChunk(const uint8_t *p, size_t n)
{
    __m256i previous = _mm256_setzero_si256();
    __m256i prevIncomplete = _mm256_setzero_si256();
    size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + i + 32));
        __m256i errors;
        if (_mm256_movemask_epi8(_mm256_or_si256(a, b)) == 0) {
            errors = prevIncomplete;
            prevIncomplete = _mm256_setzero_si256();
        } else {
            errors = _mm256_or_si256(blockErrors(a, previous), blockErrors(b, a));
            prevIncomplete = incompleteAtEnd(b);
        }
        if (!_mm256_testz_si256(errors, errors))
            return i;
        previous = b;
    }
    return i;
}

#undef QX_TABLE16

} // namespace avx2

bool hasAvx2()
{
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}
#endif

} // namespace

namespace jyxunicode_detail {

size_t validateUtf8Scalar(const uint8_t *p, size_t byteCount, size_t from, const char **message, int *byteNumber)
{
    size_t i = from;
    while (i < byteCount) {
        while (i + 16 <= byteCount && isAsciiBlock(p + i))
            i += 16;
        if (i >= byteCount)
            break;
        const uint8_t lead = p[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        const int r = kLeadIndex[lead];
        if (r < 0)
            return reportUtf8(i, kUtf8BadFirstByte, 1, message, byteNumber);
        const Utf8LeadRule &rule = kUtf8Rules[r];
        if (byteCount - i < size_t(rule.length))
            return reportUtf8(i, rule.missing, 1, message, byteNumber);
        const uint8_t second = p[i + 1];
        if (second < rule.secondLow || second > rule.secondHigh)
            return reportUtf8(i, rule.wrong[0], 2, message, byteNumber);
        for (int k = 2; k < rule.length; ++k) {
            if ((p[i + size_t(k)] & 0xC0) != 0x80)
                return reportUtf8(i, rule.wrong[k - 1], k + 1, message, byteNumber);
        }
        i += size_t(rule.length);
    }
    return 0;
}

} // namespace jyxunicode_detail

size_t validateUtf8(const void *data, size_t byteCount, const char **message, int *byteNumber)
{
    if (message)
        *message = nullptr;
    if (byteNumber)
        *byteNumber = 0;
    const auto *p = static_cast<const uint8_t *>(data);
    if (!p)
        return 0;
    size_t from = 0;
#ifdef QX_UTF8_AVX2
    // The vector pass finds the first suspect chunk; the scalar walk from the
    // sequence boundary before it gives the exact place and message (and
    // checks the tail).
    if (hasAvx2())
        from = boundaryBefore(p, avx2::firstSuspectChunk(p, byteCount));
#endif
    return jyxunicode_detail::validateUtf8Scalar(p, byteCount, from, message, byteNumber);
}

// ---- XML character tables ----

namespace {

struct CharacterClassTables {
    std::array<bool, 0x800> allowed{};
    std::array<bool, 128> control{};

    CharacterClassTables()
    {
        for (const CodePointRange *r = allowedCharacterRanges; r->first != 0; ++r) {
            if (r->first >= allowed.size())
                break;
            for (uint32_t cp = r->first; cp <= r->last && cp < allowed.size(); ++cp)
                allowed[cp] = true;
        }
        for (uint32_t cp = 0; cp < 0x20; ++cp)
            control[cp] = true;
        control[0x7F] = true;
        control[0x09] = control[0x0A] = control[0x0C] = false;
    }
};

const CharacterClassTables &tables()
{
    static const CharacterClassTables t;
    return t;
}

} // namespace

void initCharacterClassTables()
{
    (void)tables();
}

bool isAllowedCodePoint(uint32_t codePoint)
{
    for (const CodePointRange *r = allowedCharacterRanges; r->first != 0; ++r) {
        if (r->last >= codePoint)
            return r->first <= codePoint;
    }
    return false;
}

bool isAllowedXmlCodePoint(uint32_t codePoint)
{
    if (codePoint < 0x800)
        return tables().allowed[codePoint];
    return isAllowedCodePoint(codePoint);
}

bool isControlCodePoint(uint32_t codePoint)
{
    return codePoint < 128 && tables().control[codePoint];
}

namespace {

bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

bool keepsBmpUnit(char16_t u)
{
    if (u < 0xD800)
        return isAllowedXmlCodePoint(u);
    // From U+E000: noncharacters go, the rest by the ranges.
    if ((u >= 0xFDD0 && u <= 0xFDEF) || u == 0xFFFE || u == 0xFFFF)
        return false;
    return isAllowedCodePoint(u);
}

uint32_t replaceInvalidXmlPass(char16_t *text, size_t length)
{
    uint32_t count = 0;
    for (size_t i = 0; i < length; ++i) {
        const char16_t u = text[i];
        if (isHighSurrogate(u) && i + 1 < length && isLowSurrogate(text[i + 1])) {
            ++i; // a correct pair is kept whole
            continue;
        }
        const bool surrogate = u >= 0xD800 && u <= 0xDFFF;
        if (surrogate || !keepsBmpUnit(u)) {
            text[i] = u'?';
            ++count;
        }
    }
    return count;
}

} // namespace

uint32_t replaceInvalidXmlCharacters(char16_t *text, size_t length)
{
    if (!text)
        return 0;
    uint32_t count = replaceInvalidXmlPass(text, length);
    if (count > 0)
        count += replaceInvalidXmlPass(text, length);
    return count;
}

void replaceInvalidXmlCharacters(StrStoreW &text, uint32_t *count)
{
    const uint32_t n = replaceInvalidXmlCharacters(text.getBuffer(), text.getStringLength());
    if (count)
        *count = n;
}

bool findFirstSpace(const char16_t *text, size_t length, size_t *position)
{
    if (!text)
        return false;
    const size_t n = length < 1024 ? length : 1024;
    for (size_t i = 0; i < n; ++i) {
        if (text[i] == u' ') {
            if (position)
                *position = i;
            return true;
        }
    }
    return false;
}

// ---- UTF-16 to UTF-8 into caller buffers ----

namespace {

// Writes the UTF-8 of n units to out (room for 3 bytes per unit is enough);
// an unpaired surrogate becomes U+FFFD. Returns the bytes written.
size_t utf16ToUtf8(const char16_t *src, size_t n, char *out)
{
    auto *o = reinterpret_cast<uint8_t *>(out);
    const uint8_t *start = o;
    for (size_t i = 0; i < n; ++i) {
        uint32_t c = src[i];
        if (c < 0x80) {
            *o++ = uint8_t(c);
            continue;
        }
        if (c < 0x800) {
            *o++ = uint8_t(0xC0 | (c >> 6));
            *o++ = uint8_t(0x80 | (c & 0x3F));
            continue;
        }
        if (c >= 0xD800 && c <= 0xDFFF) {
            if (c <= 0xDBFF && i + 1 < n && isLowSurrogate(src[i + 1])) {
                c = 0x10000 + ((c - 0xD800) << 10) + (src[i + 1] - 0xDC00u);
                ++i;
                *o++ = uint8_t(0xF0 | (c >> 18));
                *o++ = uint8_t(0x80 | ((c >> 12) & 0x3F));
                *o++ = uint8_t(0x80 | ((c >> 6) & 0x3F));
                *o++ = uint8_t(0x80 | (c & 0x3F));
                continue;
            }
            c = 0xFFFD;
        }
        *o++ = uint8_t(0xE0 | (c >> 12));
        *o++ = uint8_t(0x80 | ((c >> 6) & 0x3F));
        *o++ = uint8_t(0x80 | (c & 0x3F));
    }
    return size_t(o - start);
}

} // namespace

int StrStoreW::convertUnicodeToUtf8(const char16_t *source, char **buffer, uint32_t *bufferSize, int length,
                                    uint32_t flags)
{
    if (!source)
        return -1;
    const size_t n = length < 0 ? std::char_traits<char16_t>::length(source) : size_t(length);
    const uint64_t needed = 4 * uint64_t(n) + 1;
    if (!*buffer || *bufferSize < needed) {
        const uint64_t size = (flags & 1) ? needed : needed + 1024;
        char *block = size <= UINT32_MAX ? new (std::nothrow) char[size] : nullptr;
        if (!block)
            throw JyxException(u"StrStoreW::convertUnicodeToUtf8(): new char[] failed");
        delete[] *buffer;
        *buffer = block;
        *bufferSize = uint32_t(size);
    }
    const size_t written = utf16ToUtf8(source, n, *buffer);
    (*buffer)[written] = '\0';
    return int(written + 1);
}

int convertStoreToUtf8(const StrStoreW &source, char **buffer, uint32_t *bufferSize, uint32_t flags)
{
    return StrStoreW::convertUnicodeToUtf8(source.getString(), buffer, bufferSize,
                                           int(source.getStringLength()), flags);
}

// ---- document encoding check ----

namespace JyxUnicode {

namespace {

constexpr char16_t kNulBytesFound[] = u"The document contains one or more NULL bytes.";
constexpr char16_t kUtf8ProblemPrefix[] = u"UTF-8 encoding problem found. ";
constexpr char16_t kBadBytesAt[] = u"Found bad byte(s) at position ";
constexpr char16_t kEncodingProblem[] = u"There appears to be a problem with this document's encoding.";
constexpr char16_t kLooksGzipped[] = u" It looks like this document is gzipped (is it gzipped twice?).";

// Single-byte code pages whose documents may not hold NUL bytes (0 is the
// system's ANSI code page).
bool isCheckedSingleByteCodePage(int32_t cp)
{
    return cp == 0 || (cp >= 1251 && cp <= 1258) || cp == 20127 || (cp >= 28591 && cp <= 28601) ||
           (cp >= 28603 && cp <= 28606);
}

// The inner check: true when a problem was found; the error text (when the
// check has one) goes to text.
bool findEncodingProblem(CheckEncodingArgsClass &args, const QByteArray &data, StrStoreW &text)
{
    if (isCheckedSingleByteCodePage(args.codePage)) {
        if (!data.contains('\0'))
            return false;
        text.setString(kNulBytesFound);
        args.resultFlags |= CheckEncodingArgsClass::kFoundNulBytes;
        return true;
    }
    if (args.codePage != 65001)
        return false;
    const char *message = nullptr;
    const size_t offset = validateUtf8(data.constData(), size_t(data.size()), &message, nullptr);
    if (!message)
        return false;
    if (!(args.options & CheckEncodingArgsClass::kNoUtf8Prefix))
        text.append(kUtf8ProblemPrefix);
    text.append(kBadBytesAt);
    text.append(StrStoreW(uint32_t(offset)));
    text.append(u". ");
    text += message;
    return true;
}

} // namespace

CheckEncodingArgsClass::CheckEncodingArgsClass() : errors(0) {}
CheckEncodingArgsClass::~CheckEncodingArgsClass() = default;

QByteArray CheckEncodingArgsClass::data()
{
    if (dataPointer)
        return QByteArray::fromRawData(dataPointer, qsizetype(dataLength));
    if (callerStream)
        return *callerStream;
    if (!m_ownedStream) {
        m_ownedStream = std::make_unique<QByteArray>();
        QFile file(fileName.toQString());
        if (!fileName.isEmpty() && file.open(QIODevice::ReadOnly))
            *m_ownedStream = file.readAll();
    }
    return *m_ownedStream;
}

int checkDocumentEncoding(CheckEncodingArgsClass &args)
{
    args.resultFlags = 0;
    args.errors.clear();
    const QByteArray data = args.data();
    StrStoreW inner;
    if (!findEncodingProblem(args, data, inner))
        return 1;

    StrStoreW finding;
    if (data.size() > 1 && uint8_t(data[0]) == 0x1F && uint8_t(data[1]) == 0x8B) {
        finding.setString(kEncodingProblem);
        finding.append(kLooksGzipped);
    } else if (!inner.isEmpty()) {
        finding = inner;
    } else {
        finding.setString(kEncodingProblem);
    }
    args.errors.setError(0, finding.getString());
    return 0;
}

} // namespace JyxUnicode
