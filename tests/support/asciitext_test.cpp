/*
 * Checks text helpers that know only ASCII: the rule for drive paths, comparison without case,
 * lower case and trimming. The drive path table is run through isDrivePath and also through the
 * HTML links of StrStoreW, so that both have to give the same answer for every row.
 */
#include "support/asciitext.h"
#include "support/strstorew.h"
#include "qx_test.h"

#include <QString>

#include <string>

using namespace qx::support;

namespace {

// What a drive path is, for every caller: the link resolver and the link
// checker of the engine, and the HTML links of StrStoreW.
struct DrivePathRow {
    // Becomes part of the test's name, so it must be unique and made of letters and digits only.
    const char *name;
    std::u16string_view text;
    bool drive;
};

constexpr DrivePathRow kDrivePaths[] = {
    {"Backslash", u"C:\\My Docs\\a.html", true},
    {"Slash", u"C:/My Docs/a.html", true},
    {"LowerCaseLetter", u"z:\\a", true},
    {"RootOnly", u"d:/", true},
    {"DriveWithoutSeparator", u"C:a.html", false},
    {"DriveAlone", u"C:", false},
    {"LetterOnly", u"C", false},
    {"Empty", u"", false},
    {"NonAsciiLetter", u"\u00C4:\\a", false},
    {"Digit", u"1:\\a", false},
    {"TwoLetters", u"ab:\\a", false},
    {"UrlScheme", u"http://x/", false},
    {"PosixAbsolute", u"/home/me", false},
    {"Unc", u"\\\\server\\share", false},
    {"ColonFirst", u":\\a", false},
};

class DrivePath : public ::testing::TestWithParam<DrivePathRow> {};

TEST_P(DrivePath, OneRuleForEveryCaller)
{
    const DrivePathRow &row = GetParam();
    EXPECT_EQ(isDrivePath(row.text), row.drive);

    // StrStoreW links a drive path as a file URL with forward slashes.
    const StrStoreW text(QString::fromUtf16(row.text.data(), qsizetype(row.text.size())));
    StrStoreW html;
    text.appendHtmlLink(html, true, false);
    // Takes what stands between the first two double quotes, which is the link target. Without a
    // link this is empty and the row counts as no drive path.
    const QString href = html.toQString().section(u'"', 1, 1);
    // The prefix has eight characters, so the drive letter is at index 8 and the colon at 9. This
    // keeps /home/me from passing as a drive.
    EXPECT_EQ(href.startsWith(QLatin1String("file:///")) && href.at(9) == u':', row.drive) << href.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rows, DrivePath, ::testing::ValuesIn(kDrivePaths),
                         [](const auto &info) { return std::string(info.param.name); });

// Compiles only while isDrivePath can be evaluated at compile time.
static_assert(isDrivePath(u"C:/x") && !isDrivePath(u"C:x"));

// The row @[ against `{ matters because these pairs differ by 0x20, just as upper and lower case
// letters do. Folding that flips this bit without checking for a letter would call them equal.
TEST(AsciiText, FoldsOnlyAsciiLetters)
{
    struct {
        const char *name;
        std::u16string_view a, b;
        bool equal;
    } rows[] = {
        {"upper and lower", u"Content-Type", u"content-type", true},
        {"same", u"abc", u"abc", true},
        {"both empty", u"", u"", true},
        {"other length", u"abc", u"abcd", false},
        {"non-ASCII not folded", u"\u00C4", u"\u00E4", false},
        {"neighbours of the letters", u"@[", u"`{", false},
    };
    for (const auto &row : rows)
        EXPECT_EQ(ascii::equalsNoCase(row.a, row.b), row.equal) << row.name;

    EXPECT_EQ(ascii::lowerAscii(u"A-Z \u00C4 Hello"), u"a-z \u00C4 hello");
    EXPECT_TRUE(ascii::startsWithNoCase(u"JavaScript:open()", u"javascript:"));
    EXPECT_FALSE(ascii::startsWithNoCase(u"java", u"javascript:"));
    EXPECT_TRUE(ascii::startsWithNoCase(std::string_view("<!DOCTYPE html>"), std::string_view("<!doctype ")));
    EXPECT_FALSE(ascii::equalsNoCase(std::string_view("\xC4"), std::string_view("\xE4")));
    EXPECT_EQ(ascii::trimAscii(u" \t\r\n\f x y \n"), u"x y");
    EXPECT_EQ(ascii::trimAscii(u"\u00A0x"), u"\u00A0x") << "a no-break space is not ASCII white space";
    EXPECT_EQ(ascii::trimAscii(u" \t "), u"");
}

} // namespace
