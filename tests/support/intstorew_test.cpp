/*
 * Tests a growable array of 32-bit integers, above all how its count and its capacity move apart.
 * Growing through setLength leaves three spare entries, while copy construction and the exact
 * reallocation leave none. Failures are checked by the text of the exception thrown, caught by
 * messageOf. Several expected capacities rest on that spare of three, so a change to the growth
 * rule shows up in more than one test.
 */
#include "support/intstorew.h"
#include "support/jyxmemory.h"
#include "support_test_util.h"

#include <gtest/gtest.h>
#include <vector>

using supporttest::messageOf;

namespace {
std::vector<int32_t> entries(const IntStoreW &s)
{
    return std::vector<int32_t>(s.getValues(), s.getValues() + s.getCount());
}
} // namespace

// The capacities follow from the length asked for plus three: 5 gives 8, 7 still fits in 8, and 9
// gives 12. The call returns the resulting count, and the second argument fills only the entries
// that are new.
TEST(IntStoreWTest, SetLengthGrowsWithThreeSpareEntries)
{
    IntStoreW s;
    EXPECT_EQ(s.getCapacity(), 0u);
    EXPECT_EQ(s.getValues(), nullptr);
    EXPECT_EQ(s.setLength(5, -1), 5);
    EXPECT_EQ(entries(s), (std::vector<int32_t>{-1, -1, -1, -1, -1}));
    EXPECT_EQ(s.getCapacity(), 8u);
    EXPECT_EQ(s.setLength(2, 0), 5);  // never shortens
    EXPECT_EQ(s.getCount(), 5u);
    EXPECT_EQ(s.setLength(7, 4), 7);  // fits the spare entries
    EXPECT_EQ(s.getCapacity(), 8u);
    EXPECT_EQ(s[6], 4);
    EXPECT_EQ(s.setLength(9, 1), 9);
    EXPECT_EQ(s.getCapacity(), 12u);

    const IntStoreW filled(3, 7);
    EXPECT_EQ(entries(filled), (std::vector<int32_t>{7, 7, 7}));
    // A negative length is taken as zero.
    EXPECT_EQ(IntStoreW(-2, 7).getCount(), 0u);
}

TEST(IntStoreWTest, IndexOutsideTheCountIsRefused)
{
    IntStoreW s(2, 0);
    s[1] = 5;
    EXPECT_EQ(s[1], 5);
    // Two entries come with a capacity of five, so 2 and 3 lie in allocated memory and only a
    // check against the count can refuse them.
    for (int bad : {2, 3, -1}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(messageOf([&] { s[bad]; }), "int &IntStoreW::operator[]: bad index");
        const IntStoreW &cs = s;
        EXPECT_EQ(messageOf([&] { cs[bad]; }), "int &IntStoreW::operator[]: bad index");
    }
}

TEST(IntStoreWTest, Comparisons)
{
    struct Case {
        std::vector<int32_t> entries;
        bool allEqual;
    };
    // An empty store does not count as all equal, while a single entry does.
    const Case cases[] = {{{}, false}, {{3}, true}, {{3, 3, 3}, true}, {{3, 3, 4}, false}, {{4, 3, 3}, false}};
    for (const Case &c : cases) {
        IntStoreW s;
        for (int32_t v : c.entries)
            s.setLength(int(s.getCount()) + 1, v);
        EXPECT_EQ(s.allEqual(), c.allEqual);
        IntStoreW same(s);
        EXPECT_TRUE(s.equals(same));
        same.setLength(int(same.getCount()) + 1, 0);
        EXPECT_FALSE(s.equals(same));
    }
    IntStoreW a(2, 1), b(2, 1);
    b[1] = 2;
    EXPECT_FALSE(a.equals(b));
}

// Copy construction allocates just the five entries used, not the source's eight.
TEST(IntStoreWTest, CopiesAreExact)
{
    IntStoreW s(5, 2);
    s[0] = 9;
    const IntStoreW copy(s);
    EXPECT_EQ(copy.getCapacity(), 5u);
    EXPECT_EQ(entries(copy), entries(s));
    EXPECT_EQ(IntStoreW(IntStoreW()).getValues(), nullptr);

    IntStoreW assigned(1, 0);
    assigned = s;
    EXPECT_EQ(entries(assigned), entries(s));
    EXPECT_EQ(assigned.getCapacity(), s.getCapacity());
    // The 23 entries already there (20 + 3) hold the five assigned, so the block is kept; the
    // store of capacity 4 above had to grow.
    IntStoreW bigger(20, 1);
    bigger = s;
    EXPECT_EQ(bigger.getCapacity(), 23u);
    EXPECT_EQ(entries(bigger), entries(s));
    const IntStoreW &same = bigger; // self-assignment, past the compiler's warning
    bigger = same;
    EXPECT_EQ(entries(bigger), entries(s));

    IntStoreW moved(std::move(bigger));
    EXPECT_EQ(entries(moved), entries(s));
    EXPECT_EQ(bigger.getCount(), 0u);  // NOLINT: defined moved-from state
}

// Zero and negative numbers remove nothing, and too large a number empties the store. Capacity
// stays at 4 + 3.
TEST(IntStoreWTest, RemoveLastPopsEntries)
{
    struct Case {
        int n;
        uint32_t count;
    };
    const Case cases[] = {{0, 4}, {-3, 4}, {1, 3}, {3, 1}, {4, 0}, {10, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.n);
        IntStoreW s(4, 1);
        EXPECT_EQ(s.removeLast(c.n), c.count);
        EXPECT_EQ(s.getCount(), c.count);
        EXPECT_EQ(s.getCapacity(), 7u);
    }
    IntStoreW stack;
    stack.setLength(1, 10);
    stack.setLength(2, 20);
    stack.removeLast();
    // The popped slot must be filled afresh, or the old 20 would reappear.
    stack.setLength(2, 30);
    EXPECT_EQ(entries(stack), (std::vector<int32_t>{10, 30}));
}

// Unlike setLength, this can shrink: a capacity below the count cuts the count too, and zero gives
// up the block.
TEST(IntStoreWTest, ReallocExact)
{
    IntStoreW s(4, 1);
    s.jyxrealloc_exact_aux(10);
    EXPECT_EQ(s.getCapacity(), 10u);
    EXPECT_EQ(s.getCount(), 4u);
    s.jyxrealloc_exact_aux(2);
    EXPECT_EQ(s.getCount(), 2u);
    s.jyxrealloc_exact_aux(0);
    EXPECT_EQ(s.getValues(), nullptr);
    EXPECT_EQ(s.getCount(), 0u);
}

// The failure object lives only inside the lambda, so the checks afterwards allocate normally. A
// failed growth must leave entries and capacity as they were.
TEST(IntStoreWTest, AllocationFailures)
{
    IntStoreW s(2, 5);
    EXPECT_EQ(messageOf([&] {
                  qx::support::ScopedAllocationFailure fail;
                  s.setLength(50, 0);
              }),
              "IntStoreW::jyxrealloc_exact_aux(): can't allocate memory");
    EXPECT_EQ(entries(s), (std::vector<int32_t>{5, 5}));
    EXPECT_EQ(s.getCapacity(), 5u);

    EXPECT_EQ(messageOf<EOutOfMemoryError>([&] {
                  qx::support::ScopedAllocationFailure fail;
                  IntStoreW copy(s);
              }),
              "IntStoreW::IntStoreW(const IntStoreW &)");
}
