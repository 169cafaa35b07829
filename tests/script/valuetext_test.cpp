// Text forms of script values and the JSON reader and writer.
#include "script/variablestore.h"
#include "support/numbertext.h"

#include <gtest/gtest.h>
#include <cstring>
#include <string>

namespace {

// The stored length is passed on, so a zero character inside the text does not cut the result
// short.
std::string u8(const StrStoreW &s)
{
    return QString::fromUtf16(s.getString(), s.getStringLength()).toStdString();
}

std::u16string u16(const char *s)
{
    return QString::fromUtf8(s).toStdU16String();
}

// Reads one value from the start of json and returns what was read even when the read fails, so
// tests can look at partial results. Both ok and rest are optional. What rest receives points into
// a buffer shared by all calls, so use it before the next call.
VariableStore fromJson(const char *json, bool *ok = nullptr, const char16_t **rest = nullptr)
{
    // Static because reader.pos, and with it rest, still points into this text after the function
    // has returned.
    static std::u16string text;
    text = u16(json);
    VariableStore v;
    VariableStore::JsonReader reader;
    reader.pos = text.c_str();
    const bool read = v.readJson(reader);
    if (ok)
        *ok = read;
    if (rest)
        *rest = reader.pos;
    return v;
}

std::string toJson(const VariableStore &v)
{
    StrStoreW out;
    v.writeJson(out, false);
    return u8(out);
}

std::string plain(const VariableStore &v)
{
    StrStoreW out;
    VariableStore::writeValueText(out, v);
    return u8(out);
}

// Each row goes through the JSON reader and is then written in two forms. Integers stay bare,
// while floats get two decimals, so 2.5 becomes 2.50. The row 1.005 gives 1.00 because the nearest
// double lies just below 1.005. Strings are quoted and escaped inside an array but stand bare on
// their own, and keys are left out of the plain form.
TEST(ValueTextTest, PlainAndDisplayForms)
{
    struct Row {
        const char *json;
        const char *plain;
        const char *display;
    } rows[] = {
        {"[2, 2.5, 1.5e0]", "array(2, 2.50, 1.50)", "(array)"},
        {"[[1]]", "array(array(1))", "(array)"},
        {"[\"a\\\"b\\\\c\\t\\n\\r\"]", "array(\"a\\\"b\\\\c\\t\\n\\r\")", "(array)"},
        {"{\"k\":\"v\",\"n\":1}", "array(\"v\", 1)", "(array)"},
        {"\"s\"", "s", "'s'"},
        {"null", "", "(undefined)"},
        {"1.005", "1.00", "1.00"},
    };
    for (const Row &row : rows) {
        const VariableStore v = fromJson(row.json);
        EXPECT_EQ(plain(v), row.plain) << row.json;
        StrStoreW display;
        v.appendDisplayText(display);
        EXPECT_EQ(u8(display), row.display) << row.json;
    }
    // A hole writes nothing between its separators.
    VariableStore holes;
    holes.setType(VariableStore::kArray);
    // Writing the elements 0 and 2 leaves element 1 as a hole. The JSON form must hold its place
    // with null, or the 3 would move to index 1 when read back.
    holes.getArray()->elementAt(0)->setInteger(1);
    holes.getArray()->elementAt(2)->setInteger(3);
    EXPECT_EQ(plain(holes), "array(1, , 3)");
    EXPECT_EQ(toJson(holes), "[1,null,3]");
    VariableStore location;
    // No setType is needed before this: getLocation on a fresh value makes it a location. The
    // plain form is the line, a colon, then the character.
    location.getLocation()->line = 3;
    location.getLocation()->character = 7;
    EXPECT_EQ(plain(location), "3:7");
}

// Two items are joined by the word alone, three or more also get a comma before it. Bit 0x10 joins
// with "or", 0x4 and 0x1 together give "and" without quotes, and 0x2 drops the first item, so x,
// y, z becomes "y" or "z". Elements that are not strings are passed over, as the 5 is in the last
// row.
TEST(ValueTextTest, ListForm)
{
    struct Row {
        const char *json;
        uint32_t options;
        const char *text;
    } rows[] = {
        {"[\"x\"]", 0x10, "\"x\""},
        {"[\"x\",\"y\"]", 0x10, "\"x\" or \"y\""},
        {"[\"x\",\"y\",\"z\"]", 0x10, "\"x\", \"y\", or \"z\""},
        {"[\"x\",\"y\",\"z\"]", 0x4 | 0x1, "x, y, and z"},
        {"[\"x\",\"y\",\"z\"]", 0x2 | 0x10, "\"y\" or \"z\""},
        {"[\"x\",5,\"z\"]", 0, "\"x\", \"z\""},
    };
    for (const Row &row : rows) {
        // The old text is there to be replaced: without bit 0x8 the list overwrites what the
        // target holds.
        StrStoreW out(u"old");
        fromJson(row.json).appendListText(out, row.options);
        EXPECT_EQ(u8(out), row.text) << row.json << " options " << row.options;
    }
    // With bit 0x8 the list is added behind the text already there.
    StrStoreW kept(u"a: ");
    fromJson("[\"x\"]").appendListText(kept, 0x8);
    EXPECT_EQ(u8(kept), "a: \"x\"");
}

TEST(ValueTextTest, JsonWriter)
{
    VariableStore v;
    v.setType(VariableStore::kArray);
    // findOrAddKey returns the index that belongs to the key, and elementAt then creates the
    // element there. Once it has keys, the array is written as a JSON object instead of a list.
    v.getArray()->elementAt(uint32_t(v.getArray()->findOrAddKey(u"a", 1)))->setInteger(1);
    *v.getArray()->elementAt(uint32_t(v.getArray()->findOrAddKey(u"b", 1))) = fromJson("[1,2.5]");
    EXPECT_EQ(toJson(v), "{\"a\":1,\"b\":[1,2.5]}");
    EXPECT_EQ(toJson(fromJson("0.1")), "0.1");
    // Floats are written in a short form that keeps their value, not with the two decimals of the
    // plain form: 0.1 stays 0.1 and 1e20 becomes 1e+20.
    EXPECT_EQ(toJson(fromJson("1e20")), "1e+20");
    // The slash arrives bare and leaves as \/, so the written text is one character longer than
    // the text read.
    EXPECT_EQ(toJson(fromJson("\"q\\\"/\\b\\f\\n\\r\\t\\\\\"")), "\"q\\\"\\/\\b\\f\\n\\r\\t\\\\\"");
    VariableStore program;
    // A program has no JSON form and is written as null.
    program.setNewProgram();
    EXPECT_EQ(toJson(program), "null");
}

TEST(ValueTextTest, JsonReaderLeniencies)
{
    bool ok = false;
    const char16_t *rest = nullptr;
    VariableStore list = fromJson("[1, 2.5, \"x\", true, null]", &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(list.getArray()->count, 5u);
    // A null in the list still makes an element, so at(4) can be followed and the count is 5. True
    // is stored as the integer 1.
    EXPECT_TRUE(list.getArray()->at(4)->isUndefined());
    EXPECT_EQ(list.getArray()->at(3)->getInteger(), 1);

    // A repeated key overwrites the value but keeps its first place, so a with the value 3 still
    // comes before b.
    VariableStore repeated = fromJson("{\"a\":1,\"b\":2,\"a\":3}", &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(toJson(repeated), "{\"a\":3,\"b\":2}");

    // Records with the same keys stay independent: a key added to one (or
    // to a copy) is not seen by the others.
    VariableStore records = fromJson("[{\"a\":1,\"b\":2},{\"a\":3,\"b\":4},{\"b\":5,\"a\":6}]", &ok);
    EXPECT_TRUE(ok);
    VariableStore copy = records;
    VariableStore::ArrayData *first = records.getArray()->at(0)->getArray();
    // A key length of 0 makes findOrAddKey measure the text itself. The copy was taken before
    // this, so c may show up only in the first original record.
    first->elementAt(uint32_t(first->findOrAddKey(u"c", 0)))->setInteger(7);
    // Only the key is added here, without a value, so d is written as null in the copy.
    copy.getArray()->at(1)->getArray()->findOrAddKey(u"d", 0);
    EXPECT_EQ(toJson(*records.getArray()->at(1)), "{\"a\":3,\"b\":4}");
    EXPECT_EQ(toJson(*records.getArray()->at(2)), "{\"b\":5,\"a\":6}");
    EXPECT_EQ(toJson(copy), "[{\"a\":1,\"b\":2},{\"a\":3,\"b\":4,\"d\":null},{\"b\":5,\"a\":6}]");
    EXPECT_EQ(toJson(*records.getArray()->at(0)), "{\"a\":1,\"b\":2,\"c\":7}");

    // Objects after one with other keys: fewer, more, diverging, repeated,
    // escaped, empty, or cut short by an error.
    struct Sequence {
        const char *json;
        bool ok;
        const char *read;
    } sequences[] = {
        {"[{\"a\":1,\"b\":2},{\"a\":3}]", true, "[{\"a\":1,\"b\":2},{\"a\":3}]"},
        {"[{\"a\":1},{\"a\":2,\"b\":3}]", true, "[{\"a\":1},{\"a\":2,\"b\":3}]"},
        {"[{\"a\":1,\"b\":2},{\"a\":3,\"c\":4,\"b\":5}]", true, "[{\"a\":1,\"b\":2},{\"a\":3,\"c\":4,\"b\":5}]"},
        {"[{\"a\":1,\"b\":2},{\"a\":3,\"a\":4}]", true, "[{\"a\":1,\"b\":2},{\"a\":4}]"},
        {"[{\"a\":1,\"b\":2},{\"a\":3,\"b\":4,\"a\":5}]", true, "[{\"a\":1,\"b\":2},{\"a\":5,\"b\":4}]"},
        {"[{\"a\":1},{\"\\u0061\":2},{\"a\\n\":3}]", true, "[{\"a\":1},{\"a\":2},{\"a\\n\":3}]"},
        {"[{\"a\":1},{},{\"a\":2}]", true, "[{\"a\":1},[],{\"a\":2}]"},
        {"[{\"a\":{\"x\":1}},{\"a\":{\"y\":2}},{\"a\":{\"x\":3}}]", true,
         "[{\"a\":{\"x\":1}},{\"a\":{\"y\":2}},{\"a\":{\"x\":3}}]"},
        {"[{\"a\":1,\"b\":2},{\"a\":3,\"b\":x}]", false, "[{\"a\":1,\"b\":2},{\"a\":3,\"b\":null}]"},
        {"[{\"a\":1,\"b\":2},{\"a\":3 \"b\":4}]", false, "[{\"a\":1,\"b\":2},{\"a\":3}]"},
    };
    for (const Sequence &row : sequences) {
        const VariableStore v = fromJson(row.json, &ok);
        EXPECT_EQ(ok, row.ok) << row.json;
        EXPECT_EQ(toJson(v), row.read) << row.json;
    }

    // One trailing comma is accepted, a doubled one is not. The element is made before its value
    // is read, so [1,,2] fails with null as the second element, whereas [1,2 fails with only its
    // two finished elements. An unclosed string keeps the text read so far.
    struct Row {
        const char *json;
        bool ok;
        const char *partial;  // JSON of what was read
    } rows[] = {
        {"{\"a\":1,}", true, "{\"a\":1}"},
        {"[1,2,]", true, "[1,2]"},
        {"{1:2}", false, "[]"},  // an object without keys is an empty array
        {"[1,,2]", false, "[1,null]"},
        {"[1,2", false, "[1,2]"},
        {"{\"a\":[1,x]}", false, "{\"a\":[1,null]}"},
        {"tru", false, "null"},
        {"\"open", false, "\"open\""},
        {"", false, "null"},
    };
    for (const Row &row : rows) {
        const VariableStore v = fromJson(row.json, &ok);
        EXPECT_EQ(ok, row.ok) << row.json;
        EXPECT_EQ(toJson(v), row.partial) << row.json;
    }

    // A number ends at the first character that cannot belong to it, and the read still succeeds.
    // A caller that wants nothing behind the value must look at reader.pos itself.
    VariableStore twelve = fromJson("12abc", &ok, &rest);
    EXPECT_TRUE(ok);
    EXPECT_EQ(twelve.getInteger(), 12);
    EXPECT_EQ(*rest, u'a');
    VariableStore small = fromJson("-0.5e-3", &ok);
    EXPECT_DOUBLE_EQ(small.getFloat(), -0.0005);
}

TEST(ValueTextTest, JsonFloatsReadExactlyAsTheFullReader)
{
    // Short decimals take a quicker way; every form must give the very
    // double the full reader gives.
    const char *rows[] = {"0.1",   "0.3",       "-0.0",   "2.675",           "123.456", "999999999999.999",
                          "00.5",  "-1.5",      "1.2.3",  "1.00000000000001", "1.000000000000001",
                          "0.30000000000000004", "9007199254740993.5", "1e5", "-2.5E-3", "12.",
                          "5e-324"};
    for (const char *row : rows) {
        const std::u16string text = u16(row);
        const VariableStore v = fromJson(row);
        ASSERT_TRUE(v.isFloat()) << row;
        const double expected = qx::support::parseDouble(text.data(), text.size());
        const double read = v.getFloat();
        // The bytes are compared because == would accept 0.0 for -0.0.
        EXPECT_EQ(std::memcmp(&expected, &read, sizeof expected), 0) << row << ": " << read << " instead of " << expected;
    }
}

// Input nested 10000 deep must end with a failed read, while exactly kMaxNesting levels are still
// accepted. Each level is written as one pair of brackets and nothing else, so equal lengths show
// that no level was lost.
TEST(ValueTextTest, JsonNestingIsLimited)
{
    bool ok = true;
    std::string deep(10000, '[');
    deep += std::string(10000, ']');
    fromJson(deep.c_str(), &ok);
    EXPECT_FALSE(ok);
    std::string allowed(VariableStore::kMaxNesting, '[');
    allowed += std::string(VariableStore::kMaxNesting, ']');
    const VariableStore v = fromJson(allowed.c_str(), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(toJson(v).size(), allowed.size());
}

// With kJsonLocations each value is wrapped in a two-element array: the value, then its location.
// That is why every step down takes at(0) first. Lines and characters count from 1: in the second
// line the opening quote of "xy" is character 11, and the span of 4 includes both quotes.
TEST(ValueTextTest, JsonLocations)
{
    StrStoreExW source(u"{\n \"a\": [1, \"xy\"]\n}");
    VariableStore v;
    VariableStore::JsonReader reader;
    // The position must point into the same text as reader.source.
    reader.pos = source.getString();
    reader.source = &source;
    reader.options = VariableStore::kJsonLocations;
    ASSERT_TRUE(v.readJson(reader));
    // [ {a: [ [ [1,loc], ["xy",loc] ], loc ]}, loc ]
    const VariableStore *object = v.getArray()->at(0);
    const VariableStore *member = object->getArray()->at(0);
    const VariableStore *list = member->getArray()->at(0);
    const VariableStore *xy = list->getArray()->at(1);
    EXPECT_EQ(u8(xy->getArray()->at(0)->stringText()), "xy");
    const SpecificLocationW *where = xy->getArray()->at(1)->getLocationPayload();
    ASSERT_NE(where, nullptr);
    EXPECT_EQ(where->line, 2);
    EXPECT_EQ(where->character, 11);
    EXPECT_EQ(where->span, 4);
}

// The separator is matched as a whole, so a single colon does not split at "::". Each match starts
// a new piece, even an empty one: "a," gives two pieces and an empty text gives one. An empty
// separator gives an array with no elements.
TEST(ValueTextTest, Split)
{
    struct Row {
        const char16_t *text;
        const char16_t *separator;
        const char *plain;
    } rows[] = {
        {u"a,b,,c", u",", "array(\"a\", \"b\", \"\", \"c\")"},
        {u"a,", u",", "array(\"a\", \"\")"},
        {u"a:b", u"::", "array(\"a:b\")"},
        {u"a::b:", u"::", "array(\"a\", \"b:\")"},
        {u"", u",", "array(\"\")"},
        {u"abc", u"", "array()"},
    };
    for (const Row &row : rows) {
        VariableStore v;
        v.setFromSplitText(row.text, StrStoreW(row.separator));
        EXPECT_EQ(plain(v), row.plain) << QString::fromUtf16(row.text).toStdString();
    }
}

} // namespace
