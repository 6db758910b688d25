// The read-ahead of an object-list walk: how far ahead its scout runs, and that
// a node freed during the walk makes it start again from the walk's next node
// instead of reading freed memory.
#include "world/ObjectListReadAhead.h"

#include "gtest/gtest.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace {

class ObjectListReadAheadTest : public testing::Test {
protected:
    using Node = ObjectListReadAhead::Node;

    void Fill(int32_t count) {
        for (int32_t index = 0; index < count; ++index) {
            instances.push_back(std::make_unique<CLiveInstance>(0.0f, 0.0f, 100000 + index, 0, false));
            nodes.push_back(list.Append(instances.back().get()));
        }
    }

    // The id of the instance the scout reads next, or -1 once it is past the end.
    static int32_t ScoutId(const ObjectListReadAhead& ahead) {
        return ahead.Scout() != nullptr ? ahead.Scout()->item->id - 100000 : -1;
    }

    std::vector<std::unique_ptr<CLiveInstance>> instances;
    SLinkedList<CLiveInstance> list;
    std::vector<Node*> nodes;
};

constexpr int32_t kAhead = ObjectListReadAhead::kNodesAhead;

TEST_F(ObjectListReadAheadTest, TheScoutKeepsItsDistanceAndStopsAtTheEnd) {
    Fill(kAhead + 3);
    ObjectListReadAhead ahead(list, list.First());
    EXPECT_EQ(ScoutId(ahead), kAhead);
    for (int32_t visited = 0; visited < 3; ++visited) {
        ahead.Step(nodes[static_cast<size_t>(visited) + 1]);
        EXPECT_EQ(ScoutId(ahead), visited + 1 + kAhead < kAhead + 3 ? visited + 1 + kAhead : -1);
    }
    ahead.Step(nodes[4]);
    EXPECT_EQ(ScoutId(ahead), -1);
}

TEST_F(ObjectListReadAheadTest, AListShorterThanTheDistanceLeavesNoScout) {
    Fill(3);
    ObjectListReadAhead ahead(list, list.First());
    EXPECT_EQ(ScoutId(ahead), -1);
    ahead.Step(nodes[1]);
    EXPECT_EQ(ScoutId(ahead), -1);
}

// The nodes the scout has passed and the one it reads next are freed while the
// walk visits node 3: the next step counts again from node 4.
TEST_F(ObjectListReadAheadTest, FreedNodesMakeTheScoutStartAgainFromTheWalksNext) {
    Fill(60);
    ObjectListReadAhead ahead(list, list.First());
    for (size_t visited = 0; visited < 3; ++visited) ahead.Step(nodes[visited + 1]);
    ASSERT_EQ(ScoutId(ahead), 3 + kAhead);
    for (size_t index = 5; index <= 25; ++index) list.RemoveNode(nodes[index]);

    ahead.Step(nodes[4]);

    // Node 4 is followed by 26, 27, ...: kAhead nodes on from node 4.
    EXPECT_EQ(ScoutId(ahead), 26 + kAhead - 1);
    ahead.Step(nodes[26]);
    EXPECT_EQ(ScoutId(ahead), 26 + kAhead);
}

TEST_F(ObjectListReadAheadTest, EmptyingTheListDuringTheWalkEndsTheScout) {
    Fill(kAhead * 2);
    ObjectListReadAhead ahead(list, list.First());
    list.Clear();
    ahead.Step(nullptr);
    EXPECT_EQ(ScoutId(ahead), -1);
}

}  // namespace
