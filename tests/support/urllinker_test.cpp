// The web-address finder and the linker around surrounding punctuation.
#include "support/urllinker.h"
#include "qx_test.h"

using qxtest::u8;

namespace {

// end is the index of the last character, so the length is end - first + 1. The first address
// covers 3 to 14; the full stop at 15 is left out, and the next search starts there.
TEST(FindNextWebURL, PositionsAndEnds)
{
    const std::u16string text = u"xx http://a.b/c. yy HTTPS://d/e";
    int end = 0;
    const int first = findNextWebURL(text, 0, end);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(text.substr(size_t(first), size_t(end - first + 1)), u"http://a.b/c");
    const int second = findNextWebURL(text, end + 1, end);
    EXPECT_EQ(text.substr(size_t(second), size_t(end - second + 1)), u"HTTPS://d/e");
    // The second address reaches the end of the text, so this search starts at the text's length.
    // It has to report -1 and reset end as well.
    EXPECT_EQ(findNextWebURL(text, end + 1, end), -1);
    EXPECT_EQ(end, -1);
    EXPECT_EQ(findNextWebURL(u"no address", 0, end), -1);
    // Starting at 1 cuts off the h, and the search does not look back for it.
    EXPECT_EQ(findNextWebURL(u"http://x", 1, end), -1);
}

TEST(FindNextWebURL, WhereTheAddressStops)
{
    const struct {
        const char16_t *text;
        const char16_t *address;
    } cases[] = {
        {u"http://h/a#b#c", u"http://h/a#b"},           // one "#"
        {u"http://h/100% sure", u"http://h/100"},       // "%" without two hex digits
        {u"http://h/a%20b", u"http://h/a%20b"},
        {u"http://h/<b>", u"http://h/"},
        {u"http://h/\u00E9t\u00E9 x", u"http://h/\u00E9t\u00E9"},
        {u"http://h/a\"b", u"http://h/a"},
        {u"http://h/a).", u"http://h/a)"},              // only one character is dropped
        {u"http://h/a;", u"http://h/a"},
        {u"http://h/a:", u"http://h/a"},
        {u"http://h/a,", u"http://h/a"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(u8(c.text));
        [&] { // a failed ASSERT ends this row only
            const std::u16string text = c.text;
            int end = 0;
            const int start = findNextWebURL(text, 0, end);
            // The substring below counts from 0, so it is the address only if the match starts
            // there.
            ASSERT_EQ(start, 0);
            EXPECT_EQ(u8(text.substr(0, size_t(end + 1))), u8(c.address));
        }();
    }
}

TEST(ConvertURLsToLinks, SurroundingPunctuation)
{
    const struct {
        const char16_t *text;
        uint32_t flags;
        const char *linked;
    } cases[] = {
        {u"see http://x.com/a.", 0, "see <a href=\"http://x.com/a\">http://x.com/a</a>."},
        {u"(http://x.com/a)", 0, "(<a href=\"http://x.com/a\">http://x.com/a</a>)"},
        {u"http://x.com/a, b", 0, "<a href=\"http://x.com/a\">http://x.com/a</a>, b"},
        {u"at http://x.com:8080/: ok", 0, "at <a href=\"http://x.com:8080/\">http://x.com:8080/</a>: ok"},
        {u"a http://b/; c https://d/", 0,
         "a <a href=\"http://b/\">http://b/</a>; c <a href=\"https://d/\">https://d/</a>"},
        {u"bare http:// and http://.", 0, "bare http:// and http://."},
        {u"no links", 0, "no links"},
        {u"HTTP in capitals only", 0, "HTTP in capitals only"},
        {u"http://h/?a=1&b=2", kLinkEscapeHref,
         "<a href=\"http://h/?a=1&amp;b=2\">http://h/?a=1&b=2</a>"},
        {u"go to http://h/", kLinkNewWindow,
         "go to <a href=\"http://h/\" title=\"Opens in new window\" target=\"_blank\">http://h/</a>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(u8(c.text));
        StrStoreW text(c.text);
        convertURLsToLinks(text, c.flags);
        EXPECT_EQ(u8(text.getString()), c.linked);
    }
}

} // namespace
