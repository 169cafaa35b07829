/*
 * Tables of inputs and expected results drive the functions that join links to a base, remove dot
 * segments, pick out file names and classify paths. A table row becomes one or more StrStoreW
 * inputs, the function runs, and its return value or output text is compared with the row. The
 * loops share no state, so a row can be added or moved freely. The current directory is the
 * exception: the last test changes it for the whole process and has to put it back.
 */
#include "support/linkpaths.h"
#include "support/strstorew.h"
#include "qx_test.h"

#include <QDir>

using qxtest::QxTest;
using qxtest::u8;

namespace {

// Both sides of a text comparison go through u8, so a mismatch is reported as narrow text and not
// as UTF-16 units.
std::string s8(const StrStoreW &s)
{
    return u8(std::u16string(s.view()));
}

// One call of resolveLink. The flags are a bit set, and rows whose result is not 0 expect an empty
// out.
struct ResolveCase {
    const char16_t *base;
    const char16_t *href;
    uint32_t flags;
    int result;
    const char16_t *out;
};

} // namespace

TEST(ResolveLinkTest, Table)
{
    // Bit 4 treats the base as a document and drops its last segment: with flags 5,
    // C:\site\index.htm gives C:\site\img\a.png, while with flags 1 the base C:\site is kept
    // whole. Bit 0x20 keeps the document when the link is only a fragment, so #t gives
    // b.html?q=1#t and not /a/#t. The two failures differ: ../../c.html runs out of folders in its
    // leading dots, whereas x/../../../y goes wrong in dots that follow a name.
    const ResolveCase cases[] = {
        // Relative links against a document URL (slash, document base).
        {u"http://h/a/b.html", u"c.html", 6, 0, u"http://h/a/c.html"},
        {u"http://h/a/b.html", u"../c.html", 6, 0, u"http://h/c.html"},
        {u"http://h/a/b.html", u"../../c.html", 6, kResolveAboveRoot, u""},
        {u"http://h/a/b.html", u"./c.html", 6, 0, u"http://h/a/c.html"},
        {u"http://h/a/b.html", u"./../c.html", 6, 0, u"http://h/c.html"},
        {u"http://h/a/b/c.html", u"x/../y/./z.html", 6, 0, u"http://h/a/b/y/z.html"},
        {u"http://h/a/", u"c.html", 6, 0, u"http://h/a/c.html"},
        {u"http://h", u"c.html", 6, 0, u"http://h/c.html"},
        {u"  http://h/a/b.html ", u"  c.html\t", 6, 0, u"http://h/a/c.html"},
        // Absolute paths climb to the root; the host is never cut.
        {u"http://h/a/b.html", u"/x/y.html", 6, 0, u"http://h/x/y.html"},
        {u"http://h/a/b/c/d.html", u"/", 6, 0, u"http://h/"},
        // Links with a scheme or a drive stand alone.
        {u"http://h/a/b.html", u"http://o/p", 6, 0, u"http://o/p"},
        {u"http://h/a/b.html", u"mailto:x@y", 6, 0, u"mailto:x@y"},
        {u"http://h/a/b.html", u"C:\\x.htm", 5, 0, u"C:\\x.htm"},
        // Protocol-relative links.
        {u"http://h/p", u"//c/x.js", 6, 0, u"http://c/x.js"},
        {u"https://h/p/q.html", u"//c", 6, 0, u"https://c/"},
        {u"C:\\p\\q.htm", u"//c/x.js", 5, 0, u"file://c/x.js"},
        {u"/srv/site/q.htm", u"//c/x.js", 6, 0, u"file://c/x.js"},
        {u"http://h/p", u"//c/a/../x.js", 6, 0, u"http://c/x.js"},
        // Queries and fragments.
        {u"http://h/a/b.html?q=1", u"c.html", 6, 0, u"http://h/a/c.html"},
        {u"http://h/a/b.html?q=1/2", u"c.html", 6, 0, u"http://h/a/c.html"},
        {u"http://h/a/b.html?q=1", u"#t", 6, 0, u"http://h/a/#t"},
        {u"http://h/a/b.html?q=1", u"#t", 0x26, 0, u"http://h/a/b.html?q=1#t"},
        {u"http://h/a/", u"#t", 0x26, 0, u"http://h/a/#t"},
        {u"http://h/a/b.html", u"c.html?x=1#f", 6, 0, u"http://h/a/c.html?x=1#f"},
        // Windows paths.
        {u"C:\\site\\index.htm", u"img\\a.png", 5, 0, u"C:\\site\\img\\a.png"},
        {u"C:\\site\\sub\\index.htm", u"..\\a.png", 5, 0, u"C:\\site\\a.png"},
        {u"C:\\site\\index.htm", u"..\\..\\a.png", 5, kResolveAboveRoot, u""},
        {u"C:\\site\\sub\\index.htm", u"\\a.png", 5, 0, u"C:\\a.png"},
        {u"C:\\site", u"a.png", 1, 0, u"C:\\site\\a.png"},
        {u"C:\\site\\", u"a.png", 1, 0, u"C:\\site\\a.png"},
        {u"C:\\site\\index.htm", u"img/a.png", 0xD, 0, u"C:\\site\\img\\a.png"},
        {u"C:\\site\\index.htm", u"img/a.png", 0x15, 0, u"C:\\site\\index.htm"},
        {u"C:\\a\\b\\..\\c\\x.htm", u"y.htm", 5, 0, u"C:\\a\\c\\y.htm"},
        // The separator chosen from the base.
        {u"http://h/a/b.html", u"c.html", 0x84, 0, u"http://h/a/c.html"},
        {u"C:\\site\\index.htm", u"c.html", 0x84, 0, u"C:\\site\\c.html"},
        {u"/home/me/site/index.htm", u"../img/a.png", 0x84, 0, u"/home/me/img/a.png"},
        {u"/home/me/site/index.htm", u"/etc/x", 6, 0, u"/etc/x"},
        // Dot segments that climb above the root of the result.
        {u"http://h/a/b.html", u"x/../../../y", 6, kResolveDotSegmentsFailed, u""},
    };
    for (const ResolveCase &c : cases) {
        // The flags are printed in decimal, so a failing 0x26 row shows up as flags 38.
        SCOPED_TRACE(u8(c.base) + " + " + u8(c.href) + " flags " + std::to_string(c.flags));
        // The old text must be replaced even on failure; a call that left it alone would fail the
        // rows that expect an empty result.
        StrStoreW out(u"stale");
        EXPECT_EQ(resolveLink(out, StrStoreW(c.base), StrStoreW(c.href), c.flags), c.result);
        EXPECT_EQ(s8(out), u8(c.out));
    }
}

// Flags 4 name no separator and throw. The 0x84 rows of the table show that bit 0x80 also
// satisfies the requirement.
TEST(ResolveLinkTest, NeedsASeparatorFlag)
{
    StrStoreW out;
    // A try block is used because the message is compared too, not just the exception type. FAIL
    // ends the test if nothing is thrown.
    try {
        resolveLink(out, StrStoreW(u"http://h/"), StrStoreW(u"x"), 4);
        FAIL() << "no exception";
    } catch (const JyxException &e) {
        EXPECT_EQ(u8(e.message()), "2012121100: flag 1 or 2 is required");
    }
    // Both given: the backslash wins.
    EXPECT_EQ(resolveLink(out, StrStoreW(u"C:\\a"), StrStoreW(u"b"), 3), 0);
    // Flags 3 lack bit 4, so the base counts as a folder and its last segment a survives.
    EXPECT_EQ(s8(out), "C:\\a\\b");
}

TEST(RemoveDotSegmentsTest, Table)
{
    struct Case {
        const char16_t *text;
        int mode;
        int result;
        const char16_t *out;
    };
    const Case cases[] = {
        {u"/a/b/../c/./d", 2, 0, u"/a/c/d"},
        {u"/../a", 2, kDotSegmentsAboveRoot, u""},
        {u"/a/../../b", 2, kDotSegmentsAboveRoot, u""},
        {u"/a/b/../../c", 2, 0, u"/c"},
        {u"/a/./././b", 2, 0, u"/a/b"},
        {u"/a/b/..", 2, 0, u"/a/b/.."},
        {u"/a/b/.", 2, 0, u"/a/b/."},
        {u"http://h/a/../b", 2, 0, u"http://h/b"},
        {u"http://h/../b", 2, kDotSegmentsAboveRoot, u""},
        {u"C:\\a\\..\\b\\.\\c", 1, 0, u"C:\\b\\c"},
        {u"C:\\a/../b", 1, 0, u"C:\\a/../b"},
        {u"", 2, 0, u""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(u8(c.text));
        StrStoreW out(u"stale");
        // Starting from 99 exposes a call that returns without writing its result.
        int r = 99;
        removeDotSegments(out, StrStoreW(c.text), c.mode, r);
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(s8(out), u8(c.out));
    }
    StrStoreW out;
    int r = 0;
    try {
        // Unlike the flags of resolveLink, the mode does not accept both separators at once: 3
        // throws.
        removeDotSegments(out, StrStoreW(u"/a"), 3, r);
        FAIL() << "no exception";
    } catch (const JyxException &e) {
        EXPECT_EQ(u8(e.message()), "2012121102");
    }
}

TEST(PathPartsTest, FileNameParts)
{
    struct Case {
        const char16_t *text;
        bool slashMode;
        bool found;
        const char16_t *out;
    };
    // The result tells whether a separator or colon was found, not whether a name was: dir/ gives
    // true with an empty name, and plain gives false with the whole text. In slash mode a
    // backslash is an ordinary character, so a\b comes back whole.
    const Case cases[] = {
        {u"http://h/a/b.html", true, true, u"b.html"},
        {u"C:\\a\\b.htm", false, true, u"b.htm"},
        {u"C:b.htm", false, true, u"b.htm"},
        {u"mailto:x", true, true, u"x"},
        {u"plain", true, false, u"plain"},
        {u"a\\b", true, false, u"a\\b"},
        {u"dir/", true, true, u""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(u8(c.text));
        StrStoreW out;
        EXPECT_EQ(getFileNamePart(out, StrStoreW(c.text), c.slashMode), c.found);
        EXPECT_EQ(s8(out), u8(c.out));
    }

    struct UrlCase {
        const char16_t *url;
        uint32_t flags;
        const char16_t *out;
    };
    // The query is left out of the search, so the slash in ?x=1/2 does not start a new name. A
    // fragment stays part of the name unless flag 2 is given.
    const UrlCase urls[] = {
        {u"http://h/a/b.html?x=1/2", 0, u"b.html"},
        {u"http://h/a/b.html#top", 0, u"b.html#top"},
        {u"http://h/a/b.html#top", 2, u"b.html"},
        {u"http://h/a/b.html?x#f", 2, u"b.html"},
        {u"http://h/a/", 0, u""},
        {u"page.htm", 0, u"page.htm"},
    };
    for (const UrlCase &c : urls) {
        SCOPED_TRACE(u8(c.url));
        StrStoreW out;
        getURLFileNamePart(out, StrStoreW(c.url), c.flags);
        EXPECT_EQ(s8(out), u8(c.out));
    }

    // One target serves all three calls, so each must replace what the last one left. The cut is
    // at the first mark: a.htm?q#f#g loses everything from the first #.
    StrStoreW t;
    setWithoutFragment(t, StrStoreW(u"a.htm?q#f#g"));
    EXPECT_EQ(s8(t), "a.htm?q");
    setWithoutQuery(t, StrStoreW(u"a.htm?q#f?g"));
    EXPECT_EQ(s8(t), "a.htm");
    setWithoutQuery(t, StrStoreW(u"a.htm"));
    EXPECT_EQ(s8(t), "a.htm");
}

TEST(PathPartsTest, Tests)
{
    struct Case {
        const char16_t *text;
        bool schemeOrDrive, endsBackslash, absolute, drive1, drive2;
    };
    // A colon counts as a scheme or drive only before any slash, so a/b:c has none. Leading spaces
    // are skipped for that test but not for the drive letter tests. A path ending in a separator
    // is not an absolute file path, since it names no file. C:x passes only the looser drive test,
    // because no backslash follows the colon, and 1:\x passes neither, as a digit is no drive
    // letter.
    const Case cases[] = {
        {u"http://h/x", true, false, false, false, false},
        {u"  c:\\x", true, false, false, false, false},
        {u"C:\\x\\y.htm", true, false, true, true, true},
        {u"C:\\x\\", true, true, false, true, true},
        {u"C:x", true, false, false, false, true},
        {u"\\\\server\\share\\f", false, false, true, false, false},
        {u"a/b:c", false, false, false, false, false},
        {u"dir\\?q=\\", false, true, false, false, false},
        {u"/home/me/x.htm", false, false, true, false, false},
        {u"/home/me/", false, false, false, false, false},
        {u"//host/x.js", false, false, false, false, false},
        {u"/", false, false, false, false, false},
        {u"", false, false, false, false, false},
        {u"1:\\x", true, false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(u8(c.text));
        const StrStoreW s(c.text);
        EXPECT_EQ(hasSchemeOrDrivePrefix(s), c.schemeOrDrive);
        EXPECT_EQ(endsWithBackslash(s), c.endsBackslash);
        EXPECT_EQ(isAbsoluteFilePath(s), c.absolute);
        EXPECT_EQ(hasDriveLetter(s, kDriveWithBackslash), c.drive1);
        EXPECT_EQ(hasDriveLetter(s, kDriveLetterColon), c.drive2);
    }
}

TEST(PathPartsTest, StripFileUrlPrefix)
{
    struct Case {
        const char16_t *text;
        bool stripped;
        const char16_t *out;
    };
    const Case cases[] = {
        {u"file:///C:/x/y.htm", true, u"C:\\x\\y.htm"},
        {u"FILE:/c:/x", true, u"c:\\x"},
        {u"file:///home/me/x.htm", true, u"/home/me/x.htm"},
        {u"file:/home/me", true, u"/home/me"},
        {u"http://x", false, u"http://x"},
        {u"file:x", false, u"file:x"},
        {u"file:///", true, u""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(u8(c.text));
        // Not const, because the prefix is removed in place.
        StrStoreW s(c.text);
        EXPECT_EQ(stripFileURLPrefix(s), c.stripped);
        EXPECT_EQ(s8(s), u8(c.out));
    }
}

class ExpandToFullPathTest : public QxTest {};

TEST_F(ExpandToFullPathTest, MakesLocalNamesFull)
{
    // The current directory belongs to the process, so it is saved here for the tests that run
    // later.
    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(tempDir()));
    struct Case {
        const char16_t *name;
        QString out;
    };
    // Only relative names are completed from the current directory. The dots in sub/../b.htm are
    // resolved as text, without a folder sub being created here. An empty name stays empty and
    // does not turn into the directory itself.
    const Case cases[] = {
        {u"a.htm", tempDir() + "/a.htm"},
        {u"sub/../b.htm", tempDir() + "/b.htm"},
        {u"/abs/c.htm", "/abs/c.htm"},
        {u"https://x", "https://x"},
        {u"HTTP://x/a.htm", "HTTP://x/a.htm"},
        {u"C:\\x.htm", "C:\\x.htm"},
        {u"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(u8(c.name));
        StrStoreW s(c.name);
        expandToFullPath(s);
        EXPECT_EQ(s.toQString(), c.out);
    }
    // An overlong name must come through with its length unchanged, neither cut nor prefixed with
    // the directory.
    StrStoreW tooLong(QString(5000, u'n'));
    expandToFullPath(tooLong);
    EXPECT_EQ(tooLong.getStringLength(), 5000u);
    // The checks since the change are EXPECT ones, which do not leave the test, so a failed row
    // still gets here.
    QDir::setCurrent(old);
}
