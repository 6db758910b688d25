// The check of the world's structures that debug builds run after every event
// stage: a sound room passes; each kind of broken link is named; a debug build's
// step stops at the first stage after which a structure is broken.
#include "LifecycleTestSupport.h"

#include "world/internal/WorldConsistency.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

using namespace lifecycle;

namespace {

// What the cases break: the room, a parent and a child object, and three
// instances (one of the parent, two of the child) at depth 0.
struct Scene {
    // These pointers are borrowed. The scene is filled once at the end of SetUp, and the cases
    // reach the world through it alone.
    CRoomData* room = nullptr;
    CObjectType* parent = nullptr;
    CObjectType* child = nullptr;
    CLiveInstance* first = nullptr;
    CLiveInstance* second = nullptr;
    CLiveInstance* third = nullptr;
};

// Builds three instances at one depth, so the active chain is a single depth run from first to
// third. They get the ids 100001 to 100003 in order of creation, and the expected texts below
// depend on that. Parents are linked and the object lists built before any instance exists.
class WorldConsistencyTest : public LifecycleTest {
protected:
    void SetUp() override {
        LifecycleTest::SetUp();
        parent = LoggingObject(0);
        child = LoggingObject(1, 0);
        Object_LinkParents();
        ObjectLists_Build();
        first = CreateInstance(0, 0, 0);
        second = CreateInstance(1, 20, 0);
        third = CreateInstance(1, 40, 0);
        ASSERT_NE(third, nullptr);
        ASSERT_EQ(room->active.count, 3);
        scene = Scene{room, parent, child, first, second, third};
    }

    CObjectType* parent = nullptr;
    CObjectType* child = nullptr;
    CLiveInstance* first = nullptr;
    CLiveInstance* second = nullptr;
    CLiveInstance* third = nullptr;
    Scene scene;
};

TEST_F(WorldConsistencyTest, ASoundWorldPasses) {
    EXPECT_EQ(World_FindInconsistency(), "");
    PtrArray_AddUnique(&DepthChangeList, second);
    // Taken out of one chain before joining the other, because the links are kept in the instance
    // itself and it can be in one chain at a time.
    room->active.Remove(third);
    room->deactivated.Append(third);
    EXPECT_EQ(World_FindInconsistency(), "") << "pending entries and the deactivated chain are fine";
    // The list is global and would otherwise keep a pointer to an instance of this test.
    DepthChangeList.Reset();
}

// Each case breaks one link, checks the fault's text and mends the link again.
struct Breakage {
    const char* name;
    // The answered closure keeps the saved value by copy and the scene by reference, so the scene
    // has to outlive it. It may also own objects that the breakage needs.
    std::function<std::function<void()>(Scene&)> breakIt;  // answers the mend
    const char* fault;
};

TEST_F(WorldConsistencyTest, EachBrokenLinkIsNamed) {
    const Breakage cases[] = {
        {"back link",
         [](Scene& t) {
             CLiveInstance* saved = t.third->chain_prev;
             // Picks whichever of the other two instances is not the present link, so the new link
             // is sure to be wrong.
             t.third->chain_prev = t.first == saved ? t.second : t.first;
             return [&t, saved] { t.third->chain_prev = saved; };
         },
         "active chain: instance 100003 links back to the wrong instance"},
        {"count",
         [](Scene& t) {
             ++t.room->active.count;
             return [&t] { --t.room->active.count; };
         },
         "active chain: fewer instances linked than counted"},
        {"depth order",
         [](Scene& t) {
             // The fault is noticed one link later: the first instance now has 50, so the second
             // one's 0 is what breaks the rising order.
             t.first->sort_depth = 50;
             return [&t] { t.first->sort_depth = 0; };
         },
         "active chain: instance 100002 is out of depth order"},
        {"end",
         [](Scene& t) {
             t.room->active.last = t.second;
             return [&t] { t.room->active.last = t.third; };
         },
         "active chain: the last link is not the chain's end"},
        {"not in the id map",
         [](Scene& t) {
             // The instance has to survive losing its entry, because the mend inserts it again.
             // The insertion must also restore map_entry, or the check after the mend would fail.
             InstanceMap_Delete(t.second->id, ContainerDisposal::Keep);
             return [&t] { InstanceMap_Insert(t.second->id, t.second); };
         },
         "active chain: instance 100002 is not in the id map under its id"},
        {"id map entry under another id",
         [](Scene& t) {
             // The active chain now holds a mismatch too, but the text names the id map entry, so
             // the map is checked ahead of the chain.
             t.second->id = 100009;
             return [&t] { t.second->id = 100002; };
         },
         "id map: entry 100002 holds another instance"},
        {"id-map entry not recorded",
         [](Scene& t) {
             HashEntry<CLiveInstance>* saved = t.second->map_entry;
             t.second->map_entry = nullptr;
             return [&t, saved] { t.second->map_entry = saved; };
         },
         "active chain: instance 100002 does not record its id-map entry"},
        {"read-ahead order",
         [](Scene& t) {
             // The empty walk makes sure the read-ahead order holds the chain's instances before
             // two of them are swapped. A second swap undoes the first.
             t.room->active.ForEach([](CLiveInstance*) {});
             std::swap(t.room->active.readAhead[0], t.room->active.readAhead[1]);
             return [&t] { std::swap(t.room->active.readAhead[0], t.room->active.readAhead[1]); };
         },
         "active chain: the read-ahead order is not the chain's"},
        {"own list of another object",
         [](Scene& t) {
             t.second->object = t.parent;
             return [&t] { t.second->object = t.child; };
         },
         "object 1 own: instance 100002 is not of the object"},
        {"tree list without the ancestor",
         [](Scene& t) {
             // The parent's tree list also holds the child's instances. With the link gone, the
             // first of them, 100002, no longer descends from object 0.
             t.child->parent = nullptr;
             return [&t] { t.child->parent = t.parent; };
         },
         "object 0 tree: instance 100002 is not of the object"},
        {"pending entry the id map does not know",
         [](Scene&) {
             // The list holds a raw pointer, so the mend captures the shared pointer to keep the
             // stray alive until the list has been emptied.
             auto stray = std::make_shared<CLiveInstance>(0.0f, 0.0f, 100050, -1, false);
             PtrArray_AddUnique(&ActivationList, stray.get());
             return [stray] { ActivationList.Reset(); };
         },
         "activation list: instance 100050 is not in the id map"},
        {"chain kind",
         [](Scene& t) {
             t.second->chain_kind = kChainAppended;
             return [&t] { t.second->chain_kind = kChainOrdered; };
         },
         "active chain: instance 100002 is marked as in another chain"},
        {"depth run end",
         [](Scene& t) {
             // The run spans all three instances. Ending it at the second no longer matches the
             // chain, and the text names the run by its first instance.
             t.room->active.runs.begin()->second.last = t.second;
             return [&t] { t.room->active.runs.begin()->second.last = t.third; };
         },
         "active chain: the depth run of instance 100001 is not indexed"},
        {"stale depth run",
         [](Scene& t) {
             // No instance lies at depth 7, so walking the chain does not meet this run; it is
             // found by comparing the index with the chain.
             t.room->active.runs.emplace(7.0f, InstanceChain::DepthRun{t.first, t.first});
             return [&t] { t.room->active.runs.erase(7.0f); };
         },
         "active chain: a depth run is indexed that the chain does not have"},
        {"mark without the list",
         [](Scene& t) {
             t.second->listed = kListedDepthChange;
             return [&t] { t.second->listed = 0; };
         },
         "depth change list: an instance carries the mark but is not listed"},
        {"member without the mark",
         [](Scene& t) {
             DepthChangeList.Add(t.third);
             t.third->listed = 0;
             // The mark goes back before the reset, so the list and its members agree again when
             // it is emptied.
             return [&t] {
                 t.third->listed = kListedDepthChange;
                 DepthChangeList.Reset();
             };
         },
         "depth change list: instance 100003 lacks the mark"},
    };
    // The cases share one scene, so a mend that left something behind would spoil the ones after
    // it. The second check catches that within the case that caused it.
    for (const Breakage& c : cases) {
        SCOPED_TRACE(c.name);
        const std::function<void()> mend = c.breakIt(scene);
        EXPECT_EQ(World_FindInconsistency(), c.fault);
        mend();
        EXPECT_EQ(World_FindInconsistency(), "");
    }
}

#ifndef NDEBUG
using WorldConsistencyDeathTest = WorldConsistencyTest;

TEST_F(WorldConsistencyDeathTest, ADebugStepStopsAfterTheStageThatBrokeAChain) {
    // In this style the child process runs the test again from the start, so the abort and the
    // broken count stay out of the parent process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    React(ev_step, 1, [](CLiveInstance* self, CLiveInstance*) {
        // One of the three instances does this, so the count is raised once, from 3 to 4, while
        // three stay linked.
        if (self->id == 100001) ++Run_Room->active.count;
    });
    Handle(parent, ev_step, 1);
    // Rebuilt after the handler is added, so that the step's event lists take it in.
    ObjectLists_Build();
    // The pattern needs to match just part of the output, so the text may stop short. Naming the
    // begin step shows that the later stages were not reached.
    EXPECT_DEATH(GameStep(), "World structures broken after begin step: active chain: fewer instances linked");
}
#endif

}  // namespace
