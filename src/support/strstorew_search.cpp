/*
 * StrStoreW search, comparison and replacement. Replacements work in the
 * string's own buffer: shorter or equal ones left to right as they are
 * found, longer ones from the back after one exact growth.
 */
#include "support/strstorew.h"

#include "support/textcompare.h"
#include "support/textsearch.h"

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace qx::support;

namespace {

constexpr char16_t kTagEqualsString[] = u"2011041295: ";
constexpr char16_t kTagEqualsText[] = u"2011041294: ";
constexpr char16_t kAppendFailed[] = u"StrStoreW::append()";
constexpr char16_t kComma = u',';

int maxReplacements(uint32_t options)
{
    if (options & StrStoreW::kReplaceOnce)
        return 1;
    if (options & StrStoreW::kReplaceTwice)
        return 2;
    return std::numeric_limits<int>::max();
}

// A view that stays valid while the string's buffer is rewritten: copied
// into keep when it lies in that buffer.
std::u16string_view detached(std::u16string_view v, const StrStoreW &s, std::u16string &keep)
{
    const char16_t *begin = s.getBuffer();
    if (!begin || v.empty())
        return v;
    const std::less<const char16_t *> before;
    if (before(v.data(), begin) || !before(v.data(), begin + s.getCapacity()))
        return v;
    keep.assign(v);
    return keep;
}

void copyUnits(char16_t *to, const char16_t *from, size_t n)
{
    if (n && to != from)
        std::memmove(to, from, n * sizeof(char16_t));
}

// Replaces in place, left to right: the write position never passes the
// read position because the replacement is not longer than the pattern.
int replaceShrinking(StrStoreW &s, const TextFinder &finder, std::u16string_view replacement, size_t start,
                     int limit)
{
    char16_t *buf = s.getBuffer();
    const std::u16string_view text = s.view();
    const size_t m = finder.patternLength();
    size_t read = start, write = start;
    int count = 0;
    for (size_t at; count < limit && (at = finder.findIn(text, read)) != kNoMatch; ++count) {
        copyUnits(buf + write, buf + read, at - read);
        write += at - read;
        copyUnits(buf + write, replacement.data(), replacement.size());
        write += replacement.size();
        read = at + m;
    }
    if (count == 0)
        return 0;
    copyUnits(buf + write, buf + read, text.size() - read);
    write += text.size() - read;
    s.setStringLength(uint32_t(write + 1));
    return count;
}

// Collects the matches, grows the buffer once to the exact new length and
// fills it from the back, moving each stretch of text right by what the
// replacements before it add. Growing in place lets the allocator extend the
// block instead of touching a fresh copy of the whole text.
// Gives up (-1, text unchanged) as soon as the matches found would take the
// text past maxLength, before collecting more of them.
int replaceGrowing(StrStoreW &s, const TextFinder &finder, std::u16string_view replacement, size_t start, int limit,
                   uint64_t maxLength)
{
    const std::u16string_view text = s.view();
    const size_t m = finder.patternLength();
    const size_t oldLength = text.size();
    const uint64_t growth = replacement.size() - m;
    std::vector<uint32_t> matches;
    for (size_t at = start; int(matches.size()) < limit && (at = finder.findIn(text, at)) != kNoMatch; at += m) {
        if (oldLength + (matches.size() + 1) * growth > maxLength)
            return -1;
        matches.push_back(uint32_t(at));
    }
    if (matches.empty())
        return 0;
    const uint64_t newLength = oldLength + uint64_t(matches.size()) * growth;
    if (newLength >= std::numeric_limits<uint32_t>::max())
        throw EOutOfMemoryError(std::u16string_view(kAppendFailed));
    s.setStringLength(uint32_t(newLength + 1));  // keeps the text; the buffer may move
    char16_t *buf = s.getBuffer();
    size_t readEnd = oldLength;
    size_t writeEnd = size_t(newLength);
    for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
        const size_t tail = readEnd - (*it + m);
        writeEnd -= tail;
        copyUnits(buf + writeEnd, buf + *it + m, tail);
        writeEnd -= replacement.size();
        copyUnits(buf + writeEnd, replacement.data(), replacement.size());
        readEnd = *it;
    }
    return int(matches.size());
}

// The replacement loop behind replaceAll, replaceEx and replaceFrom.
int replaceMatches(StrStoreW &s, std::u16string_view pattern, std::u16string_view replacement, bool noCase,
                   size_t start, int limit, uint64_t maxLength = std::numeric_limits<uint64_t>::max())
{
    if (s.isEmpty() || pattern.empty() || start >= s.getStringLength())
        return 0;
    std::u16string keepPattern, keepReplacement;
    pattern = detached(pattern, s, keepPattern);
    replacement = detached(replacement, s, keepReplacement);
    const TextFinder finder(pattern, noCase);
    if (replacement.size() <= pattern.size())
        return replaceShrinking(s, finder, replacement, start, limit);
    return replaceGrowing(s, finder, replacement, start, limit, maxLength);
}

std::u16string_view viewOrEmpty(const char16_t *text) { return text ? std::u16string_view(text) : std::u16string_view(); }

} // namespace

int StrStoreW::findLastCharIndex(char16_t ch) const noexcept
{
    const size_t i = view().rfind(ch);
    return i == std::u16string_view::npos ? -1 : int(i);
}

bool StrStoreW::containsChar(char16_t ch) const noexcept
{
    return view().find(ch) != std::u16string_view::npos;
}

int StrStoreW::findEx(const char16_t *pattern, uint32_t options) const
{
    return pattern ? findTextExIn(view(), pattern, options) : -1;
}

int StrStoreW::findInCommaList(const StrStoreW &list, uint32_t options) const
{
    if (!(options & kCommaListElement) || isEmpty())
        return -1;
    const std::u16string_view items = list.view();
    for (size_t begin = 0; begin <= items.size();) {
        size_t end = items.find(kComma, begin);
        if (end == std::u16string_view::npos)
            end = items.size();
        if (qx::support::equalsNoCase(items.substr(begin, end - begin), view()))
            return int(begin);
        begin = end + 1;
    }
    return -1;
}

bool StrStoreW::equalsNoCase(const StrStoreW &other) const
{
    return jyxWrapExceptions(kTagEqualsString, [&] { return qx::support::equalsNoCase(view(), other.view()); });
}

bool StrStoreW::equalsNoCase(const char16_t *text) const
{
    if (!text)
        return false;
    return jyxWrapExceptions(kTagEqualsText, [&] { return compareNoCase(getString(), text) == 0; });
}

bool StrStoreW::endsWith(const char16_t *text) const
{
    return text && qx::support::endsWith(view(), text, false);
}

bool StrStoreW::endsWithNoCase(const char16_t *text) const
{
    return text && qx::support::endsWith(view(), text, true);
}

int StrStoreW::replaceChar(char16_t ch, char16_t newCh) noexcept
{
    int count = 0;
    for (uint32_t i = 0; i < length; ++i) {
        if (buffer[i] == ch) {
            buffer[i] = newCh;
            ++count;
        }
    }
    return count;
}

int StrStoreW::replaceAll(const char16_t *pattern, const char16_t *replacement)
{
    return replaceEx(pattern, replacement, true, 0);
}

int StrStoreW::replaceEx(const char16_t *pattern, const char16_t *replacement, bool caseSensitive,
                         uint32_t options)
{
    if (!pattern)
        return 0;
    return replaceMatches(*this, pattern, viewOrEmpty(replacement), !caseSensitive, 0, maxReplacements(options));
}

int StrStoreW::replaceExWithin(const char16_t *pattern, const char16_t *replacement, bool caseSensitive,
                               uint64_t maxLength)
{
    if (!pattern)
        return 0;
    return replaceMatches(*this, pattern, viewOrEmpty(replacement), !caseSensitive, 0,
                          std::numeric_limits<int>::max(), maxLength);
}

int StrStoreW::replaceFrom(const StrStoreW &pattern, const StrStoreW &replacement, bool caseSensitive, int start,
                           uint32_t options)
{
    return replaceMatches(*this, pattern.view(), replacement.view(), !caseSensitive, start > 0 ? size_t(start) : 0,
                          maxReplacements(options));
}

int StrStoreW::replaceLast(const char16_t *pattern, const char16_t *replacement)
{
    if (!pattern || !*pattern)
        return -1;
    const size_t at = qx::support::findLastText(view(), pattern, true);
    if (at == kNoMatch)
        return 0;
    return replaceMatches(*this, pattern, viewOrEmpty(replacement), true, at, 1);
}

int StrStoreW::replaceFirst(const char16_t *pattern, const char16_t *replacement)
{
    return replaceEx(pattern, replacement, true, kReplaceOnce);
}
