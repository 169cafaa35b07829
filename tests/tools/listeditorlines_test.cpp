// The list editor's packing and unpacking rules, without the window.
#include "tools/listeditorlines.h"

#include "qx_test.h"

using namespace listeditor;

namespace {

// Wraps the text in the string type that unpack takes, so the tests can use plain QString
// literals.
QStringList unpackText(const QString &value, char16_t separator, int mode)
{
    return unpack(StrStoreW(value), separator, mode);
}

QString packText(const QStringList &lines, char16_t separator, int mode)
{
    return pack(lines, separator, mode).toQString();
}

} // namespace

TEST(ListEditorLines, PlainListDropsEmptyPartsBothWays)
{
    // Empty parts are dropped at the start, in the middle and at the end, while the space inside
    // "b c" stays. Packing trims the lines and skips blank ones, so four lines give "a;b c".
    EXPECT_EQ(unpackText(u";a;;b c;;;"_qs, u';', kModeList), (QStringList{u"a"_qs, u"b c"_qs}));
    EXPECT_EQ(packText({u"  a "_qs, u"   "_qs, QString(), u"b c"_qs}, u';', kModeList), u"a;b c"_qs);
    EXPECT_EQ(packText({}, u';', kModeList), QString());
}

TEST(ListEditorLines, CommaListKeepsLeadingSpaceOnScreenButNotWhenPacked)
{
    // Unpacking does not trim: the spaces after the commas stay at the start of the second and
    // third line, and packing removes them.
    const QStringList lines = unpackText(u"text/html, text/css, image/png"_qs, u',', kModeList);
    EXPECT_EQ(lines, (QStringList{u"text/html"_qs, u" text/css"_qs, u" image/png"_qs}));
    EXPECT_EQ(packText(lines, u',', kModeList), u"text/html,text/css,image/png"_qs);
}

TEST(ListEditorLines, NameValuePairsAreShownDecodedAndPackedEncoded)
{
    // The packed text is held apart from the value because a round trip may normalise it: '+'
    // comes back as %20, and "a=&&b=" loses its empty part.
    struct Row {
        const char *name;
        QString value;
        QStringList lines;
        QString packed;
    };
    // A line is divided at its first '=', so "a=b=c" packs to "a=b%3Dc". A name that holds an
    // escaped '=' therefore stays encoded on screen: shown as "a=b%=c" it would be read back as
    // the name "a". Control characters and the backslash are shown as backslash escapes, which
    // keeps a pair on one line.
    const Row rows[] = {
        {"plus means space, escaped plus stays", u"q=a+b%2Bc&x=1"_qs, {u"q=a b+c"_qs, u"x=1"_qs},
         u"q=a%20b%2Bc&x=1"_qs},
        {"utf-8 escapes", u"name=J%C3%BCrgen"_qs, {u"name=Jürgen"_qs}, u"name=J%C3%BCrgen"_qs},
        {"control characters as escapes", u"t=a%0Ab%09c%5C"_qs, {u"t=a\\nb\\tc\\\\"_qs}, u"t=a%0Ab%09c%5C"_qs},
        {"part without '='", u"flag&a=b"_qs, {u"flag"_qs, u"a=b"_qs}, u"flag&a=b"_qs},
        {"'=' inside a value", u"a=b%3Dc"_qs, {u"a=b=c"_qs}, u"a=b%3Dc"_qs},
        {"'=' and '%' inside a name", u"a%3Db%25=c"_qs, {u"a%3Db%25=c"_qs}, u"a%3Db%25=c"_qs},
        {"empty value", u"a=&&b="_qs, {u"a="_qs, u"b="_qs}, u"a=&b="_qs},
    };
    for (const Row &row : rows) {
        const QStringList lines = unpackText(row.value, u'&', kModeNameValue);
        EXPECT_EQ(lines, row.lines) << row.name;
        // Packs the lines that unpacking has just produced, so a row checks both directions.
        EXPECT_EQ(packText(lines, u'&', kModeNameValue), row.packed) << row.name;
    }
}

TEST(ListEditorLines, NameValueLinesAreEncodedAsTyped)
{
    // Spaces around '=' are kept and encoded; a typed "\n" is a line feed.
    EXPECT_EQ(packText({u" a = b "_qs}, u'&', kModeNameValue), u"a%20=%20b"_qs);
    // Typed backslash escapes are resolved before the percent encoding: the backslashes before the
    // quote characters disappear, leaving %22 and %27.
    EXPECT_EQ(packText({u"msg=one\\ntwo"_qs, u"q=\\\"x\\'"_qs}, u'&', kModeNameValue),
              u"msg=one%0Atwo&q=%22x%27"_qs);
    // A '%' typed by the user is a percent sign, not an escape.
    EXPECT_EQ(packText({u"rate=50%"_qs, u"a&b=c d"_qs}, u'&', kModeNameValue), u"rate=50%25&a%26b=c%20d"_qs);
}
