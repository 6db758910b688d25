/*
 * Checks a growable list of pointers that also serves as a set: adding a pointer gives its slot
 * index, whether it was new or already present. Slots come as one managed block, so the tests
 * compare the live block count before and after construction, Reset and Free. Capacity goes 0, 32,
 * 64, 128, and Reset keeps it while Free returns it to 0.
 */
#include "core/PtrList.h"

#include "gtest/gtest.h"

#include <array>

namespace {

class PtrListTest : public testing::Test {
protected:
    // Only the addresses of these ints matter. There must be more of them than the highest index a
    // test asks for, which is 64.
    std::array<int, 80> things{};
    int* Thing(int i) { return &things[static_cast<size_t>(i)]; }
};

TEST_F(PtrListTest, StartsEmptyWithThirtyTwoZeroedSlots) {
    // Counted before the list exists, so the extra block is the one its constructor took.
    const int64_t blocksBefore = MemoryManager_LiveBlocks();
    List<int> list;
    EXPECT_EQ(MemoryManager_LiveBlocks(), blocksBefore + 1);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 32);
    EXPECT_EQ(list.Get(0), nullptr);
}

TEST_F(PtrListTest, AddUniqueAppendsNewPointersAndFindsPresentOnes) {
    List<int> list;
    EXPECT_EQ(PtrArray_AddUnique(&list, Thing(0)), 0);
    EXPECT_EQ(PtrArray_AddUnique(&list, Thing(1)), 1);
    EXPECT_EQ(PtrArray_AddUnique(&list, Thing(2)), 2);
    EXPECT_EQ(PtrArray_AddUnique(&list, Thing(1)), 1);
    EXPECT_EQ(PtrArray_AddUnique(&list, Thing(0)), 0);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Get(0), Thing(0));
    EXPECT_EQ(list.Get(1), Thing(1));
    EXPECT_EQ(list.Get(2), Thing(2));
}

TEST_F(PtrListTest, GetOutsideTheCountIsNull) {
    List<int> list;
    PtrArray_AddUnique(&list, Thing(0));
    PtrArray_AddUnique(&list, Thing(1));
    // Slots 2 and 31 exist but lie past the count of 2, and 32 is the first index past the
    // capacity.
    for (int32_t index : {-1, 2, 31, 32, INT32_MIN}) EXPECT_EQ(list.Get(index), nullptr) << "index " << index;
}

TEST_F(PtrListTest, FullListGrowsBeforeSearchingEvenForAPresentPointer) {
    List<int> list;
    for (int i = 0; i < 32; ++i) ASSERT_EQ(PtrArray_AddUnique(&list, Thing(i)), i);
    EXPECT_EQ(list.Capacity(), 32);

    // Count equals capacity here, so the list grows to 64 although the pointer is then found in
    // slot 17 and nothing is added.
    EXPECT_EQ(PtrArray_AddUnique(&list, Thing(17)), 17);
    EXPECT_EQ(list.Capacity(), 64);
    EXPECT_EQ(list.Count(), 32);

    EXPECT_EQ(PtrArray_AddUnique(&list, Thing(40)), 32);
    EXPECT_EQ(list.Count(), 33);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(list.Get(i), Thing(i)) << "slot " << i;
    EXPECT_EQ(list.Get(32), Thing(40));
}

TEST_F(PtrListTest, CapacityDoublesAgainWhenFull) {
    List<int> list;
    // The 33rd add grows the list to 64 and the 65th to 128.
    for (int i = 0; i < 65; ++i) PtrArray_AddUnique(&list, Thing(i));
    EXPECT_EQ(list.Capacity(), 128);
    EXPECT_EQ(list.Count(), 65);
    EXPECT_EQ(list.Get(64), Thing(64));
}

TEST_F(PtrListTest, ResetEmptiesButKeepsTheSlots) {
    List<int> list;
    for (int i = 0; i < 40; ++i) PtrArray_AddUnique(&list, Thing(i));
    const int64_t blocksBefore = MemoryManager_LiveBlocks();

    list.Reset();

    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 64);
    EXPECT_EQ(list.Get(0), nullptr);
    EXPECT_EQ(MemoryManager_LiveBlocks(), blocksBefore);
    // Slots used before the Reset must not be searched: Thing(0) gets index 1 as a new entry, not
    // its old slot 0.
    EXPECT_EQ(PtrArray_AddUnique(&list, Thing(5)), 0);
    EXPECT_EQ(PtrArray_AddUnique(&list, Thing(0)), 1);
}

TEST_F(PtrListTest, FreedListReleasesItsSlotsAndCanBeUsedAgain) {
    List<int> list;
    PtrArray_AddUnique(&list, Thing(0));
    const int64_t blocksBefore = MemoryManager_LiveBlocks();

    list.Free();
    EXPECT_EQ(MemoryManager_LiveBlocks(), blocksBefore - 1);
    EXPECT_EQ(list.Capacity(), 0);
    EXPECT_EQ(list.Count(), 0);

    EXPECT_EQ(PtrArray_AddUnique(&list, Thing(3)), 0);
    EXPECT_EQ(list.Capacity(), 32);
    EXPECT_EQ(list.Get(0), Thing(3));
}

TEST_F(PtrListTest, WithSetAddAnswersWhetherTheInstanceWasAlreadyAMember) {
    List<int> set;
    // False means the pointer was new and has just been added; true means it was there already.
    EXPECT_FALSE(WithSet_Add(&set, Thing(0)));
    EXPECT_FALSE(WithSet_Add(&set, Thing(1)));
    EXPECT_TRUE(WithSet_Add(&set, Thing(0)));
    // The most recent member is a member too.
    EXPECT_TRUE(WithSet_Add(&set, Thing(1)));
    EXPECT_FALSE(WithSet_Add(&set, Thing(2)));
    EXPECT_EQ(set.Count(), 3);

    set.Reset();
    EXPECT_FALSE(WithSet_Add(&set, Thing(0)));
    EXPECT_TRUE(WithSet_Add(&set, Thing(0)));
}

}  // namespace
