// Event dispatch: the handler an instance runs (through the parent chain, and
// for collisions through the other object's ancestors), the event context it
// runs in, the nesting limit, the room-change guard of the three raisers, and
// the per-event object lists with the collision pairs.
#include "WorldTestSupport.h"

#include "code/CompiledGame.h"
#include "code/CompiledGameBinding.h"
#include "world/InstanceLifecycle.h"
#include "world/EventContext.h"
#include "world/EventDispatch.h"
#include "world/ObjectLists.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// What a handler saw when it ran.
struct Visit {
    std::string unit;
    // Ids rather than pointers, with -1 for a null instance, so a visit stays readable after the
    // instance is gone.
    int32_t self;
    int32_t other;
    // The object whose handler was found, which may be an ancestor of the instance's own object.
    int32_t eventObject;
    int32_t eventType;
    int32_t eventNumber;

    // Compares every field, so matching a whole trace also checks the order and number of the
    // handler runs.
    bool operator==(const Visit&) const = default;
};

std::vector<Visit> g_Trace;
int32_t g_DeepestNesting = 0;
// Set by a test: what the side-effect units do to the room.
int32_t g_RoomRequested = kNewRoomNone;
// Taken out by the first UnitRemoveOther that runs, which then resets it to null.
CLiveInstance* g_Removed = nullptr;

int32_t IdOf(const CLiveInstance* instance) { return instance != nullptr ? instance->id : -1; }

void Record(const char* unit, CLiveInstance* self, CLiveInstance* other) {
    // The context is copied now, because nested events change it while they run.
    g_Trace.push_back({unit, IdOf(self), IdOf(other), g_EventContext.object, g_EventContext.type,
                       g_EventContext.number});
}

void UnitA(CLiveInstance* self, CLiveInstance* other) { Record("A", self, other); }
void UnitB(CLiveInstance* self, CLiveInstance* other) { Record("B", self, other); }

// Raises its own event again on its own object: an endless recursion that the
// nesting limit must stop.
void UnitRecurse(CLiveInstance* self, CLiveInstance* other) {
    // Measured before raising again, so the innermost handler that still runs sets the maximum.
    g_DeepestNesting = std::max(g_DeepestNesting, Event_NestingDepth());
    // Type and number come from the current context, so this unit repeats whichever event it is
    // attached to.
    PerformEvent(self, other, self->object_index, g_EventContext.type, g_EventContext.number);
}

void UnitRequestRoom(CLiveInstance* self, CLiveInstance* other) {
    Record("Room", self, other);
    New_Room = g_RoomRequested;
}

// Takes the given instance out of the room's chain while the walk is on it.
void UnitRemoveOther(CLiveInstance* self, CLiveInstance* other) {
    Record("Remove", self, other);
    if (g_Removed != nullptr && Run_Room != nullptr) {
        Run_Room->active.Remove(g_Removed);
        // Cleared so that further instances with this handler do not remove the same one twice.
        g_Removed = nullptr;
    }
}

// Raises the Destroy event of the same instance from inside its handler.
void UnitNested(CLiveInstance* self, CLiveInstance* other) {
    Record("Nested", self, other);
    Event_RunOnInstance(self, other, ev_destroy, 0);
    // The second record shows whether the outer event's context is back once the nested one has
    // returned.
    Record("NestedAfter", self, other);
}

// The values are indices into kUnits and are passed to CCode as code indices, so both must keep
// the same order.
enum Unit : int32_t { kUnitA, kUnitB, kUnitRecurse, kUnitRequestRoom, kUnitRemoveOther, kUnitNested, kUnitCount };

const ScriptTableEntry kUnits[kUnitCount] = {
    {"fwl_Object_test_A", {.event = &UnitA}},
    {"fwl_Object_test_B", {.event = &UnitB}},
    {"fwl_Object_test_Recurse", {.event = &UnitRecurse}},
    {"fwl_Object_test_Room", {.event = &UnitRequestRoom}},
    {"fwl_Object_test_Remove", {.event = &UnitRemoveOther}},
    {"fwl_Object_test_Nested", {.event = &UnitNested}},
};

void FillGame(CompiledGameInfo* out) {
    out->unitCount = kUnitCount;
    out->unitTable = kUnits;
}

// Fixture with one room, its instances and handlers backed by compiled units. Objects come from
// the base class's AddObject, Handle attaches units to them, and Place creates instances in the
// room that Run_Room points to.
class EventDispatch : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // Must happen before any Handle call, since a code unit finds its function through the
        // loaded table.
        ASSERT_TRUE(CompiledGame_Load(&FillGame));
        g_Trace.clear();
        g_DeepestNesting = 0;
        g_RoomRequested = kNewRoomNone;
        g_Removed = nullptr;
        g_EventContext = EventContext{};
        New_Room = kNewRoomNone;
        Run_Room = &room;
    }

    void TearDown() override {
        // The order matters: first the global stops pointing at the fixture's room, then the chain
        // is emptied while its instances still exist, and only then are they destroyed.
        Run_Room = nullptr;
        New_Room = kNewRoomNone;
        g_EventContext = EventContext{};
        room.active = InstanceChain{};  // the chain only links the instances
        instances.clear();
        // Also runs after tests that never built the lists, so freeing must accept empty ones.
        ObjectLists_Free();
        WorldTest::TearDown();
        // Last, because the handlers' code units were created from this game's table.
        CompiledGame_Free();
    }

    // A handler that runs the compiled unit.
    static void Handle(CObjectType* object, int32_t type, int32_t sub, Unit unit) {
        auto* event = new CEvent();
        event->code = new CCode(static_cast<int32_t>(unit), 0);
        // A fatal assertion only leaves this helper, not the calling test, and needs the helper to
        // return void.
        ASSERT_TRUE(event->code->HasCompiledFunction());
        object->SetEvent(type, sub, event);
    }

    // An instance of the object in the room's active chain (join order at equal depth).
    CLiveInstance* Place(int32_t id, int32_t objectIndex, bool persistent = false, bool joinObjectLists = true) {
        // Held by unique_ptr so that the addresses in the chain and in the tests stay valid when
        // the vector grows.
        instances.push_back(std::make_unique<CLiveInstance>(0.0f, 0.0f, id, objectIndex, joinObjectLists));
        CLiveInstance* instance = instances.back().get();
        instance->persistent = persistent ? 1 : 0;
        room.active.Insert(instance);
        return instance;
    }

    // Declared before the instances, so it is destroyed after them; that is why TearDown empties
    // the chain itself.
    CRoom room;
    std::vector<std::unique_ptr<CLiveInstance>> instances;
};

TEST_F(EventDispatch, AChildWithoutAHandlerRunsItsParentsWithTheParentAsEventObject) {
    CObjectType* parent = AddObject(0);
    AddObject(1, 0);
    // A separate step after all objects are added, as a parent may have a higher index than its
    // child and be added later.
    Object_LinkParents();
    Handle(parent, ev_step, 0, kUnitA);
    CLiveInstance* child = Place(100001, 1);
    CLiveInstance* other = Place(100002, 0);

    PerformEvent(child, other, 1, ev_step, 0);

    EXPECT_EQ(g_Trace, (std::vector<Visit>{{"A", 100001, 100002, 0, ev_step, 0}}));
}

TEST_F(EventDispatch, TheEventContextIsRestoredAfterNestedEvents) {
    CObjectType* object = AddObject(3);
    Handle(object, ev_step, 2, kUnitNested);
    Handle(object, ev_destroy, 0, kUnitB);
    CLiveInstance* self = Place(100001, 3);
    // Differs from both events raised below, so a context left over from either would be noticed.
    g_EventContext = EventContext{7, ev_alarm, 4, 2};

    Event_RunOnInstance(self, self, ev_step, 2);

    // Each level returns to its own context: step 2, then destroy 0, then step 2 again, and after
    // the outer call the values set above.
    EXPECT_EQ(g_Trace, (std::vector<Visit>{{"Nested", 100001, 100001, 3, ev_step, 2},
                                           {"B", 100001, 100001, 3, ev_destroy, 0},
                                           {"NestedAfter", 100001, 100001, 3, ev_step, 2}}));
    EXPECT_EQ(g_EventContext.object, 7);
    EXPECT_EQ(g_EventContext.type, ev_alarm);
    EXPECT_EQ(g_EventContext.number, 4);
    EXPECT_EQ(g_EventContext.action, 2);
    EXPECT_EQ(Event_NestingDepth(), 0);
}

TEST_F(EventDispatch, ACollisionWithAChildOfTheHandledObjectRunsThatHandler) {
    // O handles collisions with P; X is a child of P.
    CObjectType* o = AddObject(0);
    AddObject(1);     // P
    AddObject(2, 1);  // X
    Object_LinkParents();
    Handle(o, ev_collision, 1, kUnitA);
    CLiveInstance* self = Place(100001, 0);
    CLiveInstance* x = Place(100002, 2);

    PerformEvent(self, x, 0, ev_collision, 2);

    // The handler was found under number 1, the parent's index, but the context keeps the 2 that
    // was raised.
    EXPECT_EQ(g_Trace, (std::vector<Visit>{{"A", 100001, 100002, 0, ev_collision, 2}}));
}

TEST_F(EventDispatch, AnOwnCollisionHandlerForTheOtherObjectIsPreferredToItsAncestors) {
    CObjectType* o = AddObject(0);
    AddObject(1);
    AddObject(2, 1);
    Object_LinkParents();
    Handle(o, ev_collision, 1, kUnitA);
    Handle(o, ev_collision, 2, kUnitB);
    CLiveInstance* self = Place(100001, 0);

    // The other instance is self, of object 0, so it is the event number 2 that selects the
    // handler, not the other instance's object.
    PerformEvent(self, self, 0, ev_collision, 2);

    ASSERT_EQ(g_Trace.size(), 1u);
    EXPECT_EQ(g_Trace[0].unit, "B");
}

TEST_F(EventDispatch, AnEventWithoutAHandlerDoesNothing) {
    FatalErrorWatch errors;
    AddObject(0);
    CLiveInstance* self = Place(100001, 0);
    PerformEvent(self, self, 0, ev_step, 0);
    PerformEvent(self, self, 42, ev_step, 0);  // no such object
    EXPECT_TRUE(g_Trace.empty());
    EXPECT_FALSE(errors.FatalReported());
    EXPECT_EQ(Event_NestingDepth(), 0);
}

TEST_F(EventDispatch, ThirtyTwoNestedPerformsRunAndTheThirtyThirdIsAFatalError) {
    FatalErrorWatch errors;
    CObjectType* object = AddObject(0);
    Handle(object, ev_other, 10, kUnitRecurse);
    CLiveInstance* self = Place(100001, 0);

    // This call is level 1 and each handler raises one more. The handler at level 32 still runs,
    // and the level 33 it asks for is refused with the error.
    PerformEvent(self, self, 0, ev_other, 10);

    EXPECT_EQ(g_DeepestNesting, kEventNestingLimit);
    EXPECT_EQ(kEventNestingLimit, 32);
    EXPECT_TRUE(errors.FatalReported());
    EXPECT_TRUE(errors.Reported(
        "PerformEvent recursion depth failure - check for infinite loops, check objects for parenting"))
        << errors.console.text;
    EXPECT_EQ(Event_NestingDepth(), 0) << "every level is left again";
}

TEST_F(EventDispatch, AParentCycleEndsInsteadOfWalkingForever) {
    FatalErrorWatch errors;
    // Objects 0 and 1 name each other as parent.
    CObjectType* a = AddObject(0, 1);
    AddObject(1, 0);
    Object_LinkParents();
    Handle(a, ev_step, 0, kUnitA);
    CLiveInstance* self = Place(100001, 1, false, false);

    // The search goes from object 1 to its parent 0 and finds the handler there, before the cycle
    // closes.
    PerformEvent(self, self, 1, ev_step, 0);
    // With no handler to find, the search goes 1, 0 and back to 1, and has to notice that by
    // itself.
    PerformEvent(self, self, 1, ev_alarm, 0);  // found nowhere on the cycle

    EXPECT_EQ(g_Trace, (std::vector<Visit>{{"A", 100001, 100001, 0, ev_step, 0}}));
}

TEST_F(EventDispatch, RunOnInstanceUsesSelfsObjectAndIgnoresANullSelf) {
    CObjectType* first = AddObject(0);
    CObjectType* second = AddObject(1);
    Handle(first, ev_draw, 0, kUnitA);
    Handle(second, ev_draw, 0, kUnitB);
    CLiveInstance* self = Place(100001, 1);
    CLiveInstance* other = Place(100002, 0);

    Event_RunOnInstance(self, other, ev_draw, 0);
    // A null self has no object to look up, so nothing runs even though other is valid and its
    // object has a draw handler.
    Event_RunOnInstance(nullptr, other, ev_draw, 0);

    EXPECT_EQ(g_Trace, (std::vector<Visit>{{"B", 100001, 100002, 1, ev_draw, 0}}));
}

TEST_F(EventDispatch, RunObjectEventRunsTheNamedObjectsHandlerOnSelf) {
    CObjectType* parent = AddObject(0);
    AddObject(1, 0);
    Object_LinkParents();
    Handle(parent, ev_create, 0, kUnitA);
    CLiveInstance* self = Place(100001, 1);

    // Object 0 is named explicitly, so the lookup starts there and not at self's object 1.
    Event_RunObjectEvent(self, self, 0, ev_create, 0);

    EXPECT_EQ(g_Trace, (std::vector<Visit>{{"A", 100001, 100001, 0, ev_create, 0}}));
}

TEST_F(EventDispatch, RunOnAllVisitsActiveInstancesInChainOrderSkippingMarkedAndDeactivated) {
    CObjectType* object = AddObject(0);
    Handle(object, ev_other, 4, kUnitA);
    Place(100001, 0);
    // The marked and the deactivated instance both stay linked in the chain; the walk itself has
    // to skip them.
    Instance_Mark(Place(100002, 0));
    Place(100003, 0)->deactivated = 1;
    Place(100004, 0);

    Event_RunOnAll(ev_other, 4);

    // Self and other are the same instance when an event is raised on all.
    EXPECT_EQ(g_Trace, (std::vector<Visit>{{"A", 100001, 100001, 0, ev_other, 4},
                                           {"A", 100004, 100004, 0, ev_other, 4}}));
}

TEST_F(EventDispatch, RunOnAllTakesTheNextLinkBeforePerforming) {
    CObjectType* remover = AddObject(0);
    CObjectType* plain = AddObject(1);
    Handle(remover, ev_step, 0, kUnitRemoveOther);
    Handle(plain, ev_step, 0, kUnitA);
    CLiveInstance* first = Place(100001, 0);
    Place(100002, 1);
    Place(100003, 1);
    // The first instance's handler takes itself out of the chain: the walk
    // still goes on to the instance that followed it.
    g_Removed = first;

    // The handler unlinks the instance being visited, so a walk that read its next link only
    // afterwards could lose the rest of the chain.
    Event_RunOnAll(ev_step, 0);

    ASSERT_EQ(g_Trace.size(), 3u);
    EXPECT_EQ(g_Trace[0].unit, "Remove");
    EXPECT_EQ(g_Trace[1].self, 100002);
    EXPECT_EQ(g_Trace[2].self, 100003);
}

TEST_F(EventDispatch, ARoomChangeRequestedInAStepHandlerStopsTheRemainingStepHandlers) {
    CObjectType* object = AddObject(0);
    Handle(object, ev_step, 0, kUnitRequestRoom);
    Place(100001, 0);
    Place(100002, 0);
    // Persistent, to show that persistence does not exempt an instance from the stop when the
    // event is a step.
    Place(100003, 0, true);
    g_RoomRequested = 2;

    Event_RunOnAll(ev_step, 0);

    // The first handler sets New_Room to 2, and the check before each further instance then ends
    // the work after one visit.
    EXPECT_EQ(g_Trace, (std::vector<Visit>{{"Room", 100001, 100001, 0, ev_step, 0}}));
    EXPECT_EQ(New_Room, 2);
}

TEST_F(EventDispatch, WhileARoomChangeIsPendingOnlyCreateEventsOfPersistentInstancesRun) {
    CObjectType* object = AddObject(0);
    Handle(object, ev_create, 0, kUnitA);
    Handle(object, ev_step, 0, kUnitB);
    CLiveInstance* persistent = Place(100001, 0, true);
    CLiveInstance* ordinary = Place(100002, 0);
    // Any value other than kNewRoomNone counts as a pending change; here it is set before anything
    // is raised.
    New_Room = 4;

    Event_RunOnInstance(persistent, persistent, ev_create, 0);
    Event_RunObjectEvent(persistent, persistent, 0, ev_create, 0);
    Event_RunOnInstance(persistent, persistent, ev_step, 0);
    Event_RunOnInstance(ordinary, ordinary, ev_create, 0);
    Event_RunObjectEvent(ordinary, ordinary, 0, ev_create, 0);
    // Raising on all instances runs nothing while a change is pending, not even create for the
    // persistent one.
    Event_RunOnAll(ev_create, 0);

    // The two visits come from the first two calls, one through each of the single-instance
    // raisers.
    EXPECT_EQ(g_Trace, (std::vector<Visit>{{"A", 100001, 100001, 0, ev_create, 0},
                                           {"A", 100001, 100001, 0, ev_create, 0}}));
}

TEST_F(EventDispatch, RunOnAllDoesNothingWithoutARoom) {
    CObjectType* object = AddObject(0);
    Handle(object, ev_step, 0, kUnitA);
    Place(100001, 0);
    // Object, handler and instance all remain, so only the missing room can keep the event from
    // running.
    Run_Room = nullptr;
    Event_RunOnAll(ev_step, 0);
    EXPECT_TRUE(g_Trace.empty());
}

// --- Per-event object lists --------------------------------------------------

std::vector<int32_t> Listed(int32_t type, int32_t sub) {
    // Reads one list through all three accessors and checks that they agree, then returns a copy
    // that a later rebuild cannot change.
    std::span<const int32_t> list = ObjectLists_Get(type, sub);
    EXPECT_EQ(static_cast<int32_t>(list.size()), ObjectLists_Count(type, sub));
    // The address is compared for non-empty lists only, since an empty span need not share a
    // pointer with the other accessor.
    if (!list.empty()) {
        EXPECT_EQ(list.data(), ObjectLists_Objects(type, sub));
    }
    // Iterators do not convert to int32_t, so the braces select the range constructor and not a
    // two-element list.
    return {list.begin(), list.end()};
}

using ObjectLists = EventDispatch;

TEST_F(ObjectLists, ObjectsAreListedInIndexOrderForOwnAndInheritedHandlers) {
    // The objects are added as 4, 0, 2, 6, so the ascending result cannot simply be the order of
    // creation.
    CObjectType* parent = AddObject(4);
    AddObject(0, 4);
    CObjectType* other = AddObject(2);
    AddObject(6);  // no handlers
    Object_LinkParents();
    Handle(parent, ev_alarm, 3, kUnitA);
    Handle(other, ev_alarm, 3, kUnitA);
    // Step 16 is still listed, whereas the next test finds step 17 left out.
    Handle(other, ev_step, 16, kUnitA);
    Handle(other, ev_keypress, 128, kUnitA);
    Handle(parent, ev_create, 0, kUnitA);

    ObjectLists_Build();

    EXPECT_EQ(Listed(ev_alarm, 3), (std::vector<int32_t>{0, 2, 4})) << "object 0 only inherits the handler";
    EXPECT_EQ(Listed(ev_create, 0), (std::vector<int32_t>{0, 4}));
    EXPECT_EQ(Listed(ev_step, 16), (std::vector<int32_t>{2}));
    EXPECT_EQ(Listed(ev_keypress, 128), (std::vector<int32_t>{2}));
    EXPECT_TRUE(Listed(ev_alarm, 2).empty());
    EXPECT_TRUE(Listed(ev_destroy, 0).empty());
}

TEST_F(ObjectLists, OnlyTheListedRangesAreFilled) {
    CObjectType* object = AddObject(0);
    // Alarm 12 and draw 0 lie within the listed ranges; the other handlers attached here lie
    // outside them and must leave no entry.
    Handle(object, ev_alarm, 12, kUnitA);
    Handle(object, ev_alarm, 13, kUnitA);
    Handle(object, ev_step, 17, kUnitA);
    Handle(object, ev_keyboard, 129, kUnitA);
    Handle(object, ev_draw, 0, kUnitA);
    Handle(object, ev_draw, 64, kUnitA);
    // Collision handlers feed the collision pairs instead of a per-event list.
    Handle(object, ev_collision, 0, kUnitA);
    Handle(object, ev_trigger, 0, kUnitA);
    Handle(object, ev_other, 300, kUnitA);

    ObjectLists_Build();

    EXPECT_EQ(Listed(ev_alarm, 12), (std::vector<int32_t>{0}));
    EXPECT_TRUE(Listed(ev_alarm, 13).empty());
    EXPECT_TRUE(Listed(ev_step, 17).empty());
    EXPECT_TRUE(Listed(ev_keyboard, 129).empty());
    EXPECT_EQ(Listed(ev_draw, 0), (std::vector<int32_t>{0}));
    EXPECT_TRUE(Listed(ev_draw, 64).empty());
    EXPECT_TRUE(Listed(ev_collision, 0).empty());
    EXPECT_TRUE(Listed(ev_trigger, 0).empty());
    // Outside the table: nothing, and no read outside it.
    EXPECT_TRUE(Listed(ev_other, 300).empty());
    EXPECT_TRUE(Listed(-1, 0).empty());
    // The type count is one past the last valid type.
    EXPECT_TRUE(Listed(kObjectListTypeCount, 0).empty());
    // A sub-event outside the table gives a null pointer, so callers must check the count or the
    // pointer before reading.
    EXPECT_EQ(ObjectLists_Objects(ev_step, -1), nullptr);
}

TEST_F(ObjectLists, ARebuildForgetsHandlersThatWentAway) {
    CObjectType* object = AddObject(0);
    AddObject(1);
    Handle(object, ev_step, 0, kUnitA);
    Handle(object, ev_collision, 1, kUnitA);
    ObjectLists_Build();
    // Confirms that the first build listed the handlers, as the empty results below would
    // otherwise prove nothing.
    ASSERT_EQ(Listed(ev_step, 0), (std::vector<int32_t>{0}));
    ASSERT_EQ(CollisionPairs_Count(), 1);

    object->SetEvent(ev_step, 0, nullptr);
    object->SetEvent(ev_collision, 1, nullptr);
    // The removed handlers have to vanish here, so a build must start from empty lists and not add
    // to the earlier ones.
    ObjectLists_Build();

    EXPECT_TRUE(Listed(ev_step, 0).empty());
    EXPECT_EQ(CollisionPairs_Count(), 0);
}

TEST_F(ObjectLists, CollisionPairsAreKeptOncePerPairAndFollowTheOtherObjectsAncestors) {
    CObjectType* a = AddObject(0);
    CObjectType* b = AddObject(1);
    CObjectType* p = AddObject(2);
    CObjectType* x = AddObject(3, 2);  // a child of p
    AddObject(5);                      // index 4 names no object
    Object_LinkParents();
    Handle(a, ev_collision, 1, kUnitA);  // a with b
    Handle(b, ev_collision, 0, kUnitA);  // b with a: the same pair
    Handle(b, ev_collision, 2, kUnitA);  // b with p, so also with p's child x
    Handle(x, ev_collision, 3, kUnitA);  // x with itself
    Handle(p, ev_collision, 4, kUnitA);  // p (and so x) with the free index

    ObjectLists_Build();

    struct Expected {
        int32_t a, b;
        CObjectType* objectA;
        CObjectType* objectB;
    };
    // Each pair has its lower index first, and pairs are sorted by a, then b. 0 with 1 and 1 with
    // 0 become the single {0, 1}. The handler of b for p gives {1, 2} and, through the child, {1,
    // 3}. The handler of p for index 4 gives {2, 4} and, inherited by x, {3, 4}; both have a null
    // objectB, so users of the pairs must expect null.
    const std::vector<Expected> expected = {
        {0, 1, a, b}, {1, 2, b, p}, {1, 3, b, x}, {2, 4, p, nullptr}, {3, 3, x, x}, {3, 4, x, nullptr}};
    std::span<const CollisionPair> pairs = CollisionPairs_Get();
    ASSERT_EQ(pairs.size(), expected.size());
    // The span and the raw record pointer must refer to the same storage.
    EXPECT_EQ(pairs.data(), CollisionPairs_Records());
    EXPECT_EQ(CollisionPairs_Count(), static_cast<int32_t>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        // Adds the pair's position to the message of any failing check in this pass.
        SCOPED_TRACE(i);
        EXPECT_EQ(pairs[i].a, expected[i].a);
        EXPECT_EQ(pairs[i].b, expected[i].b);
        EXPECT_EQ(pairs[i].objectA, expected[i].objectA);
        EXPECT_EQ(pairs[i].objectB, expected[i].objectB);
    }
}

TEST_F(ObjectLists, FreeEmptiesEveryListAndBuildingAgainWorks) {
    CObjectType* object = AddObject(0);
    Handle(object, ev_mouse, 60, kUnitA);
    // Object 0 colliding with itself makes exactly one pair, which is what the count after the
    // rebuild relies on.
    Handle(object, ev_collision, 0, kUnitA);
    ObjectLists_Build();
    ASSERT_EQ(Listed(ev_mouse, 60), (std::vector<int32_t>{0}));

    ObjectLists_Free();
    EXPECT_TRUE(Listed(ev_mouse, 60).empty());
    EXPECT_EQ(CollisionPairs_Count(), 0);
    // After freeing, the record pointer is null and not left on released storage, so earlier spans
    // must no longer be used.
    EXPECT_EQ(CollisionPairs_Records(), nullptr);

    ObjectLists_Build();
    EXPECT_EQ(Listed(ev_mouse, 60), (std::vector<int32_t>{0}));
    EXPECT_EQ(CollisionPairs_Count(), 1);
}

TEST_F(ObjectLists, ManyObjectsGrowTheListsPastTheirFirstBlocks) {
    // Each of the 23 objects has its own step 1 handler, so one list has to hold them all.
    for (int32_t index = 0; index < 23; ++index) Handle(AddObject(index), ev_step, 1, kUnitA);
    ObjectLists_Build();
    std::vector<int32_t> expected;
    for (int32_t index = 0; index < 23; ++index) expected.push_back(index);
    // Growing must keep the earlier entries and their order: indices 0 to 22, each once.
    EXPECT_EQ(Listed(ev_step, 1), expected);
}

}  // namespace
