/*
 * Checks a doubly linked list that stores pointers to items and allocates one managed node for
 * each. One helper reads a list into a vector while verifying back links, tail and count, so
 * nearly every change to a list is followed by a full check of its structure. Items are told apart
 * by address, not by value. Tests of ownership compare the manager's live block count before and
 * after, which separates freeing a node from disposing of its item.
 */
#include "core/LinkedList.h"

#include "TrackedObject.h"
#include "gtest/gtest.h"

#include <array>
#include <vector>

namespace {

// The items from head to tail, checking the back links and the count on the way.
template <class T>
std::vector<T*> Items(const SLinkedList<T>& list) {
    std::vector<T*> items;
    const SLinkedListNode<T>* previous = nullptr;
    for (const SLinkedListNode<T>* node = list.First(); node != nullptr; node = node->next) {
        EXPECT_EQ(node->prev, previous);
        items.push_back(node->item);
        previous = node;
    }
    // After the loop previous is the final node, or null for an empty list, so the tail is checked
    // in both cases.
    EXPECT_EQ(list.Last(), previous);
    EXPECT_EQ(list.Count(), static_cast<int32_t>(items.size()));
    return items;
}

// Four distinct addresses to use as items. The ints are all zero, so only their addresses tell
// them apart, and as members of the fixture they must never be disposed of by a list.
class SLinkedListTest : public testing::Test {
protected:
    std::array<int, 4> values{};
    int* a = &values[0];
    int* b = &values[1];
    int* c = &values[2];
    int* d = &values[3];
};

TEST_F(SLinkedListTest, AppendKeepsOrderAndOneManagedNodePerItem) {
    const int64_t blocksBefore = MemoryManager_LiveBlocks();
    {
        SLinkedList<int> list;
        EXPECT_EQ(list.First(), nullptr);
        EXPECT_EQ(list.Last(), nullptr);
        list.Append(a);
        list.Append(b);
        list.Append(c);
        EXPECT_EQ(Items(list), (std::vector<int*>{a, b, c}));
        EXPECT_TRUE(MemoryManager_IsManaged(list.First()));
        // The list object and the items are not heap blocks here, so the three extra blocks are
        // exactly the nodes. They are gone once the list leaves its scope.
        EXPECT_EQ(MemoryManager_LiveBlocks(), blocksBefore + 3);
    }
    EXPECT_EQ(MemoryManager_LiveBlocks(), blocksBefore);
}

TEST_F(SLinkedListTest, RemoveOfRepeatedItemTakesTheNodeNearerTheHead) {
    SLinkedList<int> list;
    list.Append(a);
    list.Append(b);
    list.Append(a);
    list.Append(c);
    // Remembers the node of the second a, the third in the list. After the removal it must be the
    // same node in second place, which shows that the later nodes were relinked and not rebuilt.
    const SLinkedListNode<int>* secondA = list.First()->next->next;

    EXPECT_TRUE(list.Remove(a));

    EXPECT_EQ(Items(list), (std::vector<int*>{b, a, c}));
    EXPECT_EQ(list.First()->next, secondA);
}

// The position to remove and the positions expected to stay, as indices into the test's array. The
// name becomes part of the test's name, so it must be made of letters and digits.
struct RemoveCase {
    const char* name;
    int removed;
    std::vector<int> remaining;
};

class SLinkedListRemoveTest : public testing::TestWithParam<RemoveCase> {};

TEST_P(SLinkedListRemoveTest, RemoveRelinksNeighboursAndEnds) {
    std::array<int, 3> values{};
    SLinkedList<int> list;
    for (int& value : values) list.Append(&value);

    EXPECT_TRUE(list.Remove(&values[static_cast<size_t>(GetParam().removed)]));

    std::vector<int*> expected;
    for (int index : GetParam().remaining) expected.push_back(&values[static_cast<size_t>(index)]);
    EXPECT_EQ(Items(list), expected);
}

INSTANTIATE_TEST_SUITE_P(Positions, SLinkedListRemoveTest,
                         testing::Values(RemoveCase{"Head", 0, {1, 2}}, RemoveCase{"Middle", 1, {0, 2}},
                                         RemoveCase{"Tail", 2, {0, 1}}),
                         [](const testing::TestParamInfo<RemoveCase>& info) { return info.param.name; });

// Head and tail must both become null. The append that follows would expose an end still pointing
// at the freed node.
TEST_F(SLinkedListTest, RemovingTheOnlyItemEmptiesTheList) {
    SLinkedList<int> list;
    list.Append(a);
    EXPECT_TRUE(list.Remove(a));
    EXPECT_EQ(list.First(), nullptr);
    EXPECT_EQ(list.Last(), nullptr);
    EXPECT_EQ(list.Count(), 0);

    list.Append(b);
    EXPECT_EQ(Items(list), (std::vector<int*>{b}));
}

TEST_F(SLinkedListTest, RemoveOfAbsentItemChangesNothing) {
    SLinkedList<int> list;
    // Removing from an empty list is the first case; further down, d is absent from a list that
    // has items.
    EXPECT_FALSE(list.Remove(a));
    list.Append(a);
    list.Append(b);
    const int64_t blocksBefore = MemoryManager_LiveBlocks();
    EXPECT_FALSE(list.Remove(d));
    EXPECT_EQ(Items(list), (std::vector<int*>{a, b}));
    EXPECT_EQ(MemoryManager_LiveBlocks(), blocksBefore);
}

// A walker holding nodes ahead of its own learns from the count that some node
// may have been freed; appending frees nothing.
TEST_F(SLinkedListTest, RemovalsCountEveryFreedNode) {
    // The counter moves by one per freed node: one for the head, none for the failed removal of a,
    // one for c, and two when Clear frees b and d. It is not reset by Clear, so a walker can
    // compare an old reading with a new one.
    SLinkedList<int> list;
    list.Append(a);
    list.Append(b);
    list.Append(c);
    list.Append(d);
    EXPECT_EQ(list.Removals(), 0u);
    list.RemoveNode(list.First());
    EXPECT_EQ(list.Removals(), 1u);
    EXPECT_FALSE(list.Remove(a));
    EXPECT_EQ(list.Removals(), 1u);
    EXPECT_TRUE(list.Remove(c));
    EXPECT_EQ(list.Removals(), 2u);
    list.Clear();
    EXPECT_EQ(list.Removals(), 4u);
    list.Append(a);
    EXPECT_EQ(list.Removals(), 4u);
}

// A disposal mode with its effects on the items; the nodes are freed in each mode.
struct ClearCase {
    ContainerDisposal mode;
    bool destructorRuns;
    bool itemBlocksFreed;
};

class SLinkedListClearTest : public testing::TestWithParam<ClearCase> {
protected:
    // Destroyed ids are shared between tests, so earlier entries must not reach the comparison.
    void SetUp() override { TrackedObject::DestroyedIds().clear(); }
};

// The ids are appended as 1, 2, 3 and must be destroyed in that order, from the head. Three node
// blocks always go, and three item blocks more when the mode frees them, so the total falls by
// three or six.
TEST_P(SLinkedListClearTest, ClearFreesNodesFromTheHeadAndDisposesByMode) {
    const ClearCase c = GetParam();
    SLinkedList<TrackedObject> list;
    std::vector<TrackedObject*> objects;
    for (int id : {1, 2, 3}) {
        objects.push_back(new TrackedObject(id));
        list.Append(objects.back());
    }
    const int64_t blocksBefore = MemoryManager_LiveBlocks();

    list.Clear(c.mode);

    EXPECT_EQ(list.First(), nullptr);
    EXPECT_EQ(list.Last(), nullptr);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(TrackedObject::DestroyedIds(), c.destructorRuns ? (std::vector<int>{1, 2, 3}) : std::vector<int>{});
    EXPECT_EQ(MemoryManager_LiveBlocks(), blocksBefore - 3 - (c.itemBlocksFreed ? 3 : 0));
    // When items are kept, the test still owns them and deletes them itself.
    if (!c.itemBlocksFreed) {
        for (TrackedObject* object : objects) delete object;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, SLinkedListClearTest,
                         testing::Values(ClearCase{ContainerDisposal::Keep, false, false},
                                         ClearCase{ContainerDisposal::DeleteObject, true, true},
                                         ClearCase{ContainerDisposal::FreeBlock, false, true}));

}  // namespace
