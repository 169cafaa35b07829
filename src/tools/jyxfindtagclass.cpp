/*
 * Finds tags in UTF-8 markup by scanning bytes, forwards or backwards, without building a tree.
 * The members are the scan's state: each search starts at position, moves it, and leaves the
 * name's range and the tag's flags behind, so repeated calls walk from tag to tag. findTagEnd
 * continues from the columns that findTagAtCaret sets, so that one has to succeed first. All
 * positions are byte offsets into a text this object only views, and they are signed, since -1
 * means before the beginning.
 */
#include "tools/jyxfindtagclass.h"

#include <QChar>

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

using Pos = JyxFindTagClass::Pos;

// Setting bit 0x20 folds upper case onto lower case. Neighbours stay outside: '@' becomes 0x60,
// just below 'a', and '[' becomes 0x7B, just above 'z'.
constexpr bool isAsciiLetter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
constexpr bool isAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The code point of the UTF-8 sequence at i and its length; a broken
// sequence is one byte and no letter.
char32_t decodeAt(std::string_view text, Pos i, int &length)
{
    const auto c = static_cast<unsigned char>(text[size_t(i)]);
    length = 1;
    int more = 0;
    char32_t cp = 0;
    if (c >= 0xF0 && c < 0xF8) {
        more = 3;
        cp = c & 0x07;
    } else if (c >= 0xE0) {
        more = 2;
        cp = c & 0x0F;
    } else if (c >= 0xC0) {
        more = 1;
        cp = c & 0x1F;
    } else {
        return c < 0x80 ? c : 0xFFFD;
    }
    // A sequence cut off by the end of the text. length is still 1 here, so the caller moves on by
    // a single byte.
    if (i + more >= Pos(text.size()))
        return 0xFFFD;
    for (int k = 1; k <= more; ++k) {
        const auto b = static_cast<unsigned char>(text[size_t(i + k)]);
        if ((b & 0xC0) != 0x80)
            return 0xFFFD;
        // Each following byte adds six bits: for C3 A9 cp starts as 3 and becomes (3 << 6) | 0x29
        // = 0xE9.
        cp = (cp << 6) | (b & 0x3F);
    }
    length = more + 1;
    return cp;
}

// A letter as the old platform's test knew them: within the Basic
// Multilingual Plane (a character beyond it was two surrogates, no letters).
bool isLetterAt(std::string_view text, Pos i, int &length)
{
    const auto c = static_cast<unsigned char>(text[size_t(i)]);
    length = 1;
    if (c < 0x80)
        return isAsciiLetter(c);
    const char32_t cp = decodeAt(text, i, length);
    return cp <= 0xFFFF && QChar::isLetter(cp);
}

// The ASCII characters of names.
struct AsciiNameTable {
    // Filled at compile time. ':' and '-' allow names such as "svg:rect" and "my-tag"; any other
    // punctuation ends a name.
    bool name[128] = {};
    constexpr AsciiNameTable()
    {
        for (int c = 0; c < 128; ++c)
            name[c] = isAsciiLetter(static_cast<unsigned char>(c)) || isAsciiDigit(static_cast<unsigned char>(c)) ||
                      c == ':' || c == '-';
    }
};
constexpr AsciiNameTable kNameChars;

// The first '<' at or after from, size when none. Tags stand a few bytes
// apart: sixteen bytes are looked at in one step, without a call.
Pos findLessThan(std::string_view text, Pos from)
{
    const Pos size = Pos(text.size());
    const char *data = text.data();
#ifdef __SSE2__
    const __m128i lt = _mm_set1_epi8('<');
    // Only whole blocks of sixteen are loaded, so no read passes the end; memchr takes the rest.
    for (; from + 16 <= size; from += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + from));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(chunk, lt));
        // Bit n of the mask stands for byte n of the block, so the lowest set bit is the first
        // '<': mask 0b1000 gives from + 3.
        if (mask)
            return from + __builtin_ctz(unsigned(mask));
    }
#endif
    const void *found = from < size ? std::memchr(data + from, '<', size_t(size - from)) : nullptr;
    return found ? Pos(static_cast<const char *>(found) - data) : size;
}

bool isAscii(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Both texts must have the same size, as b is indexed by the length of a.
bool asciiEqualsNoCase(std::string_view a, std::string_view b)
{
    for (size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        // Without the letter test '@' and '`', which differ only in bit 0x20, would count as
        // equal.
        if (x != y && !(isAsciiLetter(x) && (x | 0x20) == (y | 0x20)))
            return false;
    }
    return true;
}

} // namespace

JyxFindTagClass::JyxFindTagClass(std::string_view text, Pos start) : position(start), m_text(text) {}

bool JyxFindTagClass::namesMatch(std::string_view a, std::string_view b)
{
    if (a.size() == b.size() && asciiEqualsNoCase(a, b))
        return true;
    // For two ASCII names the comparison above is final. If either has other characters, Unicode
    // case folding decides, as a character beyond ASCII may fold to an ASCII one, like the Kelvin
    // sign to "k".
    if (isAscii(a) && isAscii(b))
        return false;
    const QString x = QString::fromUtf8(a.data(), qsizetype(a.size()));
    const QString y = QString::fromUtf8(b.data(), qsizetype(b.size()));
    return x.size() == y.size() && x.compare(y, Qt::CaseInsensitive) == 0;
}

JyxFindTagClass::NameMatcher::NameMatcher(std::string_view name) : m_name(name), m_ascii(isAscii(name)) {}

bool JyxFindTagClass::NameMatcher::operator()(std::string_view other) const
{
    if (other.size() == m_name.size() && asciiEqualsNoCase(other, m_name))
        return true;
    // An ASCII name matches only a name of as many characters, which is as
    // long in bytes or (with characters beyond ASCII) longer.
    if (m_ascii && other.size() < m_name.size())
        return false;
    return namesMatch(m_name, other);
}

// A cheap test before the name is read. It may say true for a name that turns out different, but
// must not say false for one that could match, so an empty or non-ASCII wanted name lets
// everything through.
bool JyxFindTagClass::NameMatcher::mayStartAt(std::string_view text, Pos at) const
{
    if (!m_ascii || m_name.empty())
        return true;
    if (at >= Pos(text.size()))
        return false;
    const auto c = static_cast<unsigned char>(text[size_t(at)]);
    if (c >= 0x80)
        return true; // a letter beyond ASCII: the full comparison decides
    const auto first = static_cast<unsigned char>(m_name[0]);
    return c == first || (isAsciiLetter(c) && (c | 0x20) == (first | 0x20));
}

// Returns the offset behind the name, which is from itself when no name starts there. It changes
// no member.
Pos JyxFindTagClass::readName(Pos from) const
{
    Pos at = from;
    int length = 1;
    while (at < size()) {
        const auto c = static_cast<unsigned char>(m_text[size_t(at)]);
        if (c < 0x80) {
            if (!kNameChars.name[c])
                break;
            ++at;
        } else if (isLetterAt(m_text, at, length)) {
            at += length;
        } else {
            break;
        }
    }
    return at;
}

// Sets or clears only kEndTag; kSelfClosing is left to the searches that look at the tag's
// closing.
void JyxFindTagClass::takeName(Pos from, bool endTag)
{
    nameStart = from;
    nameEnd = readName(from);
    if (endTag)
        flags |= kEndTag;
    else
        flags &= ~kEndTag;
}

bool JyxFindTagClass::findTagAtCaret(int mode)
{
    int length = 1;
    // In an empty text p starts at -1 and the loop does not run.
    for (Pos p = std::min(position, size() - 1); p >= 0; --p) {
        const char c = m_text[size_t(p)];
        // In mode 1 the caret has to be inside a tag: a '>' at or before it, met ahead of any '<',
        // means that it is not.
        if (c == '>' && mode == 1)
            return false;
        if (c != '<' || p + 1 >= size())
            continue;
        const bool endTag = m_text[size_t(p + 1)] == '/';
        // A start tag needs a letter after the '<', which passes over "<!--", "<?xml" and a lone
        // '<'.
        if (!endTag && !isLetterAt(m_text, p + 1, length))
            continue;
        takeName(endTag ? p + 2 : p + 1, endTag);
        // findTagEnd starts at nameEndColumn and does not look back beyond tagColumn.
        tagColumn = p;
        nameEndColumn = nameEnd;
        position = nameStart;
        return true;
    }
    return false;
}

bool JyxFindTagClass::findPreviousTag()
{
    bool inTag = false;
    char quote = 0;
    flags &= ~kSelfClosing;
    Pos p = std::min(position, size() - 1);
    while (p >= 0) {
        const char c = m_text[size_t(p)];
        if (c == '"' || c == '\'') {
            // Backwards, a tag begins at its '>', so quotes count only after one was seen; an
            // apostrophe in running text opens nothing. Within a quote only the same character
            // closes it.
            if (inTag && (quote == 0 || quote == c))
                quote = quote ? 0 : c;
            --p;
            continue;
        }
        if (quote || (c != '>' && c != '<')) {
            --p;
            continue;
        }
        if (c == '>') {
            // In "<!-->" the '>' is at 4 and the opening is found at 0, since the search may start
            // as far back as p - 4. A "-->" without an opening ends the whole search.
            if (p >= 2 && m_text[size_t(p - 1)] == '-' && m_text[size_t(p - 2)] == '-') {
                // A comment: on before its "<!--" (which may share the "--").
                const size_t open = p >= 4 ? m_text.rfind("<!--", size_t(p - 4)) : std::string_view::npos;
                if (open == std::string_view::npos)
                    break;
                p = Pos(open) - 1;
                continue;
            }
            inTag = true;
            --p;
            while (p >= 0 && isSpace(static_cast<unsigned char>(m_text[size_t(p)])))
                --p;
            // Decided anew at each '>', so the flag describes the tag whose '<' is reached next.
            // Spaces between '/' and '>' are allowed.
            if (p >= 0 && m_text[size_t(p)] == '/') {
                flags |= kSelfClosing;
                --p;
            } else {
                flags &= ~kSelfClosing;
            }
            continue;
        }
        // "<" outside quotes.
        inTag = false;
        const bool endTag = p + 1 < size() && m_text[size_t(p + 1)] == '/';
        if (!endTag && readName(p + 1) == p + 1) {
            --p; // "<!DOCTYPE", "<?xml", a lone "<"
            continue;
        }
        takeName(endTag ? p + 2 : p + 1, endTag);
        // The next call goes on before this tag. For a tag at offset 0 this is -1, and that call
        // then finds nothing.
        position = p - 1;
        return true;
    }
    position = -1;
    return false;
}

bool JyxFindTagClass::nextTagStart()
{
    Pos p = std::max<Pos>(position, 0);
    while (p < size()) {
        p = findLessThan(m_text, p);
        if (p >= size())
            break;
        if (p + 1 < size() && m_text[size_t(p + 1)] == '!' && m_text.compare(size_t(p), 4, "<!--") == 0) {
            // The "--" of the opening may close it too, as in "<!-->".
            const size_t close = m_text.find("-->", size_t(p + 2));
            if (close == std::string_view::npos)
                break;
            p = Pos(close) + 3;
            continue;
        }
        const bool endTag = p + 1 < size() && m_text[size_t(p + 1)] == '/';
        // The name is left empty here, so callers read it only when they need it. Unlike the
        // backward search, this one also stops at a '<' with no name after it, such as
        // "<!DOCTYPE".
        nameStart = endTag ? p + 2 : p + 1;
        nameEnd = nameStart;
        if (endTag)
            flags |= kEndTag;
        else
            flags &= ~kEndTag;
        // Only the '<' is passed, so the next search starts within this tag.
        position = p + 1;
        return true;
    }
    position = size();
    return false;
}

bool JyxFindTagClass::findNextTag()
{
    if (!nextTagStart())
        return false;
    nameEnd = readName(nameStart);
    return true;
}

bool JyxFindTagClass::findNextTag(const NameMatcher &wanted)
{
    while (nextTagStart()) {
        // Most tags are dropped here on their first byte, before their names are read and
        // compared.
        if (!wanted.mayStartAt(m_text, nameStart))
            continue;
        nameEnd = readName(nameStart);
        if (wanted(name()))
            return true;
    }
    return false;
}

bool JyxFindTagClass::findTagEnd()
{
    int quote = 0; // 1 single, 2 double
    for (Pos p = std::max<Pos>(nameEndColumn, 0); p < size(); ++p) {
        const char c = m_text[size_t(p)];
        // The other kind of quote within a value is plain text, and so is a '>' there.
        if (c == '\'' && quote != 2) {
            quote = quote ? 0 : 1;
        } else if (c == '"' && quote != 1) {
            quote = quote ? 0 : 2;
        } else if (c == '>' && !quote) {
            tagEndColumn = p;
            Pos before = p - 1;
            // In "<br / >" the '>' is at 6; going back over the space at 5 finds the '/' at 4. The
            // bound keeps the search inside the tag.
            while (before > tagColumn && isSpace(static_cast<unsigned char>(m_text[size_t(before)])))
                --before;
            if (before > tagColumn && m_text[size_t(before)] == '/')
                flags |= kSelfClosing;
            else
                flags &= ~kSelfClosing;
            position = p;
            return true;
        }
    }
    // The tag is not closed: tagEndColumn and kSelfClosing keep their earlier values, so they mean
    // something only after true.
    position = size();
    return false;
}
