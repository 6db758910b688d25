#include "WorldTestSupport.h"

#include "code/VariableList.h"
#include "core/MemoryManager.h"

#include <algorithm>
#include <limits>
#include <list>
#include <memory>
#include <set>
#include <tuple>

namespace {

class InstanceChainTest : public WorldTest {
protected:
    CLiveInstance* Make(int32_t id, float depth) {
        owned.push_back(std::make_unique<CLiveInstance>(0.0f, 0.0f, id, -1, false));
        owned.back()->depth = depth;
        return owned.back().get();
    }

    static std::vector<int32_t> IdsForward(const InstanceChain& chain) {
        std::vector<int32_t> ids;
        for (CLiveInstance* each = chain.first; each != nullptr; each = each->chain_next) ids.push_back(each->id);
        return ids;
    }

    static std::vector<int32_t> IdsBackward(const InstanceChain& chain) {
        std::vector<int32_t> ids;
        for (CLiveInstance* each = chain.last; each != nullptr; each = each->chain_prev) ids.insert(ids.begin(), each->id);
        return ids;
    }

    std::vector<std::unique_ptr<CLiveInstance>> owned;
};

TEST_F(InstanceChainTest, InsertKeepsDepthOrderAndInsertionOrderForTies) {
    InstanceChain chain;
    chain.Insert(Make(1, 10));
    chain.Insert(Make(2, 5));
    chain.Insert(Make(3, 10));
    chain.Insert(Make(4, 5));
    chain.Insert(Make(5, -100));
    chain.Insert(Make(6, 10));
    const std::vector<int32_t> expected{5, 2, 4, 1, 3, 6};
    EXPECT_EQ(IdsForward(chain), expected);
    EXPECT_EQ(IdsBackward(chain), expected);
    EXPECT_EQ(chain.count, 6);
}

TEST_F(InstanceChainTest, InsertRecordsTheDepthItSortedBy) {
    InstanceChain chain;
    CLiveInstance* moved = Make(1, 10);
    chain.Insert(moved);
    EXPECT_EQ(moved->sort_depth, 10.0f);
    // A depth change alone does not reorder: the chain still sorts by the old depth.
    moved->depth = -50;
    chain.Insert(Make(2, 0));
    EXPECT_EQ(IdsForward(chain), (std::vector<int32_t>{2, 1}));
}

// Depth changes applied together: the chain ends as if the changed instances
// were taken out and put back one by one in the order of their changes, each
// after the instances of equal depth. A few take that road, many one merge; both
// give the order worked out here from the depths alone.
TEST_F(InstanceChainTest, ResortPutsChangedInstancesAfterEqualDepthsInTheOrderOfTheirChanges) {
    constexpr int32_t kInstances = 40;
    for (const size_t movingCount : {size_t{1}, size_t{4}, size_t{20}, size_t{kInstances}}) {
        SCOPED_TRACE(movingCount);
        owned.clear();
        InstanceChain chain;
        for (int32_t i = 0; i < kInstances; ++i) chain.Insert(Make(i + 1, static_cast<float>(i % 5)));
        std::vector<CLiveInstance*> moving;
        // Every third instance from the back, to new depths with many ties.
        for (size_t k = 0; k < movingCount; ++k) {
            CLiveInstance* instance = owned[(kInstances - 1 - 3 * k) % kInstances].get();
            if (std::find(moving.begin(), moving.end(), instance) != moving.end()) continue;
            instance->depth = static_cast<float>((k * 7) % 6) - 1.0f;
            moving.push_back(instance);
        }
        // Expected: the staying ones in their order, the moved ones after them in
        // list order, all stably by depth.
        struct Key {
            float depth;
            int32_t group;
            size_t position;
            int32_t id;
        };
        std::vector<Key> keys;
        size_t position = 0;
        for (CLiveInstance* each = chain.first; each != nullptr; each = each->chain_next) {
            if (std::find(moving.begin(), moving.end(), each) == moving.end()) {
                keys.push_back({each->sort_depth, 0, position++, each->id});
            }
        }
        for (size_t k = 0; k < moving.size(); ++k) keys.push_back({moving[k]->depth, 1, k, moving[k]->id});
        std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
            return std::tie(a.depth, a.group, a.position) < std::tie(b.depth, b.group, b.position);
        });
        std::vector<int32_t> expected;
        for (const Key& key : keys) expected.push_back(key.id);

        chain.Resort(moving);
        EXPECT_EQ(IdsForward(chain), expected);
        EXPECT_EQ(IdsBackward(chain), expected);
        EXPECT_EQ(chain.count, kInstances);
        // The depth runs lead a later insertion to the end of its depth.
        CLiveInstance* late = Make(1000, 2.0f);
        chain.Insert(late);
        EXPECT_TRUE(late->chain_next == nullptr || late->chain_next->sort_depth > 2.0f);
        EXPECT_TRUE(late->chain_prev == nullptr || late->chain_prev->sort_depth <= 2.0f);
    }
}

// The same rule for chains of many instances, where the moved ones are sorted
// by their depth's digits: depths of every sign and size, 0 and -0 (one
// depth), infinities and NaN (after every number), and many ties; all moving,
// all but a few, and half of them.
TEST_F(InstanceChainTest, ResortOfManyInstancesKeepsTheOneByOneOrder) {
    constexpr int32_t kInstances = 20000;
    const float kDepths[] = {0.0f,   -0.0f, 1.0f,   -1.0f, 1e-30f,  -1e-30f,  3.5f,   -1000.25f,
                             1e30f,  -1e30f, 1008.0f, 17.0f, 16777216.0f, -16777217.0f,
                             std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN()};
    constexpr size_t kDepthCount = sizeof kDepths / sizeof kDepths[0];
    const SortDepthLess less;
    for (const int32_t stayEvery : {0, 997, 2}) {
        SCOPED_TRACE(stayEvery);
        owned.clear();
        InstanceChain chain;
        for (int32_t i = 0; i < kInstances; ++i) {
            chain.Insert(Make(i + 1, (i % 3 == 0) ? kDepths[(i * 7) % kDepthCount] : static_cast<float>(i % 101)));
        }
        std::vector<CLiveInstance*> moving;
        for (int32_t k = 0; k < kInstances; ++k) {
            CLiveInstance* instance = owned[static_cast<size_t>((k * 7919) % kInstances)].get();
            if (stayEvery != 0 && k % stayEvery == 0) continue;
            instance->depth = (k % 4 == 0) ? kDepths[(k / 4 * 5) % kDepthCount] : static_cast<float>((k * 31) % 1009) - 500.0f;
            moving.push_back(instance);
        }
        const std::set<const CLiveInstance*> moved(moving.begin(), moving.end());
        struct Key {
            float depth;
            int32_t group;
            size_t position;
            int32_t id;
        };
        std::vector<Key> keys;
        size_t position = 0;
        for (CLiveInstance* each = chain.first; each != nullptr; each = each->chain_next) {
            if (moved.count(each) == 0) {
                keys.push_back({each->sort_depth, 0, position++, each->id});
            }
        }
        for (size_t k = 0; k < moving.size(); ++k) keys.push_back({moving[k]->depth, 1, k, moving[k]->id});
        std::sort(keys.begin(), keys.end(), [&less](const Key& a, const Key& b) {
            if (less(a.depth, b.depth)) return true;
            if (less(b.depth, a.depth)) return false;
            return std::tie(a.group, a.position) < std::tie(b.group, b.position);
        });
        std::vector<int32_t> expected;
        for (const Key& key : keys) expected.push_back(key.id);

        chain.Resort(moving);
        ASSERT_EQ(IdsForward(chain), expected);
        ASSERT_EQ(IdsBackward(chain), expected);
        EXPECT_EQ(chain.count, kInstances);
        // Every depth run starts and ends where the chain says.
        for (CLiveInstance* each = chain.first; each != nullptr; each = each->chain_next) {
            if (each->chain_next != nullptr) { ASSERT_FALSE(less(each->chain_next->sort_depth, each->sort_depth)); }
        }
        CLiveInstance* late = Make(kInstances + 1, -0.0f);
        chain.Insert(late);
        ASSERT_NE(late->chain_prev, nullptr);
        EXPECT_EQ(late->chain_prev->sort_depth, 0.0f);
        EXPECT_TRUE(late->chain_next == nullptr || late->chain_next->sort_depth > 0.0f);
    }
}

TEST_F(InstanceChainTest, RemoveUnlinksFirstMiddleAndLast) {
    InstanceChain chain;
    CLiveInstance* a = Make(1, 0);
    CLiveInstance* b = Make(2, 1);
    CLiveInstance* c = Make(3, 2);
    CLiveInstance* d = Make(4, 3);
    for (CLiveInstance* each : {a, b, c, d}) chain.Insert(each);

    chain.Remove(b);
    EXPECT_EQ(IdsForward(chain), (std::vector<int32_t>{1, 3, 4}));
    EXPECT_EQ(IdsBackward(chain), (std::vector<int32_t>{1, 3, 4}));
    EXPECT_EQ(b->chain_next, nullptr);
    EXPECT_EQ(b->chain_prev, nullptr);
    chain.Remove(a);
    chain.Remove(d);
    EXPECT_EQ(chain.first, c);
    EXPECT_EQ(chain.last, c);
    EXPECT_EQ(chain.count, 1);
    chain.Remove(b);  // already out: nothing changes
    EXPECT_EQ(chain.count, 1);
    chain.Remove(c);
    EXPECT_EQ(chain.first, nullptr);
    EXPECT_EQ(chain.last, nullptr);
    EXPECT_EQ(chain.count, 0);
}

TEST_F(InstanceChainTest, AppendIgnoresDepth) {
    InstanceChain chain;
    chain.Append(Make(1, 10));
    chain.Append(Make(2, -10));
    chain.Append(Make(3, 0));
    EXPECT_EQ(IdsForward(chain), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(IdsBackward(chain), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(chain.last->sort_depth, 0.0f);
    EXPECT_EQ(chain.count, 3);
}

// The order a walk reads ahead through is the chain's own whenever it counts
// as known: after a walk of either direction, appends at the end, a merge, and
// when the chain empties; a change in the middle makes it unknown.
TEST_F(InstanceChainTest, TheReadAheadOrderIsTheChainsWheneverItCountsAsKnown) {
    auto knownOrder = [](const InstanceChain& chain) -> std::vector<int32_t> {
        if (chain.readAheadVersion != chain.version) return {};
        std::vector<int32_t> ids;
        for (const CLiveInstance* each : chain.readAhead) ids.push_back(each->id);
        return ids;
    };
    InstanceChain chain;
    std::vector<CLiveInstance*> made;
    for (int32_t id = 1; id <= 40; ++id) made.push_back(Make(id, static_cast<float>(id % 5)));
    for (CLiveInstance* each : made) chain.Insert(each);
    EXPECT_TRUE(knownOrder(chain).empty());  // inserted in the middle

    chain.ForEach([](CLiveInstance*) {});
    EXPECT_EQ(knownOrder(chain), IdsForward(chain));
    chain.Insert(Make(41, 99));  // at the end: the order grows
    EXPECT_EQ(knownOrder(chain), IdsForward(chain));
    chain.Insert(Make(42, 99));
    EXPECT_EQ(knownOrder(chain), IdsForward(chain));
    chain.Remove(made[3]);
    EXPECT_TRUE(knownOrder(chain).empty());

    std::vector<int32_t> fromLast;
    chain.ForEachFromLast([&fromLast](CLiveInstance* each) { fromLast.insert(fromLast.begin(), each->id); });
    EXPECT_EQ(fromLast, IdsForward(chain));
    EXPECT_EQ(knownOrder(chain), IdsForward(chain));

    for (CLiveInstance* each : made) each->depth = static_cast<float>(-each->id);
    std::vector<CLiveInstance*> moving(made.begin(), made.begin() + 3);
    moving.insert(moving.end(), made.begin() + 4, made.end());
    chain.Resort(moving);  // all but one: merged
    EXPECT_EQ(knownOrder(chain), IdsForward(chain));

    while (chain.first != nullptr) chain.Remove(chain.first);
    EXPECT_TRUE(chain.readAhead.empty());
    EXPECT_EQ(chain.readAheadVersion, chain.version);
    chain.Append(Make(50, 0));
    chain.Append(Make(51, -3));
    EXPECT_EQ(knownOrder(chain), (std::vector<int32_t>{50, 51}));
}

// A walk that reads ahead visits what a plain walk visits, also when the
// visits take out the instance that comes next or add one at the end. Long
// chains of several depths have their order read run by run (more runs than
// are read side by side, and runs of one instance among them).
TEST_F(InstanceChainTest, WalksReadingAheadVisitLikePlainWalks) {
    struct Case {
        int32_t count;
        int32_t depths;
    };
    for (const Case c : {Case{30, 3}, Case{600, 13}, Case{300, 300}}) {
        SCOPED_TRACE(c.count);
        InstanceChain chain;
        for (int32_t id = 1; id <= c.count; ++id) chain.Insert(Make(id, static_cast<float>(id % c.depths)));
        for (int pass = 0; pass < 2; ++pass) {  // the second pass reads ahead
            std::vector<int32_t> forward;
            chain.ForEach([&forward](CLiveInstance* each) { forward.push_back(each->id); });
            EXPECT_EQ(forward, IdsForward(chain)) << pass;
            ASSERT_EQ(chain.readAheadVersion, chain.version);
            std::vector<int32_t> known;
            for (const CLiveInstance* each : chain.readAhead) known.push_back(each->id);
            EXPECT_EQ(known, IdsForward(chain)) << pass;
            std::vector<int32_t> backward;
            chain.ForEachFromLast([&backward](CLiveInstance* each) { backward.insert(backward.begin(), each->id); });
            EXPECT_EQ(backward, IdsForward(chain)) << pass;
        }
        // Each visit of an even id takes out the instance after it and adds a new
        // deepest one; the walk goes on from the link taken before the visit.
        chain.Insert(Make(c.count + 1, 0.5f));  // the order is unknown again
        const int32_t firstNewId = c.count + 100;
        std::vector<int32_t> expected;
        {
            // The same rule on a plain list.
            const std::vector<int32_t> start = IdsForward(chain);
            std::list<int32_t> order(start.begin(), start.end());
            int32_t nextId = firstNewId;
            for (auto at = order.begin(); at != order.end();) {
                const auto next = std::next(at);
                expected.push_back(*at);
                if (*at % 2 == 0) {
                    if (next != order.end() && std::next(next) != order.end()) order.erase(std::next(next));
                    if (nextId < firstNewId + 10) order.push_back(nextId++);
                }
                at = next;
            }
        }
        int32_t nextId = firstNewId;
        std::vector<int32_t> visited;
        chain.ForEach([&](CLiveInstance* each) {
            visited.push_back(each->id);
            if (each->id % 2 != 0) return;
            // The next link was taken: the one after it goes.
            if (each->chain_next != nullptr && each->chain_next->chain_next != nullptr) {
                chain.Remove(each->chain_next->chain_next);
            }
            if (nextId < firstNewId + 10) chain.Insert(Make(nextId++, 1000));
        });
        EXPECT_EQ(visited, expected);
    }
}

class InstanceMapTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        InstanceMap_Clear(ContainerDisposal::DeleteObject);
    }
    void TearDown() override {
        InstanceMap_Clear(ContainerDisposal::DeleteObject);
        WorldTest::TearDown();
    }
};

TEST_F(InstanceMapTest, FindsInsertedInstancesById) {
    auto* first = new CLiveInstance(0, 0, 100001, -1, false);
    auto* second = new CLiveInstance(0, 0, 100513, -1, false);  // the same bucket
    InstanceMap_Insert(first->id, first);
    InstanceMap_Insert(second->id, second);
    EXPECT_EQ(Instance_FindById(100001), first);
    EXPECT_EQ(Instance_FindById(100513), second);
    EXPECT_EQ(Instance_FindById(100002), nullptr);
    EXPECT_EQ(Instance_FindById(-4), nullptr);
    EXPECT_EQ(InstanceMap().BucketCount(), 512u);

    EXPECT_TRUE(InstanceMap_Delete(100001, ContainerDisposal::Keep));
    EXPECT_EQ(Instance_FindById(100001), nullptr);
    EXPECT_FALSE(InstanceMap_Delete(100001, ContainerDisposal::DeleteObject));
    delete first;
}

// Many instances: the buckets grow, every id is found, an id held twice finds
// the older instance first; emptied, the map starts again at 512 buckets.
TEST_F(InstanceMapTest, TheMapGrowsWithTheInstancesAndKeepsTheOlderOfTwoWithOneId) {
    constexpr int32_t kInstances = 5000;
    std::vector<std::unique_ptr<CLiveInstance>> made;
    for (int32_t i = 0; i < kInstances; ++i) {
        made.push_back(std::make_unique<CLiveInstance>(0.0f, 0.0f, 100001 + i, -1, false));
        InstanceMap_Insert(made.back()->id, made.back().get());
    }
    auto twin = std::make_unique<CLiveInstance>(0.0f, 0.0f, 100001, -1, false);
    InstanceMap_Insert(twin->id, twin.get());
    EXPECT_GT(InstanceMap().BucketCount(), 512u);
    EXPECT_EQ(InstanceMap().Count(), kInstances + 1);
    for (int32_t i = 0; i < kInstances; ++i) ASSERT_EQ(Instance_FindById(100001 + i), made[static_cast<size_t>(i)].get());
    EXPECT_EQ(Instance_FindById(100001 + kInstances), nullptr);
    EXPECT_TRUE(InstanceMap_Delete(100001, ContainerDisposal::Keep));
    EXPECT_EQ(Instance_FindById(100001), twin.get());

    InstanceMap_Clear(ContainerDisposal::Keep);
    auto next = std::make_unique<CLiveInstance>(0.0f, 0.0f, 100001, -1, false);
    InstanceMap_Insert(next->id, next.get());
    EXPECT_EQ(InstanceMap().BucketCount(), 512u);
    InstanceMap_Clear(ContainerDisposal::Keep);
}

TEST_F(InstanceMapTest, DeleteAllInstancesDestroysEveryInstance) {
    CObjectType* object = AddObject(0);
    InstanceMap();
    const int64_t blocksBefore = MemoryManager_LiveBlocks();
    const int32_t freeEntriesBefore = CVariableList_FreeEntryCount();
    for (int32_t id = 100001; id <= 100600; ++id) InstanceMap_Insert(id, new CLiveInstance(0, 0, id, 0, true));
    ASSERT_EQ(object->own_instances.Count(), 600);

    DeleteAllInstances();

    EXPECT_EQ(InstanceMap().Count(), 0);
    EXPECT_EQ(object->own_instances.Count(), 0);
    EXPECT_EQ(object->tree_instances.Count(), 0);
    EXPECT_EQ(MemoryManager_LiveBlocks() - blocksBefore, CVariableList_FreeEntryCount() - freeEntriesBefore);
}

}  // namespace
