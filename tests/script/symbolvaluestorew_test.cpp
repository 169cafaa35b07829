// The symbol table: case-sensitive names, buckets, cache collisions and
// removals.
#include "script/symbolvaluestorew.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {

TEST(SymbolValueStoreWTest, NamesAreCaseSensitiveAndShareABucket)
{
    // Bucket 2 belongs to the letter c in either case, counting from a as 0. Within it names are
    // ordered by character code, so "Count" comes before "count" although it was added second.
    SymbolValueStoreW symbols;
    VariableStoreWithName *lower = symbols.findOrAddValue(u"count");
    VariableStoreWithName *upper = symbols.findOrAddValue(u"Count");
    ASSERT_NE(lower, upper);
    lower->setInteger(1);
    upper->setInteger(2);
    EXPECT_EQ(symbols.findValue(u"count")->getInteger(), 1);
    EXPECT_EQ(symbols.findValue(u"Count")->getInteger(), 2);
    EXPECT_EQ(SymbolValueStoreW::bucketOf(u"count", 5), 2);
    EXPECT_EQ(symbols.bucket(2).inarray, 2u);
    EXPECT_EQ(symbols.bucket(2).items[0], upper);  // "Count" sorts first
    // A plain lookup of an unknown spelling gives null and does not fall back to a name that
    // differs only in case.
    EXPECT_EQ(symbols.findValue(u"COUNT"), nullptr);
}

TEST(SymbolValueStoreWTest, OtherFirstCharactersLiveBesideZ)
{
    // Bucket 25 takes z and Z as well as names that start with a digit, an underscore or a letter
    // outside a to z, and the empty name. Each variable stores its own name as its value, so a
    // lookup that landed on a neighbour would show.
    SymbolValueStoreW symbols;
    const char16_t *names[] = {u"_x", u"1abc", u"\u00e4hnlich", u"zeta", u"Zulu", u""};
    for (const char16_t *name : names) {
        EXPECT_EQ(SymbolValueStoreW::bucketOf(name, uint32_t(std::char_traits<char16_t>::length(name))), 25);
        symbols.findOrAddValue(name, uint32_t(std::char_traits<char16_t>::length(name)))->setString(StrStoreW(name));
    }
    for (const char16_t *name : names) {
        const uint32_t length = uint32_t(std::char_traits<char16_t>::length(name));
        VariableStoreWithName *v = length ? symbols.findValue(name) : symbols.findValue(StrStoreW(u""));
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->stringText().view(), std::u16string_view(name));
    }
}

TEST(SymbolValueStoreWTest, CacheCollisionsTakeTurns)
{
    // Find two names with the same cache slot.
    std::map<uint32_t, std::u16string> seen;
    std::u16string a, b;
    // Has no upper limit and ends at the first clash. emplace keeps the name already stored for a
    // slot, so a failed insert yields the earlier name through it and the new one in name.
    for (int i = 0; a.empty(); ++i) {
        std::u16string name = u"v" + QString::number(i).toStdU16String();
        const uint32_t slot = SymbolValueStoreW::cacheSlotOf(name.data(), uint32_t(name.size()));
        auto [it, added] = seen.emplace(slot, name);
        if (!added) {
            a = it->second;
            b = name;
        }
    }
    SymbolValueStoreW symbols;
    symbols.findOrAddValue(a.c_str())->setInteger(1);
    symbols.findOrAddValue(b.c_str())->setInteger(2);
    // Each lookup follows one for the other name of the slot, so a cache that compared only the
    // slot and not the name would return the wrong variable.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(symbols.findValue(a.c_str())->getInteger(), 1);
        EXPECT_EQ(symbols.findValue(b.c_str())->getInteger(), 2);
    }
    // The last lookup was for this name, so a cache entry that outlived the removal would still
    // find it. The other name must survive the removal.
    symbols.removeValue(b.c_str());
    EXPECT_EQ(symbols.findValue(b.c_str()), nullptr);
    EXPECT_EQ(symbols.findValue(a.c_str())->getInteger(), 1);
}

TEST(SymbolValueStoreWTest, RemovalAndRecreation)
{
    SymbolValueStoreW symbols;
    symbols.findOrAddValue(u"gone")->setInteger(5);
    symbols.removeValue(u"gone");
    EXPECT_EQ(symbols.findValue(u"gone"), nullptr);
    EXPECT_LT(symbols.findIndex(u"gone").index, 0);
    // The new variable must start undefined and not bring back the 5 stored under the same name
    // before.
    EXPECT_TRUE(symbols.findOrAddValue(u"gone")->isUndefined());
    symbols.removeValue(u"never");
    // The cast gives the null pointer a character type, so the call is made with a null name,
    // which has to throw.
    EXPECT_THROW(symbols.findOrAddValue(static_cast<const char16_t *>(nullptr)), JyxException);
}

// A variable kept from a lookup is used again only while the generation it
// was found under holds: only a removal changes it, and no other table
// ever has it.
TEST(SymbolValueStoreWTest, GenerationsChangeOnRemovalAndBelongToOneTable)
{
    SymbolValueStoreW first;
    SymbolValueStoreW second;
    const uint64_t start = first.generation();
    EXPECT_NE(start, 0u);
    EXPECT_NE(start, second.generation());
    // Neither adding a name nor removing one that is absent may change the generation, as no
    // variable found earlier goes away.
    first.findOrAddValue(u"kept")->setInteger(1);
    first.removeValue(u"missing");
    EXPECT_EQ(first.generation(), start);
    first.removeValue(u"kept");
    EXPECT_NE(first.generation(), start);
    EXPECT_NE(first.generation(), second.generation());
    second.findOrAddValue(u"other");
    second.removeValue(u"other");
    // The second table must avoid both the present and the former generation of the first.
    // Separate counters starting at the same number could repeat one of them, and a variable kept
    // from one table would then seem valid in the other.
    EXPECT_NE(second.generation(), first.generation());
    EXPECT_NE(second.generation(), start);
}

TEST(SymbolValueStoreWTest, ThousandNamesStaySortedAndFindable)
{
    SymbolValueStoreW symbols;
    // 7919 shares no factor with 1000, so the product modulo 1000 gives each number from 0 to 999
    // once in scattered order: 81, 162, 243 and so on. The names therefore arrive unsorted and
    // without duplicates.
    for (int i = 999; i >= 0; --i) {
        const std::u16string name = u"m" + QString::number(i * 7919 % 1000).toStdU16String();
        symbols.findOrAddValue(name.c_str())->setInteger(i * 7919 % 1000);
    }
    const auto &bucket = symbols.bucket(12);
    ASSERT_EQ(bucket.inarray, 1000u);
    // The order is that of text and not of numbers, so "m10" stands before "m2". The strict
    // comparison also rules out a name stored twice.
    for (uint32_t i = 1; i < bucket.inarray; ++i)
        EXPECT_LT(bucket.items[i - 1]->name.view(), bucket.items[i]->name.view());
    for (int i = 0; i < 1000; ++i) {
        const std::u16string name = u"m" + QString::number(i).toStdU16String();
        ASSERT_NE(symbols.findValue(name.c_str()), nullptr) << i;
        EXPECT_EQ(symbols.findValue(name.c_str())->getInteger(), i);
    }
}

} // namespace
