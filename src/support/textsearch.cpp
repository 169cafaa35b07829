/*
 * The searches over NUL-terminated texts, built on the finders of
 * textcompare.h.
 */
#include "support/textsearch.h"

#include "support/charclass.h"
#include "support/strstorew.h"
#include "support/textcompare.h"

#include <cstring>
#include <string>

using namespace qx::support;

namespace {

constexpr char16_t kQuote = u'"';

std::u16string_view viewOf(const char16_t *text) { return std::u16string_view(text); }

// The first n units of pattern (n <= 0: all of it).
std::u16string_view prefixOf(const char16_t *pattern, int n)
{
    // The view measures the whole pattern, so it must be NUL-terminated even when n is given.
    std::u16string_view p(pattern);
    return n > 0 && size_t(n) < p.size() ? p.substr(0, size_t(n)) : p;
}

// The test has to come before the addition: kNoMatch is the largest size_t, and adding an offset
// of 5 would wrap to 4, which looks like a real index.
int toIndex(size_t found, size_t offset = 0) { return found == kNoMatch ? -1 : int(found + offset); }

// Search from text + start (start clamped at 0).
int findFrom(const char16_t *text, std::u16string_view pattern, int start, bool noCase)
{
    if (!text)
        return -1;
    const size_t from = start > 0 ? size_t(start) : 0;
    // The finder counts from text + from, so from is added back: "a" in "abcabc" from 2 is found
    // at 1 and reported as 3.
    return toIndex(findInTerminated(text + from, pattern, noCase), from);
}

char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? char(c - 0x20) : c; }

} // namespace

const char16_t *findChar(const char16_t *text, char16_t ch)
{
    if (!text || ch == 0)
        return nullptr;
    for (; *text; ++text)
        if (*text == ch)
            return text;
    return nullptr;
}

char16_t *findChar(char16_t *text, char16_t ch)
{
    // The cast to const selects the other overload; without it the function would call itself.
    // Casting the result back is fine, since the caller's text was writable.
    return const_cast<char16_t *>(findChar(static_cast<const char16_t *>(text), ch));
}

int findCharFrom(const char16_t *text, char16_t ch, int start)
{
    if (!text)
        return -1;
    const int from = start > 0 ? start : 0;
    const char16_t *p = findChar(text + from, ch);
    return p ? int(p - text) : -1;
}

const char16_t *findLastChar(const char16_t *text, char16_t ch)
{
    if (!text || ch == 0)
        return nullptr;
    // The end is not known beforehand, so one forward pass remembers the latest hit.
    const char16_t *last = nullptr;
    for (; *text; ++text)
        if (*text == ch)
            last = text;
    return last;
}

char16_t *findLastChar(char16_t *text, char16_t ch)
{
    return const_cast<char16_t *>(findLastChar(static_cast<const char16_t *>(text), ch));
}

bool isCharInText(const char16_t *text, char16_t ch) { return findChar(text, ch) != nullptr; }

int countChar(const char16_t *text, char16_t ch)
{
    int count = 0;
    // A hit is never the NUL, so p + 1 is at most the terminator and still readable.
    for (const char16_t *p = findChar(text, ch); p; p = findChar(p + 1, ch))
        ++count;
    return count;
}

int qx::support::findTextExIn(std::u16string_view text, std::u16string_view pattern, uint32_t options)
{
    const bool noCase = options & kFindTextNoCase;
    // endsWith implies that the pattern is no longer than the text, so the subtraction cannot
    // wrap: ".txt" in "a.txt" gives 5 - 4 = 1.
    if (options & kFindTextAsSuffix)
        return endsWith(text, pattern, noCase) ? int(text.size() - pattern.size()) : -1;
    return toIndex(findText(text, pattern, 0, noCase));
}

int findTextEx(const char16_t *text, const char16_t *pattern, uint32_t options)
{
    if (!text || !pattern)
        return -1;
    // Only the suffix test needs the text's length; the plain search below can stop at its first
    // hit without measuring.
    if (options & kFindTextAsSuffix)
        return findTextExIn(viewOf(text), viewOf(pattern), options);
    return toIndex(findInTerminated(text, viewOf(pattern), options & kFindTextNoCase));
}

int findTextFrom(const char16_t *text, const char16_t *pattern, int start, int n)
{
    // The pattern is tested here because prefixOf builds a view from it, which must not be done
    // with null.
    return pattern ? findFrom(text, prefixOf(pattern, n), start, false) : -1;
}

int findTextNoCase(const char16_t *text, const char16_t *pattern)
{
    return pattern ? findFrom(text, viewOf(pattern), 0, true) : -1;
}

int findStringNoCaseFrom(const char16_t *text, const StrStoreW &pattern, int start)
{
    return findFrom(text, pattern.view(), start, true);
}

int findTextNoCaseFrom(const char16_t *text, const char16_t *pattern, int start, int n)
{
    return pattern ? findFrom(text, prefixOf(pattern, n), start, true) : -1;
}

int findTextNoCaseA(const char *text, const char *pattern)
{
    if (!text || !pattern)
        return -1;
    const size_t m = std::strlen(pattern);
    for (const char *p = text;; ++p) {
        size_t j = 0;
        // Testing p[j] stops the comparison at the text's NUL. A full match is checked before the
        // end of the text, so an empty pattern is found at 0.
        while (j < m && p[j] && asciiUpper(p[j]) == asciiUpper(pattern[j]))
            ++j;
        if (j == m)
            return int(p - text);
        if (!*p)
            return -1;
    }
}

int findLastText(const char16_t *text, const char16_t *pattern, uint32_t options)
{
    if (!text || !pattern || !*text || !*pattern)
        return -1;
    return toIndex(qx::support::findLastText(viewOf(text), viewOf(pattern), !(options & kFindLastCaseSensitive)));
}

bool textEndsWithNoCase(const char16_t *text, const char16_t *suffix)
{
    return text && suffix && endsWith(viewOf(text), viewOf(suffix), true);
}

bool containsWordNoCase(const char16_t *text, const char16_t *word)
{
    if (!text || !word || !*word)
        return false;
    const std::u16string_view w(word);
    // Every occurrence is a candidate, not only the first: "xrun run" holds
    // the word run.
    for (size_t at = findInTerminated(text, w, true); at != kNoMatch;) {
        // The match lies before the NUL, so this index reaches the terminator at most.
        const char16_t after = text[at + w.size()];
        if ((at == 0 || isCWhiteSpace(text[at - 1])) && (after == 0 || isCWhiteSpace(after)))
            return true;
        // The search resumes one unit on and counts from there: in "xrun run" the hit at 1 fails,
        // the next search returns 3, and at becomes 1 + 1 + 3 = 5. The word must not be empty, or
        // this step could pass the NUL.
        const size_t next = findInTerminated(text + at + 1, w, true);
        at = next == kNoMatch ? kNoMatch : at + 1 + next;
    }
    // Both sides are judged by the same rule, so a quote before the word and a space after it do
    // not match in either search.
    return findDelimitedWordNoCase(text, word, kQuote) >= 0;
}

int findDelimitedWordNoCase(const char16_t *text, const char16_t *word, char16_t delimiter)
{
    if (!text || !word || !*word)
        return -1;
    const std::u16string_view w(word);
    for (size_t at = findInTerminated(text, w, true); at != kNoMatch;) {
        const char16_t after = text[at + w.size()];
        // For b in "ab;b" with the delimiter ; the hit at 1 fails because of the a before it; the
        // one at 3 has the delimiter before and the end after it.
        if ((at == 0 || text[at - 1] == delimiter) && (after == 0 || after == delimiter))
            return int(at);
        const size_t next = findInTerminated(text + at + 1, w, true);
        at = next == kNoMatch ? kNoMatch : at + 1 + next;
    }
    return -1;
}
