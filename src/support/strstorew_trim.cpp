/*
 * StrStoreW in-place edits: white space, case, character filters, cutting
 * and copying parts. Filters and cuts never lengthen the text, so they work
 * in the buffer itself.
 */
#include "support/strstorew.h"

#include "support/charclass.h"
#include "support/textcompare.h"
#include "support/textcut.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace qx::support;

namespace {

// Edits mostly happen in the buffer the text already has: a write index follows the read index, or
// a part is moved, and then length and the terminating NUL are set together. In the filters the
// write index never passes the read index, which lets one buffer serve both. A trim of leading
// white space rebuilds the text instead. The methods that copy parts rest on getSubString and
// getSubStringByLength, and the excerpt is put together in a local store before it reaches its
// target.
constexpr char16_t kEllipsis[] = u"...";
// Must stay the number of units in kEllipsis without its NUL, since the copies in
// shortenWithEllipsis take their size from it.
constexpr size_t kEllipsisLength = 3;
constexpr char16_t kExcerptOpen[] = u" [[[ ";
constexpr char16_t kExcerptClose[] = u" ]]] ";
// Units of text shown on each side of the marked span.
constexpr int kExcerptContext = 40;
constexpr char16_t kQuote = u'"';

bool isSpaceOrBar(char16_t c) { return c == u' ' || c == u'|'; }

// U+00C0-U+017F: Latin letters kept even where the class table disagrees.
bool isLatinExtra(char16_t c) { return c >= 0xC0 && c <= 0x17F; }

} // namespace

// ---- white space ----

void StrStoreW::trim(int mode)
{
    // The end goes first, so the rebuild below copies less and a text of nothing but white space
    // is already empty here. Any mode but kTrimLeading trims both ends.
    if (mode != kTrimLeading)
        trimRight();
    uint32_t lead = 0;
    while (lead < length && isCWhiteSpace(buffer[lead]))
        ++lead;
    if (lead == 0)
        return;
    // Leading white space gone: the text is rebuilt with exact capacity.
    StrStoreW_NoPreAlloc rebuilt;
    rebuilt.setStringAndStringLength_NoTerminatingNull(buffer + lead, length - lead);
    swap(rebuilt);
}

// Takes the modes of trim but removes ASCII white space only, moves the text within the buffer and
// tells whether anything went.
bool StrStoreW::trimAsciiWhiteSpace(int mode)
{
    const bool trailing = mode != kTrimLeading && trimRightAscii();
    uint32_t lead = 0;
    while (lead < length && isAsciiWhiteSpace(buffer[lead]))
        ++lead;
    if (lead) {
        std::memmove(buffer, buffer + lead, (length - lead) * sizeof(char16_t));
        length -= lead;
        buffer[length] = 0;
    }
    return trailing || lead;
}

void StrStoreW::trimRight()
{
    uint32_t n = length;
    while (n > 0 && isCWhiteSpace(buffer[n - 1]))
        --n;
    if (n != length) {
        length = n;
        buffer[n] = 0;
    }
}

bool StrStoreW::trimRightAscii()
{
    uint32_t n = length;
    while (n > 0 && isAsciiWhiteSpace(buffer[n - 1]))
        --n;
    if (n == length)
        return false;
    length = n;
    buffer[n] = 0;
    return true;
}

// Trims both ends, then collapses only if two ASCII white space units stand side by side, so text
// without such a pair is not rewritten.
StrStoreW &StrStoreW::normalizeWhiteSpace()
{
    if (isEmpty())
        return *this;
    if (isAsciiWhiteSpace(buffer[0]))
        trim(kTrimLeading);
    if (length && isAsciiWhiteSpace(buffer[length - 1]))
        trimRight();
    if (isEmpty())
        return *this;
    for (uint32_t i = 1; i < length; ++i) {
        if (isAsciiWhiteSpace(buffer[i - 1]) && isAsciiWhiteSpace(buffer[i]))
            return collapseAsciiWhiteSpace();
    }
    return *this;
}

// Each run becomes one space, and so does a single tab or line break between words. For "a", two
// tabs and "b", w ends at 3 of 4.
StrStoreW &StrStoreW::collapseAsciiWhiteSpace()
{
    uint32_t w = 0;
    bool inRun = false;
    for (uint32_t i = 0; i < length; ++i) {
        const bool space = isAsciiWhiteSpace(buffer[i]);
        if (!space)
            buffer[w++] = buffer[i];
        else if (!inRun)
            buffer[w++] = u' ';
        inRun = space;
    }
    if (w != length) {
        length = w;
        buffer[w] = 0;
    }
    return *this;
}

// Runs become one space, or vanish with kCollapseRemove. With kCollapseKeepQuoted, parts in single
// or double quotes keep their white space; a quote of the other kind inside such a part does not
// end it.
void StrStoreW::collapseWhiteSpace(uint32_t options)
{
    const bool keepQuoted = options & kCollapseKeepQuoted;
    const bool remove = options & kCollapseRemove;
    uint32_t w = 0;
    for (uint32_t i = 0; i < length;) {
        const char16_t c = buffer[i];
        if (keepQuoted && (c == u'"' || c == u'\'')) {
            // Copy the quoted part whole, quotes included.
            uint32_t end = i + 1;
            while (end < length && buffer[end] != c)
                ++end;
            // Takes in the closing quote. An unclosed part runs to the end of the text, and min
            // keeps end from passing it.
            end = std::min(end + 1, length);
            std::memmove(buffer + w, buffer + i, (end - i) * sizeof(char16_t));
            w += end - i;
            i = end;
            continue;
        }
        if (!isCWhiteSpace(c)) {
            buffer[w++] = buffer[i++];
            continue;
        }
        while (i < length && isCWhiteSpace(buffer[i]))
            ++i;
        if (!remove)
            buffer[w++] = u' ';
    }
    if (w != length) {
        length = w;
        buffer[w] = 0;
    }
}

// Gives 0 for a text that is empty or all white space.
char16_t StrStoreW::getLastNonWhiteSpaceChar() const noexcept
{
    for (uint32_t n = length; n > 0; --n)
        if (!isCWhiteSpace(buffer[n - 1]))
            return buffer[n - 1];
    return 0;
}

// ---- case ----

// ASCII letters are told and mapped here; only the rest asks the Unicode
// tables (most text of a document is ASCII).
int StrStoreW::toLowerCase() noexcept
{
    int count = 0;
    for (uint32_t i = 0; i < length; ++i) {
        const char16_t c = buffer[i];
        if (c < 0x80) {
            if (c >= u'A' && c <= u'Z') {
                buffer[i] = char16_t(c + 0x20);
                ++count;
            }
            continue;
        }
        // The result counts the upper-case letters met, so it is told from the class of the unit
        // before the mapping.
        if (isUpperCase(c))
            ++count;
        buffer[i] = qx::support::toLowerCase(c);
    }
    return count;
}

int StrStoreW::toUpperCase() noexcept
{
    int count = 0;
    for (uint32_t i = 0; i < length; ++i) {
        const char16_t c = buffer[i];
        if (c < 0x80) {
            if (c >= u'a' && c <= u'z') {
                buffer[i] = char16_t(c - 0x20);
                ++count;
            }
            continue;
        }
        if (isLowerCase(c))
            ++count;
        buffer[i] = qx::support::toUpperCase(c);
    }
    return count;
}

int StrStoreW::invertCase() noexcept
{
    int count = 0;
    for (uint32_t i = 0; i < length; ++i) {
        const char16_t c = buffer[i];
        if (c < 0x80) {
            if (isAsciiLetter(c)) {
                // The two cases of an ASCII letter differ only in bit 0x20: 'A' 0x41 becomes 'a'
                // 0x61 and the other way round.
                buffer[i] = char16_t(c ^ 0x20);
                ++count;
            }
            continue;
        }
        const char16_t swapped = isUpperCase(c)   ? qx::support::toLowerCase(c)
                                 : isLowerCase(c) ? qx::support::toUpperCase(c)
                                                  : c;
        // A unit without a counterpart maps to itself and must not count as changed.
        if (swapped != c) {
            buffer[i] = swapped;
            ++count;
        }
    }
    return count;
}

// A word that begins with a letter gets that letter in upper case and the rest in lower case; a
// word that begins otherwise stays as it is. "3D MODEL" becomes "3D Model".
StrStoreW &StrStoreW::capitalizeWords() noexcept
{
    bool inWord = false;
    bool capitalising = false;
    for (uint32_t i = 0; i < length; ++i) {
        const char16_t c = buffer[i];
        if (isCWhiteSpace(c)) {
            inWord = false;
            continue;
        }
        if (!inWord) {
            inWord = true;
            capitalising = isLetter(c);
            if (capitalising)
                buffer[i] = qx::support::toUpperCase(c);
        } else if (capitalising) {
            buffer[i] = qx::support::toLowerCase(c);
        }
    }
    return *this;
}

// ---- filters ----

namespace {

// Packs the units that keep accepts to the front, in their order. The callers pass the length
// member itself by reference, so it is updated here along with the NUL.
template <class Keep>
void keepOnly(char16_t *buffer, uint32_t &length, Keep keep)
{
    uint32_t w = 0;
    for (uint32_t i = 0; i < length; ++i)
        if (keep(buffer[i]))
            buffer[w++] = buffer[i];
    if (w != length) {
        length = w;
        buffer[w] = 0;
    }
}

} // namespace

// The result is true whether or not anything was removed; the same goes for the two keep methods
// below.
bool StrStoreW::removeControlChars() noexcept
{
    keepOnly(buffer, length, isPrintable);
    return true;
}

bool StrStoreW::keepLetters() noexcept
{
    keepOnly(buffer, length, [](char16_t c) { return isLetter(c) || isLatinExtra(c); });
    return true;
}

bool StrStoreW::keepLettersAndDigits() noexcept
{
    keepOnly(buffer, length, [](char16_t c) { return isLetter(c) || isDecimalDigit(c) || isLatinExtra(c); });
    return true;
}

// ---- cutting ----

int StrStoreW::truncateAtChar(char16_t ch) noexcept
{
    // The result is the index of ch, which is also the new length. So 0 means the text is now
    // empty, and -1 that ch was not found.
    const size_t at = view().find(ch);
    if (at == std::u16string_view::npos)
        return -1;
    length = uint32_t(at);
    buffer[at] = 0;
    return int(at);
}

bool StrStoreW::removeTrailingChar(char16_t ch) noexcept
{
    if (length == 0 || buffer[length - 1] != ch)
        return false;
    buffer[--length] = 0;
    return true;
}

int StrStoreW::removeSuffixNoCase(const char16_t *text) noexcept
{
    if (!text || !*text)
        return 0;
    const std::u16string_view suffix(text);
    if (!qx::support::endsWith(view(), suffix, true))
        return 0;
    removeLastChars(int(suffix.size()));
    return int(suffix.size());
}

int StrStoreW::removeSuffixStoreNoCase(const StrStoreW &suffix) noexcept
{
    if (suffix.isEmpty() || !qx::support::endsWith(view(), suffix.view(), true))
        return 0;
    // Read before the cut: suffix may be this very string, whose length would then be 0.
    const int n = int(suffix.length);
    removeLastChars(n);
    return n;
}

int StrStoreW::removeSuffixOfLengthNoCase(const char16_t *text, int n) noexcept
{
    // n is checked against length first, since buffer + length - n would otherwise point in front
    // of the buffer. At most n units of text are read, so it needs no NUL of its own.
    if (!text || n < 1 || uint32_t(n) > length || compareNoCaseN(buffer + length - n, text, size_t(n)) != 0)
        return 0;
    removeLastChars(n);
    return n;
}

// Returns the number of units removed. kRemoveLeadingSpacesAndBars overrides the other bits and
// ignores n: " | a" loses 3 units.
int StrStoreW::removeLeadingOrTrailingChars(int n, uint32_t options) noexcept
{
    if (options & kRemoveLeadingSpacesAndBars) {
        uint32_t lead = 0;
        while (lead < length && isSpaceOrBar(buffer[lead]))
            ++lead;
        // A text of nothing but spaces and bars is left alone.
        if (lead == 0 || lead == length)
            return 0;
        std::memmove(buffer, buffer + lead, (length - lead) * sizeof(char16_t));
        length -= lead;
        buffer[length] = 0;
        return int(lead);
    }
    if (!(options & (kRemoveLeading | kRemoveTrailing)) || n < 1)
        return 0;
    // Also keeps the subtraction of n from the unsigned length below from wrapping.
    if (uint32_t(n) >= length) {
        const int old = int(length);
        clear();
        return old;
    }
    // With both bits set the leading side is the one removed.
    if (options & kRemoveLeading) {
        std::memmove(buffer, buffer + n, (length - uint32_t(n)) * sizeof(char16_t));
        length -= uint32_t(n);
        buffer[length] = 0;
    } else {
        removeLastChars(n);
    }
    return n;
}

// The text must open with a quote. What lies between it and the next quote remains, and anything
// behind that second quote is dropped.
bool StrStoreW::removeSurroundingQuotes() noexcept
{
    if (length < 2 || buffer[0] != kQuote)
        return false;
    const size_t second = view().find(kQuote, 1);
    if (second == std::u16string_view::npos)
        return false;
    const uint32_t inner = uint32_t(second - 1);
    std::memmove(buffer, buffer + 1, inner * sizeof(char16_t));
    length = inner;
    buffer[inner] = 0;
    return true;
}

// Cuts at the last '#', which counts as part of the fragment: "a#b#c" becomes "a#b", the fragment
// is "#c" and the result 2.
int StrStoreW::removeFragment(StrStoreW *fragment)
{
    const size_t hash = view().rfind(u'#');
    if (hash == std::u16string_view::npos)
        return 0;
    const uint32_t removed = length - uint32_t(hash);
    // The fragment is taken before the cut, which overwrites the '#' with the NUL.
    if (fragment)
        fragment->setStringAndStringLength_NoTerminatingNull(buffer + hash, removed);
    length = uint32_t(hash);
    buffer[hash] = 0;
    return int(removed);
}

// The last '?' must stand behind the last '/': "/a/b?c=1" loses 4 units, while "/a?x=/b" stays
// whole.
int StrStoreW::removeQueryString() noexcept
{
    const std::u16string_view text = view();
    const size_t slash = text.rfind(u'/');
    const size_t query = text.rfind(u'?');
    if (query == std::u16string_view::npos || (slash != std::u16string_view::npos && query < slash))
        return 0;
    const int removed = int(length - query);
    length = uint32_t(query);
    buffer[query] = 0;
    return removed;
}

// Returns -1 if the options name no separator, 0 if no part was cut and 1 after a cut. The
// separator in front of the part goes with it.
int StrStoreW::removeLastPathPart(uint32_t options)
{
    if (!(options & (kPathSlash | kPathBackslash)))
        return -1;
    auto isSeparator = [options](char16_t c) {
        return ((options & kPathSlash) && c == u'/') || ((options & kPathBackslash) && c == u'\\');
    };
    // White space and one separator at the end go first, so "a/b/" is handled as "a/b" and becomes
    // "a". They stay removed even when the result is 0.
    trim();
    if (length && isSeparator(buffer[length - 1]))
        removeLastChars(1);
    uint32_t last = length;
    while (last > 0 && !isSeparator(buffer[last - 1]))
        --last;
    if (last == 0)
        return 0;
    const uint32_t sep = last - 1;
    if (sep > 0 && isSeparator(buffer[sep - 1])) {
        // A doubled separator: never cut into the first one ("//" after a
        // scheme, "\\\\" before a server), so a URL keeps its host.
        uint32_t firstDoubled = 0;
        // Needs no bound: the pair at sep - 1 and sep stops it at the latest.
        while (!(isSeparator(buffer[firstDoubled]) && isSeparator(buffer[firstDoubled + 1])))
            ++firstDoubled;
        if (firstDoubled + 1 >= sep)
            return 0;
    }
    length = sep;
    buffer[sep] = 0;
    return 1;
}

bool StrStoreW::truncateAtLastBackslash(uint32_t options) noexcept
{
    const size_t slash = view().rfind(u'\\');
    if (slash == std::u16string_view::npos)
        return false;
    // With "C:\dir\file" the result is "C:\dir\", or "C:\dir" with kTruncateDropBackslash.
    length = uint32_t((options & kTruncateDropBackslash) ? slash : slash + 1);
    buffer[length] = 0;
    return true;
}

// The size of n is the new length, dots included, and its sign picks the end to keep: "abcdefghij"
// becomes "abc..." for 6 and "...hij" for -6.
StrStoreW &StrStoreW::shortenWithEllipsis(int n) noexcept
{
    // Worked out in 64 bits because the smallest int has no positive counterpart.
    const int64_t wanted = n < 0 ? -int64_t(n) : int64_t(n);
    if (n == 0 || wanted >= int64_t(length))
        return *this;
    const uint32_t keep = uint32_t(wanted);
    // Up to three units: a plain cut, no room for the dots.
    if (keep > kEllipsisLength && n > 0) {
        std::memcpy(buffer + keep - kEllipsisLength, kEllipsis, kEllipsisLength * sizeof(char16_t));
    } else if (keep > kEllipsisLength) {
        const uint32_t tail = keep - uint32_t(kEllipsisLength);
        std::memmove(buffer + kEllipsisLength, buffer + length - tail, tail * sizeof(char16_t));
        std::memcpy(buffer, kEllipsis, kEllipsisLength * sizeof(char16_t));
    }
    length = keep;
    buffer[keep] = 0;
    return *this;
}

// Drops everything from '<' to the next '>' outside quotes and returns the number of tags. A '>'
// in a quoted attribute value does not end the tag. If no '>' follows, the rest of the text goes
// and still counts as one tag.
int StrStoreW::removeTags() noexcept
{
    int tags = 0;
    uint32_t w = 0;
    for (uint32_t i = 0; i < length;) {
        if (buffer[i] != u'<') {
            buffer[w++] = buffer[i++];
            continue;
        }
        ++tags;
        char16_t quote = 0;
        for (++i; i < length; ++i) {
            const char16_t c = buffer[i];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u'>') {
                break;
            }
        }
        ++i;  // behind the '>' (or the end)
    }
    if (w != length) {
        length = w;
        buffer[w] = 0;
    }
    return tags;
}

// ---- copying parts ----

StrStoreW &StrStoreW::getSubString(const StrStoreW &source, int first, int last)
{
    const uint32_t n = source.length;
    // last is inclusive, and a negative last means the end of the text: 2 and 4 in "abcdefg" give
    // "cde". A negative first counts as 0.
    const uint32_t from = first > 0 ? uint32_t(first) : 0;
    const uint32_t to = (last < 0 || uint32_t(last) >= n) ? n : uint32_t(last) + 1;
    if (from >= to) {
        clear();
        return *this;
    }
    // Safe when source is this string: the setter moves within the buffer.
    return setStringAndStringLength_NoTerminatingNull(source.getString() + from, to - from);
}

// A negative count means up to the end. The part is edited in a string of its own, so target may
// be this string.
void StrStoreW::getSubStringByLength(StrStoreW &target, int start, int count, int kind) const
{
    int64_t from = start, n = count;
    if (from < 0) {
        if (n >= 0) {
            // The units in front of the text use up part of the count: start -2 and count 5 give
            // the first 3 units.
            n += from;
            if (n < 0) {
                target.clear();
                return;
            }
        }
        from = 0;
    }
    if (from >= int64_t(length)) {
        target.clear();
        return;
    }
    if (n < 0 || n > int64_t(length) - from)
        n = int64_t(length) - from;
    std::u16string part(getString() + from, size_t(n));
    if (kind == kSubStringNoLineBreaks) {
        std::erase_if(part, [](char16_t c) { return c == u'\r' || c == u'\n'; });
    } else if (kind == kSubStringLineBreaksAsSpaces) {
        size_t w = 0;
        for (size_t i = 0; i < part.size(); ++i) {
            // Steps over the CR of a CR LF pair, so the pair gives one space, not two.
            if (part[i] == u'\r' && i + 1 < part.size() && part[i + 1] == u'\n')
                ++i;
            part[w++] = (part[i] == u'\r' || part[i] == u'\n') ? u' ' : part[i];
        }
        part.resize(w);
    }
    target.setStringAndStringLength_NoTerminatingNull(part.data(), uint32_t(part.size()));
}

void StrStoreW::getPrintableSubString(StrStoreW &target, int first, int last) const
{
    target.getSubString(*this, first, last);
    target.removeControlChars();
}

// Gives up to 40 units before the position, the span between the markers and up to 40 units behind
// it. For position 50 and span 5 the parts begin at 10, 50 and 55.
void StrStoreW::getMarkedExcerpt(StrStoreW &target, int position, int spanLength) const
{
    const int at = std::clamp(position, 0, int(std::min<uint32_t>(length, INT32_MAX)));
    const int span = std::max(spanLength, 0);
    const int before = std::max(at - kExcerptContext, 0);
    StrStoreW result, part;
    getSubStringByLength(part, before, at - before, kSubStringLineBreaksAsSpaces);
    result.append(part).append(kExcerptOpen);
    getSubStringByLength(part, at, span, kSubStringLineBreaksAsSpaces);
    result.append(part).append(kExcerptClose);
    // The sum is tested in 64 bits, as at + span could overflow an int when a caller passes a huge
    // span.
    if (int64_t(at) + span <= INT32_MAX)
        getSubStringByLength(part, at + span, kExcerptContext, kSubStringLineBreaksAsSpaces);
    else
        part.clear();
    result.append(part);
    result.removeControlChars();
    // Swapped in last, so target may be the string the excerpt is read from.
    target.swap(result);
}
