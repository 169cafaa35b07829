/*
 * Checks the encoders and decoders of the string class and of the free functions beside it: HTML
 * escapes and character references, links, JSON and backslash escapes, CSV quotes, URL escapes,
 * base64, plurals and the scrambler for stored strings. Most tests run a table through one call
 * and compare the text, as UTF-8, together with the returned count or status. Targets often start
 * with old text, which shows whether a call replaces it, adds to it or leaves it alone. The
 * scrambler key is shared state, so its tests restore the default after each run.
 */
#include "support/encoders.h"
#include "support/strstorew.h"
#include "qx_test.h"

#include <gtest/gtest.h>
#include <string>

using qxtest::u16;
using qxtest::u8;

namespace {

std::string text(const StrStoreW &s) { return u8(std::u16string(s.view())); }
StrStoreW S(const char *utf8) { return StrStoreW(QString::fromUtf8(utf8)); }

} // namespace

// ---- HTML and XML ----

TEST(HtmlEscapeTest, OptionsChooseTheCharacters)
{
    const StrStoreW source = S("a&b<c>d\"e");
    struct Case {
        // Option 2 leaves both angle brackets alone, 8 brings back the escape for the opening one,
        // and 4 leaves quotes alone. The ampersand is escaped in each row.
        uint32_t options;
        const char *out;
        uint32_t count;
    } cases[] = {
        {0, "a&amp;b&lt;c&gt;d&quot;e", 4},
        {2, "a&amp;b<c>d&quot;e", 2},
        {2 | 8, "a&amp;b&lt;c>d&quot;e", 3},
        {4, "a&amp;b&lt;c&gt;d\"e", 3},
        {2 | 4, "a&amp;b<c>d\"e", 1},
    };
    for (const Case &c : cases) {
        StrStoreW target(u"old");
        uint32_t count = 99;
        EXPECT_EQ(&target.setHtmlEscaped(source, &count, c.options), &target);
        EXPECT_EQ(text(target), c.out) << c.options;
        EXPECT_EQ(count, c.count) << c.options;
    }
    StrStoreW self = S("<&>");
    // Source and target are the same string here, so the result must not overwrite text that is
    // still to be read.
    self.setHtmlEscaped(self, nullptr, 0);
    EXPECT_EQ(text(self), "&lt;&amp;&gt;");
}

TEST(HtmlEscapeTest, UnescapeBasicReferences)
{
    std::unique_ptr<StrStoreW> slot;
    unescapeBasicHtml(slot, S("x"), 1);
    EXPECT_EQ(slot, nullptr); // an empty slot without option 16 is left alone

    // 23 is 16 + 4 + 2 + 1 and lacks 8, the option for &quot;. The ampersand is decoded before the
    // angle brackets, so &amp;lt; first becomes &lt; and then <. Names match by case, which leaves
    // &AMP; as it is.
    unescapeBasicHtml(slot, S("&amp;lt; &lt;b&gt; &quot;q&quot; &AMP;"), 23);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(text(*slot), "< <b> &quot;q&quot; &AMP;");

    StrStoreW *same = slot.get();
    unescapeBasicHtml(slot, S("&quot;&gt;"), 8);
    EXPECT_EQ(slot.get(), same); // the existing string receives the copy
    EXPECT_EQ(text(*slot), "\"&gt;");
}

TEST(CharacterReferenceTest, FindTheStartOfAReference)
{
    // The semicolon is not required: &nbsp at the end of the text is found, while &co before a
    // space and the &T in AT&T are not. A hit only says where a reference may start; decoding can
    // still refuse it, as the next test shows for "&copy 2024;".
    struct Case {
        const char *text;
        bool found;
        int32_t position;
    } cases[] = {
        {"a & b", false, -1},    {"a &amp; b", true, 2}, {"&copy 2024", true, 0}, {"&co x", false, -1},
        {"x&#65;", true, 1},     {"&#", true, 0},        {"&x1;", true, 0},       {"& &a;", true, 2},
        {"AT&T", false, -1},     {"&AMPx", true, 0},     {"&nbsp", true, 0},      {"", false, -1},
    };
    for (const Case &c : cases) {
        int32_t pos = -1;
        const std::u16string t = u16(c.text);
        EXPECT_EQ(findCharacterReference(t.c_str(), &pos), c.found) << c.text;
        EXPECT_EQ(pos, c.position) << c.text;
    }
    EXPECT_FALSE(findCharacterReference(nullptr, nullptr));
}

TEST(CharacterReferenceTest, DecodeWithOptions)
{
    struct Case {
        const char *in;
        // Option 8 turns a no-break space into a plain one, whether it was written by name or by
        // number. Option 32 limits the names to amp, lt, gt, quot and apos, so &nbsp; stays.
        // Number 1114111 is the last Unicode code point, so the next one is left as text, and so
        // is &#0;.
        uint32_t options;
        const char *out;
        // With option 16 this is the number of references decoded. In the other rows it is the
        // number of ampersands left undecoded: "&#0; &bogus; &amp;" gives 2.
        int result;
    } cases[] = {
        {"no refs & here", 0, "no refs & here", 1},
        {"no refs", 2, "no refs", 0},
        {"a&amp;b&lt;c", 0, "a&b<c", 0},
        {"a&amp;b&lt;c", 16, "a&b<c", 2},
        {"&#0; &bogus; &amp;", 2, "&#0; &bogus; &", 2},
        {"&#0; &bogus;", 16, "&#0; &bogus;", 0},
        {"&#x1F600;", 0, "\xF0\x9F\x98\x80", 0},
        {"&#X41;&#66;", 16, "AB", 2},
        {"&#65x;&#;&#x;", 2, "&#65x;&#;&#x;", 3},
        {"&nbsp;|&#160;|&#xa0;", 8, " | | ", 0},
        {"&nbsp;", 0, "\xC2\xA0", 0},
        {"&amp; &nbsp; &lt;", 32 | 2, "& &nbsp; <", 1},
        {"&quot;&apos;&gt;", 32, "\"'>", 0},
        {"&Amp;", 32 | 2, "&Amp;", 1},
        {"&copy 2024;", 2, "&copy 2024;", 1}, // starts a reference, but the name is "copy 2024"
        {"&copy x", 2, "&copy x", 1},         // no ';' at all
        {"&nvlt;", 0, "<\xE2\x83\x92", 0},
        {"&&amp;", 16, "&&", 1},
        {"&#1114111;&#1114112;", 2, "\xF4\x8F\xBF\xBF&#1114112;", 1},
        {"&#99999999999999;", 2, "&#99999999999999;", 1},
    };
    for (const Case &c : cases) {
        StrStoreW s = S(c.in);
        EXPECT_EQ(s.decodeCharacterReferences(c.options), c.result) << c.in << " / " << c.options;
        EXPECT_EQ(text(s), c.out) << c.in << " / " << c.options;
    }
    StrStoreW emoji(u"&#x1F600;");
    emoji.decodeCharacterReferences(0);
    // The code point lies above U+FFFF, so one reference becomes a surrogate pair of two units.
    ASSERT_EQ(emoji.getStringLength(), 2u);
    EXPECT_EQ(emoji.getString()[0], 0xD83D);
    EXPECT_EQ(emoji.getString()[1], 0xDE00);
}

TEST(CharacterReferenceTest, NumericReferences)
{
    StrStoreW target(u"old");
    uint32_t count = 0;
    const std::u16string src = u"a\u00E9\U0001F600";
    // A length of -1 reads up to the terminator. Without options each UTF-16 unit gets its own
    // reference, so the emoji gives two, 55357 and 56832.
    target.setNumericReferences(src.c_str(), -1, &count, 0);
    EXPECT_EQ(text(target), "&#97;&#233;&#55357;&#56832;");
    EXPECT_EQ(count, 4u);
    const char16_t withNul[] = {u'a', 0, u'\u00E9', u'b'};
    // With an explicit length the NUL does not end the text, but it adds nothing to the output.
    // Option 1 leaves ASCII as it is, so only one reference is counted.
    target.setNumericReferences(withNul, 4, &count, 1);
    EXPECT_EQ(text(target), "a&#233;b");
    EXPECT_EQ(count, 1u);
    target.setNumericReferences(nullptr, -1, &count, 0);
    EXPECT_EQ(text(target), "");
    EXPECT_EQ(count, 0u);

    // One reference per code point; a lone surrogate keeps its unit; line
    // breaks stay when asked.
    const std::u16string mixed = u"\U0001F600\r\n\xD83D" u"x";
    target.setNumericReferences(mixed.c_str(), -1, &count, StrStoreW::kRefPerCodePoint | StrStoreW::kRefKeepLineBreaks);
    EXPECT_EQ(text(target), "&#128512;\r\n&#55357;&#120;");
    EXPECT_EQ(count, 3u);
    target.setNumericReferences(mixed.c_str(), -1, &count,
                                StrStoreW::kRefPerCodePoint | StrStoreW::kRefNonAsciiOnly);
    EXPECT_EQ(text(target), "&#128512;\r\n&#55357;x");
    EXPECT_EQ(count, 2u);
}

TEST(HtmlLinkTest, LinksToAddressesAndLocalFiles)
{
    // Only the address is changed for a local path: backslashes become slashes and spaces %20,
    // while the visible text stays as given. "C:relative" has no slash after the drive and is used
    // unchanged.
    struct Case {
        const char *text;
        bool link;
        const char *out;
    } cases[] = {
        {"http://x/a b", false, "http://x/a b"},
        {"http://x/a", true, "<a href=\"http://x/a\">http://x/a</a>"},
        {"C:\\My Docs\\a.html", true, "<a href=\"file:///C:/My%20Docs/a.html\">C:\\My Docs\\a.html</a>"},
        {"/home/me/my page.html", true, "<a href=\"file:///home/me/my%20page.html\">/home/me/my page.html</a>"},
        {"C:relative", true, "<a href=\"C:relative\">C:relative</a>"},
    };
    for (const Case &c : cases) {
        StrStoreW target(u"keep ");
        // With false as the last argument the target is replaced, despite the method's name. The
        // call after the loop passes true and keeps the old text.
        S(c.text).appendHtmlLink(target, c.link, false);
        EXPECT_EQ(text(target), c.out) << c.text;
    }
    StrStoreW target(u"keep ");
    S("x").appendHtmlLink(target, false, true);
    EXPECT_EQ(text(target), "keep x");
}

// ---- JSON and backslash escapes ----

TEST(JsonTest, EscapeJsonAndCForms)
{
    // The JSON form escapes the slash as well, but leaves control characters without a short JSON
    // escape, here \a and \x01, as raw characters.
    StrStoreW json = S("a\\b\"c/d\b\f\n\r\t\a\x01");
    json.escapeJsonString(0);
    EXPECT_EQ(text(json), "a\\\\b\\\"c\\/d\\b\\f\\n\\r\\t\a\x01");
    // The C form differs in three ways: quotes and slashes stay, and \a gets its escape.
    StrStoreW c = S("a\\b\"c/d\n\a");
    c.escapeJsonString(1);
    EXPECT_EQ(text(c), "a\\\\b\"c/d\\n\\a");
}

TEST(JsonTest, ParseStringLiterals)
{
    struct Case {
        const char *name;
        std::u16string literal;
        // Without a target the call only checks the literal, and does so more strictly: an unknown
        // or short escape is an error, whereas with a target it is kept as text.
        bool withTarget;
        int result;
        const char *decoded;
        // After success this points just past the closing quote: two spaces and "ab" with its
        // quotes end at 6. After an error it points at the character or backslash that caused it,
        // or at the end of an unterminated literal.
        int nextOffset; // from the start of the literal; -1: null
        // 1 stands for a raw control character or a missing closing quote, and 2 for a bad escape.
        // Text that does not start with a quote sets no error, and only the 0 result and the null
        // pointer show it.
        uint32_t errors;
    } cases[] = {
        {"plain", u"  \"ab\" rest", true, 1, "ab", 6, 0},
        {"escapes", u"\"\\\"\\/\\\\\\b\\f\\n\\r\\t\"", true, 1, "\"/\\\b\f\n\r\t", 18, 0},
        {"unicode", u"\"\\u00e9\\u20AC5\"", true, 1, "\xC3\xA9\xE2\x82\xAC" "5", 15, 0},
        {"unicode nul adds nothing", u"\"a\\u0000b\"", true, 1, "ab", 10, 0},
        {"unescaped tab", u"\"a\tb\"", true, 0, "a", 2, 1},
        {"C1 control", u"\"a\u0085\"", true, 0, "a", 2, 1},
        {"delete", u"\"\u007F\"", false, 0, "", 1, 1},
        {"unterminated", u"\"abc", true, 0, "abc", 4, 1},
        {"bad escape kept with target", u"\"a\\xb\"", true, 1, "a\\xb", 6, 0},
        {"bad escape when checking", u"\"a\\xb\"", false, 0, "", 2, 2},
        {"short unicode escape", u"\"\\u12\"", true, 1, "\\u12", 6, 0},
        {"short unicode escape checking", u"\"\\u12g\"", false, 0, "", 1, 2},
        {"no quote", u"  abc", true, 0, "", -1, 0},
        {"empty", u"", true, 0, "", -1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StrStoreW target(u"old");
        // The outputs start with marker values, so the expected null, 0 or offset must have been
        // written by the call.
        const char16_t *next = u"unset";
        uint32_t errors = 99;
        const int r = StrStoreW::parseJsonString(c.withTarget ? &target : nullptr, c.literal.c_str(), &next, &errors);
        EXPECT_EQ(r, c.result);
        if (c.withTarget) {
            EXPECT_EQ(text(target), c.decoded);
        }
        if (c.nextOffset < 0) {
            EXPECT_EQ(next, nullptr);
        } else {
            EXPECT_EQ(next - c.literal.c_str(), c.nextOffset);
        }
        EXPECT_EQ(errors, c.errors);
    }
    EXPECT_EQ(StrStoreW::parseJsonString(nullptr, nullptr, nullptr, nullptr), 0);
}

TEST(BackslashTest, UnescapeSequences)
{
    // An unknown escape such as \x and a lone backslash at the end are kept as they stand.
    StrStoreW all = S("\\\"\\'\\\\\\a\\b\\f\\n\\r\\t\\x\\");
    all.unescapeBackslashSequences(false);
    EXPECT_EQ(text(all), "\"'\\\a\b\f\n\r\t\\x\\");
    StrStoreW some = S("\\'\\\\n\\n\\\"");
    some.unescapeBackslashSequences(true);
    EXPECT_EQ(text(some), "'\\n\\n\\\"");
}

TEST(CsvTest, QuotesAreDoubled)
{
    StrStoreW target(u"untouched");
    const StrStoreW plain(u"abc");
    // Without quotes the source itself is returned and the target is not written. Callers must use
    // the returned reference, which is then valid only as long as the source.
    EXPECT_EQ(&target.escapeQuotesByDoubling(plain), &plain);
    EXPECT_EQ(text(target), "untouched");
    const StrStoreW quoted = S("say \"hi\"");
    EXPECT_EQ(&target.escapeQuotesByDoubling(quoted), &target);
    EXPECT_EQ(text(target), "say \"\"hi\"\"");
}

// ---- URLs ----

TEST(UrlTest, DecodeWithAndWithoutPlus)
{
    struct Case {
        const char *in;
        // Option 1 keeps plus signs. Option 4 is all or nothing: a bad escape, a %00 or an
        // unescaped non-ASCII character leaves the whole text undecoded. Option 8 does the same
        // when the decoded text would not look like base64, and 16 additionally permits a space
        // there.
        uint32_t options;
        const char *out;
        // With option 2 this counts the replacements, one for each escaped byte: the euro sign
        // gives 3, and a decoded plus counts as well. Without it the value is 1, or 0 when options
        // 4 or 8 refuse the text.
        int result;
    } cases[] = {
        {"a%2Bb+c", 0, "a+b c", 1},
        {"a%2Bb+c", 1, "a+b+c", 1},
        {"a%2Bb+c", 2, "a+b c", 2},
        {"a%2Bb+c", 1 | 2, "a+b+c", 1},
        {"%E2%82%AC", 0, "\xE2\x82\xAC", 1},
        {"%e2%82%ac", 2, "\xE2\x82\xAC", 3},
        {"100%", 0, "100%", 1},
        {"100%", 2, "100%", 0},
        {"plain", 2, "plain", 0},
        {"50%+off", 0, "50% off", 1},
        {"%zz%41", 0, "%zzA", 1},
        {"%zz%41", 4, "%zz%41", 0},
        {"%00%41", 0, "%00A", 1},
        {"%00%41", 4, "%00%41", 0},
        {"%41%42", 4, "AB", 1},
        {"\xE2\x82\xAC%20x", 0, "\xE2\x82\xAC x", 1}, // a character that was never escaped stays
        {"\xC3\xA9%20", 0, "\xC3\xA9 ", 1},
        {"\xE2\x82\xAC%20", 4, "\xE2\x82\xAC%20", 0},
        {"YWJj%3D", 8, "YWJj=", 1},
        {"YW%20Jj", 8, "YW%20Jj", 0},
        {"YW%20Jj", 8 | 16, "YW Jj", 1},
        {"YW%2AJj", 8 | 16, "YW%2AJj", 0},
    };
    for (const Case &c : cases) {
        StrStoreW s = S(c.in);
        EXPECT_EQ(s.urlDecode(c.options), c.result) << c.in << " / " << c.options;
        EXPECT_EQ(text(s), c.out) << c.in << " / " << c.options;
    }
}

TEST(UrlTest, EscapesAndBadEscapes)
{
    const StrStoreW s(u"a+%41%4g%");
    // Receives how many further characters the escape takes up: 0 for a plus sign and 2 for %41,
    // where the caller stands on the percent sign.
    int skip = -1;
    EXPECT_EQ(decodeUrlEscape(s, 1, &skip), ' ');
    EXPECT_EQ(skip, 0);
    EXPECT_EQ(decodeUrlEscape(s, 2, &skip), 'A');
    EXPECT_EQ(skip, 2);
    // "%4g" has a bad second digit and the percent sign at 8 has no digits at all. Both give 0, as
    // do an ordinary character and a position past the end.
    EXPECT_EQ(decodeUrlEscape(s, 5, &skip), 0);
    EXPECT_EQ(decodeUrlEscape(s, 8, &skip), 0);
    EXPECT_EQ(decodeUrlEscape(s, 0, &skip), 0);
    EXPECT_EQ(decodeUrlEscape(s, 100, &skip), 0);
    EXPECT_EQ(s.countBadPercentEscapes(), 2);
    EXPECT_EQ(StrStoreW(u"%2").countBadPercentEscapes(), 1);
    EXPECT_EQ(StrStoreW(u"").countBadPercentEscapes(), 0);
}

TEST(UrlTest, EncodeAsUtf8)
{
    StrStoreW s;
    s.setUrlEncoded(u" \u20AC", 0);
    EXPECT_EQ(text(s), "+%E2%82%AC");
    s.setUrlEncoded(u" \u20AC", 1);
    EXPECT_EQ(text(s), "%20%E2%82%AC");
    // Only letters, digits and the four marks - . _ ~ stay unescaped. The emoji is joined from its
    // two surrogates first, giving the four bytes F0 9F 98 80.
    s.setUrlEncoded(u"aZ09-._~!*'()/?&=\U0001F600", 0);
    EXPECT_EQ(text(s), "aZ09-._~%21%2A%27%28%29%2F%3F%26%3D%F0%9F%98%80");
    s.setUrlEncoded(nullptr, 0);
    EXPECT_EQ(text(s), "");
}

TEST(UrlTest, FileUrls)
{
    // The space stays as it is, unlike in the address that appendHtmlLink builds. A drive path
    // needs three slashes in front, while a path that starts with its own slash needs two.
    StrStoreW win = S("C:\\a b\\c.html");
    EXPECT_EQ(text(win.toFileUrl()), "file:///C:/a b/c.html");
    StrStoreW posix = S("/tmp/x.html");
    EXPECT_EQ(text(posix.toFileUrl()), "file:///tmp/x.html");
}

TEST(UrlTest, AddressFromScriptLinks)
{
    struct Case {
        const char *link;
        // Option 1 wants a "javascript:" link with an openwindow call, which may follow other
        // statements. Option 2 wants the text to start with linkpage. Both ignore case.
        uint32_t options;
        const char *out; // null: not of the form
    } cases[] = {
        {"  JavaScript:OpenWindow('page.html', 'w')", 1, "page.html"},
        {"javascript:x();openwindow(\"a'b.html\")", 1, "a'b.html"},
        {"javascript:openwindow('')", 1, ""},
        {"javascript:open('a.html')", 1, nullptr},
        {"openwindow('a.html')", 1, nullptr},
        {"javascript:openwindow", 1, nullptr},
        {"javascript:openwindow(x)", 1, nullptr},
        {"javascript:openwindow('x)", 1, nullptr},
        {"LinkPage('b.html')", 2, "b.html"},
        {"xlinkpage('b.html')", 2, nullptr},
        {"", 1, nullptr},
    };
    for (const Case &c : cases) {
        StrStoreW target(u"old");
        const std::u16string link = u16(c.link);
        StrStoreW *r = getUrlFromScriptLink(link.c_str(), &target, c.options);
        // An empty address between the quotes is still a match and returns the target, so only a
        // null result means no match. The closing quote must be the same kind as the opening one,
        // which lets a'b.html pass inside double quotes.
        if (!c.out) {
            EXPECT_EQ(r, nullptr) << c.link;
            continue;
        }
        EXPECT_EQ(r, &target) << c.link;
        EXPECT_EQ(text(target), c.out) << c.link;
    }
    StrStoreW target;
    EXPECT_EQ(getUrlFromScriptLink(nullptr, &target, 1), nullptr);
}

// ---- base64 and plurals ----

TEST(Base64Test, PaddingAndRoundTrip)
{
    // Three bytes become four characters, and a rest of one or two bytes is padded with two or one
    // equals signs. The bytes 00 FF FE split into the 6-bit values 0, 15, 63 and 62, which are A,
    // P, / and +.
    struct Case {
        std::string bytes;
        const char *encoded;
    } cases[] = {
        {"", ""}, {"a", "YQ=="}, {"ab", "YWI="}, {"abc", "YWJj"}, {"abcd", "YWJjZA=="},
        {std::string("\x00\xFF\xFE", 3), "AP/+"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.encoded);
        [&] { // a failed ASSERT ends this row only
            size_t n = 99;
            const auto enc = base64Encode(c.bytes.data(), c.bytes.size(), &n);
            // Empty input must give a non-null block too, so that null can stand for failure.
            ASSERT_NE(enc, nullptr);
            EXPECT_EQ(std::string(enc.get(), n), c.encoded);
            size_t m = 99;
            const auto dec = base64Decode(enc.get(), n, &m);
            ASSERT_NE(dec, nullptr);
            EXPECT_EQ(std::string(reinterpret_cast<const char *>(dec.get()), m), c.bytes);
        }();
    }
    size_t m = 0;
    // Decoding refuses a length that is not a multiple of four, and a null input.
    EXPECT_EQ(base64Decode("YWJ", 3, &m), nullptr);
    EXPECT_EQ(base64Decode(nullptr, 4, &m), nullptr);
}

TEST(PluralTest, NounsAndCounts)
{
    EXPECT_EQ(text(pluralize(u"error", 1)), "error");
    EXPECT_EQ(text(pluralize(u"error", 0)), "errors");
    EXPECT_EQ(text(pluralize(u"error", 3)), "errors");
    // Only a count of exactly 1 is singular; -1 is not.
    EXPECT_EQ(text(pluralize(u"error", -1)), "errors");
    EXPECT_EQ(text(pluralize(nullptr, 2)), "");
}

// ---- the stored-string scrambler ----

class ScramblerTest : public ::testing::Test {
protected:
    // One test installs its own key. Resetting it here, and not in the test body, also covers a
    // test that stops at a failed assertion.
    void TearDown() override { resetStoredStringScramblerKey(); }
};

TEST_F(ScramblerTest, RoundTripOfANonAsciiText)
{
    const StrStoreW plain(u"p\u00E4ssw\u00F6rd \u20AC \U0001F511");
    StrStoreW first, second, back;
    plain.scrambleStoredString(first);
    plain.scrambleStoredString(second);
    EXPECT_NE(text(first), text(second)); // random framing and fillers
    EXPECT_EQ(text(first).find("ssw"), std::string::npos);
    EXPECT_TRUE(text(first).rfind("~S#", 0) == 0);
    // The two scrambled forms differ, yet each holds what is needed to get the same text back.
    first.unscrambleStoredString(back);
    EXPECT_EQ(std::u16string(back.view()), std::u16string(plain.view()));
    second.unscrambleStoredString(back);
    EXPECT_EQ(std::u16string(back.view()), std::u16string(plain.view()));

    StrStoreW empty, emptyBack(u"x");
    StrStoreW().scrambleStoredString(empty);
    empty.unscrambleStoredString(emptyBack);
    EXPECT_EQ(text(emptyBack), "");
}

TEST_F(ScramblerTest, ValuesThatDoNotCheckOutPassThrough)
{
    StrStoreW out;
    // The values fail at different points: no prefix, no suffix, too little data, characters
    // outside base64, and a suffix alone. Each comes back unchanged, so text that was stored
    // without scrambling can still be read.
    for (const char *value : {"plain value", "~S#abc", "~S#YWJj#", "~S#not base64!#", "abc#"}) {
        S(value).unscrambleStoredString(out);
        EXPECT_EQ(text(out), value);
    }
    // A changed byte breaks the check value.
    StrStoreW scrambled;
    StrStoreW(u"secret").scrambleStoredString(scrambled);
    std::u16string tampered(scrambled.view());
    // Index 3 is the first character after the three-character prefix. Swapping between A and B
    // always changes it and stays within the base64 alphabet, so the framing still looks valid.
    tampered[3] = tampered[3] == u'A' ? u'B' : u'A'; // the first data byte
    StrStoreW(tampered.c_str()).unscrambleStoredString(out);
    EXPECT_EQ(std::u16string(out.view()), tampered);
}

TEST_F(ScramblerTest, KeyIsASetting)
{
    StoredStringScramblerKey key;
    key.prefix = u"<<";
    key.suffix = u">>";
    key.mask = 0x11;
    key.hashSeed = 42;
    ASSERT_TRUE(setStoredStringScramblerKey(key));
    StrStoreW scrambled, back;
    StrStoreW(u"user").scrambleStoredString(scrambled);
    EXPECT_EQ(text(scrambled).rfind("<<", 0), 0u);
    scrambled.unscrambleStoredString(back);
    EXPECT_EQ(text(back), "user");

    // Written with one key, not readable with another: passed through.
    resetStoredStringScramblerKey();
    // The default prefix is back, so the value framed with << is no longer recognized.
    scrambled.unscrambleStoredString(back);
    EXPECT_EQ(text(back), text(scrambled));

    // A key with an empty prefix is refused, and the key in force stays: the default one, not the
    // << key set earlier.
    key.prefix.clear();
    EXPECT_FALSE(setStoredStringScramblerKey(key));
    EXPECT_EQ(storedStringScramblerKey().prefix, u"~S#");
}
