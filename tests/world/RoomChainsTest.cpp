// A room's two instance chains: creating instances with the next ids, deleting
// them (from either chain, out of the id map), sweeping the marked ones with
// their pending depth changes, applying (de)activations and clearing.
#include "world/InstanceLifecycle.h"
#include "world/WorldTestSupport.h"

#include "world/PendingLists.h"

#include <vector>

namespace {

// Exercises the bookkeeping of a room's live instances: the active and deactivated chains, the
// global id map, the objects' own instance lists and the global list of pending depth changes must
// still agree after instances are created, deleted, swept, switched off or moved along with their
// room. Tests flag or mark instances first and then call ApplyActivation or RemoveMarkedInstances,
// which carry the change out. Objects 0 and 1 get depths 100 and -100, so the order of the active
// chain differs from the order of creation.
class RoomChains : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        deep = AddObject(0);
        deep->depth = 100;
        shallow = AddObject(1);
        shallow->depth = -100;
        // The id counter is global. Setting it here makes the first instance of a test 100001,
        // whatever ran before.
        g_LastInstanceId = 100000;
        DepthChangeList.Reset();
    }
    void TearDown() override {
        // Freeing the room deletes its instances, which also leave their objects' lists, so it
        // comes before the base class tears down its world.
        room.Free();
        DepthChangeList.Reset();
        WorldTest::TearDown();
    }

    // Follows chain_next from the first link, so the result shows the order of the chain and not
    // just its members.
    static std::vector<int32_t> Ids(const InstanceChain& chain) {
        std::vector<int32_t> ids;
        for (CLiveInstance* instance = chain.first; instance != nullptr; instance = instance->chain_next) {
            ids.push_back(instance->id);
        }
        return ids;
    }

    CObjectType* deep = nullptr;
    CObjectType* shallow = nullptr;
    CRoomData room;
};

TEST_F(RoomChains, CreatedInstancesTakeTheNextIdsJoinTheirListsAndTheChainByDepth) {
    CLiveInstance* a = room.CreateInstance(1, 2, 0);
    CLiveInstance* b = room.CreateInstance(3, 4, 1);
    CLiveInstance* c = room.CreateInstance(5, 6, 0);
    EXPECT_EQ(a->id, 100001);
    EXPECT_EQ(b->id, 100002);
    EXPECT_EQ(c->id, 100003);
    EXPECT_EQ(g_LastInstanceId, 100003);
    // 100002 belongs to the object at depth -100 and comes first. 100001 and 100003 share depth
    // 100 and keep the order in which they joined.
    EXPECT_EQ(Ids(room.active), (std::vector<int32_t>{100002, 100001, 100003})) << "depth, then join order";
    EXPECT_EQ(room.active.count, 3);
    EXPECT_EQ(Instance_FindById(100001), a);
    EXPECT_EQ(Items(deep->own_instances), (std::vector<CLiveInstance*>{a, c}));
    EXPECT_EQ(a->x, 1.0f);
    EXPECT_EQ(a->ystart, 2.0f);
}

TEST_F(RoomChains, DeletingTakesTheInstanceOutOfItsChainTheMapAndItsLists) {
    CLiveInstance* a = room.CreateInstance(0, 0, 0);
    CLiveInstance* b = room.CreateInstance(0, 0, 0);
    // Moves b to the deactivated chain, so the two deletions below take one instance from each
    // chain.
    b->deactivated = 1;
    room.ApplyActivation();
    ASSERT_EQ(room.deactivated.count, 1);
    room.DeleteInstance(b);
    EXPECT_EQ(room.deactivated.count, 0);
    EXPECT_EQ(room.active.count, 1);
    EXPECT_EQ(Instance_FindById(100002), nullptr);
    room.DeleteInstance(a);
    EXPECT_EQ(room.active.count, 0);
    EXPECT_EQ(room.active.first, nullptr);
    EXPECT_TRUE(Items(deep->own_instances).empty());
}

TEST_F(RoomChains, DeletingLeavesAnotherInstanceWithTheSameIdInTheMap) {
    CLiveInstance* original = room.CreateInstance(0, 0, 0);
    CRoomData copy;
    copy.CopyFrom(&room, false);  // the copy registers the same id after the original
    ASSERT_EQ(copy.active.count, 1);
    copy.DeleteInstance(copy.active.first);
    // Both instances carry the same id, so removal must match the instance itself. Going by the id
    // alone could drop the original's entry.
    EXPECT_EQ(Instance_FindById(original->id), original);
    copy.Free();
}

TEST_F(RoomChains, MarkedInstancesAreSweptWithTheirPendingDepthChanges) {
    CLiveInstance* a = room.CreateInstance(0, 0, 0);
    CLiveInstance* b = room.CreateInstance(0, 0, 0);
    CLiveInstance* c = room.CreateInstance(0, 0, 0);
    PtrArray_AddUnique(&DepthChangeList, a);
    PtrArray_AddUnique(&DepthChangeList, b);
    PtrArray_AddUnique(&DepthChangeList, c);
    Instance_Mark(a);
    Instance_Mark(c);
    room.RemoveMarkedInstances();
    EXPECT_EQ(Ids(room.active), std::vector<int32_t>{100002});
    // The entries of a and c must go along with them, or the list would point at instances that
    // are no longer in the room.
    ASSERT_EQ(DepthChangeList.Count(), 1);
    EXPECT_EQ(DepthChangeList.Get(0), b);
    EXPECT_EQ(Instance_FindById(100001), nullptr);
    EXPECT_EQ(Instance_FindById(100003), nullptr);
}

TEST_F(RoomChains, ActivationMovesInstancesBetweenTheChainsAndTheObjectLists) {
    CLiveInstance* a = room.CreateInstance(0, 0, 0);
    CLiveInstance* b = room.CreateInstance(0, 0, 1);
    CLiveInstance* c = room.CreateInstance(0, 0, 0);
    // c is flagged before a, yet 100001 comes before 100003 below: the move follows the order of
    // the active chain, not the order of flagging.
    c->deactivated = 1;
    a->deactivated = 1;
    room.ApplyActivation();
    EXPECT_EQ(Ids(room.active), std::vector<int32_t>{100002});
    EXPECT_EQ(Ids(room.deactivated), (std::vector<int32_t>{100001, 100003})) << "in the order they were deactivated";
    EXPECT_TRUE(Items(deep->own_instances).empty());
    EXPECT_EQ(Instance_FindById(100001), a) << "the map keeps deactivated instances";

    c->deactivated = 0;
    room.ApplyActivation();
    // The returning instance is placed by depth again: 100003 at depth 100 goes behind 100002 at
    // depth -100.
    EXPECT_EQ(Ids(room.active), (std::vector<int32_t>{100002, 100003}));
    EXPECT_EQ(Ids(room.deactivated), std::vector<int32_t>{100001});
    EXPECT_EQ(Items(deep->own_instances), std::vector<CLiveInstance*>{c});
    (void)b;
}

TEST_F(RoomChains, ClearingDeletesEveryInstanceOfBothChains) {
    room.CreateInstance(0, 0, 0);
    room.CreateInstance(0, 0, 1)->deactivated = 1;
    room.ApplyActivation();
    room.ClearActiveInstances();
    room.ClearDeactivatedInstances();
    EXPECT_EQ(room.active.count, 0);
    EXPECT_EQ(room.deactivated.count, 0);
    EXPECT_EQ(room.deactivated.first, nullptr);
    EXPECT_EQ(Instance_FindById(100001), nullptr);
    EXPECT_EQ(Instance_FindById(100002), nullptr);
}

TEST_F(RoomChains, AMovedRecordKeepsTheChainsAndTheEmptiedOneOwnsNothing) {
    room.CreateInstance(0, 0, 0);
    CRoomData moved = std::move(room);
    EXPECT_EQ(moved.active.count, 1);
    // The emptied record is read on purpose. If it kept its chain, two rooms would own the same
    // instance.
    EXPECT_EQ(room.active.count, 0);
    // Hands the instance back to the fixture's room, which TearDown frees.
    room = std::move(moved);
    EXPECT_EQ(room.active.count, 1);
    EXPECT_EQ(moved.active.first, nullptr);
}

}  // namespace
