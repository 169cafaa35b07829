/*
 * Finds the line starts and surrogate pairs of a UTF-16 text, and answers position queries from
 * those two sorted tables by binary search. The text becomes UTF-8 either as a whole in the
 * TextMap constructor or byte by byte through Utf8Stream, and both replace the same units.
 * encodedLength(), indexLines(), the constructor and encodeAt() each spell out that replacement
 * rule, so a change to one has to reach the others. The scanning functions compare eight units at
 * a time where SSE2 is present and finish with a plain loop, which has to accept exactly the same
 * units.
 */
#include "engine/check/textmap.h"

#include "support/utf8decode.h"

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace qx::engine {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool isHigh(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLow(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

/// Writes cp as UTF-8 at out (room for 4 bytes); returns the byte after it.
char *putCodePoint(char *out, uint32_t cp)
{
    // The number of bytes follows from the size of cp: U+00E9 is below 0x800 and gives 0xC3 (0xC0
    // | 3) and 0xA9 (0x80 | 0x29). Surrogates are not filtered here, so callers replace lone ones
    // first.
    if (cp < 0x80) {
        *out++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out++ = static_cast<char>(0xC0 | (cp >> 6));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (cp >> 12));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (cp >> 18));
        *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

uint32_t pairValue(char16_t high, char16_t low)
{
    // Both units must already be known to form a pair. 0xD83D and 0xDE00 give 0x10000 + (0x3D <<
    // 10) + 0x200 = 0x1F600.
    return 0x10000 + ((uint32_t(high) - 0xD800) << 10) + (uint32_t(low) - 0xDC00);
}

/// Bytes of text in UTF-8 as TextMap writes it (NUL and lone surrogates as U+FFFD).
size_t encodedLength(std::u16string_view text)
{
    // The constructor writes into a buffer of this size without checking bounds, so a count too
    // small here would let it write past the end.
    size_t bytes = 0;
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        const char16_t c = text[i];
        if (c < 0x80) {
            bytes += c == 0 ? 3 : 1;
        } else if (c < 0x800) {
            bytes += 2;
        } else if (isHigh(c) && i + 1 < n && isLow(text[i + 1])) {
            bytes += 4;
            ++i;
        } else {
            // Lone surrogates land here too: U+FFFD takes three bytes, like the other units from
            // 0x800 on.
            bytes += 3;
        }
    }
    return bytes;
}

} // namespace

size_t asciiRun(std::u16string_view text, size_t from, char16_t low)
{
    const size_t n = text.size();
    size_t i = from;
#ifdef __SSE2__
    // c - low < 0x80 - low, unsigned, as a signed compare of both sides shifted by 0x8000.
    const __m128i lowest = _mm_set1_epi16(static_cast<short>(low));
    // SSE2 compares 16-bit lanes only as signed numbers; flipping the top bit of both sides makes
    // the signed order match the unsigned one.
    const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
    const __m128i limit = _mm_set1_epi16(static_cast<short>((0x80 - low) ^ 0x8000));
    // The test i <= n comes first because n - i would wrap to a huge number if from lay past the
    // end.
    for (; i <= n && n - i >= 8; i += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text.data() + i));
        const __m128i shifted = _mm_xor_si128(_mm_sub_epi16(units, lowest), flip);
        // The mask holds two bits per unit, so the lowest clear bit divided by 2 is the index of
        // the first unit outside: clear bit 4 means unit 2 of the block.
        const auto inside = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi16(shifted, limit)));
        if (inside != 0xFFFF)
            return i + static_cast<size_t>(__builtin_ctz(~inside)) / 2 - from;
    }
#endif
    // The cast back to 16 bits makes units below low wrap to large values, so one compare tests
    // both ends: with low 0x20, a line feed becomes 0xFFEA and stops the run.
    while (i < n && static_cast<char16_t>(text[i] - low) < 0x80 - low)
        ++i;
    return i - from;
}

size_t plainTextRun(std::u16string_view text, size_t from, char16_t stop)
{
    const size_t n = text.size();
    size_t i = from;
#ifdef __SSE2__
    const __m128i space = _mm_set1_epi16(0x20);
    const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
    // The bound is 0x7F, not 0x80 as in asciiRun(), so a DEL character ends the run.
    const __m128i limit = _mm_set1_epi16(static_cast<short>((0x7F - 0x20) ^ 0x8000));
    const __m128i less = _mm_set1_epi16(static_cast<short>(stop));
    const __m128i amp = _mm_set1_epi16(u'&');
    for (; i <= n && n - i >= 8; i += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text.data() + i));
        const __m128i printable = _mm_cmplt_epi16(_mm_xor_si128(_mm_sub_epi16(units, space), flip), limit);
        const __m128i markup = _mm_or_si128(_mm_cmpeq_epi16(units, less), _mm_cmpeq_epi16(units, amp));
        const auto plain = static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(markup, printable)));
        if (plain != 0xFFFF)
            return i + static_cast<size_t>(__builtin_ctz(~plain)) / 2 - from;
    }
#endif
    while (i < n && text[i] >= 0x20 && text[i] < 0x7F && text[i] != stop && text[i] != u'&')
        ++i;
    return i - from;
}

size_t findUnit(std::u16string_view text, size_t from, char16_t c)
{
    const size_t n = text.size();
    size_t i = from;
#ifdef __SSE2__
    const __m128i wanted = _mm_set1_epi16(static_cast<short>(c));
    for (; i <= n && n - i >= 8; i += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text.data() + i));
        // The lowest set bit belongs to the first match in the block. The result is an offset into
        // text, not a length counted from from as in the two run functions.
        if (const auto hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(units, wanted))))
            return i + static_cast<size_t>(__builtin_ctz(hits)) / 2;
    }
#endif
    for (; i < n; ++i)
        if (text[i] == c)
            return i;
    return std::u16string_view::npos;
}

std::array<size_t, 2> countUnits(std::u16string_view text, char16_t a, char16_t b)
{
    const size_t n = text.size();
    size_t i = 0;
    std::array<size_t, 2> counts{};
#ifdef __SSE2__
    // Per lane counts of each unit, added up before a lane can overflow
    // (a bit count per block needs popcnt, which the baseline lacks).
    constexpr size_t kBlocksPerSum = 0x7FFF;
    const __m128i wantedA = _mm_set1_epi16(static_cast<short>(a));
    const __m128i wantedB = _mm_set1_epi16(static_cast<short>(b));
    while (n - i >= 8) {
        __m128i lanesA = _mm_setzero_si128(), lanesB = _mm_setzero_si128();
        // A block adds at most one to a lane, so 0x7FFF blocks still fit its 16 bits; the lanes
        // are then emptied into counts and start again from zero.
        for (size_t blocks = 0; blocks < kBlocksPerSum && n - i >= 8; ++blocks, i += 8) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text.data() + i));
            // A match compares as all ones, which is -1, so subtracting it adds one to the lane.
            lanesA = _mm_sub_epi16(lanesA, _mm_cmpeq_epi16(units, wantedA));
            lanesB = _mm_sub_epi16(lanesB, _mm_cmpeq_epi16(units, wantedB));
        }
        alignas(16) uint16_t sumA[8], sumB[8];
        _mm_store_si128(reinterpret_cast<__m128i *>(sumA), lanesA);
        _mm_store_si128(reinterpret_cast<__m128i *>(sumB), lanesB);
        for (int lane = 0; lane < 8; ++lane) {
            counts[0] += sumA[lane];
            counts[1] += sumB[lane];
        }
    }
#endif
    for (; i < n; ++i) {
        counts[0] += text[i] == a;
        counts[1] += text[i] == b;
    }
    return counts;
}

void TextMap::indexLines()
{
    const std::u16string_view text = text_;
    const size_t n = text.size();
    size_t extra = 0; // UTF-8 bytes past one per unit
    for (size_t i = 0; i < n; ++i) {
        i += asciiRun(text, i, 0x20); // nearly every character of a page
        if (i >= n)
            break;
        const char16_t c = text[i];
        if (c < 0x20) {
            // A CR directly before an LF adds no line start; the LF does, so CRLF ends one line
            // and the next starts after both units.
            if (c == u'\n' || (c == u'\r' && (i + 1 >= n || text[i + 1] != u'\n')))
                lineStarts_.push_back(static_cast<uint32_t>(i + 1));
            extra += c == 0 ? 2 : 0;
        } else if (isHigh(c) && i + 1 < n && isLow(text[i + 1])) {
            astral_.push_back(static_cast<uint32_t>(i));
            extra += 2; // four bytes for two units
            ++i;
        } else {
            extra += c < 0x800 ? 1 : 2;
        }
    }
    // For "a", U+00E9 and U+1F600 there are 4 units and 1 + 2 extra bytes, which makes 7.
    utf8Length_ = n + extra;
}

// Only a view of text is kept, so the caller's characters must outlive the map.
TextMap::TextMap(std::u16string_view text, bool utf8)
    : text_(text)
{
    lineStarts_.reserve(text.size() / 32 + 1);
    // The first line is there even for an empty text; position() relies on the table never being
    // empty.
    lineStarts_.push_back(0);
    if (!utf8) {
        indexLines();
        return;
    }
    utf8_.resize(encodedLength(text));
    char *out = utf8_.data();
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        const char16_t c = text[i];
        if (c < 0x80) {
            if (c == u'\n' || (c == u'\r' && (i + 1 >= n || text[i + 1] != u'\n')))
                lineStarts_.push_back(static_cast<uint32_t>(i + 1));
            if (c == 0)
                out = putCodePoint(out, kReplacement);
            else
                *out++ = static_cast<char>(c);
            continue;
        }
        if (isHigh(c) && i + 1 < n && isLow(text[i + 1])) {
            astral_.push_back(static_cast<uint32_t>(i));
            out = putCodePoint(out, pairValue(c, text[i + 1]));
            ++i;
            continue;
        }
        out = putCodePoint(out, (isHigh(c) || isLow(c)) ? kReplacement : c);
    }
    utf8_.resize(static_cast<size_t>(out - utf8_.data()));
    utf8Length_ = utf8_.size();
}

int Utf8Stream::encodeAt(size_t unit, char *out, size_t *units) const
{
    // Reads text_[unit] unchecked: callers make sure that unit lies before the end.
    const char16_t c = text_[unit];
    *units = 1;
    uint32_t cp = c;
    if (c == 0) {
        cp = kReplacement;
    } else if (isHigh(c) && unit + 1 < text_.size() && isLow(text_[unit + 1])) {
        cp = pairValue(c, text_[unit + 1]);
        *units = 2;
    } else if (isHigh(c) || isLow(c)) {
        cp = kReplacement;
    }
    return static_cast<int>(putCodePoint(out, cp) - out);
}

int Utf8Stream::getEncoded()
{
    char bytes[4];
    size_t units = 1;
    // The character is encoded anew for each of its bytes, so byte_ is the only state between
    // calls. U+20AC gives 0xE2, 0x82 and 0xAC over three calls, and only the last one moves unit_
    // on.
    const int count = encodeAt(unit_, bytes, &units);
    const int at = byte_++;
    if (byte_ == count) {
        unit_ += units;
        byte_ = 0;
    }
    // Without the cast, bytes from 0x80 on could come out negative, as kEnd is.
    return static_cast<unsigned char>(bytes[at]);
}

void Utf8Stream::unget()
{
    if (byte_ > 0) {
        --byte_;
        return;
    }
    if (unit_ == 0)
        return;
    // A low surrogate right after a high one always ends a pair.
    size_t previous = unit_ - 1;
    if (previous > 0 && isLow(text_[previous]) && isHigh(text_[previous - 1]))
        --previous;
    char bytes[4];
    size_t units = 1;
    const int count = encodeAt(previous, bytes, &units);
    unit_ = previous;
    // Leaves the last byte of the previous character to be read next: after U+00E9, byte_ becomes
    // 1 and get() returns 0xA9 again. For plain ASCII it becomes 0, which the short path of get()
    // needs.
    byte_ = count - 1;
}

TextPosition TextMap::position(size_t offset) const
{
    offset = std::min(offset, text_.size());
    auto it = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
    const size_t index = static_cast<size_t>(it - lineStarts_.begin()) - 1;
    return {static_cast<int>(index + 1), static_cast<int>(offset - lineStarts_[index] + 1)};
}

size_t TextMap::lineStart(int line) const
{
    if (line < 1 || static_cast<size_t>(line) > lineStarts_.size())
        return npos;
    return lineStarts_[line - 1];
}

size_t TextMap::offsetOfTidyPosition(int line, int column) const
{
    const size_t start = lineStart(line);
    if (start == npos)
        return npos;
    // As line is 1-based, lineStarts_[line] is the start of the line after it.
    size_t end = static_cast<size_t>(line) < lineStarts_.size() ? lineStarts_[line] : text_.size();
    while (end > start && (text_[end - 1] == u'\n' || text_[end - 1] == u'\r'))
        --end; // a column past the line's text stands on its line break
    // The loop below compares with offset as it grows, so a pair reached only through earlier
    // shifts counts too: in a line of two pairs and an "x", column 3 starts as offset 2, then
    // moves to 3 and to 4, where the "x" stands.
    size_t offset = start + static_cast<size_t>(std::max(column, 1) - 1);
    // Each surrogate pair before the column adds one unit that libtidy counted once.
    for (auto it = std::lower_bound(astral_.begin(), astral_.end(), start);
         it != astral_.end() && *it < offset && *it < end; ++it)
        ++offset;
    return std::min(offset, end);
}

void appendUtf8(std::string &out, std::u16string_view text)
{
    const size_t old = out.size();
    // Three bytes per unit is the worst case, since a pair takes four for two units; the final
    // resize cuts off what was not used.
    out.resize(old + text.size() * 3);
    char *at = out.data() + old;
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        const char16_t c = text[i];
        if (isHigh(c) && i + 1 < n && isLow(text[i + 1])) {
            at = putCodePoint(at, pairValue(c, text[i + 1]));
            ++i;
        } else {
            // Unlike TextMap, this keeps NUL as a single zero byte.
            at = putCodePoint(at, (isHigh(c) || isLow(c)) ? kReplacement : c);
        }
    }
    out.resize(static_cast<size_t>(at - out.data()));
}

std::u16string utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        const auto *p = reinterpret_cast<const uint8_t *>(text.data()) + i;
        char32_t cp = 0;
        const int length = qx::support::decodeUtf8(p, p + (n - i), cp);
        if (length == 0) {
            out.push_back(kReplacement);
            // Only one byte is skipped after a failed decode, so a valid character right behind it
            // is still read.
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            // The reverse of pairValue(): the upper ten bits of the remainder go to the high unit,
            // the lower ten to the low one.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += static_cast<size_t>(length);
    }
    return out;
}

} // namespace qx::engine
