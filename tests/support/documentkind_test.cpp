/*
 * Checks how a document is classified: by its extension, by its content type, by a single line, by
 * the lines held in a store, and by the beginning of a file on disk. Each test runs a table of
 * inputs under a trace that names the row. Out parameters are first set to a value other than the
 * expected one, so a call that forgets to write them fails.
 */
#include "files_test_util.h"
#include "qx_test.h"
#include "support/documentkind.h"
#include "support/filestorew.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using filestest::fileFixture;
using filestest::filePath;

namespace {

using Lines = std::vector<std::string>;

TEST(DocumentKindTest, TypeFromExtensionAndContentType)
{
    struct ExtensionCase {
        const char16_t *extension;
        int32_t type;
    };
    // The whole extension has to match, in any case: both "ht" and "html," are unknown. An empty
    // extension has its own result, distinct from unknown.
    const ExtensionCase extensions[] = {
        {u"HTM", kDocumentTypeHtml},  {u"html", kDocumentTypeHtml},     {u"xhtml", kDocumentTypeHtml},
        {u"Php4", kDocumentTypeHtml}, {u"txt", kDocumentTypeUnknown},   {u"", kDocumentTypeNone},
        {u"ht", kDocumentTypeUnknown}, {u"html,", kDocumentTypeUnknown}, {u"css", kDocumentTypeUnknown},
    };
    for (const ExtensionCase &c : extensions) {
        SCOPED_TRACE(qxtest::u8(c.extension));
        EXPECT_EQ(getDocumentTypeFromExtension(StrStoreW(c.extension)), c.type);
    }
    struct ContentCase {
        const char16_t *contentType;
        int32_t type;
    };
    // Parameters after the semicolon do not matter. XHTML counts as HTML by extension but not by
    // content type.
    const ContentCase contentTypes[] = {
        {u"text/html; charset=utf-8", kDocumentTypeHtml},
        {u"TEXT/HTML", kDocumentTypeHtml},
        {u"application/xhtml+xml", kDocumentTypeUnknown},
        {u"text/htm", kDocumentTypeUnknown},
        {nullptr, kDocumentTypeUnknown},
    };
    for (const ContentCase &c : contentTypes) {
        SCOPED_TRACE(qxtest::u8(c.contentType));
        EXPECT_EQ(getDocumentTypeFromContentType(c.contentType), c.type);
    }
}

TEST(DocumentKindTest, StyleSheetLines)
{
    struct Case {
        const char16_t *line;
        uint32_t options;
        bool result;
        // Tells whether the line settles the question. An undecided line, such as a blank one,
        // leaves the answer to later lines.
        bool decided;
    };
    // The at-rule option turns "body {" from a decided yes into a decided no, while a blank line
    // stays undecided either way.
    const Case cases[] = {
        {u"/* comment */", 0, true, true},
        {u"  @media screen {", 0, true, true},
        {u"@Font-Face", 0, true, true},
        {u"@mediaeval", 0, true, true}, // a prefix is enough
        {u"@foo", 0, false, false},
        {u"body {", 0, true, true},
        {u"<style>", 0, false, true},
        {u"a < b {", 0, false, true},
        {u"  FUNCTION x() {", 0, false, true},
        {u"color: red;", 0, false, false},
        {u"", 0, false, false},
        {nullptr, 0, false, false},
        {u"@import url(x.css);", kCssLineAtRuleOnly, true, true},
        {u"body {", kCssLineAtRuleOnly, false, true},
        {u"   ", kCssLineAtRuleOnly, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qxtest::u8(c.line));
        bool decided = !c.decided;
        EXPECT_EQ(looksLikeCSSLine(c.line, &decided, c.options), c.result);
        EXPECT_EQ(decided, c.decided);
    }
}

TEST(DocumentKindTest, StoreSniffing)
{
    struct Case {
        Lines lines;
        bool css;
        bool html;
        bool script;
        bool xml;
    };
    // Lines that settle nothing are passed over: after "var x = 1;" the line "if (x) {" ends in a
    // brace like a CSS rule, so that row counts as CSS and not as script. An XML declaration may
    // follow blank lines and white space but no other text, and its case matters.
    const Case cases[] = {
        {{"", "/* site styles */", "body { margin: 0 }"}, true, false, false, false},
        {{"  ", "@media print {", "}"}, true, false, false, false},
        {{"function f() {", "}"}, false, false, true, false},
        {{"var x = 1;", "if (x) {"}, true, false, false, false},
        {{"var x = 1;", "// none"}, false, false, false, false},
        {{"  <!DOCTYPE html>", "<p>"}, false, true, false, false},
        {{"<p>", "<HTML lang=en>"}, false, true, false, false},
        {{"", " \t<?xml version=\"1.0\"?>", "<a/>"}, false, false, false, true},
        {{"x", "<?xml version=\"1.0\"?>"}, false, false, false, false},
        {{"<?XML?>"}, false, false, false, false},
        {{}, false, false, false, false},
    };
    for (const Case &c : cases) {
        // One row has no lines, and calling back() on an empty vector is undefined.
        SCOPED_TRACE(c.lines.empty() ? std::string() : c.lines.back());
        [&] { // a failed ASSERT ends this row only
            // Lines added one by one, and lines split from a decoded text (read
            // as spans of it).
            FileStoreW added;
            filestest::fill(added, c.lines);
            std::string joined;
            for (size_t i = 0; i < c.lines.size(); ++i)
                joined += (i > 0 ? "\n" : "") + c.lines[i];
            joined.append(2, '\0'); // the length given counts a terminator of two bytes
            FileStoreW split;
            ASSERT_EQ(split.setStringFromCodePage(joined.data(), int64_t(joined.size()), 65001, 0), 1);
            // Until this call the decoded text has not been divided into lines, which the checks
            // below need.
            split.splitTextIntoLines();
            for (const FileStoreW *store : {&added, &split}) {
                SCOPED_TRACE(store == &added ? "added" : "split");
                EXPECT_EQ(store->looksLikeCSS(), c.css);
                EXPECT_EQ(store->containsHTMLMarkup(), c.html);
                EXPECT_EQ(store->looksLikeJavaScript(), c.script);
                EXPECT_EQ(store->beginsWithXmlDeclaration(), c.xml);
            }
        }();
    }
}

TEST(DocumentKindTest, FileLooksLikeHtml)
{
    struct Case {
        const char *file;
        bool result;
        uint32_t flags;
    };
    // A missing file gives the same answer and flags as a plain text file, so a caller cannot tell
    // them apart by this call.
    const Case cases[] = {
        {"html_early.html", true, 0},
        {"html_late.html", false, 0}, // "<html" after byte 2048
        {"meta_charset.html", true, 0},
        {"binary.bin", false, kFileLooksBinary},
        {"ansi.txt", false, 0},
        {"missing.html", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        uint32_t flags = 99;
        EXPECT_EQ(fileLooksLikeHTML(fileFixture(c.file).c_str(), &flags), c.result);
        EXPECT_EQ(flags, c.flags);
    }
    // The flags pointer may be null when the caller does not need it.
    EXPECT_TRUE(fileLooksLikeHTML(fileFixture("html_early.html").c_str(), nullptr));
}

} // namespace
