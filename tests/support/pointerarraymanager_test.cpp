/*
 * Exercises the pointer array and the classes around it with an element type that counts its live
 * instances. Most tests fill an array with heap items, run one operation and compare the slots,
 * the result and the counters inarray and allocated. The fixture then expects the shared live
 * count to be back at zero once the locals of the test are destroyed, so a wrong owner shows up
 * even where the slots look right. Arrays appear in two states: dense, where inarray bounds the
 * contents, and sparse, where useAllocatedLength makes the allocated slots count. The last tests
 * cover the stack that reuses its items.
 */
#include "support/jyxmemory.h"
#include "support/jyxstackclass.h"
#include "support/pointerarraymanager.h"
#include "support/strstorew.h"
#include "support_test_util.h"

#include <gtest/gtest.h>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using supporttest::messageOf;

namespace {

// An element that counts the live instances, so ownership is visible.
struct Item {
    explicit Item(int v = 0) : value(v) { ++live; }
    ~Item() { --live; }
    // Copies have to be counted too. With the implicit copy constructor, the destructor of a
    // copied item would lower live without a matching increment.
    Item(const Item &other) : value(other.value) { ++live; }
    int value;
    static int live;
};
int Item::live = 0;

using Array = PointerArrayManagerT<Item>;

// Negative, zero or positive as candidate sorts before, with or after item. Plain subtraction
// works because the test values are small; values near the limits of int would overflow.
int byValue(const Item *candidate, const Item *item)
{
    return candidate->value - item->value;
}

// The sort hands over the addresses of two slots, not the items themselves, so each argument needs
// one more dereference before byValue can compare.
int bySlotValue(const void *a, const void *b)
{
    return byValue(*static_cast<Item *const *>(a), *static_cast<Item *const *>(b));
}

Item *copyItem(const Item *item)
{
    return new Item(*item);
}

// Runs to logicalLength(), so for a sparse array the result has an entry for each allocated slot.
// An empty slot reads as -1, which is why no item in these tests uses that value.
std::vector<int> values(const Array &a)
{
    std::vector<int> out;
    for (uint32_t i = 0; i < a.logicalLength(); ++i)
        out.push_back(a.items[i] ? a.items[i]->value : -1);
    return out;
}

class PointerArrayTest : public ::testing::Test {
protected:
    // Starting from zero keeps a leak in one test from failing the tests after it.
    void SetUp() override { Item::live = 0; }
    // Runs after the test body has returned, when its arrays and probes are already destroyed. A
    // positive rest is a leak, a negative one a double delete.
    void TearDown() override { EXPECT_EQ(Item::live, 0) << "items leaked or deleted twice"; }

    // A dense array holding items with the given values.
    static void fill(Array &a, std::initializer_list<int> vs)
    {
        // Each item belongs to the array from here on, as long as ownsItems stays true.
        for (int v : vs)
            a.appendPointer(new Item(v));
    }
};

} // namespace

TEST_F(PointerArrayTest, GrowthIsGeometric)
{
    Array a;
    EXPECT_EQ(a.items, nullptr);
    EXPECT_TRUE(a.ownsItems);
    std::vector<uint32_t> sizes;
    for (int i = 0; i < 1471; ++i) {
        EXPECT_EQ(a.appendPointer(new Item(i)), i);
        // Notes a size only when it differs from the last one, so sizes gets one entry for each
        // growth step.
        if (sizes.empty() || sizes.back() != a.allocated)
            sizes.push_back(a.allocated);
    }
    // Each size is the one before plus its half, rounded down, plus 30: 30 + 15 + 30 = 75, then 75
    // + 37 + 30 = 142. The 1471 appends fill the last block exactly, so no ninth size appears.
    EXPECT_EQ(sizes, (std::vector<uint32_t>{30, 75, 142, 243, 394, 621, 961, 1471}));

    Array b;
    EXPECT_EQ(b.insertPointerAt(new Item(1), 0), 0);
    // Inserting by index reserves less than appending: 16 slots for the first item instead of 30.
    EXPECT_EQ(b.allocated, 16u);
}

TEST_F(PointerArrayTest, SortedInsertKeepsOrderAndPutsEqualItemsInFront)
{
    struct Case {
        int value;
        int index;
    };
    // The index is the number of smaller items in {10, 20, 30}: 25 has two before it and lands at
    // 2, while 20 has one and lands at 1, in front of the 20 already there.
    const Case cases[] = {{25, 2}, {5, 0}, {35, 3}, {20, 1}, {10, 0}, {30, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        Array a;
        fill(a, {10, 20, 30});
        // Looked up before the insert, because afterwards two items may carry the same value and
        // only the pointer tells them apart.
        Item *existing = nullptr;
        for (uint32_t i = 0; i < a.inarray; ++i) {
            if (a.items[i]->value == c.value)
                existing = a.items[i];
        }
        Item *added = new Item(c.value);
        EXPECT_EQ(a.addPointer(added, byValue), c.index);
        EXPECT_EQ(a.items[c.index], added);
        // Only 10, 20 and 30 have an equal partner. For 20 the new item sits at 1 and the old one
        // has moved to 2.
        if (existing) {
            EXPECT_EQ(a.items[c.index + 1], existing);
        }
        EXPECT_EQ(a.inarray, 4u);
    }
}

TEST_F(PointerArrayTest, SortedInsertOfManyItemsStaysSorted)
{
    // The fixed seed gives the same sequence on every run, so a failure can be repeated. With 2000
    // draws from 300 values, at least 1700 inserts meet an equal item.
    std::mt19937 random(7);
    Array a;
    for (int i = 0; i < 2000; ++i) {
        const int index = a.addPointer(new Item(int(random() % 300)), byValue);
        ASSERT_GE(index, 0);
    }
    for (uint32_t i = 1; i < a.inarray; ++i)
        ASSERT_LE(a.items[i - 1]->value, a.items[i]->value);
    for (int v = 0; v < 300; ++v) {
        Item probe(v);
        const int index = a.findPointer(&probe, byValue);
        // A value that was never drawn is allowed to be absent. For a hit only the value is
        // checked, since any of several equal items would do.
        if (index != kJyxNotFound) {
            EXPECT_EQ(a.items[index]->value, v);
        }
    }
}

TEST_F(PointerArrayTest, FindInsertIndexEdges)
{
    Array a;
    Item probe(5);
    EXPECT_EQ(a.findInsertIndex(&probe, byValue), 0);
    fill(a, {1, 3});
    // A null item has no position: the lookup answers -1 and addPointer passes that on without
    // storing anything, as the final count of 2 confirms.
    EXPECT_EQ(a.findInsertIndex(nullptr, byValue), -1);
    EXPECT_EQ(a.addPointer(nullptr, byValue), -1);
    // 5 is larger than both items, so the result is 2, one past the last item and a valid place to
    // insert.
    EXPECT_EQ(a.findInsertIndex(&probe, byValue), 2);
    EXPECT_EQ(a.inarray, 2u);
}

TEST_F(PointerArrayTest, FindAndRemoveOfAnAbsentItem)
{
    Array a;
    fill(a, {10, 20, 30});
    // 15 belongs between two items and 99 behind the last one, so the second lookup has no item at
    // its insert position to compare with.
    Item absent(15);
    Item after(99);
    EXPECT_EQ(a.findPointer(&absent, byValue), kJyxNotFound);
    EXPECT_EQ(a.findPointer(&after, byValue), kJyxNotFound);
    EXPECT_EQ(a.findPointer(nullptr, byValue), kJyxNotFound);
    // Not found is neither -1 nor kJyxFailure but a value of its own, so callers must compare with
    // the constant.
    EXPECT_EQ(kJyxNotFound, -1000000001);
    EXPECT_EQ(kJyxFailure, -1000000000);
    // Removing or detaching something that is not in the array counts as success and changes
    // nothing.
    EXPECT_TRUE(a.removePointer(&absent, byValue));
    EXPECT_TRUE(a.removePointer(&absent));
    EXPECT_TRUE(a.detachPointer(&absent, byValue));
    EXPECT_EQ(values(a), (std::vector<int>{10, 20, 30}));

    Item twenty(20);
    EXPECT_EQ(a.findPointer(&twenty, byValue), 1);
    EXPECT_TRUE(a.removePointer(&twenty, byValue));
    EXPECT_EQ(values(a), (std::vector<int>{10, 30}));
    EXPECT_EQ(Item::live, 2 + 3);  // the array's two and the three probes
}

TEST_F(PointerArrayTest, RemovalByIndexMovesLaterItemsAndClearsTheFreedSlot)
{
    Array a;
    fill(a, {1, 2, 3});
    // With three items, 3 is the first index out of range.
    EXPECT_FALSE(a.removePointerAt(3));
    EXPECT_FALSE(a.removePointerAt(-1));
    EXPECT_TRUE(a.removePointerAt(2));
    EXPECT_EQ(a.items[2], nullptr);
    EXPECT_TRUE(a.removePointerAt(0));
    EXPECT_EQ(values(a), (std::vector<int>{2}));
    // Item 2 moved from slot 1 to slot 0. Its old slot must be null, or the same pointer would be
    // held twice.
    EXPECT_EQ(a.items[1], nullptr);

    Item *kept = a.items[0];
    // Detaching takes the item out without deleting it, so ownership returns to the test, which
    // has to delete it below.
    EXPECT_TRUE(a.detachPointer(kept));
    EXPECT_EQ(a.inarray, 0u);
    EXPECT_EQ(Item::live, 1);
    delete kept;
}

TEST_F(PointerArrayTest, RemoveFrom)
{
    struct Case {
        // The number of leading items to keep. With 2, items 3 and 4 go and the result is 2; a
        // negative number, or one at or past the length, removes nothing and returns 0.
        int n;
        int result;
        std::vector<int> left;
    };
    const std::vector<Case> cases = {
        {0, 4, {}}, {2, 2, {1, 2}}, {3, 1, {1, 2, 3}}, {4, 0, {1, 2, 3, 4}}, {9, 0, {1, 2, 3, 4}}, {-1, 0, {1, 2, 3, 4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.n);
        Array a;
        fill(a, {1, 2, 3, 4});
        EXPECT_EQ(a.removeFrom(c.n), c.result);
        EXPECT_EQ(values(a), c.left);
    }
}

TEST_F(PointerArrayTest, SparseSlots)
{
    Array a;
    fill(a, {1});
    // A failed store past the end still switches the array to sparse use.
    Item *refused = new Item(9);
    // The array has 30 slots and may not grow here, so slot 100 is out of reach. The refused item
    // is not taken over and stays with the test.
    EXPECT_FALSE(a.replacePointer(refused, 100, false, 0));
    EXPECT_TRUE(a.useAllocatedLength);
    EXPECT_EQ(a.indexOfPointer(refused), -1);
    delete refused;

    EXPECT_TRUE(a.replacePointer(new Item(5), 40, true, 0));
    EXPECT_GE(a.allocated, 41u);
    // Storing straight into a slot does not raise inarray; in sparse use the logical length is the
    // whole allocation instead.
    EXPECT_EQ(a.inarray, 1u);
    EXPECT_EQ(a.logicalLength(), a.allocated);
    EXPECT_EQ(a.findEmptySlot(0), 0);
    EXPECT_EQ(a.findEmptySlot(1), 1);
    // Slot 0 is occupied, so the first free slot is 1.
    EXPECT_EQ(a.addPointerEx(new Item(6)), 1);
    EXPECT_EQ(a.items[1]->value, 6);

    // replacing deletes the owned item; setting leaves it alive
    EXPECT_TRUE(a.replacePointer(new Item(7), 1, false, 0));
    // Items 1, 5 and 7 are left; 6 was deleted when 7 took its slot.
    EXPECT_EQ(Item::live, 3);
    // Remembered before the slot is cleared, because setPointer does not delete and this would
    // otherwise be the last reference.
    Item *seven = a.items[1];
    EXPECT_TRUE(a.setPointer(nullptr, 1, false, 0));
    EXPECT_EQ(Item::live, 3);
    delete seven;
    // storing the pointer a slot already holds keeps it alive
    Item *five = a.items[40];
    EXPECT_TRUE(a.replacePointer(five, 40, false, 0));
    EXPECT_EQ(a.items[40]->value, 5);
    EXPECT_EQ(a.indexOfPointer(five), 40);

    // clear visits every allocated slot in sparse use
    a.clear();
    EXPECT_EQ(Item::live, 0);
    EXPECT_FALSE(a.useAllocatedLength);
    EXPECT_EQ(a.inarray, 0u);
    // Clearing deletes the items and returns to dense use, but the slot block is kept for the next
    // fill.
    EXPECT_NE(a.items, nullptr);
}

TEST_F(PointerArrayTest, SparseTableFilledByAddPointerEx)
{
    Array a;
    a.useAllocatedLength = true;
    EXPECT_EQ(a.addPointerEx(new Item(1)), 0);
    EXPECT_EQ(a.allocated, 16u);
    EXPECT_EQ(a.addPointerEx(new Item(2)), 1);
    // Storing null deletes item 1 and opens a gap at slot 0, which the next addPointerEx fills
    // before any later slot.
    EXPECT_TRUE(a.replacePointer(nullptr, 0, false, 0));
    EXPECT_EQ(a.addPointerEx(new Item(3)), 0);
    EXPECT_EQ(Item::live, 2);
}

TEST_F(PointerArrayTest, KeepModeOptionLeavesTheArrayDense)
{
    Array a;
    fill(a, {1, 2});
    EXPECT_TRUE(a.replacePointer(new Item(3), 1, false, qx::support::pointerarray::kKeepMode));
    EXPECT_FALSE(a.useAllocatedLength);
    // Two entries prove dense use; in sparse use values() would list all allocated slots.
    EXPECT_EQ(values(a), (std::vector<int>{1, 3}));
}

TEST_F(PointerArrayTest, CompactArrayClosesTheGaps)
{
    Array a;
    // Leaves slot 1 empty between items 1 and 3.
    for (int slot : {0, 2})
        a.replacePointer(new Item(slot + 1), slot, true, 0);
    ASSERT_TRUE(a.useAllocatedLength);
    EXPECT_EQ(a.compactArray(0), 2);
    EXPECT_TRUE(a.useAllocatedLength);
    EXPECT_EQ(a.items[0]->value, 1);
    EXPECT_EQ(a.items[1]->value, 3);
    // Item 3 moved from slot 2 to slot 1. A leftover pointer here would be deleted a second time
    // with the array.
    EXPECT_EQ(a.items[2], nullptr);
    EXPECT_EQ(a.items[3], nullptr);
    // Nothing is left to move, but the option ends sparse use and sets inarray to the two items
    // found.
    EXPECT_EQ(a.compactArray(qx::support::pointerarray::kCompactToDense), 2);
    EXPECT_FALSE(a.useAllocatedLength);
    EXPECT_EQ(a.inarray, 2u);
    EXPECT_EQ(values(a), (std::vector<int>{1, 3}));
}

TEST_F(PointerArrayTest, ShrinkArrayLength)
{
    Array a;
    fill(a, {1, 2, 3});
    EXPECT_TRUE(a.shrinkArrayLength());
    EXPECT_EQ(a.allocated, 3u);
    // The block already fits its three items, so there is nothing to give back.
    EXPECT_FALSE(a.shrinkArrayLength());
    EXPECT_EQ(values(a), (std::vector<int>{1, 2, 3}));

    // Storing null beyond the three slots makes the array grow and turns it sparse without adding
    // an item. Shrinking then refuses, as items may sit in any slot.
    a.replacePointer(nullptr, 5, true, 0);
    const uint32_t slotCount = a.allocated;
    EXPECT_FALSE(a.shrinkArrayLength());
    EXPECT_EQ(a.allocated, slotCount);

    Array bad;
    fill(bad, {1});
    bad.allocated = 0;  // a corrupted count is reported, not trusted
    EXPECT_EQ(messageOf([&] { bad.shrinkArrayLength(); }),
              "PointerArrayManagerT<T>::shrinkArrayLength(): allocated<inarray");
    // Restores the true size, so that the array is destroyed with a count matching its block.
    bad.allocated = 30;
}

TEST_F(PointerArrayTest, SortArraySortsTheSlots)
{
    Array a;
    fill(a, {3, 1, 2, 5, 4});
    a.sortArray(bySlotValue);
    EXPECT_EQ(values(a), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(PointerArrayTest, CopyFrom)
{
    Array source;
    fill(source, {1, 2, 3, 4});

    Array copies;
    copies.copyFrom(source, copyItem, 0);
    EXPECT_EQ(values(copies), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_NE(copies.items[0], source.items[0]);
    EXPECT_TRUE(copies.ownsItems);

    Array limited;
    fill(limited, {9});
    limited.copyFrom(source, copyItem, 2);
    // The limit of 2 copies only the first two items, and the 9 held before is deleted.
    EXPECT_EQ(values(limited), (std::vector<int>{1, 2}));
    EXPECT_EQ(limited.items[2], nullptr);

    Array shared;
    shared.copyFrom(source, nullptr, 0);
    EXPECT_EQ(shared.items[3], source.items[3]);
    // Without a copy function both arrays hold the same pointers. Only one may delete them, so
    // this must be switched off before the two are destroyed.
    shared.ownsItems = false;  // the source keeps them

    copies.copyFrom(copies, copyItem, 1);  // copying onto itself changes nothing
    EXPECT_EQ(values(copies), (std::vector<int>{1, 2, 3, 4}));
    // Four in source, four in copies and two in limited; shared adds none.
    EXPECT_EQ(Item::live, 10);
}

TEST_F(PointerArrayTest, BorrowedItemsAreNotDeleted)
{
    // These live on the stack, so a delete by the array would be invalid as well as miscounted.
    Item a1(1), a2(2);
    {
        Array borrowed;
        borrowed.ownsItems = false;
        borrowed.appendPointer(&a1);
        borrowed.appendPointer(&a2);
        borrowed.removePointerAt(0);
        borrowed.clear();
        // Leaves one item in place, so the destructor is tested with borrowed contents too, not
        // just removal and clear().
        borrowed.appendPointer(&a1);
    }
    EXPECT_EQ(Item::live, 2);
}

TEST_F(PointerArrayTest, FailuresAreWrappedWithTheMemberTag)
{
    const std::string growth =
        "EOutOfMemoryError: PointerArrayManagerT<T>::updateArrayLength(): failed to allocate memory, expandto: ";
    struct Case {
        const char *name;
        std::function<void(Array &)> apply;
        std::string message;
    };
    // The size in the text is the need plus half of it plus 15: an insert needs 1 slot and asks
    // for 16, slot 3 needs 4 and asks for 21, and 100 asks for 165. Replace and set wrap the
    // growth error once more, hence two tags.
    const Case cases[] = {
        {"append", [](Array &a) { a.appendPointer(nullptr); }, "20120817124: " + growth + "30"},
        {"insert", [](Array &a) { a.insertPointerAt(nullptr, 0); }, "20120817124: " + growth + "16"},
        {"grow", [](Array &a) { a.updateArrayLength(100); }, "20120817124: " + growth + "165"},
        {"replace", [](Array &a) { a.replacePointer(nullptr, 3, true, 0); },
         "20120817129: Exception: 20120817124: " + growth + "21"},
        {"set", [](Array &a) { a.setPointer(nullptr, 3, true, 0); },
         "2012082000: Exception: 20120817124: " + growth + "21"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Array a;
        EXPECT_EQ(messageOf([&] {
                      // Allocations fail only while this object lives. The actions store null
                      // pointers, so no item can leak when they throw.
                      qx::support::ScopedAllocationFailure fail;
                      c.apply(a);
                  }),
                  c.message);
        EXPECT_EQ(a.inarray, 0u);
        EXPECT_EQ(a.allocated, 0u);
    }
}

TEST_F(PointerArrayTest, FailedGrowthOrShrinkKeepsTheArrayAsItWas)
{
    struct Row {
        const char *name;
        uint32_t kept; // items left of 30 before the failing call
        void (*act)(Array &, Item *extra);
    };
    const Row rows[] = {
        {"append", 30, [](Array &a, Item *extra) { a.appendPointer(extra); }},
        {"insert", 30, [](Array &a, Item *extra) { a.insertPointerAt(extra, 3); }},
        {"shrink", 20, [](Array &a, Item *) { a.shrinkArrayLength(); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        [&] { // a failed ASSERT ends this row only
            Array a;
            // Thirty appends fill the first block exactly, so the next append or insert has to
            // allocate.
            for (int i = 0; i < 30; ++i)
                a.appendPointer(new Item(i));
            Item **const slotArray = a.items;
            const uint32_t allocated = a.allocated;
            ASSERT_EQ(allocated, 30u);
            // Keeping 30 removes nothing; keeping 20 leaves ten spare slots, without which
            // shrinking would have no reason to allocate.
            a.removeFrom(int(row.kept));
            // May live on the stack because the failing call never stores it.
            Item extra(99);
            EXPECT_THROW(
                {
                    qx::support::ScopedAllocationFailure fail;
                    row.act(a, &extra);
                },
                JyxException);
            EXPECT_EQ(a.items, slotArray);
            EXPECT_EQ(a.allocated, allocated);
            ASSERT_EQ(a.inarray, row.kept);
            for (uint32_t i = 0; i < a.inarray; ++i)
                EXPECT_EQ(a.items[i]->value, int(i));
            a.appendPointer(new Item(1)); // usable again
        }();
    }
}

TEST_F(PointerArrayTest, CompareExceptionsAreWrappedOthersPassThrough)
{
    Array a;
    fill(a, {1, 2, 3});
    Item probe(2);
    // The percent sign checks that the text is carried along literally and is not read as a format
    // string.
    const auto throwing = [](const Item *, const Item *) -> int { throw JyxException(u"bad 100% compare"); };
    EXPECT_EQ(messageOf([&] { a.findInsertIndex(&probe, throwing); }), "20120817123: Exception: bad 100% compare");
    // The search goes through findInsertIndex, so the error collects the inner tag first and the
    // outer one after it.
    EXPECT_EQ(messageOf([&] { a.findPointer(&probe, throwing); }),
              "20120817128: Exception: 20120817123: Exception: bad 100% compare");
    const auto foreign = [](const Item *, const Item *) -> int { throw std::runtime_error("other"); };
    EXPECT_THROW(a.findPointer(&probe, foreign), std::runtime_error);
}

TEST_F(PointerArrayTest, ExtendedArrayHasOwnerFields)
{
    PointerArrayManagerExT<Item> a;
    EXPECT_TRUE(a.isUnchanged);
    EXPECT_EQ(a.counters, nullptr);
    // The counters start out null; whoever uses them has to create them first.
    a.counters = std::make_unique<IntStoreW>(4, 0);
    a.appendPointer(new Item(1));
    EXPECT_EQ((*a.counters)[3], 0);
}

TEST_F(PointerArrayTest, StackReusesItsItems)
{
    JyxStackClassT<Item> stack;
    Item *first = stack.push();
    Item *second = stack.push();
    Item *third = stack.push();
    EXPECT_NE(first, second);
    third->value = 42;
    // Popping lowers the depth but keeps the item, so later pushes return the same objects in the
    // same order.
    stack.pop();
    stack.pop();
    stack.pop();
    EXPECT_EQ(stack.depth, 0);
    EXPECT_EQ(stack.created, 3);
    EXPECT_EQ(stack.items.inarray, 3u);
    EXPECT_EQ(stack.push(), first);
    EXPECT_EQ(stack.push(), second);
    EXPECT_EQ(stack.push()->value, 42);  // the old contents are the caller's to reset
    // The three kept items are in use again, so the fourth push has to create one.
    EXPECT_EQ(stack.push(), stack.items.items[3]);
    EXPECT_EQ(stack.created, 4);
    stack.pop();
    stack.pop();
    stack.pop();
    stack.pop();
    stack.pop();  // one too many: ignored
    EXPECT_EQ(stack.depth, 0);
    {
        // Pushes on construction and pops when the block ends, which brings the depth back to 0.
        JyxStackClassT<Item>::Scoped scratch(stack);
        EXPECT_EQ(scratch.get(), first);
        EXPECT_EQ(stack.depth, 1);
    }
    EXPECT_EQ(stack.depth, 0);
}

TEST(StrStoreWStackTest, ScratchStringsAreReused)
{
    JyxStackClassT<StrStoreW> stack;
    StrStoreW *s = stack.push();
    s->append(u"scratch");
    stack.pop();
    // The same object comes back; whether its text is still there is left open here.
    EXPECT_EQ(stack.push(), s);
}
