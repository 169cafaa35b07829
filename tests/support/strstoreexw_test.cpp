/*
 * Checks a string that can carry extra parts: source locations, sub strings, child strings, a
 * number list and a reading cursor. The helpers write location records straight into the string,
 * the one for index 0 in firstLocation() and later ones in locationTable(), and getLocation() then
 * works out positions from them. A lookup may itself store a record, so the order of lookups
 * inside a test can matter. Line reading and the search for unquoted characters also keep their
 * place between calls. The remaining tests cover copying, assignment, clearing and the text form
 * of number lists.
 */
#include "support/strstoreexw.h"
#include "qx_test.h"

#include <gtest/gtest.h>
#include <string>

using qxtest::u8;

namespace {

std::string text(const StrStoreW &s) { return u8(std::u16string(s.view())); }

// The order is span, line, character; -1 marks a part that is not known.
SpecificLocationW loc(int32_t span, int32_t line, int32_t character) { return SpecificLocationW{span, line, character}; }

// Index 0 has a place of its own and never goes into the table, which is created only when a later
// index needs it.
void setRecord(StrStoreExW &s, int index, SpecificLocationW l)
{
    if (index == 0) {
        s.firstLocation() = std::make_unique<SpecificLocationW>(l);
        return;
    }
    if (!s.locationTable())
        s.locationTable() = std::make_unique<PointerArrayManagerT<SpecificLocationW>>();
    // ASSERT_TRUE leaves only this helper on failure, not the calling test, and needs a function
    // returning void.
    ASSERT_TRUE(s.locationTable()->replacePointer(new SpecificLocationW(l), index, true, 0));
}

SpecificLocationW lookup(StrStoreExW &s, int index, int kind = 0)
{
    // Starts from values that no test expects, so a call that wrote nothing cannot pass for an
    // unset location.
    SpecificLocationW out = loc(9, 9, 9);
    s.getLocation(&out, index, kind);
    return out;
}

bool hasRecordAt(const StrStoreExW &s, uint32_t index)
{
    // Looks at the table directly, because a lookup could add the very record being asked about.
    return s.locationTable() && index < s.locationTable()->logicalLength() && s.locationTable()->items[index];
}

} // namespace

TEST(StrStoreExWTest, NewStringHasNoParts)
{
    StrStoreExW s;
    EXPECT_EQ(s.getCapacity(), 32u);
    EXPECT_EQ(s.subStrings(), nullptr);
    EXPECT_EQ(s.locationTable(), nullptr);
    EXPECT_EQ(s.firstLocation(), nullptr);
    EXPECT_EQ(s.ownerValue + s.ownerValue2 + s.ownerValue3 + s.readCursor, 0);
    EXPECT_TRUE(lookup(s, 0).isUnset());
    EXPECT_TRUE(lookup(s, 100).isUnset()); // no locations: even a bad index gives the unset location
}

TEST(StrStoreExWTest, LocationsFromTheNearestRecordBefore)
{
    StrStoreExW s;
    s.setString(std::u16string(20, u'x').c_str());
    setRecord(s, 0, loc(4, 3, 5));
    // Ten characters past the record at 0, so the character is 5 + 10 = 15, while span and line
    // are taken over unchanged.
    EXPECT_EQ(lookup(s, 10), loc(4, 3, 15));
    EXPECT_EQ(lookup(s, 0), loc(4, 3, 5));

    StrStoreExW noChar;
    noChar.setString(std::u16string(20, u'x').c_str());
    setRecord(noChar, 0, loc(-1, 3, -1));
    // An unknown character stays -1; the distance is not added to it.
    EXPECT_EQ(lookup(noChar, 10).character, -1);
    EXPECT_EQ(lookup(noChar, 10).line, 3);

    // From index 12 on this record takes over: index 11 still counts from 0 and gives 5 + 11 = 16,
    // index 19 gives 1 + 7 = 8.
    setRecord(s, 12, loc(-1, 4, 1));
    EXPECT_EQ(lookup(s, 11), loc(4, 3, 16));
    EXPECT_EQ(lookup(s, 12), loc(-1, 4, 1));
    EXPECT_EQ(lookup(s, 19), loc(-1, 4, 8));
}

TEST(StrStoreExWTest, LookupCachesFarWalks)
{
    StrStoreExW s;
    s.setString(std::u16string(1000, u'x').c_str());
    setRecord(s, 0, loc(1, 1, 1));
    EXPECT_EQ(lookup(s, 255).character, 256);
    EXPECT_FALSE(hasRecordAt(s, 255)); // 255 characters away: not cached
    // 300 characters from the nearest record is far enough for the result to be stored, which
    // shortens later walks.
    EXPECT_EQ(lookup(s, 300).character, 301);
    ASSERT_TRUE(hasRecordAt(s, 300));
    EXPECT_EQ(*s.locationTable()->items[300], loc(1, 1, 301));
    // The next lookup starts from the cached record.
    EXPECT_EQ(lookup(s, 700).character, 701);
    EXPECT_TRUE(hasRecordAt(s, 700)); // 400 past the record at 300
    // Must come after the lookup at 700. Without the record stored there, the nearest one would be
    // at 300, 600 characters back, and this result would be cached too.
    EXPECT_EQ(lookup(s, 900).character, 901);
    EXPECT_FALSE(hasRecordAt(s, 900)); // 200 past 700
}

TEST(StrStoreExWTest, IndexChecksAndPointers)
{
    StrStoreExW s;
    s.setString(u"abc");
    // The range checks below depend on this record, since a string without locations answers any
    // index with the unset location.
    setRecord(s, 0, loc(3, 2, 1));
    EXPECT_EQ(lookup(s, 3), loc(3, 2, 4)); // the length itself is accepted
    try {
        lookup(s, 4);
        FAIL() << "no exception";
    } catch (const JyxException &e) {
        EXPECT_EQ(u8(e.message()), "20110411116: Exception: 9806043: StrStoreExW::getLocation(): (index<0) || "
                                   "(index>=getLength()), string is abc, index is 4");
    }
    EXPECT_THROW(lookup(s, -1), JyxException);

    SpecificLocationW out;
    // The pointer is turned into an index, here 2, so the character is 1 + 2 = 3.
    s.getLocation(&out, s.getString() + 2);
    EXPECT_EQ(out, loc(3, 2, 3));
    try {
        s.getLocation(&out, static_cast<const char16_t *>(nullptr));
        FAIL() << "no exception";
    } catch (const JyxException &e) {
        EXPECT_EQ(u8(e.message()), "9806044: StrStoreExW::getLocation(const wchar_t *): ptr is NULL");
        // The output held a valid location from the call before, so it is reset before the
        // exception is thrown.
        EXPECT_TRUE(out.isUnset());
    }
    const char16_t elsewhere[] = u"zz";
    try {
        s.getLocation(&out, elsewhere);
        FAIL() << "no exception";
    } catch (const JyxException &e) {
        const std::string m = u8(e.message());
        // The message contains an address that differs between runs, so only its beginning and its
        // end are compared. rfind() with position 0 tests for a prefix.
        EXPECT_EQ(m.rfind("9806045: StrStoreExW::getLocation(const wchar_t *): (ptr<string) || "
                          "(ptr>(string+getLength()-1)), ptr is 0x",
                          0),
                  0u)
            << m;
        EXPECT_NE(m.find(", string is abc, stringlength is 3"), std::string::npos) << m;
    }
}

TEST(StrStoreExWTest, ChangingTheTextDropsTheLocations)
{
    StrStoreExW s;
    s.setString(u"abc");
    setRecord(s, 0, loc(3, 1, 1));
    setRecord(s, 2, loc(1, 1, 3));
    s.append(u"def");
    s.dropLocations(); // what an owner does after appending
    EXPECT_TRUE(lookup(s, 1).isUnset());
    // The first record is kept for reuse with its old values, so a spare says nothing about the
    // current text.
    ASSERT_NE(s.spareLocation(), nullptr);
    EXPECT_EQ(*s.spareLocation(), loc(3, 1, 1));

    setRecord(s, 0, loc(1, 7, 7));
    IntStoreW numbers;
    // Unlike append() above, this needs no separate call to drop the locations.
    s.setFromIntList(numbers);
    EXPECT_TRUE(lookup(s, 0).isUnset());
}

TEST(StrStoreExWTest, RunsOnALine)
{
    // "ab  \n  cd" from line 3: the second line starts at index 5.
    StrStoreExW s;
    // Nine characters: the line break is at 4, the second line's spaces at 5 and 6, "cd" at 7 and
    // 8.
    s.setString(u"ab  \n  cd");
    setRecord(s, 0, loc(-1, 3, 5));
    setRecord(s, 5, loc(-1, 4, 1));
    // The run ends where the next record starts, so the span is 5 - 0 and includes the spaces and
    // the break; the next kind stops after "ab".
    EXPECT_EQ(lookup(s, 0, StrStoreExW::kRunOnLine), loc(5, 3, 5));
    EXPECT_EQ(lookup(s, 0, StrStoreExW::kRunWithoutTrailingSpace), loc(2, 3, 5));
    EXPECT_EQ(lookup(s, 1, StrStoreExW::kRunWithoutTrailingSpace), loc(1, 3, 6));
    EXPECT_EQ(lookup(s, 6, StrStoreExW::kRunOnLine), loc(3, 4, 2)); // after the last record: to the end
    // Index 4 is the line break. Skipping white space leads to index 7, which gives span 9 - 7 = 2
    // and character 1 + 2 = 3.
    EXPECT_EQ(lookup(s, 4, StrStoreExW::kRunAfterWhiteSpace), loc(2, 4, 3)); // from the c
    EXPECT_EQ(lookup(s, 0, StrStoreExW::kFirstLocatedRun), loc(5, 3, 5));

    StrStoreExW one;
    one.setString(u"x");
    setRecord(one, 0, loc(-1, 2, 2));
    EXPECT_EQ(lookup(one, 0, StrStoreExW::kRunOnLine), loc(1, 2, 2));
}

TEST(StrStoreExWTest, FirstLocatedRunSkipsUnlocatedStart)
{
    // A text whose first characters have no line (0), then a located run to
    // the end on line 9.
    StrStoreExW s;
    s.setString(u"..abcdef");
    setRecord(s, 0, loc(-1, 0, -1));
    setRecord(s, 2, loc(-1, 9, 4));
    EXPECT_EQ(lookup(s, 0, StrStoreExW::kFirstLocatedRun), loc(6, 9, 4));
    // A negative line stops the search: kind 2 at the start.
    StrStoreExW stop;
    stop.setString(u"..abcdef");
    setRecord(stop, 0, loc(-1, 0, -1));
    setRecord(stop, 2, loc(-1, -1, 4));
    EXPECT_EQ(lookup(stop, 0, StrStoreExW::kFirstLocatedRun).line, 0);
}

TEST(StrStoreExWTest, CopiesAreDeep)
{
    StrStoreExW s;
    s.setString(u"text");
    setRecord(s, 0, loc(4, 1, 1));
    setRecord(s, 3, loc(1, 2, 1));
    s.spareLocation() = std::make_unique<SpecificLocationW>(loc(1, 1, 1));
    // Setting index 2 first leaves 0 and 1 without text. They read as null, as does an index past
    // the end.
    s.setSubString(2, QStringLiteral("sub"));
    s.children() = std::make_unique<PointerArrayManagerT<StrStoreExW>>();
    auto *child = new StrStoreExW;
    child->setString(u"child");
    s.children()->appendPointer(child);
    s.numberList() = std::make_unique<IntStoreW>(2, 7);
    s.ownerValue = 5;
    s.ownerValue2 = -2;
    s.ownerValue3 = 3;
    s.readCursor = 1;

    StrStoreExW copy(s);
    EXPECT_EQ(text(copy), "text");
    // The spare is only kept for reuse and is not part of the value, so a copy does not get one.
    EXPECT_EQ(copy.spareLocation(), nullptr);
    ASSERT_NE(copy.firstLocation(), nullptr);
    EXPECT_NE(copy.firstLocation().get(), s.firstLocation().get());
    EXPECT_EQ(lookup(copy, 3), loc(1, 2, 1));
    EXPECT_NE(copy.locationTable()->items[3], s.locationTable()->items[3]);
    EXPECT_EQ(u8(copy.getSubString(2)), "sub");
    EXPECT_EQ(copy.getSubString(1), nullptr);
    EXPECT_EQ(copy.getSubString(7), nullptr);
    ASSERT_NE(copy.children(), nullptr);
    EXPECT_NE(copy.children()->items[0], child);
    EXPECT_EQ(text(*copy.children()->items[0]), "child");
    EXPECT_EQ(copy.children()->items[0]->getCapacity(), 6u); // exact
    EXPECT_TRUE(copy.numberList()->equals(*s.numberList()));
    EXPECT_EQ(copy.ownerValue, 5u);
    EXPECT_EQ(copy.ownerValue2, -2);
    EXPECT_EQ(copy.ownerValue3, 3);
    EXPECT_EQ(copy.readCursor, 1);

    StrStoreExW exact(s, StrStoreW::kExact);
    EXPECT_EQ(exact.getCapacity(), 5u);
}

TEST(StrStoreExWTest, AssignmentReusesAndReleasesRecords)
{
    StrStoreExW source;
    source.setString(u"source");
    setRecord(source, 0, loc(6, 2, 2));
    StrStoreExW target;
    target.setString(u"t");
    target.spareLocation() = std::make_unique<SpecificLocationW>(loc(1, 1, 1));
    // Followed through both assignments: the same record goes from spare to first location and
    // back to spare without a new allocation.
    SpecificLocationW *spare = target.spareLocation().get();
    target.setSubString(0, QStringLiteral("gone"));

    target = source;
    EXPECT_EQ(text(target), "source");
    EXPECT_EQ(target.firstLocation().get(), spare); // the spare record was reused
    EXPECT_EQ(*target.firstLocation(), loc(6, 2, 2));
    // Parts that the source lacks are removed from the target, not left over from its old value.
    EXPECT_EQ(target.subStrings(), nullptr);

    StrStoreExW plain;
    plain.setString(u"plain");
    target = plain; // the source has no first location: this one becomes the spare
    EXPECT_EQ(target.firstLocation(), nullptr);
    EXPECT_EQ(target.spareLocation().get(), spare);
    const StrStoreExW &same = target; // self-assignment, past the compiler's warning
    target = same;
    EXPECT_EQ(text(target), "plain");
}

TEST(StrStoreExWTest, ClearKeepsOrEmptiesTheLists)
{
    StrStoreExW s;
    s.setString(u"x");
    s.setSubString(0, QStringLiteral("a"));
    s.numberList() = std::make_unique<IntStoreW>(3, 1);
    s.readCursor = 1;
    // Plain clear() resets the text and the cursor but leaves the lists. With true the lists lose
    // their content as well, though the number list object itself remains.
    s.clear();
    EXPECT_EQ(text(s), "");
    EXPECT_EQ(s.readCursor, 0);
    EXPECT_EQ(u8(s.getSubString(0)), "a");
    EXPECT_EQ(s.numberList()->getCount(), 3u);
    s.clear(true);
    EXPECT_EQ(s.getSubString(0), nullptr);
    EXPECT_EQ(s.numberList()->getCount(), 0u);
}

TEST(StrStoreExWTest, NumberListTextForm)
{
    StrStoreExW s;
    IntStoreW values;
    // Each call lengthens the list by one and fills the new place with the second argument, giving
    // 10, -1, 7.
    values.setLength(1, 10);
    values.setLength(2, -1);
    values.setLength(3, 7);
    EXPECT_TRUE(s.setFromIntList(values));
    // The form is a leading 1, the count, then the values, each followed by a comma, the last one
    // too.
    EXPECT_EQ(text(s), "1,3,10,-1,7,");
    // Filled beforehand to show that parsing replaces the old content.
    IntStoreW back(5, 5);
    EXPECT_EQ(s.parseIntList(&back), 3);
    EXPECT_TRUE(back.equals(values));

    s.setFromIntList(IntStoreW());
    EXPECT_EQ(text(s), "1,0,");
    EXPECT_EQ(s.parseIntList(&back), 0);
    EXPECT_EQ(back.getCount(), 0u);

    struct Case {
        const char16_t *text;
        // Values left in the list after a failed parse. "1,2,5," promises two and keeps the one it
        // read, and "1,1,5,x" fails only at the text after the last value. So a caller must test
        // for -1 and not rely on the count.
        uint32_t readBack;
    } bad[] = {
        {u"2,1,5,", 0}, {u"1,2,5,", 1}, {u"1,1,5", 0}, {u"1,1,5,x", 1}, {u"", 0}, {u"1,-1,", 0}, {u"1,1,,", 0},
    };
    for (const Case &c : bad) {
        s.setString(c.text);
        EXPECT_EQ(s.parseIntList(&back), -1) << u8(c.text);
        EXPECT_EQ(back.getCount(), c.readBack) << u8(c.text);
    }
}

TEST(StrStoreExWTest, LinesThroughTheCursor)
{
    StrStoreExW s;
    s.setString(u"a\r\nb\rc");
    StrStoreW line;
    int kind = 0;
    EXPECT_EQ(s.getNextLine(&line, &kind), 1);
    EXPECT_EQ(text(line), "a");
    // A carriage return with a line feed reports 3, a carriage return alone 1. A last line without
    // a break leaves the variable untouched, hence the 99 below.
    EXPECT_EQ(kind, 3);
    EXPECT_EQ(s.getNextLine(&line, &kind), 1);
    EXPECT_EQ(text(line), "b");
    EXPECT_EQ(kind, 1);
    kind = 99;
    EXPECT_EQ(s.getNextLine(&line, &kind), 1);
    EXPECT_EQ(text(line), "c");
    EXPECT_EQ(kind, 99);
    EXPECT_EQ(s.getNextLine(&line, &kind), 0);
    EXPECT_EQ(text(line), "");

    StrStoreExW blank;
    blank.setString(u"\n\nx\n");
    int lines = 0;
    while (blank.getNextLine(&line, &kind))
        ++lines;
    // The final break ends the line "x" and does not open a fourth, empty one.
    EXPECT_EQ(lines, 3); // "", "", "x"
    EXPECT_EQ(StrStoreExW().getNextLine(&line, nullptr), 0);
}

TEST(StrStoreExWTest, UnquotedDelimiters)
{
    StrStoreExW s;
    s.setString(u"x=';';y;");
    uint32_t state = 0;
    // The semicolon at 3 lies between quotes, so the first hit is at 5. The next call goes on
    // behind it and finds 7.
    EXPECT_EQ(s.findNextUnquotedChar(u';', &state), 5);
    EXPECT_EQ(state, 0u);
    EXPECT_EQ(s.findNextUnquotedChar(u';', &state), 7);
    EXPECT_EQ(s.findNextUnquotedChar(u';', &state), -1);

    // A quote left open at the end is carried into the next call.
    StrStoreExW open;
    open.setString(u"a \"b;c");
    state = 0;
    EXPECT_EQ(open.findNextUnquotedChar(u';', &state), -1);
    // An open double quote is reported as 2, and 0 means outside quotes. The caller must pass the
    // same variable on for the next piece of text.
    EXPECT_EQ(state, 2u);
    StrStoreExW rest;
    rest.setString(u"d;\"e;f");
    EXPECT_EQ(rest.findNextUnquotedChar(u';', &state), 4); // "d;" is still inside the quote
    EXPECT_EQ(state, 0u);

    StrStoreExW mixed;
    mixed.setString(u"'a\"b';\"c'd\";e");
    state = 0;
    // Inside one kind of quote the other kind is an ordinary character, so the double quote at 2
    // opens nothing and the semicolon at 5 counts.
    EXPECT_EQ(mixed.findNextUnquotedChar(u';', &state), 5);
    EXPECT_EQ(mixed.findNextUnquotedChar(u';', &state), 11);
}

TEST(SpecificLocationWTest, LineColumnText)
{
    StrStoreW target(u"at ");
    appendLocationLineColumn(target, loc(3, 12, 7));
    EXPECT_EQ(text(target), "at 12:7");
    appendLocationLineColumn(target, SpecificLocationW::unset());
    // The text is appended without a separator, the span is not written, and an unset location
    // appears as -1:-1.
    EXPECT_EQ(text(target), "at 12:7-1:-1");
}
