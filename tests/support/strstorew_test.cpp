/*
 * Checks StrStoreW by the text each operation leaves and by the exact capacity of the buffer
 * afterwards. Capacity counts char16_t units including the terminator, so three units stored
 * exactly need a capacity of 4. Most tests loop over a table of rows, with SCOPED_TRACE
 * identifying the row that failed. The starting buffer matters: a default one of 32 units leaves
 * room, one of length + 1 forces the next append to grow, and StrStoreW_NoPreAlloc begins with
 * none. The last two tests make allocation fail and compare the exception message, and for member
 * calls also the state left behind.
 */
#include "support/jyxmemory.h"
#include "support/strstorew.h"
#include "support_test_util.h"

#include <QString>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>

using supporttest::exactString;
using supporttest::messageOf;
using supporttest::text;

namespace {

struct CtorCase {
    const char *name;
    std::function<StrStoreW()> make;
    std::string text;
    uint32_t capacity;
};

} // namespace

TEST(StrStoreWTest, ConstructorsGiveTextAndCapacity)
{
    // The NUL at index 3 separates buffer size from text length. The end pointer is inclusive, so
    // range to range + 6 spans 7 units and reserves 8, although the text stops at "abc".
    const char16_t range[] = u"abc\0def";
    const char16_t *longText = u"0123456789012345678901234567890123456789";  // 40 units
    // The casts select the overload. With (7, size_t(50)) the second argument sets the capacity
    // and the 7 shows up in neither text nor capacity. Text constructors without kExact reserve at
    // least 32 units, and 40 units of text give 41; the QString constructor reserves exactly what
    // it needs.
    const CtorCase cases[] = {
        {"default", [] { return StrStoreW(); }, "", 32},
        {"size and text", [] { return StrStoreW(size_t(100), u"abc"); }, "abc", 100},
        {"size 0 and text", [] { return StrStoreW(size_t(0), nullptr); }, "", 1},
        {"size too small grows exactly", [] { return StrStoreW(size_t(2), u"abcdef"); }, "abcdef", 7},
        {"int and size", [] { return StrStoreW(7, size_t(50)); }, "", 50},
        {"int and size 0", [] { return StrStoreW(7, size_t(0)); }, "", 1},
        {"ansi", [] { return StrStoreW("caf\xe9 \x80"); }, "caf\xc3\xa9 \xe2\x82\xac", 32},
        {"text", [] { return StrStoreW(u"abc"); }, "abc", 32},
        {"null text", [] { return StrStoreW(static_cast<const char16_t *>(nullptr)); }, "", 32},
        {"long text", [&] { return StrStoreW(longText); }, "0123456789012345678901234567890123456789", 41},
        {"text exact", [] { return StrStoreW(u"abc", StrStoreW::kExact); }, "abc", 4},
        {"text not exact", [] { return StrStoreW(u"abc", 0u); }, "abc", 32},
        {"range", [&] { return StrStoreW(range, range + 2, 0u); }, "abc", 32},
        {"range exact", [&] { return StrStoreW(range, range + 2, StrStoreW::kExact); }, "abc", 4},
        {"range cut at NUL", [&] { return StrStoreW(range, range + 6, StrStoreW::kExact); }, "abc", 8},
        {"range end before start", [&] { return StrStoreW(range + 2, range, 0u); }, "", 32},
        {"double", [] { return StrStoreW(3.25); }, "3.250000", 32},
        {"negative double", [] { return StrStoreW(-0.5); }, "-0.500000", 32},
        {"char", [] { return StrStoreW(u'\u00e9'); }, "\xc3\xa9", 32},
        {"int32", [] { return StrStoreW(int32_t(-2147483647 - 1)); }, "-2147483648", 32},
        {"uint32", [] { return StrStoreW(uint32_t(4294967295u)); }, "4294967295", 32},
        {"qstring", [] { return StrStoreW(QStringLiteral("h\u00e9")); }, "h\xc3\xa9", 3},
    };
    for (const CtorCase &c : cases) {
        SCOPED_TRACE(c.name);
        const StrStoreW s = c.make();
        EXPECT_EQ(text(s), c.text);
        EXPECT_EQ(s.getCapacity(), c.capacity);
        // The length excludes the terminator, so this index must hold the NUL. It is also why a
        // requested size of 0 still yields a capacity of 1.
        EXPECT_EQ(s.getString()[s.getStringLength()], u'\0');
    }
}

// 1e30 prints as 31 digits, a point and 6 decimals, 38 units in all, which would overrun the 32
// units that smaller numbers get.
TEST(StrStoreWTest, LargeDoubleIsHeldWhole)
{
    const StrStoreW s(1e30);
    EXPECT_EQ(text(s), "1000000000000000019884624838656.000000");
    EXPECT_GT(s.getCapacity(), s.getStringLength());
}

// A copy takes over the source's capacity unless that exceeds twice the length, in which case it
// shrinks to length + 1. The last two rows sit on the border: at length 32 a capacity of 64 is not
// more than 64 and stays, at length 31 it is more than 62 and the copy gets 32.
TEST(StrStoreWTest, CopiesKeepCapacityUnlessMoreThanTwiceTheLength)
{
    struct Case {
        uint32_t length;
        uint32_t capacity;
        uint32_t copyCapacity;
    };
    const Case cases[] = {{10, 64, 11}, {40, 64, 64}, {0, 32, 1}, {32, 64, 64}, {31, 64, 32}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.length);
        [&] { // a failed ASSERT ends this row only
            StrStoreW source(0, size_t(c.capacity));
            source.appendRepeatedChar(u'a', int(c.length));
            // Guards the row's premise: had the append grown the source, the capacities expected
            // below would no longer follow from the table.
            ASSERT_EQ(source.getCapacity(), c.capacity);
            const StrStoreW copy(source);
            EXPECT_EQ(copy.getCapacity(), c.copyCapacity);
            EXPECT_EQ(copy.view(), source.view());
            // The copy has a block of its own, so a later edit of one string cannot show up in the
            // other.
            EXPECT_NE(copy.getString(), source.getString());
            EXPECT_EQ(StrStoreW(source, 0u).getCapacity(), c.copyCapacity);
            EXPECT_EQ(StrStoreW(source, StrStoreW::kExact).getCapacity(), c.length + 1);
            // The pointer overload does not apply the twice-the-length rule: without kExact it
            // keeps the full capacity, 64 even for 10 units of text.
            EXPECT_EQ(StrStoreW(&source, 0u).getCapacity(), c.capacity);
            EXPECT_EQ(StrStoreW(&source, StrStoreW::kExact).getCapacity(), c.length + 1);
        }();
    }
}

// Having no buffer is a state that copies preserve, and kExact does not turn it into a one-unit
// buffer. A null source pointer is treated differently: it gives an empty string with the usual 32
// units.
TEST(StrStoreWTest, CopiesOfAStringWithoutBufferHaveNone)
{
    const StrStoreW_NoPreAlloc empty;
    EXPECT_FALSE(StrStoreW(empty).hasBuffer());
    EXPECT_FALSE(StrStoreW(&empty, 0u).hasBuffer());
    EXPECT_FALSE(StrStoreW(empty, StrStoreW::kExact).hasBuffer());
    const StrStoreW fromNull(static_cast<const StrStoreW *>(nullptr), 0u);
    EXPECT_EQ(fromNull.getCapacity(), 32u);
    EXPECT_TRUE(fromNull.isEmpty());
}

TEST(StrStoreWTest, NoPreAllocAllocatesOnFirstWrite)
{
    StrStoreW_NoPreAlloc s;
    EXPECT_FALSE(s.hasBuffer());
    EXPECT_EQ(s.getCapacity(), 0u);
    EXPECT_EQ(s.view(), u"");
    // Even with a capacity of 0, getString() must point at a readable NUL, so callers can read the
    // text without first asking hasBuffer().
    EXPECT_EQ(s.getString()[0], u'\0');
    // These calls have nothing to write, so none of them may trigger the first allocation.
    s.clear();
    s.removeLastChars(3);
    s.append(static_cast<const char16_t *>(nullptr));
    EXPECT_FALSE(s.hasBuffer());
    s.append(u"ab");
    EXPECT_EQ(text(s), "ab");
    // Two units and the terminator need 3, and append adds 64 units of slack for a short string.
    EXPECT_EQ(s.getCapacity(), 3u + 64u);

    StrStoreW_NoPreAlloc t;
    t = s;
    EXPECT_EQ(text(t), "ab");
    // Assignment into a string without a buffer allocates length + 1 only; the slack belongs to
    // append.
    EXPECT_EQ(t.getCapacity(), 3u);
}

TEST(StrStoreWTest, AppendGrowthSlackFollowsTheLength)
{
    struct Case {
        uint32_t length;
        uint32_t appended;
        uint32_t capacity;
    };
    // The new capacity is length + appended + 1 plus a slack chosen by the length before the
    // append: 64 up to 100 units, 200 up to 1000, 1000 up to 10000, 10000 up to 100000, and 100000
    // beyond that. For 101 units and one more, 103 + 200 gives 303. The row {0, 200} shows that
    // the old length decides, since 201 + 64 gives 265.
    const Case cases[] = {
        {0, 1, 66},            {100, 1, 166},          {101, 1, 303},           {1000, 1, 1202},
        {1001, 1, 2003},       {10000, 1, 11002},      {10001, 1, 20003},       {100000, 1, 110002},
        {100001, 1, 200003},   {100, 5, 170},          {0, 200, 265},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.length);
        [&] { // a failed ASSERT ends this row only
            StrStoreW s = exactString(c.length);
            // A capacity of length + 1 has no spare unit, so even a single appended character must
            // take the growth path.
            ASSERT_EQ(s.getCapacity(), c.length + 1);
            s.appendRepeatedChar(u'y', int(c.appended));
            EXPECT_EQ(s.getCapacity(), c.capacity);
            EXPECT_EQ(s.getStringLength(), c.length + c.appended);

            // Appending a block of text must follow the same growth rule as appending a repeated
            // character.
            StrStoreW t = exactString(c.length);
            const std::u16string more(c.appended, u'z');
            t.append(more.c_str(), int(more.size()));
            EXPECT_EQ(t.getCapacity(), c.capacity);
            EXPECT_EQ(t.view().substr(c.length), more);
        }();
    }
}

// Nine units and the terminator fit in 32, so the chained calls must not reallocate, and a pointer
// obtained before them stays valid.
TEST(StrStoreWTest, AppendThatFitsStaysInPlace)
{
    StrStoreW s(u"abc");
    const char16_t *before = s.getString();
    s.append(u"def").append(u'g').append(StrStoreW(u"hi"));
    EXPECT_EQ(text(s), "abcdefghi");
    EXPECT_EQ(s.getCapacity(), 32u);
    EXPECT_EQ(s.getString(), before);
}

TEST(StrStoreWTest, AppendOfNothingChangesNothing)
{
    // A first unit of NUL means there is nothing to append, even with a count of 4. Zero and
    // negative repeat counts and null pointers are likewise accepted without effect.
    const std::function<void(StrStoreW &)> cases[] = {
        [](StrStoreW &s) { s.append(static_cast<const char16_t *>(nullptr)); },
        [](StrStoreW &s) { s.append(u"", -1); },
        [](StrStoreW &s) { s.append(u"\0abc", 4); },
        [](StrStoreW &s) { s.append(u"abc", 0); },
        [](StrStoreW &s) { s.append(StrStoreW()); },
        [](StrStoreW &s) { s.appendRepeatedChar(u'x', 0); },
        [](StrStoreW &s) { s.appendRepeatedChar(u'x', -4); },
        [](StrStoreW &s) { s.prepend(nullptr); },
        [](StrStoreW &s) { s += static_cast<const char *>(nullptr); },
    };
    int i = 0;
    for (const auto &apply : cases) {
        SCOPED_TRACE(i++);
        StrStoreW s = exactString(5);
        apply(s);
        EXPECT_EQ(text(s), "xxxxx");
        // The string starts with no spare unit, so an unwanted growth would show here even when
        // the text is unchanged.
        EXPECT_EQ(s.getCapacity(), 6u);
    }
}

TEST(StrStoreWTest, AppendOfItsOwnTextActsOnACopy)
{
    // With a spare of 0 the first append fills the buffer exactly, and the second must grow while
    // its source still lies in the old block. With 20 the source and the destination share one
    // buffer.
    for (uint32_t spare : {20u, 0u}) {  // fits in place / must grow
        SCOPED_TRACE(spare);
        StrStoreW s(0, size_t(7 + spare));
        s.append(u"abcdef");
        s.append(s.getString() + 2, 3);
        EXPECT_EQ(text(s), "abcdefcde");

        StrStoreW t(0, size_t(4 + spare));
        t.append(u"abc");
        // In place, the first unit written replaces the terminator of the very text being copied,
        // so the end of the source has to be known beforehand.
        t.append(t);
        EXPECT_EQ(text(t), "abcabc");
    }
}

// With an explicit count, NULs behind the first unit are kept and counted, so the length may
// exceed what a scan for a terminator would find. Passing true strips the trailing ones, which
// brings 4 units back to 2.
TEST(StrStoreWTest, AppendCanDropTrailingNuls)
{
    const char16_t data[] = {u'a', u'b', 0, 0, u'c'};
    StrStoreW s;
    s.append(data, 4, true);
    EXPECT_EQ(s.getStringLength(), 2u);
    StrStoreW t;
    t.append(data, 4);
    EXPECT_EQ(t.getStringLength(), 4u);
    EXPECT_EQ(t.view(), std::u16string_view(data, 4));
}

TEST(StrStoreWTest, SetStringFallsBackFromALargeBuffer)
{
    struct Case {
        uint32_t capacity;
        uint32_t textLength;
        uint32_t capacityAfter;
    };
    // A buffer above 1024 units drops to 1024 when the new text with its terminator needs fewer
    // than 128: 126 units need 127 and shrink it, 127 need 128 and keep 5000. A buffer that is too
    // small grows to the exact size without slack, as 30 units in 20 give 31.
    const Case cases[] = {
        {5000, 10, 1024}, {5000, 126, 1024}, {5000, 127, 5000}, {5000, 200, 5000},
        {1024, 10, 1024}, {1025, 10, 1024},  {20, 30, 31},
    };
    for (const Case &c : cases) {
        // Packs both numbers into one label: capacity 5000 with 126 units reads 5000126.
        SCOPED_TRACE(c.capacity * 1000 + c.textLength);
        const std::u16string value(c.textLength, u'q');
        StrStoreW s(0, size_t(c.capacity));
        s.append(u"old");
        s.setString(value.c_str());
        EXPECT_EQ(s.view(), value);
        EXPECT_EQ(s.getCapacity(), c.capacityAfter);

        StrStoreW t(0, size_t(c.capacity));
        t.setStringAndStringLength(value.c_str(), int(value.size()));
        EXPECT_EQ(t.view(), value);
        EXPECT_EQ(t.getCapacity(), c.capacityAfter);
    }
}

TEST(StrStoreWTest, SetStringWithItsOwnTextChangesNothing)
{
    // Three units in a buffer of 5000 would normally cause the fallback to 1024. Passing the
    // string's own buffer must skip that, because the source text would go away with the old
    // block. Both -1, meaning up to the NUL, and the full length 3 count as the whole text.
    StrStoreW s(size_t(5000), u"abc");
    const char16_t *buffer = s.getString();
    s.setString(buffer);
    s.setStringAndStringLength(buffer, -1);
    s.setStringAndStringLength(buffer, 3);
    EXPECT_EQ(s.getString(), buffer);
    EXPECT_EQ(s.getCapacity(), 5000u);
    EXPECT_EQ(text(s), "abc");
}

TEST(StrStoreWTest, SetStringFromInsideItsOwnText)
{
    StrStoreW s(u"hello world");
    s.setString(s.getString() + 6);
    EXPECT_EQ(text(s), "world");
    StrStoreW t(u"hello world");
    // The pointer equals the string's own buffer, but the count is shorter than the text, so this
    // must truncate and not be taken for the call that changes nothing.
    t.setStringAndStringLength(t.getString(), 5);
    EXPECT_EQ(text(t), "hello");
    StrStoreW u(u"abc");
    u.setString(u.getString() + 3);  // its terminator: the empty text
    EXPECT_TRUE(u.isEmpty());
    StrStoreW v(u"abc");
    // Null empties the text but leaves the buffer of 32 units in place.
    v.setString(nullptr);
    EXPECT_TRUE(v.isEmpty());
    EXPECT_EQ(v.getCapacity(), 32u);
}

// The count alone decides where the text ends, and the terminator is added behind it. When the
// buffer is too small, the new one holds count + 1 units: 4 units into a capacity of 2 give 5. The
// source may lie inside the string itself.
TEST(StrStoreWTest, NoTerminatingNullTakesExactlyTheCount)
{
    StrStoreW s(u"x");
    s.setStringAndStringLength_NoTerminatingNull(u"abcdef", 3);
    EXPECT_EQ(text(s), "abc");
    EXPECT_EQ(s.getCapacity(), 32u);
    StrStoreW t(u"x", StrStoreW::kExact);
    t.setStringAndStringLength_NoTerminatingNull(u"abcdef", 4);
    EXPECT_EQ(text(t), "abcd");
    EXPECT_EQ(t.getCapacity(), 5u);
    t.setStringAndStringLength_NoTerminatingNull(t.getString() + 1, 2);
    EXPECT_EQ(text(t), "bc");
}

TEST(StrStoreWTest, SetStringFromRange)
{
    const char16_t data[] = u"abcdef";
    struct Case {
        const char16_t *start;
        const char16_t *end;
        std::string text;
    };
    const char16_t nul[] = {0, u'a'};
    const char16_t trailing[] = {u'a', u'b', 0, 0};
    // The end is inclusive, so data + 1 to data + 3 gives three units and equal pointers give one.
    // A reversed range, a null start or a leading NUL gives the empty text, and trailing NULs are
    // not counted.
    const Case cases[] = {
        {data + 1, data + 3, "bcd"}, {data, data, "a"},          {data + 3, data + 1, ""},
        {nullptr, data, ""},         {nul, nul + 1, ""},         {trailing, trailing + 3, "ab"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        StrStoreW s(u"old");
        s.setStringFromRange(c.start, c.end);
        EXPECT_EQ(text(s), c.text);
        EXPECT_EQ(s.getStringLength(), c.text.size());
    }
    StrStoreW big(0, size_t(4000));
    big.append(u"long");
    // Even an empty result goes through the large-buffer fallback, so 4000 units become 1024.
    big.setStringFromRange(data + 3, data + 1);
    EXPECT_EQ(big.getCapacity(), 1024u);

    StrStoreW own(u"hello world");
    own.setStringFromRange(own.getString(), own.getString() + 4);
    EXPECT_EQ(text(own), "hello");
}

// Unlike copy construction, assignment prefers the buffer already there: six units leave a
// capacity of 100 alone. Only when the text does not fit is a new buffer made, with exactly 7
// units and without regard to the source's capacity of 32.
TEST(StrStoreWTest, AssignmentReusesTheBufferWhenTheTextFits)
{
    const StrStoreW source(u"abcdef");
    StrStoreW fits(0, size_t(100));
    fits = source;
    EXPECT_EQ(text(fits), "abcdef");
    EXPECT_EQ(fits.getCapacity(), 100u);

    StrStoreW small(u"a", StrStoreW::kExact);
    small = source;
    EXPECT_EQ(text(small), "abcdef");
    EXPECT_EQ(small.getCapacity(), 7u);

    StrStoreW fromEmpty(u"abc");
    fromEmpty = StrStoreW_NoPreAlloc();
    EXPECT_TRUE(fromEmpty.isEmpty());

    StrStoreW self(u"same");
    const StrStoreW &alias = self;
    // Self-assignment must keep the text, which an implementation that emptied the target before
    // reading the source would lose.
    self = alias;
    EXPECT_EQ(text(self), "same");
}

// A move hands over the block itself, so the pointer stays the same. The source ends up like a
// StrStoreW_NoPreAlloc string: empty, without a buffer, and still usable for queries.
TEST(StrStoreWTest, MoveLeavesTheSourceWithoutBuffer)
{
    StrStoreW source(u"abc");
    const char16_t *buffer = source.getString();
    StrStoreW moved(std::move(source));
    EXPECT_EQ(moved.getString(), buffer);
    EXPECT_FALSE(source.hasBuffer());  // NOLINT: the moved-from state is defined
    EXPECT_TRUE(source.isEmpty());
}

TEST(StrStoreWTest, AdoptBufferTakesOwnership)
{
    // The block comes from jyxMalloc and the test never releases it, since the string becomes its
    // owner. It must have room for the terminator: the capacity is taken to be the given length
    // plus one.
    auto *block = static_cast<char16_t *>(qx::support::jyxMalloc(4 * sizeof(char16_t)));
    std::memcpy(block, u"xyz", 4 * sizeof(char16_t));
    StrStoreW s(u"old");
    s.adoptBuffer(block, 3);
    EXPECT_EQ(s.getString(), block);
    EXPECT_EQ(s.getCapacity(), 4u);
    EXPECT_EQ(text(s), "xyz");
    // Adopting null only empties the text; the block adopted before stays, with its 4 units.
    s.adoptBuffer(nullptr, 0);
    EXPECT_TRUE(s.isEmpty());
    EXPECT_EQ(s.getCapacity(), 4u);
}

// The argument counts the terminator, so 4 keeps three units, and 0 leaves everything as it was.
// With a fill character the old text is replaced entirely: 40 gives 39 dashes, and the capacity
// grows to exactly 40.
TEST(StrStoreWTest, SetStringLength)
{
    StrStoreW s(u"abcdef");
    s.setStringLength(0);
    EXPECT_EQ(text(s), "abcdef");
    s.setStringLength(4);
    EXPECT_EQ(text(s), "abc");
    EXPECT_EQ(s.getCapacity(), 32u);
    s.setStringLength(40, u'-');
    EXPECT_EQ(text(s), std::string(39, '-'));
    EXPECT_EQ(s.getCapacity(), 40u);
}

TEST(StrStoreWTest, UnAllocateOnlyShrinksLargeBuffersForShortTexts)
{
    struct Case {
        uint32_t capacity;
        uint32_t needed;
        uint32_t capacityAfter;
        bool emptied;
    };
    // Both conditions are needed: a capacity above 1024 and a need below 128 units, terminator
    // included. When the buffer is replaced its text is lost, so a caller must not expect the old
    // content afterwards.
    const Case cases[] = {
        {1025, 1, 1024, true}, {1024, 1, 1024, false}, {5000, 127, 1024, true}, {5000, 128, 5000, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.capacity * 1000 + c.needed);
        StrStoreW s(0, size_t(c.capacity));
        s.append(u"text");
        s.unAllocate(c.needed);
        EXPECT_EQ(s.getCapacity(), c.capacityAfter);
        EXPECT_EQ(s.isEmpty(), c.emptied);
    }
}

TEST(StrStoreWTest, ShrinkToFitAndRemoveLastChars)
{
    StrStoreW s(u"abcdef");
    s.shrinkToFit();
    EXPECT_EQ(s.getCapacity(), 7u);
    EXPECT_EQ(text(s), "abcdef");

    struct Case {
        int n;
        std::string text;
    };
    // Zero and negative counts do nothing, and a count beyond the length empties the string
    // instead of failing. Removing characters never gives memory back.
    const Case cases[] = {{-1, "abcdef"}, {0, "abcdef"}, {2, "abcd"}, {5, "a"}, {6, ""}, {60, ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.n);
        StrStoreW t(u"abcdef");
        t.removeLastChars(c.n);
        EXPECT_EQ(text(t), c.text);
        EXPECT_EQ(t.getCapacity(), 32u);
    }
}

TEST(StrStoreWTest, ClearKeepsTheCapacity)
{
    StrStoreW s(size_t(500), u"abc");
    s.clear();
    EXPECT_TRUE(s.isEmpty());
    EXPECT_EQ(s.getString()[0], u'\0');
    EXPECT_EQ(s.getCapacity(), 500u);
}

TEST(StrStoreWTest, PrependMakesRoomForMore)
{
    StrStoreW s(u"world");
    s.prepend(u"hello ");
    EXPECT_EQ(text(s), "hello world");
    // Prepending moves to a new buffer of both lengths plus 32 units, even though these 11 units
    // and their terminator would have fitted in the old 32.
    EXPECT_EQ(s.getCapacity(), 6u + 5u + 32u);
    // The source is the string's own "world", so it has to survive the move to the front of the
    // same text.
    s.prepend(s.getString() + 6);
    EXPECT_EQ(text(s), "worldhello world");
}

TEST(StrStoreWTest, AppendCommaSeparated)
{
    struct Case {
        const char16_t *start;
        const char16_t *item;
        std::string result;
    };
    // The separator is left out when the string is empty or already ends in a comma and a space. A
    // lone comma does not count as one, hence "a,, b", and an empty item adds neither text nor
    // separator.
    const Case cases[] = {
        {u"", u"a", "a"}, {u"a", u"b", "a, b"}, {u"a, ", u"b", "a, b"}, {u"a,", u"b", "a,, b"}, {u"a", u"", "a"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.result);
        StrStoreW s(c.start);
        s.appendCommaSeparated(StrStoreW(c.item));
        EXPECT_EQ(text(s), c.result);
    }
}

TEST(StrStoreWTest, AppendRepeatedCharIndents)
{
    StrStoreW s(u"<");
    s.appendRepeatedChar(u' ', 4).append(u">");
    EXPECT_EQ(text(s), "<    >");
}

// The result is the class name, a colon with a space, and the message; a plain JyxException
// appears as "Exception". The percent sign must come through literally, so the message cannot
// serve as a format string.
TEST(StrStoreWTest, AppendExceptionTextNamesTheClass)
{
    StrStoreW s(u"2011041294: ");
    s.appendExceptionText(EOutOfMemoryError(u"StrStoreW::append()"));
    EXPECT_EQ(text(s), "2011041294: EOutOfMemoryError: StrStoreW::append()");
    StrStoreW t;
    t.appendExceptionText(JyxException(u"50% done"));
    EXPECT_EQ(text(t), "Exception: 50% done");
}

TEST(StrStoreWTest, AnsiTextsConvertAsWindows1252)
{
    StrStoreW s(u"a");
    // In Windows-1252 the bytes 0x93 and 0x94 are curly quotes, U+201C and U+201D, which Latin-1
    // would turn into control characters.
    s += "\x93q\x94";
    EXPECT_EQ(text(s), "a\xe2\x80\x9cq\xe2\x80\x9d");
    // Byte 0x81 has no character in Windows-1252 and passes through as U+0081, so one byte still
    // gives one unit.
    s.setStringAndStringLength("x\x81y", -1);
    EXPECT_EQ(s.view(), u"x\u0081y");
    s.setStringAndStringLength("abc", 2);
    EXPECT_EQ(text(s), "ab");
    s.setStringAndStringLength(static_cast<const char *>(nullptr), -1);
    EXPECT_TRUE(s.isEmpty());
}

TEST(StrStoreWTest, QStringRoundTripKeepsSurrogatePairs)
{
    const QString q = QStringLiteral("a\U0001F600b");
    const StrStoreW s(q);
    EXPECT_EQ(s.getStringLength(), 4u);  // the pair is two units
    EXPECT_EQ(s.toQString(), q);
    EXPECT_EQ(s.toQStringView(), q);
    StrStoreW t(u"old");
    t.setQString(q);
    EXPECT_EQ(t.toQString(), q);
    // A null QString sets the empty text; it does not leave the old one standing.
    t.setQString(QString());
    EXPECT_TRUE(t.isEmpty());
}

// ---- allocation failures ----

namespace {

// What a failed call leaves behind: the string as it was before, or an empty one that has lost its
// buffer.
enum class After { Unchanged, EmptyWithoutBuffer };

struct FailureCase {
    const char *name;
    std::function<void(StrStoreW &)> apply;
    const char *message;
    After state;
};

} // namespace

TEST(StrStoreWTest, AllocationFailuresRaiseTheMemberSignature)
{
    const std::u16string big(3000, u'b');
    const FailureCase cases[] = {
        {"append", [](StrStoreW &s) { s.append(u"this text does not fit"); }, "StrStoreW::append()", After::Unchanged},
        {"append char", [](StrStoreW &s) { s.appendRepeatedChar(u'x', 50); }, "StrStoreW::append()",
         After::Unchanged},
        {"setString", [](StrStoreW &s) { s.setString(u"this text does not fit"); }, "StrStoreW::setString()",
         After::Unchanged},
        {"setStringAndStringLength",
         [](StrStoreW &s) { s.setStringAndStringLength(u"this text does not fit", -1); },
         "StrStoreW::setStringAndStringLength()", After::Unchanged},
        {"setStringLength", [](StrStoreW &s) { s.setStringLength(100); }, "StrStoreW::setStringLength()",
         After::Unchanged},
        {"NoTerminatingNull",
         [](StrStoreW &s) { s.setStringAndStringLength_NoTerminatingNull(u"this text does not fit", 20); },
         "StrStoreW::setStringAndStringLength_NoTerminatingNull(): string is NULL", After::EmptyWithoutBuffer},
    };
    for (const FailureCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Four units hold "abc" and nothing more, so each row is forced to allocate.
        StrStoreW s(u"abc", StrStoreW::kExact);
        const std::string message = messageOf<EOutOfMemoryError>([&] {
            // The failure lasts only as long as this lambda, so the checks after it can allocate
            // again.
            qx::support::ScopedAllocationFailure fail;
            c.apply(s);
        });
        EXPECT_EQ(message, c.message);
        if (c.state == After::Unchanged) {
            EXPECT_EQ(text(s), "abc");
            EXPECT_EQ(s.getCapacity(), 4u);
        } else {
            EXPECT_FALSE(s.hasBuffer());
            EXPECT_EQ(s.getCapacity(), 0u);
            EXPECT_TRUE(s.isEmpty());
        }
    }

    StrStoreW large(0, size_t(4000));
    const std::string unAllocate = messageOf<EOutOfMemoryError>([&] {
        qx::support::ScopedAllocationFailure fail;
        // The need of 1 unit in a buffer of 4000 makes unAllocate swap buffers. When the smaller
        // one cannot be had, the string is left with none, unlike the calls above that keep their
        // text.
        large.unAllocate(1);
    });
    EXPECT_EQ(unAllocate, "StrStoreW::unAllocate()");
    EXPECT_FALSE(large.hasBuffer());
    EXPECT_EQ(large.getCapacity(), 0u);
}

TEST(StrStoreWTest, ConstructorFailuresRaiseTheirSignature)
{
    // Built before any failure is switched on, since the copy rows need a valid source.
    const StrStoreW source(u"abc");
    struct Case {
        std::function<void()> make;
        const char *message;
    };
    // The messages are fixed strings that do not always match the argument: char16_t text is
    // reported as wchar_t, and the double and character constructors both name int. Code that
    // searches for these texts depends on the exact wording.
    const Case cases[] = {
        {[] { StrStoreW s; }, "StrStoreW::StrStoreW(void)"},
        {[] { StrStoreW s(size_t(5), u"a"); }, "StrStoreW::StrStoreW(size_t, const wchar_t *)"},
        {[] { StrStoreW s(1, size_t(5)); }, "StrStoreW::StrStoreW(int, size_t)"},
        {[] { StrStoreW s("a"); }, "StrStoreW::StrStoreW(const char *)"},
        {[] { StrStoreW s(u"a"); }, "StrStoreW::StrStoreW(const wchar_t *)"},
        {[] { StrStoreW s(u"a", 0u); }, "StrStoreW::StrStoreW(const wchar_t *, flags_t)"},
        {[] { StrStoreW s(u"a", u"a", 0u); },
         "StrStoreW::StrStoreW(const wchar_t *start, const wchar_t *end, flags_t)"},
        {[] { StrStoreW s(1.5); }, "StrStoreW::StrStoreW(int)"},
        {[] { StrStoreW s(u'a'); }, "StrStoreW::StrStoreW(int)"},
        {[] { StrStoreW s(int32_t(1)); }, "StrStoreW::StrStoreW(__int32)"},
        {[] { StrStoreW s(uint32_t(1)); }, "StrStoreW::StrStoreW(unsigned __int32)"},
        {[&] { StrStoreW s(&source, 0u); }, "StrStoreW::StrStoreW(const StrStoreW *, flags_t)"},
        {[&] { StrStoreW s(source); }, "StrStoreW::StrStoreW(const StrStoreW &)"},
        {[] { StrStoreW s(QStringLiteral("a")); }, "StrStoreW::StrStoreW(const UnicodeString &)"},
        {[&] { StrStoreW s(source, 0u); }, "StrStoreW::StrStoreW(const StrStoreW &, flags_t)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(messageOf<EOutOfMemoryError>([&] {
                      qx::support::ScopedAllocationFailure fail;
                      c.make();
                  }),
                  c.message);
    }
}
