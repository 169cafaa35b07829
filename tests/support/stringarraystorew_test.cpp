/*
 * Checks a list of strings and the interning pools with gtest cases. The list tests mostly load a
 * list through fill(), run one operation and compare the outcome as a single text joined with '|',
 * so order and content are checked together. Both helpers rely on the code under test, fill() on
 * addStringEx2() and items() on join(), so a change in either can fail many tests at once. Option
 * bits are often written as plain numbers, and the case rows show what each combination does. The
 * pool tests compare pointers, because interning promises identity and not just equal text.
 */
#include "support/stringarraystoreexw.h"
#include "support/stringarraystorew.h"
#include "qx_test.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using qxtest::u16;
using qxtest::u8;

namespace {

std::string text(const StrStoreW &s) { return u8(std::u16string(s.view())); }

// The item texts joined with '|'.
std::string items(const StringArrayStoreW &list)
{
    // An empty item shows only as its neighbouring bars, so "a|" means two items. An empty list
    // and a list holding one empty item both give "", so tests that must tell them apart also
    // check count().
    StrStoreW joined;
    list.join(joined, u'|');
    return text(joined);
}

// Keeps the order of the initializer list. Without kAtEnd a new item goes to the front and the
// list would come out reversed; without kAcceptEmpty the "" entries would be refused.
void fill(StringArrayStoreW &list, std::initializer_list<const char *> texts)
{
    list.clear();
    for (const char *t : texts)
        list.addStringEx2(u16(t).c_str(), nullptr, StringArrayStoreW::kAtEnd | StringArrayStoreW::kAcceptEmpty);
}

} // namespace

TEST(StringArrayStoreWTest, NewListDefaults)
{
    StringArrayStoreW list;
    EXPECT_EQ(list.Version, 0);
    EXPECT_EQ(list.FormatVersion, 1);
    // With -1 an add drops nothing; a value such as 3 is the limit that the table below tests.
    EXPECT_EQ(list.maxCount, -1);
    EXPECT_EQ(list.count(), 0);
    EXPECT_TRUE(list.ownsItems);
}

TEST(StringArrayStoreWTest, AddRulesTable)
{
    // As the rows show, 0x2 removes equal items before adding, 0x4 makes the comparison
    // case-sensitive, 0x8 compares only up to a parenthesis, 0x10 keeps the older text and 0x20
    // adds at the end. 0x40 ignores the maximum and 0x80 refuses a text already present. 0x100
    // reports true for a refused empty text and 0x200 accepts it. 0x400 trims and 0x1000 collapses
    // white space. So 0x1B is 0x10, 0x8, 0x2 and the bit 0x1, which changes nothing.
    struct Case {
        const char *name;
        std::initializer_list<const char *> before;
        const char *text;
        uint32_t options;
        int32_t maxCount;
        // True does not prove that the item is in the list: it is also returned when the maximum
        // drops the new item at once, and for an empty text under 0x100.
        bool result;
        // The position once removals and the maximum have been applied, or -1 if the new item is
        // not in the list. Adding "A" to a|x with 0x23 first removes "a", so the index is 1 and
        // not 2.
        int index;
        const char *after;
    } cases[] = {
        {"front", {"a"}, "b", 0, -1, true, 0, "b|a"},
        {"end", {"a"}, "b", 0x20, -1, true, 1, "a|b"},
        {"bit 1 has no effect", {"a"}, "b", 0x1, -1, true, 0, "b|a"},
        {"move to front, new text wins", {"x", "a"}, "A", 0x3, -1, true, 0, "A|x"},
        {"move to front keeping the older text", {"x", "a"}, "A", 0x13, -1, true, 0, "a|x"},
        {"case-sensitive removal", {"x", "a", "A"}, "A", 0x7, -1, true, 0, "A|x|a"},
        {"several equal items go", {"a", "x", "A", "a"}, "a", 0x3, -1, true, 0, "a|x"},
        {"removal before an item at the end", {"a", "x"}, "A", 0x23, -1, true, 1, "x|A"},
        {"moved to the end", {"a", "b", "c"}, "a", 0x22, -1, true, 2, "b|c|a"},
        {"compared up to the parenthesis", {"file (1)", "other"}, "file (2)", 0xA, -1, true, 0, "file (2)|other"},
        {"parenthesis, older text kept", {"file (1)", "other"}, "File (2)", 0x1B, -1, true, 0, "file (1)|other"},
        {"parenthesis first: whole text", {"(1)", "(2)"}, "(2)", 0xA, -1, true, 0, "(2)|(1)"},
        {"no parenthesis: whole text", {"file", "files"}, "file", 0xA, -1, true, 0, "file|files"},
        {"maximum drops the last", {"a", "b", "c"}, "d", 0, 3, true, 0, "d|a|b"},
        {"maximum ignored", {"a", "b", "c"}, "d", 0x40, 3, true, 0, "d|a|b|c"},
        {"maximum drops the new item at the end", {"a", "b", "c"}, "d", 0x20, 3, true, -1, "a|b|c"},
        {"skip when present, ignoring case", {"abc"}, "ABC", 0x80, -1, false, -1, "abc"},
        {"skip when present, case-sensitive", {"abc"}, "ABC", 0x84, -1, true, 0, "ABC|abc"},
        {"empty refused", {"a"}, "", 0, -1, false, -1, "a"},
        {"empty refused, true", {"a"}, "", 0x100, -1, true, -1, "a"},
        {"empty accepted", {"a"}, "", 0x220, -1, true, 1, "a|"},
        {"trimmed", {}, "  a b \t", 0x400, -1, true, 0, "a b"},
        {"white space collapsed", {}, "a  \t b", 0x1000, -1, true, 0, "a b"},
        {"trimmed then collapsed", {}, "  a \n\n b  ", 0x1400, -1, true, 0, "a b"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StringArrayStoreW list;
        fill(list, c.before);
        // Set after fill(), so that the limit acts only on the add being tested.
        list.maxCount = c.maxCount;
        // 99 is no expected result, so a path that forgot to write the index would be noticed,
        // including the paths that refuse the text.
        int index = 99;
        EXPECT_EQ(list.addStringEx2(u16(c.text).c_str(), &index, c.options), c.result);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(items(list), c.after);
    }
}

TEST(StringArrayStoreWTest, AddFromStrStoreWAndBadKinds)
{
    StringArrayStoreW list;
    StrStoreW s(u"hello");
    // Remembered before any add, so that the later comparison can prove that the buffer itself
    // moved and was not copied.
    const char16_t *buffer = s.getBuffer();
    EXPECT_TRUE(list.addStringEx2(&s, nullptr, 0));
    EXPECT_EQ(text(s), "hello"); // copied
    // Five characters and the terminator.
    EXPECT_EQ(list.item(0)->getCapacity(), 6u); // exact capacity
    // This has to follow the copying add, because taking the buffer leaves s empty.
    EXPECT_TRUE(list.addStringEx2(&s, nullptr, StringArrayStoreW::kTakeBuffer | StringArrayStoreW::kAtEnd));
    EXPECT_EQ(list.item(1)->getBuffer(), buffer); // taken over
    EXPECT_EQ(text(s), "");
    StrStoreW empty;
    EXPECT_FALSE(list.addStringEx2(&empty, nullptr, 0));

    int index = 5;
    // A null text is refused by returning false, with the index set to -1; it does not throw,
    // unlike the unknown kind below.
    EXPECT_FALSE(list.addStringEx2(static_cast<const char16_t *>(nullptr), &index, 0));
    EXPECT_EQ(index, -1);
    try {
        // The explicit second argument tells which kind of source the pointer is. The value 3 is
        // not accepted, and the exception's message is just a number.
        list.addStringEx2(u"x", 3, nullptr, 0);
        FAIL() << "no exception";
    } catch (const JyxException &e) {
        EXPECT_EQ(u8(e.message()), "2015123100");
    }
    // Only the two successful adds are there; neither the refusals nor the exception left anything
    // behind.
    EXPECT_EQ(items(list), "hello|hello");
}

TEST(StringArrayStoreWTest, MostRecentlyUsedList)
{
    StringArrayStoreW recent;
    // After three adds the list is c|b|a. "A.HTML" removes "a.html" and goes first, giving
    // A.HTML|c.html|b.html; "d.html" then makes four items and the limit drops the last, "b.html".
    recent.maxCount = 3;
    for (const char16_t *f : {u"a.html", u"b.html", u"c.html", u"A.HTML", u"d.html"})
        recent.addStringEx2(f, nullptr, 0x3);
    EXPECT_EQ(items(recent), "d.html|A.HTML|c.html");
}

TEST(StringArrayStoreWTest, FindAndCount)
{
    StringArrayStoreW list;
    fill(list, {"abc", "Def", "def", ""});
    EXPECT_EQ(list.findText(u"def"), list.item(2));
    EXPECT_EQ(list.findText(u"DEF"), nullptr);
    EXPECT_EQ(list.findString(StrStoreW(u"Def")), list.item(1));
    EXPECT_EQ(list.countTextNoCase(u"DEF"), 2);

    // Bit 4 selects the kind of result: an index or -1 with it, 1 or 0 for found or not without
    // it. So 0 means "not found" for option 1 but "first item" for option 6. Bit 1 makes the
    // comparison case-sensitive, and bit 2 looks for an item contained in the text. The list's
    // empty item does not count as contained, or "ab" with option 2 would give 1.
    struct Case {
        const char *text;
        uint32_t options;
        int result;
    } cases[] = {
        {"DEF", 0, 1},       {"DEF", 1, 0},     {"DEF", 4, 1},       {"def", 5, 2},     {"xyz", 4, -1},
        {"xxabcxx", 2, 1},   {"xxabcxx", 6, 0}, {"xxABCxx", 3, 0},   {"ab", 2, 0},      {"", 4, 3},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(list.findTextEx(u16(c.text).c_str(), c.options), c.result) << c.text << "/" << c.options;
        EXPECT_EQ(list.findStringEx(StrStoreW(u16(c.text).c_str()), c.options), c.result) << c.text;
    }
    // A null text gives the "not found" value of whichever result form was asked for.
    EXPECT_EQ(list.findTextEx(nullptr, 0), 0);
    EXPECT_EQ(list.findTextEx(nullptr, 4), -1);
}

TEST(StringArrayStoreWTest, MatchingPatterns)
{
    StringArrayStoreW patterns;
    fill(patterns, {"*.css", "*/images/*", "http://example.com*"});
    int index = -1;
    EXPECT_TRUE(patterns.findMatchingPattern(StrStoreW(u"http://x.org/images/a.png"), &index));
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(patterns.findMatchingPattern(StrStoreW(u"STYLE.CSS"), &index));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(patterns.findMatchingPattern(StrStoreW(u"page.html"), &index));
}

TEST(StringArrayStoreWTest, JoinAsPhrase)
{
    StringArrayStoreW list;
    fill(list, {"a", "b", "c"});
    StrStoreW out(u"keep ");
    // Items are quoted by default. Bit 1 drops the quotes, 2 leaves out the first item, 4 puts
    // "and" before the last and 0x10 puts "or" there; with both, "and" wins.
    struct Case {
        uint32_t options;
        const char *out;
    } cases[] = {
        {0, "\"a\", \"b\", \"c\""},
        {4, "\"a\", \"b\", and \"c\""},
        {0x10, "\"a\", \"b\", or \"c\""},
        {0x14, "\"a\", \"b\", and \"c\""},
        {1 | 4, "a, b, and c"},
        {2 | 1 | 4, "b and c"},
        {2 | 1, "b, c"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(text(list.joinAsPhrase(out, c.options)), c.out) << c.options;
    // Bit 8 appends instead of replacing. The "b, c" in front is what the last table row left in
    // out, so that row must stay last.
    EXPECT_EQ(text(list.joinAsPhrase(out, 8 | 1)), "b, ca, b, c");

    fill(list, {"a", "b"});
    // With just two items there is no comma before the joining word.
    EXPECT_EQ(text(list.joinAsPhrase(out, 1 | 4)), "a and b");
    EXPECT_EQ(text(list.joinAsPhrase(out, 0x10)), "\"a\" or \"b\"");
    fill(list, {"a"});
    EXPECT_EQ(text(list.joinAsPhrase(out, 4)), "\"a\"");
    fill(list, {"two words", "one"});
    // 0x20 leaves the quotes off an item that contains a space, while the single word keeps them.
    EXPECT_EQ(text(list.joinAsPhrase(out, 0x20)), "two words, \"one\"");
    fill(list, {});
    EXPECT_EQ(text(list.joinAsPhrase(out, 4)), "");
}

TEST(StringArrayStoreWTest, JoinSkipsEmptySlots)
{
    StringArrayStoreW list;
    fill(list, {"a", "", "b"});
    StrStoreW out;
    EXPECT_EQ(text(list.join(out, u',')), "a,,b");
    EXPECT_EQ(text(list.join(out, 0)), "ab");
    // Leaves slot 1 without an item. Such a slot is skipped together with its separator, whereas
    // an empty item still gives two commas in a row.
    list.replacePointer(nullptr, 1, false, qx::support::pointerarray::kKeepMode);
    EXPECT_EQ(text(list.join(out, u',')), "a,b");
}

TEST(StringArrayStoreWTest, Split)
{
    // Bit 1 drops empty pieces, 4 trims each piece and 8 splits at white space instead of at the
    // separator. Bit 2 treats a run of separators as one and ignores leading ones, but the last
    // comma of ",a,,b," still leaves an empty piece, hence 3 items.
    struct Case {
        const char *text;
        char16_t separator;
        uint32_t options;
        const char *after;
        int count;
    } cases[] = {
        {",a,,b,", u',', 0, "|a||b|", 5},
        {",a,,b,", u',', 1, "a|b", 2},
        {",a,,b,", u',', 2, "a|b|", 3},
        {" a , b ,c", u',', 4, "a|b|c", 3},
        {"a b\t\tc\n", 0, 8, "a|b||c|", 5},
        {"a b\t\tc\n", 0, 8 | 2, "a|b|c|", 4},
        {"a,b", 0, 0, "a,b", 1},
        {"", u',', 0, "", 1},
        {"", u',', 1, "", 0},
    };
    for (const Case &c : cases) {
        StringArrayStoreW list;
        list.maxCount = 1; // splitting ignores the maximum
        list.splitString(u16(c.text).c_str(), c.separator, c.options);
        EXPECT_EQ(items(list), c.after) << c.text << "/" << c.options;
        EXPECT_EQ(list.count(), c.count) << c.text << "/" << c.options;
    }
    StringArrayStoreW list;
    fill(list, {"old"});
    list.splitString(u"x", u',', 0);
    EXPECT_EQ(items(list), "old|x");
    // 0x10 empties the list first, even when the text is null as in the next call; without it the
    // pieces go after the existing items.
    list.splitString(u"y", u',', 0x10);
    EXPECT_EQ(items(list), "y");
    list.splitString(nullptr, u',', 0x10);
    EXPECT_EQ(list.count(), 0);

    list.splitAtWhiteSpace(u"  one\ttwo \r\n three  ");
    EXPECT_EQ(items(list), "one|two|three");
}

TEST(StringArrayStoreWTest, RemoveDuplicatesAndTrim)
{
    StringArrayStoreW list;
    fill(list, {"a", "A", "b", "a", "B", "c"});
    // Returns how many items were removed; the first of each equal group stays. The case-sensitive
    // pass drops only the second "a", and the pass ignoring case then drops "A" and "B".
    EXPECT_EQ(list.removeDuplicates(true), 1);
    EXPECT_EQ(items(list), "a|A|b|B|c");
    EXPECT_EQ(list.removeDuplicates(false), 2);
    EXPECT_EQ(items(list), "a|b|c");
    EXPECT_EQ(list.count(), 3);
    EXPECT_FALSE(list.useAllocatedLength);
    EXPECT_EQ(list.removeDuplicates(false), 0);

    fill(list, {" a ", "\tb", "c"});
    list.trimAll();
    EXPECT_EQ(items(list), "a|b|c");
}

TEST(StringArrayStoreWTest, ItemNumbers)
{
    StringArrayStoreW list;
    fill(list, {"a", "b"});
    EXPECT_EQ(list.getItemNumber(0, 0), -1);
    // Creates the item's number list on demand and fills the gap with -1, so setting index 2 gives
    // three entries, of which 0 and 1 still read as unset.
    list.setItemNumber(0, 2, 42);
    EXPECT_EQ(list.getItemNumber(0, 0), -1);
    EXPECT_EQ(list.getItemNumber(0, 2), 42);
    EXPECT_EQ(list.getItemNumber(0, 3), -1);
    EXPECT_EQ(list.item(0)->numbers->getCount(), 3u);
    list.setItemNumber(0, 0, 7);
    EXPECT_EQ(list.getItemNumber(0, 0), 7);
    list.setItemNumber(5, 0, 1); // absent item: nothing
    EXPECT_EQ(list.getItemNumber(5, 0), -1);
    EXPECT_EQ(list.item(1)->numbers, nullptr);
}

TEST(StringArrayStoreWTest, EqualsAndCopies)
{
    StringArrayStoreW a, b;
    fill(a, {"x", "y"});
    fill(b, {"x", "y"});
    EXPECT_TRUE(a.equals(a));
    EXPECT_TRUE(a.equals(b));
    b.item(1)->numbers = std::make_unique<IntStoreW>(); // empty equals absent
    EXPECT_TRUE(a.equals(b));
    b.setItemNumber(1, 0, 3);
    EXPECT_FALSE(a.equals(b));
    a.setItemNumber(1, 0, 3);
    EXPECT_TRUE(a.equals(b));
    fill(b, {"x", "Y"});
    EXPECT_FALSE(a.equals(b));
    fill(b, {"x"});
    EXPECT_FALSE(a.equals(b));

    // Copying a whole list copies items with their numbers.
    StringArrayStoreW copy;
    // The callback makes the copy of an item, so the new list has number lists of its own and can
    // change without affecting a.
    copy.copyFrom(a, [](const StringArrayStoreObject *o) { return new StringArrayStoreObject(*o); }, 0);
    EXPECT_TRUE(copy.equals(a));
    EXPECT_NE(copy.item(1)->numbers.get(), a.item(1)->numbers.get());
    EXPECT_EQ(copy.item(0)->getCapacity(), 2u);

    fill(b, {"p", "", "q"});
    a.appendAll(b);
    // The empty item of b is not appended, and the items already in a keep their places and
    // numbers.
    EXPECT_EQ(items(a), "x|y|p|q");
    EXPECT_EQ(a.getItemNumber(1, 0), 3);
}

TEST(StringArrayStoreWTest, PlatformStringLists)
{
    StringArrayStoreW list;
    list.maxCount = 3;
    list.setFromStringArray({QStringLiteral("a"), QString(), QStringLiteral("b"), QStringLiteral("c")});
    EXPECT_EQ(items(list), "a|b"); // three elements read, the empty one skipped
    list.maxCount = -1;
    list.setFromStringArray({QStringLiteral("a"), QString(), QStringLiteral("b"), QStringLiteral("c")});
    EXPECT_EQ(items(list), "a|b|c");

    QStringList array{QStringLiteral("old")};
    list.copyToStringArray(array);
    EXPECT_EQ(array, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    QStringList strings{QStringLiteral("old")};
    // Option 0 adds to what is there, 1 + 3 = 4 strings; option 1 clears the target first.
    list.copyToStrings(strings, 0);
    EXPECT_EQ(strings.size(), 4);
    list.copyToStrings(strings, 1);
    EXPECT_EQ(strings.size(), 3);
}

TEST(StrStoreWListTest, IsInTextListNoCase)
{
    // The null entry ends the list, as no length is passed.
    const char16_t *const list[] = {u"html", u"XHTML", u"svg", nullptr};
    EXPECT_TRUE(StrStoreW(u"HTML").isInTextListNoCase(list));
    EXPECT_TRUE(StrStoreW(u"xhtml").isInTextListNoCase(list));
    EXPECT_FALSE(StrStoreW(u"htm").isInTextListNoCase(list));
    EXPECT_FALSE(StrStoreW(u"html").isInTextListNoCase(nullptr));
}

// ---- pools ----

TEST(StringPoolTest, InternReturnsOnePooledString)
{
    StringArrayStoreExW pool;
    const StrStoreW *a = pool.internText(u"text/html");
    const StrStoreW *b = pool.internText(u"text/html");
    const StrStoreW *c = pool.internText(u"TEXT/HTML");
    const StrStoreW *e = pool.internText(u"");
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c); // case-sensitive
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(text(*e), "");
    // Null is not pooled, so the count below is three: two spellings and the empty text.
    EXPECT_EQ(pool.internText(nullptr), nullptr);
    EXPECT_EQ(pool.count(), 3);
    // Other texts do not move what was pooled.
    for (int i = 0; i < 500; ++i)
        pool.internText(u16(std::to_string(i).c_str()).c_str());
    // Callers may hold on to a pooled pointer, so growth of the pool must not move the string.
    EXPECT_EQ(pool.internText(u"text/html"), a);
    EXPECT_EQ(text(*a), "text/html");
}

TEST(StringPoolTest, TwoThreadsInterningTheSameTextGetOneString)
{
    // Each round starts with a new pool, so the threads compete again over first insertions.
    for (int round = 0; round < 20; ++round) {
        StringArrayStoreExW pool;
        // Sized before the threads start, and each thread writes only its own half of 200 entries,
        // so the vector needs no lock.
        std::vector<const StrStoreW *> seen(2 * 200);
        auto work = [&pool, &seen](int thread) {
            for (int i = 0; i < 200; ++i) {
                // The number makes the 200 texts distinct; the letter repeats after 26. Both
                // threads use the same texts, so the pool must end with 200 strings and not 400.
                const std::u16string t = u"agent " + std::u16string(1, char16_t(u'A' + i % 26)) + u16(std::to_string(i).c_str());
                seen[size_t(thread * 200 + i)] = pool.internText(t.c_str());
            }
        };
        std::thread first(work, 0), second(work, 1);
        first.join();
        second.join();
        EXPECT_EQ(pool.count(), 200);
        for (int i = 0; i < 200; ++i)
            ASSERT_EQ(seen[size_t(i)], seen[size_t(200 + i)]) << round << "/" << i;
    }
}

TEST(StringPoolTest, LockIsRecursive)
{
    StringArrayStoreExW pool;
    JyxStuff_ThreadSafe::JyxAcquireLock outer(pool.criticalSection());
    JyxStuff_ThreadSafe::JyxAcquireLock inner(pool.criticalSection());
    EXPECT_NE(pool.internText(u"x"), nullptr); // takes the lock a third time
}

TEST(StringPoolTest, GlobalPoolsAreEmptiedAtShutdown)
{
    // One pool is static and the other local, and neither is passed to the emptying call, which
    // must reach both.
    static GlobalStringPool first;
    GlobalStringPool second;
    first.internText(u"a");
    second.internText(u"b");
    second.internText(u"c");
    emptyGlobalStringPools();
    EXPECT_EQ(first.count(), 0);
    EXPECT_EQ(second.count(), 0);
    EXPECT_EQ(second.items, nullptr); // slot array freed
    EXPECT_EQ(second.allocated, 0u);
}
