// Script values: copies, moves, conversions, comparisons, division, arrays
// and string sets.
#include "script/valueblocks.h"
#include "script/variablestore.h"
#include "support/errorstorew.h"
#include "support/jyxexception.h"

#include <QString>
#include <gtest/gtest.h>
#include <pthread.h>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string u8(const StrStoreW &s)
{
    return QString::fromUtf16(s.getString(), s.getStringLength()).toStdString();
}

VariableStore str(const char16_t *t)
{
    VariableStore v;
    v.setString(StrStoreW(t));
    return v;
}
VariableStore num(int32_t i)
{
    VariableStore v;
    v.setInteger(i);
    return v;
}
VariableStore flt(double d)
{
    VariableStore v;
    v.setFloat(d);
    return v;
}
// Builds an array value by copying each item into a newly appended element. The items of an
// initializer list are const, so they cannot be moved out.
VariableStore arrayOf(std::initializer_list<VariableStore> items)
{
    VariableStore v;
    v.setType(VariableStore::kArray);
    for (const VariableStore &item : items)
        *v.getArray()->append() = item;
    return v;
}

std::string plain(const VariableStore &v)
{
    StrStoreW out;
    VariableStore::writeValueText(out, v);
    return u8(out);
}

// A copy must not share elements with its source: writing 9 into b leaves the 1 in a.
TEST(VariableStoreTest, ArrayCopiesAreDeepAndSelfAssignmentKeepsAll)
{
    VariableStore a = arrayOf({num(1), str(u"x")});
    // Adding a key without a value makes a third, empty element, which is why the plain form ends
    // with a separator and nothing behind it.
    a.getArray()->findOrAddKey(u"k", 1);
    VariableStore b;
    b = a;
    *b.getArray()->at(0) = num(9);
    EXPECT_EQ(plain(a), "array(1, \"x\", )");
    EXPECT_EQ(plain(b), "array(9, \"x\", )");
    // Keys travel with the copy and keep their index, here 2 after the two elements without keys.
    EXPECT_EQ(b.getArray()->findKey(u"k", 0), 2);
    const VariableStore &self = a;
    // An assignment that cleared its target before reading the source would lose all elements
    // here.
    a = self;
    EXPECT_EQ(plain(a), "array(1, \"x\", )");

    // Assigning an element of an array to the array itself.
    VariableStore nested = arrayOf({arrayOf({num(5)})});
    // The source lives inside the array that this assignment replaces, so its contents have to be
    // secured before the old array is freed.
    nested = *nested.getArray()->at(0);
    EXPECT_EQ(plain(nested), "array(5)");
}

// In the set without case, Abc and ABC are one member, so the size stays 1. The copies have to
// keep both the members and the way they are compared: abc is found in a copy made by assignment
// and in one made as part of an array.
TEST(VariableStoreTest, StringSetsAreCopiedWithTheirMembers)
{
    VariableStore set;
    set.setType(VariableStore::kStringSetNoCase);
    set.setInsert(StrStoreW(u"Abc"));
    set.setInsert(StrStoreW(u"ABC"));
    EXPECT_EQ(set.getStringSetNoCase()->size(), 1u);
    VariableStore copy;
    copy = set;
    EXPECT_TRUE(copy.setContainsText(u"abc"));
    VariableStore inArray = arrayOf({set});
    VariableStore arrayCopy = inArray;
    EXPECT_TRUE(arrayCopy.getArray()->at(0)->setContainsText(u"aBc"));
    VariableStore exact;
    exact.setType(VariableStore::kStringSetCase);
    exact.setInsert(StrStoreW(u"Abc"));
    EXPECT_FALSE(exact.setContainsText(u"abc"));
    EXPECT_TRUE(exact.setContainsText(u"Abc"));
}

// Moving a string takes it away and leaves the source undefined, but moving an integer leaves the
// source as it was. Code that needs an emptied source cannot rely on moveFrom for every type.
TEST(VariableStoreTest, MovesAndProgramsShare)
{
    VariableStore s = str(u"text");
    VariableStore target;
    target.moveFrom(s);
    EXPECT_TRUE(s.isUndefined());
    EXPECT_EQ(u8(target.stringText()), "text");
    VariableStore n = num(4);
    target.moveFrom(n);
    EXPECT_EQ(n.getInteger(), 4);
    EXPECT_EQ(target.getInteger(), 4);

    VariableStore p1;
    p1.setNewProgram();
    VariableStore p2;
    // Unlike arrays, programs are not copied deeply: both values hold the same program and share
    // its count, 2 here. Giving p2 another value drops its share.
    p2 = p1;
    EXPECT_EQ(p1.getProgramHolder()->program.get(), p2.getProgramHolder()->program.get());
    EXPECT_EQ(p1.getProgramHolder()->program.use_count(), 2);
    p2.setInteger(1);
    EXPECT_EQ(p1.getProgramHolder()->program.use_count(), 1);
}

// One conversion case. Conversions change a value in place, so make builds a fresh one for each of
// them. A null string means the text form is not checked.
struct ConversionRow {
    const char *name;
    VariableStore (*make)();
    int32_t integer;
    const char *string;
};

// Text is read as far as it forms a number, with leading space and sign allowed: 12abc gives 12,
// abc gives 0. Numbers beyond the range stop at INT_MAX instead of wrapping, floats are cut toward
// zero, and NaN, arrays and undefined values give 0. Floats become text with six decimals, unlike
// the two of the plain form.
TEST(VariableStoreTest, ConversionsToIntegerAndString)
{
    const ConversionRow rows[] = {
        {"digits then letters", [] { return str(u"12abc"); }, 12, "12abc"},
        {"letters", [] { return str(u"abc"); }, 0, "abc"},
        {"space and sign", [] { return str(u" -7"); }, -7, " -7"},
        {"saturates", [] { return str(u"99999999999"); }, INT_MAX, "99999999999"},
        {"negative float", [] { return flt(-2.9); }, -2, "-2.900000"},
        {"float text", [] { return flt(2.5); }, 2, "2.500000"},
        {"huge float saturates", [] { return flt(1e300); }, INT_MAX, nullptr},
        {"nan", [] { return flt(0.0 / 0.0); }, 0, nullptr},
        {"array", [] { return arrayOf({num(1)}); }, 0, ""},
        {"undefined", [] { return VariableStore(); }, 0, ""},
    };
    for (const ConversionRow &row : rows) {
        VariableStore v = row.make();
        VariableStore w = row.make();
        v.convertToInteger();
        EXPECT_EQ(v.getInteger(), row.integer) << row.name;
        if (row.string) {
            EXPECT_EQ(u8(*w.convertToString()), row.string) << row.name;
            EXPECT_TRUE(w.isString()) << row.name;
        }
    }
    VariableStore f = str(u"-0.5e-3x");
    // The exponent is part of the number and the x behind it ends the reading, so the result is
    // -0.0005.
    f.convertToFloat();
    EXPECT_DOUBLE_EQ(f.getFloat(), -0.0005);
}

TEST(VariableStoreTest, NumberTextsUseTheCLocale)
{
    // German writes a decimal comma. Both the Qt and the C library locale are switched, since
    // number formatting could go through either.
    QLocale::setDefault(QLocale(QLocale::German));
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    VariableStore f = flt(1.25);
    // getAsText hands out a text form without converting the value, which is still a float
    // afterwards. convertToString would change its type.
    EXPECT_EQ(u8(*f.getAsText()), "1.250000");
    EXPECT_TRUE(f.isFloat());
    EXPECT_EQ(plain(f), "1.25");
    // Both locales belong to the whole process, so they are set back before other tests run.
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale::c());
}

// The string 0 is not empty although the integer 0 is, and an array with a single undefined
// element counts as filled. Strict equality wants the same type, so 1 and 1.0 differ. NaN does not
// equal itself, and two empty arrays are not equal either.
TEST(VariableStoreTest, EmptinessAndStrictEquality)
{
    EXPECT_FALSE(str(u"0").isEmpty());
    EXPECT_TRUE(num(0).isEmpty());
    EXPECT_TRUE(str(u"").isEmpty());
    EXPECT_FALSE(arrayOf({VariableStore()}).isEmpty());
    EXPECT_TRUE(VariableStore().strictEquals(VariableStore()));
    EXPECT_FALSE(str(u"abc").strictEquals(str(u"ABC")));
    EXPECT_FALSE(flt(0.0 / 0.0).strictEquals(flt(0.0 / 0.0)));
    EXPECT_FALSE(arrayOf({}).strictEquals(arrayOf({})));
    EXPECT_FALSE(num(1).strictEquals(flt(1.0)));
}

// One division case. When error is not 0, only the code and the message are checked, and type and
// result are ignored.
struct DivisionRow {
    const char *name;
    VariableStore left, right;
    uint8_t type;
    double result;
    int32_t error;
};

// A float on either side gives a float result; otherwise the division is done in integers and cut
// toward zero, so -7 by 2 is -3. INT_MIN by -1 would be 2147483648, one more than the type can
// hold, and has to wrap back to INT_MIN. Division by zero reports one code for integers and
// another for floats.
TEST(VariableStoreTest, Division)
{
    const DivisionRow rows[] = {
        {"integers truncate", num(7), num(2), VariableStore::kInteger, 3, 0},
        {"string dividend", str(u"7"), num(2), VariableStore::kInteger, 3, 0},
        {"float divisor", num(7), flt(2.0), VariableStore::kFloat, 3.5, 0},
        {"string by float", str(u"7.5"), flt(2.5), VariableStore::kFloat, 3.0, 0},
        {"negative truncates toward zero", num(-7), num(2), VariableStore::kInteger, -3, 0},
        {"smallest by -1 wraps", num(INT_MIN), num(-1), VariableStore::kInteger, INT_MIN, 0},
        {"integer by zero", num(1), num(0), VariableStore::kInteger, 1, 2012051803},
        {"float by zero", flt(1.0), num(0), VariableStore::kFloat, 1.0, 2013020400},
    };
    for (const DivisionRow &row : rows) {
        // divideBy stores the result in its left side, so each row works on a copy.
        VariableStore left = row.left;
        ErrorStoreW errors;
        left.divideBy(row.right, &errors);
        EXPECT_EQ(errors.getCode(), row.error) << row.name;
        if (row.error) {
            EXPECT_EQ(u8(*errors.getMessage()), "division by 0 (zero)") << row.name;
            continue;
        }
        EXPECT_EQ(left.getType(), row.type) << row.name;
        EXPECT_DOUBLE_EQ(left.getType() == VariableStore::kFloat ? left.getFloat() : left.getInteger(), row.result)
            << row.name;
    }
    // In plain C++ this remainder is undefined, because the matching quotient overflows.
    EXPECT_EQ(VariableStore::remainderInt(INT_MIN, -1), 0);
}

TEST(VariableStoreTest, ArraySearchesAndKeys)
{
    VariableStore a = arrayOf({str(u"abc"), num(5), flt(1.5), arrayOf({})});
    EXPECT_EQ(a.indexOfText(u"ABC", 0, true), -1);
    EXPECT_EQ(a.indexOfText(u"ABC", 0, false), 0);
    // Numbers are compared by their text form with six decimals for floats: 1.5 is not found,
    // 1.500000 is.
    EXPECT_EQ(a.indexOfText(u"5", 0, true), 1);
    EXPECT_EQ(a.indexOfText(u"1.5", 0, true), -1);
    EXPECT_EQ(a.indexOfText(u"1.500000", 0, true), 2);
    EXPECT_EQ(a.countTextMatches(StrStoreW(u"ABC"), 0, false), 1);
    // The list of texts ends with a null pointer.
    const char16_t *list[] = {u"zz", u"5", nullptr};
    EXPECT_TRUE(a.containsAnyText(list, true));

    VariableStore::ArrayData *array = a.getArray();
    // A new key gets the next free index, here 4 behind four elements without keys, and the count
    // grows with it. Asking again returns the same index and adds nothing.
    EXPECT_EQ(array->findOrAddKey(u"new", 3), 4);
    EXPECT_EQ(array->count, 5u);
    EXPECT_EQ(array->findOrAddKey(u"new", 3), 4);
    EXPECT_THROW(array->findOrAddKey(nullptr, 0), JyxException);
    // Many keys switch to an index; answers stay the same.
    for (int i = 0; i < 40; ++i) {
        const std::u16string k = u"key" + std::u16string(1, char16_t(u'A' + i));
        // These keys take the indexes 5 to 44, so keyB is at 6 and keyC at 7.
        EXPECT_EQ(array->findOrAddKey(k.c_str(), uint32_t(k.size())), 5 + i);
    }
    EXPECT_EQ(array->findKey(u"new", 0), 4);
    EXPECT_EQ(array->findKey(u"keyB", 0), 6);
    VariableStore copy = a;
    EXPECT_EQ(copy.getArray()->findKey(u"keyC", 0), 7);
    // A copy shares the keys until one side adds one: the other keeps its own.
    EXPECT_EQ(copy.getArray()->findOrAddKey(u"onlyCopy", 0), 45);
    EXPECT_EQ(array->findKey(u"onlyCopy", 0), -1);
    // One key from before the loop and 40 from it make 41. The first four elements have none.
    EXPECT_EQ(array->keyCount(), 41u);
    // Both sides now use index 45, each for a different key, so neither may see what the other
    // added.
    EXPECT_EQ(array->findOrAddKey(u"onlyOriginal", 0), 45);
    EXPECT_EQ(copy.getArray()->findKey(u"onlyOriginal", 0), -1);
    EXPECT_EQ(copy.getArray()->findKey(u"onlyCopy", 0), 45);

    // Tables are alike only with the same keys for the same elements.
    VariableStore::KeyTable joined, apart, again;
    // With a zero character between the keys, both tables would read a, b, c when run together.
    // Only a comparison that also minds where each key ends tells them apart. The lengths are
    // given because a bare literal would end at its first zero.
    joined.add(std::u16string_view(u"a\0b", 3), 0);
    joined.add(u"c", 1);
    apart.add(u"a", 0);
    apart.add(std::u16string_view(u"b\0c", 3), 1);
    again.add(u"a", 0);
    again.add(std::u16string_view(u"b\0c", 3), 1);
    EXPECT_FALSE(joined.sameAs(apart));
    EXPECT_TRUE(apart.sameAs(again));
    again.clear();
    // The same two keys as in apart, but with their indexes swapped.
    again.add(u"a", 1);
    again.add(std::u16string_view(u"b\0c", 3), 0);
    EXPECT_FALSE(apart.sameAs(again));
}

// Big arrays move their slots to a mapping of their own and grow it in
// place or elsewhere: elements and holes stay where they were, through
// growth, a copy and a JSON read sized at once.
TEST(VariableStoreTest, BigArraysKeepElementsAndHolesWhileTheirSlotsGrow)
{
    // The indexes rise, so each write has to grow the array, and after each one all earlier
    // elements are read again. Values are the index plus 1, which keeps element 0 from holding a
    // plain zero.
    constexpr uint32_t kIndexes[] = {0, 1000, 100000, 140000, 300000, 1000000, 3000000};
    VariableStore a;
    a.setType(VariableStore::kArray);
    VariableStore::ArrayData *array = a.getArray();
    for (uint32_t index : kIndexes) {
        array->elementAt(index)->setInteger(int32_t(index) + 1);
        for (uint32_t earlier : kIndexes) {
            if (earlier > index)
                break;
            ASSERT_NE(array->at(earlier), nullptr) << earlier << " after " << index;
            EXPECT_EQ(array->at(earlier)->getInteger(), int32_t(earlier) + 1);
        }
        // Reading past the end gives null and must not grow the array, as elementAt would.
        EXPECT_EQ(array->at(index + 1), nullptr);
        EXPECT_EQ(array->count, index + 1);
    }
    // A hole below the count also reads as null, so null alone does not tell a hole from the end.
    EXPECT_EQ(array->at(2999999), nullptr);
    const VariableStore copy = a;
    for (uint32_t index : kIndexes)
        EXPECT_EQ(copy.getArray()->at(index)->getInteger(), int32_t(index) + 1);
    EXPECT_EQ(copy.getArray()->at(500000), nullptr);
    EXPECT_EQ(copy.getArray()->count, 3000001u);

    std::u16string json = u"[";
    // Element i holds i % 10, so 149999 holds 9 and 149998 holds 8.
    for (int i = 0; i < 150000; ++i)
        json += (i ? u"," : u"") + std::u16string(1, char16_t(u'0' + i % 10));
    json += u"]";
    VariableStore read;
    ASSERT_TRUE(read.readJsonText(json.c_str(), uint32_t(json.size())));
    EXPECT_EQ(read.getArray()->count, 150000u);
    EXPECT_EQ(read.getArray()->at(149999)->getInteger(), 9);
    // One more element after a read of known size makes the slots grow again, and the earlier ones
    // must survive that.
    read.getArray()->append()->setInteger(-1);
    EXPECT_EQ(read.getArray()->at(149998)->getInteger(), 8);
    EXPECT_EQ(read.getArray()->at(150000)->getInteger(), -1);
}

// Strings in inner arrays are trimmed too, and the integer is left alone.
TEST(VariableStoreTest, TrimStringsRecurses)
{
    VariableStore a = arrayOf({str(u" a\t"), arrayOf({str(u"\nb ")}), num(1)});
    a.trimStrings(2);
    EXPECT_EQ(plain(a), "array(\"a\", array(\"b\"), 1)");
}

// Copies and walks of nested arrays recurse a level at a time: arrays far
// deeper than the stack allows end them with an error, not a crash, and
// arrays of ordinary depth are copied whole.
TEST(VariableStoreTest, ArraysTooDeepForTheStackAreRefusedNotOverflowed)
{
    // Builds the levels in a loop from the outside in, so that the building itself needs no deep
    // stack. The innermost value is a string with spaces, which gives trimStrings something to do
    // at the bottom.
    const auto nested = [](int levels) {
        auto root = std::make_unique<VariableStore>();
        VariableStore *level = root.get();
        for (int i = 0; i < levels; ++i) {
            level->setType(VariableStore::kArray);
            level = level->getArray()->append();
        }
        level->setString(StrStoreW(u" x "));
        return root;
    };
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // A stack of 1 MiB makes the outcome independent of the default size. std::thread offers no
    // way to set it.
    pthread_attr_setstacksize(&attributes, 1024 * 1024);
    // Shared by both threads. The calling thread builds the values, the worker leaves its results
    // here, and they are read only after the join.
    struct Work {
        std::unique_ptr<VariableStore> deep;
        std::unique_ptr<VariableStore> shallow;
        std::string copyError;
        std::string trimError;
        bool shallowCopied = false;
    } work{nested(500000), nested(200), {}, {}, false};
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attributes,
                  [](void *w) -> void * {
                      auto &work = *static_cast<Work *>(w);
                      // The errors are caught inside the thread, since an exception that leaves a
                      // thread's function ends the whole program.
                      try {
                          VariableStore copy(*work.deep);
                      } catch (const JyxException &e) {
                          work.copyError = QString::fromStdU16String(e.message()).toStdString();
                      }
                      try {
                          work.deep->trimStrings(1);
                      } catch (const JyxException &e) {
                          work.trimError = QString::fromStdU16String(e.message()).toStdString();
                      }
                      // Done on the same thread after both refusals, which shows that the stack is
                      // usable again and that 200 levels still fit.
                      VariableStore copy(*work.shallow);
                      copy.trimStrings(1);
                      work.shallowCopied = copy.isArray();
                      return nullptr;
                  },
                  &work),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    EXPECT_NE(work.copyError.find("nested too deep"), std::string::npos) << work.copyError;
    EXPECT_NE(work.trimError.find("nested too deep"), std::string::npos) << work.trimError;
    EXPECT_TRUE(work.shallowCopied);
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the sanitizer with a macro, Clang through __has_feature. That test stays nested in
// a block of its own, because a preprocessor without __has_feature could not parse the call.
#define QX_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QX_TEST_ASAN 1
#endif
#endif

// Blocks of several sizes over several regions; half of them given back on
// another thread (whole chunks with them), then as many taken again: every
// block still held keeps its contents, so no chunk in use is handed out
// twice and no region in use goes away.
TEST(ValueBlocksTest, ChunksGivenBackAreReusedWithoutTouchingLiveBlocks)
{
    constexpr std::size_t kSizes[] = {8, 40, 128};
    constexpr uint64_t kBlocks = 150000;  // about 5 MiB: more than two regions
    // A block in use with the size it was taken with, which release needs again, and the number
    // expected in its first eight bytes.
    struct Held {
        uint64_t *block;
        std::size_t size;
        uint64_t stamp;
    };
    std::vector<Held> held;
    // The stamp picks the size in turn. The whole block is filled before the stamp is written, so
    // a block that overlaps another would wipe out the other's stamp. The smallest size, 8, just
    // holds the stamp.
    auto take = [&](uint64_t stamp) {
        const std::size_t size = kSizes[stamp % 3];
        auto *block = static_cast<uint64_t *>(valueblocks::allocate(size));
        std::memset(block, 0xA5, size);
        *block = stamp;
        held.push_back({block, size, stamp});
    };
    for (uint64_t i = 0; i < kBlocks; ++i)
        take(i);
    std::vector<Held> keep;
    std::vector<Held> giveBack;
    // The whole first half goes back, which empties complete chunks, and from the second half
    // every odd block, which leaves chunks partly used. Of 150000 blocks, 112500 are given back
    // and 37500 kept.
    for (std::size_t i = 0; i < held.size(); ++i)
        (i < held.size() / 2 || i % 2 ? giveBack : keep).push_back(held[i]);
    // Joined at once, so the releases are finished before new blocks are taken.
    std::thread([&] {
        for (const Held &h : giveBack)
            valueblocks::release(h.block, h.size);
    }).join();
    // Forgets the released blocks, whose memory may no longer be read. The new stamps start at
    // kBlocks and so differ from the kept ones.
    held = keep;
    for (uint64_t i = kBlocks; i < 2 * kBlocks; ++i)
        take(i);
    for (const Held &h : held)
        ASSERT_EQ(*h.block, h.stamp);
    for (const Held &h : held)
        valueblocks::release(h.block, h.size);
}

// Values come from shared chunks; a block given back twice must still stop
// the run, as a double free of a plain heap block would under the sanitizer.
TEST(ValueBlocksDeathTest, ASecondReleaseStopsTheRun)
{
#ifndef QX_TEST_ASAN
    GTEST_SKIP() << "seen only in the address-sanitizer build";
#else
    // In this style the test program is started afresh for the dying part, which keeps threads of
    // earlier tests out of it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            void *keep = valueblocks::allocate(32); // keeps the chunk alive
            void *block = valueblocks::allocate(32);
            valueblocks::release(block, 32);
            valueblocks::release(block, 32);
            valueblocks::release(keep, 32);
        },
        "released twice");
#endif
}
