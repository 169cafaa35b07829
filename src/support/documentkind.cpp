/*
 * Document kind tests: extensions, content types, and the sniffing of HTML,
 * style sheets, scripts and XML in loaded text.
 */
#include "support/documentkind.h"

#include "support/charclass.h"
#include "support/filestorew.h"
#include "support/textcompare.h"

#include <string_view>

using qx::support::startsWith;

// Guesses a document's type from its extension, its content type or its text. The text tests walk
// the lines in order and mostly stop at the first one that settles the question, so the order of
// checks within a line matters. The style sheet test for single lines and the one for whole loaded
// texts share one helper, which also reports whether the line decided anything. A file on disk is
// loaded in part into a temporary store and then searched for HTML markup.
const char16_t *const kCssAtRuleNames[] = {u"charset", u"font-face", u"import", u"media", u"namespace",
                                           u"page",    u"phonetic-alphabet", nullptr};

namespace {

constexpr std::u16string_view kFunction = u"function";

// The result is a view into the caller's text, empty when there is nothing but white space.
std::u16string_view skipLeadingWhiteSpace(std::u16string_view text) noexcept
{
    size_t i = 0;
    while (i < text.size() && qx::support::isCWhiteSpace(text[i]))
        ++i;
    return text.substr(i);
}

// Whether text begins with one of the at-rule names (case ignored).
bool startsWithAtRuleName(std::u16string_view text) noexcept
{
    // Relies on the null that ends the list. Only the beginning is compared, so whatever follows
    // the name is ignored.
    for (const char16_t *const *name = kCssAtRuleNames; *name; ++name) {
        if (startsWith(text, *name, true))
            return true;
    }
    return false;
}

// looksLikeCSSLine on a line given as a view.
bool looksLikeCSSText(std::u16string_view line, bool *decided, uint32_t options)
{
    bool dummy = false;
    bool &isDecided = decided ? *decided : dummy;
    // Set up front so that each early return counts as a decision; only falling through to the end
    // takes it back.
    isDecided = true;
    const std::u16string_view text = skipLeadingWhiteSpace(line);
    if (startsWith(text, kFunction, true))
        return false;
    if (options & kCssLineAtRuleOnly) {
        if (!text.empty() && text[0] == u'@' && startsWithAtRuleName(text.substr(1)))
            return true;
        if (!text.empty())
            return false;
    } else {
        // The first telling character wins: "a { b < c" is a style sheet line, "<p> {" is not.
        for (size_t i = 0; i < text.size(); ++i) {
            const char16_t c = text[i];
            if (c == u'<')
                return false;
            if (c == u'{' || (c == u'@' && startsWithAtRuleName(text.substr(i + 1)))
                || (c == u'/' && i + 1 < text.size() && text[i + 1] == u'*'))
                return true;
        }
    }
    isDecided = false;
    return false;
}

} // namespace

int32_t getDocumentTypeFromExtension(const StrStoreW &extension)
{
    if (extension.isEmpty())
        return kDocumentTypeNone;
    std::u16string_view list(kDefaultHtmlExtensions);
    while (!list.empty()) {
        const size_t comma = list.find(u',');
        const std::u16string_view item = list.substr(0, comma);
        // Whole items are compared, so "ht" does not match, nor does ".htm" with its dot.
        if (qx::support::equalsNoCase(item, extension.view()))
            return kDocumentTypeHtml;
        // Needed to end the loop: npos + 1 wraps to 0, so nothing would be removed and the last
        // item would be tested forever.
        if (comma == std::u16string_view::npos)
            break;
        list.remove_prefix(comma + 1);
    }
    return kDocumentTypeUnknown;
}

int32_t getDocumentTypeFromContentType(const char16_t *contentType)
{
    // Comparing only the beginning lets parameters follow, as in "text/html; charset=utf-8".
    if (contentType && startsWith(contentType, u"text/html", true))
        return kDocumentTypeHtml;
    return kDocumentTypeUnknown;
}

bool looksLikeCSSLine(const char16_t *line, bool *decided, uint32_t options)
{
    // A view must not be built from a null pointer, so null becomes an empty line, which is
    // undecided.
    return looksLikeCSSText(line ? std::u16string_view(line) : std::u16string_view(), decided, options);
}

bool fileLooksLikeHTML(const char16_t *fileName, uint32_t *flags)
{
    if (flags)
        *flags = 0;
    FileStoreW probe;
    // Any failed load gives false; only a refusal as binary is told apart, through the flag.
    if (probe.loadFile(fileName, "rb", -1, FileStoreW::kLoadPrefixOnly | FileStoreW::kLoadRefuseBinary) != 1) {
        if (flags && probe.getErrorCode() == FileStoreW::kErrorBinary)
            *flags |= kFileLooksBinary;
        return false;
    }
    return probe.containsHTMLMarkup();
}

bool FileStoreW::looksLikeCSS() const
{
    for (uint32_t i = 0; i < lineTotal(); ++i) {
        // A line reads up to its first NUL, as a C string would.
        const std::u16string_view line = lineAt(i);
        bool decided = false;
        const bool result = looksLikeCSSText(line.substr(0, line.find(u'\0')), &decided, 0);
        // Undecided lines, such as blank ones, pass the question to the next line.
        if (decided)
            return result;
    }
    return false;
}

bool FileStoreW::containsHTMLMarkup() const
{
    for (uint32_t i = 0; i < lineTotal(); ++i) {
        const std::u16string_view line = lineAt(i);
        // Matches anywhere in a line, so text or comments before the tag do not hide it.
        if (qx::support::findText(line, u"<!doctype", 0, true) != qx::support::kNoMatch
            || qx::support::findText(line, u"<html", 0, true) != qx::support::kNoMatch)
            return true;
    }
    return false;
}

bool FileStoreW::looksLikeJavaScript() const
{
    for (uint32_t i = 0; i < lineTotal(); ++i) {
        const std::u16string_view line = skipLeadingWhiteSpace(lineAt(i));
        // Must precede the brace test, since "function f() {" holds a brace itself. A line such as
        // "var x = {" ends the search with false, while "var a = 1;" lets it go on.
        if (startsWith(line, kFunction, true))
            return true;
        if (line.find_first_of(u"<{") != std::u16string_view::npos)
            return false;
    }
    return false;
}

bool FileStoreW::beginsWithXmlDeclaration() const
{
    for (uint32_t i = 0; i < lineTotal(); ++i) {
        const std::u16string_view line = skipLeadingWhiteSpace(lineAt(i));
        // Only the first line that is not blank counts, and case matters here, unlike in the HTML
        // tests.
        if (!line.empty())
            return startsWith(line, u"<?xml", false);
    }
    return false;
}
