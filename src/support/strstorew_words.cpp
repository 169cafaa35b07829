// StrStoreW: words, command-line options, tag attributes and file names.
#include "support/strstorew.h"

#include "support/charclass.h"
#include "support/linkpaths.h"
#include "support/textcompare.h"
#include "support/textwords.h"

#include <QFileInfo>

#include <algorithm>
#include <string_view>

using qx::support::isAsciiWhiteSpace;
using qx::support::isCWhiteSpace;

namespace {

using View = std::u16string_view;

// Extensions that name a language variant of a page (index.html.fr).
constexpr const char16_t *kLanguageExtensions[] = {
    u"dk", u"nl", u"en", u"ee", u"fr", u"de", u"el", u"he", u"it", u"ja", u"kr", u"nn",
    u"no", u"po", u"pt", u"pt-br", u"lu", u"ca", u"es", u"se", u"cz", u"ru", u"tw",
};

// Takes the extension without its dot; case does not matter.
bool isLanguageExtension(View ext)
{
    return std::any_of(std::begin(kLanguageExtensions), std::end(kLanguageExtensions),
                       [&](const char16_t *code) { return qx::support::equalsNoCase(ext, code); });
}

void setView(StrStoreW &target, View v)
{
    target.setStringAndStringLength_NoTerminatingNull(v.data(), uint32_t(v.size()));
}

// Gives v.size() when the text runs out, as skipToCWhiteSpace does, so callers can pass the result
// to substr.
size_t skipCWhiteSpace(View v, size_t i)
{
    while (i < v.size() && isCWhiteSpace(v[i]))
        ++i;
    return i;
}

size_t skipToCWhiteSpace(View v, size_t i)
{
    while (i < v.size() && !isCWhiteSpace(v[i]))
        ++i;
    return i;
}

const char16_t *skipAsciiWhiteSpace(const char16_t *p)
{
    while (*p && isAsciiWhiteSpace(*p))
        ++p;
    return p;
}

// Index of the '.' that begins the extension, or npos.
size_t extensionDot(View v, uint32_t options)
{
    const char16_t *stops = (options & kExtensionAfterSeparator) ? u"./\\"
                            : (options & kExtensionAfterBackslash) ? u".\\"
                                                                   : u".";
    // The last stop decides: if it is a separator, the dots before it belong to folders.
    // "dir.d/file" therefore has no extension when '/' is a stop.
    const size_t at = v.find_last_of(stops);
    return at != View::npos && v[at] == u'.' ? at : View::npos;
}

} // namespace

int countWords(const char16_t *text)
{
    if (!text)
        return 0;
    int count = 0;
    bool inWord = false;
    for (; *text; ++text) {
        const bool space = isCWhiteSpace(*text);
        if (!space && !inWord)
            ++count;
        inWord = !space;
    }
    return count;
}

// end lies on the last unit of the word, so an empty quoted word has end one before start. next
// lies behind the word and its closing quote. cursor moves only over leading white space, and at
// kWordAtEnd the other three are not set.
int readWordOrQuoted(const char16_t *&cursor, const char16_t *&start, const char16_t *&end, const char16_t *&next)
{
    while (*cursor && isCWhiteSpace(*cursor))
        ++cursor;
    if (!*cursor)
        return kWordAtEnd;
    const char16_t quote = *cursor;
    if (quote == u'"' || quote == u'\'') {
        const char16_t *p = cursor + 1;
        start = p;
        while (*p && *p != quote)
            ++p;
        end = p - 1;
        if (*p) {
            next = p + 1;
            return kWordQuotedClosed;
        }
        next = p;
        return kWordQuotedUnclosed;
    }
    const char16_t *p = cursor;
    while (*p && !isCWhiteSpace(*p))
        ++p;
    start = cursor;
    end = p - 1;
    next = p;
    return kWordPlain;
}

// source is trimmed even without kWordLeaveRest. It must not be this string, which is cleared
// first. With kWordQuoted, spaces inside quotes belong to the word, but other white space still
// ends it.
void StrStoreW::takeFirstWord(StrStoreW &source, uint32_t options)
{
    clear();
    source.trim();
    const View v = source.view();
    bool inQuote = false;
    size_t end = v.size();
    for (size_t i = 0; i < v.size(); ++i) {
        const char16_t c = v[i];
        if ((options & kWordQuoted) && c == u'"') {
            if (inQuote) {
                // The closing quote is part of the word and ends it, even with no white space
                // behind it.
                end = i + 1;
                break;
            }
            inQuote = true;
            continue;
        }
        if (isCWhiteSpace(c) && !(inQuote && c == u' ')) {
            end = i;
            break;
        }
    }
    // v looks into the buffer of source, so word and rest are both copied out before source is
    // swapped.
    StrStoreW word;
    setView(word, v.substr(0, end));
    if (options & kWordUnquote)
        word.removeSurroundingQuotes();
    if (options & kWordLeaveRest) {
        StrStoreW rest;
        setView(rest, v.substr(end));
        source.swap(rest);
    }
    swap(word);
}

// Takes one option from the front of the text. Returns 1 and leaves the rest in this string, or 0
// with name and value empty and the text unchanged. Both must be other strings than this one,
// since they are cleared first.
int StrStoreW::takeCommandLineOption(StrStoreW &name, StrStoreW &value, const char16_t *const *optionList,
                                     uint32_t options)
{
    name.clear();
    value.clear();
    const View v = view();
    const size_t dash = skipCWhiteSpace(v, 0);
    if (dash >= v.size() || v[dash] != u'-' || !optionList)
        return 0;
    const View after = v.substr(dash + 1);
    const char16_t *found = nullptr;
    // The list ends at a null or empty entry, and the first entry that begins the text wins. A
    // longer name must therefore come before its own prefix: with "d" first, "-dir" is read as d
    // with the value "ir".
    for (const char16_t *const *opt = optionList; *opt && **opt; ++opt) {
        if (qx::support::startsWith(after, *opt, true)) {
            found = *opt;
            break;
        }
    }
    if (!found)
        return 0;
    name.setString(found);
    const char16_t *cursor = getString() + dash + 1 + std::char_traits<char16_t>::length(found);
    const char16_t *start = nullptr;
    const char16_t *last = nullptr;
    const char16_t *next = cursor;
    if (readWordOrQuoted(cursor, start, last, next) != kWordAtEnd)
        setView(value, View(start, size_t(last + 1 - start)));
    else
        next = cursor;
    if (options & kOptionSkipWhiteSpace)
        while (*next && isCWhiteSpace(*next))
            ++next;
    // next points into this string's buffer, so the rest is copied before the swap.
    StrStoreW rest(next);
    swap(rest);
    return 1;
}

// Returns 1 if there was nothing to remove and 2 after a removal. With "-o" in "a -o val b" start
// is 2, the value ends at 8, the space there goes too and "a b" remains.
int StrStoreW::removeCommandLineOption(const char16_t *option, uint32_t options)
{
    if (!option || !*option)
        return 1;
    const View v = view();
    size_t start = qx::support::findText(v, option, 0, true);
    if (start == qx::support::kNoMatch)
        return 1;
    if (start > 0 && v[start - 1] == u'"')
        --start;
    size_t j = skipToCWhiteSpace(v, start);
    j = skipCWhiteSpace(v, j);
    if (!(options & kOptionWithoutValue)) {
        if (j < v.size() && v[j] == u'"') {
            const size_t close = v.find(u'"', j + 1);
            j = close == View::npos ? v.size() : close + 1;
        } else {
            j = skipToCWhiteSpace(v, j);
        }
    }
    const View before = v.substr(0, start);
    // The white space behind the cut goes only if the part in front is empty or ends in white
    // space, so the neighbours stay apart.
    if (before.empty() || isCWhiteSpace(before.back()))
        j = skipCWhiteSpace(v, j);
    StrStoreW kept;
    setView(kept, before);
    const View rest = v.substr(j);
    if (!rest.empty())
        kept.append(rest.data(), int(rest.size()));
    swap(kept);
    return 2;
}

// Reads one attribute and moves cursor behind it, ready for the next call. For a="1" b> the first
// call gives a and 1, the second b with an empty value, and the third returns false with
// kTagEnded.
bool parseTagAttribute(const char16_t *&cursor, StrStoreW &name, StrStoreW &value, uint32_t &flags)
{
    name.clear();
    value.clear();
    flags = 0;
    const char16_t *p = skipAsciiWhiteSpace(cursor);
    cursor = p;
    if (*p == u'>') {
        cursor = p + 1;
        flags |= kTagEnded;
        return false;
    }
    if (!*p)
        return false;
    const char16_t *nameStart = p;
    while (*p && !isAsciiWhiteSpace(*p) && *p != u'=' && *p != u'>')
        ++p;
    cursor = p;
    if (!*p)
        return false;
    setView(name, View(nameStart, size_t(p - nameStart)));
    p = skipAsciiWhiteSpace(p);
    cursor = p;
    if (*p != u'=')
        return !name.isEmpty();
    p = skipAsciiWhiteSpace(p + 1);
    cursor = p;
    const char16_t quote = *p;
    // Only quoted values are read. For others the result is false, with name set and cursor at the
    // start of the value.
    if (quote != u'"' && quote != u'\'')
        return false;
    const char16_t *valueStart = ++p;
    while (*p && *p != quote)
        ++p;
    cursor = p;
    if (!*p)
        return false;
    setView(value, View(valueStart, size_t(p - valueStart)));
    cursor = p + 1;
    return true;
}

// Gives the extension without its dot, or an empty text. The name goes into a local store before
// target is cleared, as target and path may be the same string.
void getFileExtension(StrStoreW &target, const StrStoreW &path, uint32_t options)
{
    StrStoreW name;
    if (options & kExtensionOfUrl)
        getURLFileNamePart(name, path, kUrlFileNameNoFragment);
    else
        name = path;
    target.clear();
    const View v = name.view();
    const size_t dot = extensionDot(v, options);
    if (dot == View::npos)
        return;
    View ext = v.substr(dot + 1);
    // "index.html.fr" gives "html"; "readme.fr" has no second dot and keeps "fr".
    if ((options & kExtensionSkipLanguage) && isLanguageExtension(ext)) {
        const View rest = v.substr(0, dot);
        const size_t inner = extensionDot(rest, options);
        if (inner != View::npos)
            ext = rest.substr(inner + 1);
    }
    setView(target, ext);
}

// defaultExtension comes without a dot. With "txt" both "a" and "a." become "a.txt", since a dot
// at the end counts as no extension and is dropped first.
StrStoreW addDefaultExtension(const StrStoreW &fileName, const StrStoreW &defaultExtension, uint32_t options)
{
    StrStoreW out(fileName);
    if (defaultExtension.isEmpty())
        return out;
    // '/' ends the search too: it separates folders on both systems, so a
    // dot in a folder name is never taken for the file's extension.
    StrStoreW ext;
    getFileExtension(ext, out, kExtensionAfterSeparator);
    if (!ext.isEmpty())
        return out;
    if ((options & kDefaultExtensionIfNoFile) && QFileInfo::exists(out.toQString()))
        return out;
    out.removeTrailingChar(u'.');
    out.append(u'.');
    out.append(defaultExtension);
    return out;
}
