// The file URL <-> local path conversions.
#include "support/fileurls.h"
#include "qx_test.h"

#include <string>

using qxtest::u8;

namespace {

// Builds the over-long input that ends each of the two tests.
std::u16string repeat(char16_t ch, size_t n) { return std::u16string(n, ch); }

TEST(FileURLs, PathFromFileURL)
{
    struct Case {
        const char16_t *url;
        const char16_t *path;  // null: refused, text unchanged
    };
    // A host other than localhost becomes a UNC path, "c|" is read as "c:", and a fragment such as
    // #top is dropped. An escaped NUL (%00) is refused.
    const Case cases[] = {
        {u"file:///C:/x/y%20z.htm", u"C:\\x\\y z.htm"},
        {u"FILE:///c|/x", u"c:\\x"},
        {u"file://localhost/C:/x", u"C:\\x"},
        {u"file://server/share/a.htm", u"\\\\server\\share\\a.htm"},
        {u"file:///home/u/a%C3%A9.html", u"/home/u/a\u00E9.html"},
        {u"file:///home/u/a.html#top", u"/home/u/a.html"},
        {u"file://localhost/home/u", u"/home/u"},
        {u"http://x/y", nullptr},
        {u"file:", nullptr},
        {u"file:///a%00b", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(u8(c.url));
        StrStoreW text(c.url);
        EXPECT_EQ(pathFromFileURL(text), c.path != nullptr);
        // The conversion works in place, so a refused text is compared with the original URL.
        EXPECT_EQ(u8(text.getString()), u8(c.path ? c.path : c.url));
    }
    StrStoreW tooLong((u"file:///" + repeat(u'a', 2100)).c_str());
    EXPECT_FALSE(pathFromFileURL(tooLong));
}

TEST(FileURLs, FileURLFromPath)
{
    struct Case {
        const char16_t *path;
        const char16_t *url;
    };
    // # and % must be escaped, or the way back would read them as a fragment or an escape: "50%"
    // becomes "50%25". Relative paths and other URLs pass through unchanged and still return true.
    const Case cases[] = {
        {u"C:\\site\\a b.htm", u"file:///C:/site/a%20b.htm"},
        {u"\\\\server\\share\\x", u"file://server/share/x"},
        {u"/home/u/a#1.html", u"file:///home/u/a%231.html"},
        {u"/tmp/50%", u"file:///tmp/50%25"},
        {u"relative\\x", u"relative\\x"},
        {u"http://x/", u"http://x/"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(u8(c.path));
        StrStoreW out;
        EXPECT_TRUE(fileURLFromPath(out, c.path));
        EXPECT_EQ(u8(out.getString()), u8(c.url));
        // And back again for the absolute ones.
        if (std::u16string_view(c.url).substr(0, 5) == u"file:") {
            EXPECT_TRUE(pathFromFileURL(out));
            EXPECT_EQ(u8(out.getString()), u8(c.path));
        }
    }
    // Starts with text in it, so the empty result shows that a refusal clears the output, whereas
    // pathFromFileURL leaves a refused text alone.
    StrStoreW out(u"stale");
    EXPECT_FALSE(fileURLFromPath(out, u"/" + repeat(u'a', 2100)));
    EXPECT_TRUE(out.isEmpty());
}

} // namespace
