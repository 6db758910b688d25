// Instances made, destroyed, changed and copied during play, the queries over
// them, and the pending lists that carry their changes to the step.
#include "LifecycleTestSupport.h"

#include "world/InstanceLifecycle.h"
#include "world/InstanceFunctions.h"
#include "world/internal/WorldConsistency.h"

using namespace lifecycle;

namespace {

using Lines = std::vector<std::string>;
using IdList = std::vector<int32_t>;

// Adds nothing to the base fixture, so each test here works on its room, logging objects and
// trace. The traces spell ids out: the first instance made in a test is kLastContainerId + 1,
// written as 100001, and later ones count up from there.
class InstanceLifecycleTest : public LifecycleTest {};

TEST_F(InstanceLifecycleTest, CreateGivesTheNextIdJoinsEverythingAndRunsCreateInside) {
    CObjectType* parent = LoggingObject(0);
    CObjectType* child = LoggingObject(1, 0, 5);
    // Parents are linked after both objects exist. Without the link the child's instance would not
    // show up in the parent's tree_instances, which is checked at the end.
    Object_LinkParents();
    // Starts as true so that the later EXPECT_FALSE also fails when the Create event never runs.
    bool createdDuringCreate = true;
    React(ev_create, 0, [&](CLiveInstance* self, CLiveInstance* other) {
        EXPECT_EQ(self, other);
        createdDuringCreate = self->created != 0;
    });

    // The deeper instance is made first on purpose: the active chain then has to list the second
    // one before it, which plain creation order would not give.
    CLiveInstance* first = CreateInstance(1, 10, 20);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->id, kLastContainerId + 1);
    EXPECT_EQ(g_LastInstanceId, kLastContainerId + 1);
    EXPECT_FALSE(createdDuringCreate);
    EXPECT_EQ(first->created, 1);
    EXPECT_EQ(first->x, 10.0f);
    EXPECT_EQ(first->depth, 5.0f);
    EXPECT_EQ(Instance_FindById(first->id), first);

    CLiveInstance* second = CreateInstance(0, 0, 0);
    EXPECT_EQ(second->id, kLastContainerId + 2);
    EXPECT_EQ(TakeTrace(), (Lines{"100001 Create", "100002 Create"}));
    EXPECT_EQ(Ids(room->active), (IdList{100002, 100001}));  // depth 0 before depth 5
    EXPECT_EQ(Ids(child->own_instances), (IdList{100001}));
    EXPECT_EQ(Ids(parent->own_instances), (IdList{100002}));
    // own_instances holds an object's direct instances, while tree_instances takes in those of its
    // descendants too. 100001 belongs to object 1, so it is in the parent's tree list but not in
    // its own list.
    EXPECT_EQ(Ids(parent->tree_instances), (IdList{100001, 100002}));
}

TEST_F(InstanceLifecycleTest, CreatingAMissingObjectReportsAndMakesNothing) {
    FatalErrorWatch watch;
    EXPECT_EQ(CreateInstance(7, 0, 0), nullptr);
    EXPECT_TRUE(watch.Reported("Creating instance for non-existing object: 7"));
    EXPECT_FALSE(watch.FatalReported());
    // A refused creation uses up no id, so the next instance that is really made still gets the
    // first one.
    EXPECT_EQ(g_LastInstanceId, kLastContainerId);
    EXPECT_EQ(room->active.count, 0);
    // This entry takes x and y before the object index, the reverse of CreateInstance, and answers
    // -1 where that one returns null.
    EXPECT_EQ(instance_create_direct(0, 0, 7), -1);
}

TEST_F(InstanceLifecycleTest, DestroyRunsOnceMarksAndLeavesTheInstanceFindableUntilTheSweep) {
    CObjectType* object = LoggingObject(0);
    CLiveInstance* instance = CreateInstance(0, 0, 0);
    const int32_t id = instance->id;
    bool existedDuringDestroy = false;
    // The mark is set only after the event: while Destroy runs, the instance must still exist and
    // be counted, so code in the event can refer to it.
    React(ev_destroy, 0, [&](CLiveInstance* self, CLiveInstance*) {
        existedDuringDestroy = InstanceExists(nullptr, nullptr, self->id) && CountInstances(0) == 1;
    });
    TakeTrace();

    // The second call must add neither a second Destroy to the trace nor any other effect, since
    // one instance can be asked to go several times before the sweep.
    DestroyInstance(instance);
    DestroyInstance(instance);
    EXPECT_EQ(TakeTrace(), (Lines{"100001 Destroy"}));
    EXPECT_TRUE(existedDuringDestroy);
    EXPECT_EQ(instance->marked, 1);
    EXPECT_FALSE(InstanceExists(nullptr, nullptr, id));
    EXPECT_EQ(Instance_FindById(id), instance);  // still in the map and the chain
    EXPECT_EQ(room->active.count, 1);

    // The sweep ends the instance's life. The pointer must not be read after this, so the checks
    // below go by the saved id and by the lists.
    Room_SweepMarkedInstances();
    EXPECT_EQ(Instance_FindById(id), nullptr);
    EXPECT_EQ(room->active.count, 0);
    EXPECT_EQ(object->own_instances.Count(), 0);
    EXPECT_EQ(object->tree_instances.Count(), 0);
}

// The sweep skips its walk while no marked instance can be in the active chain;
// one that was marked while deactivated is swept once it is activated.
TEST_F(InstanceLifecycleTest, TheSweepFindsEveryMarkWhereverItWasSet) {
    LoggingObject(0);
    CLiveInstance* stays = CreateInstance(0, 0, 0);
    CLiveInstance* sleeper = CreateInstance(0, 0, 0);
    EXPECT_FALSE(room->active.mayHoldMarked);
    Room_SweepMarkedInstances();
    EXPECT_EQ(room->active.count, 2);

    // Woken, then destroyed while its activation is still pending: it joins
    // the active chain marked.
    Instance_DeactivateObject(nullptr, nullptr, sleeper->id);
    // Deactivating only queues the move; the instance changes chains when the pending lists are
    // applied here.
    UpdateActiveLists();
    ASSERT_EQ(room->deactivated.count, 1);
    Instance_ActivateObject(nullptr, nullptr, sleeper->id);
    DestroyInstance(sleeper);
    // The mark was set while the instance sat in the deactivated chain, so it must not raise
    // mayHoldMarked on the active chain. The sweep has nothing to do there and the instance
    // survives it.
    Room_SweepMarkedInstances();  // the deactivated chain keeps it
    EXPECT_EQ(room->deactivated.count, 1);
    EXPECT_FALSE(room->active.mayHoldMarked);

    UpdateActiveLists();
    ASSERT_EQ(room->active.count, 2);
    // Moving a marked instance into the active chain has to raise the flag, or later sweeps would
    // skip their walk and never delete it.
    EXPECT_TRUE(room->active.mayHoldMarked);
    EXPECT_EQ(World_FindInconsistency(), "");
    Room_SweepMarkedInstances();
    EXPECT_EQ(Ids(room->active), (IdList{stays->id}));
    EXPECT_FALSE(room->active.mayHoldMarked);

    stays->marked = 1;  // set behind the sweep's back: the check names it
    EXPECT_NE(World_FindInconsistency().find("marked but the sweep would skip it"), std::string::npos);
    // The field is already 1 here, yet the call must still raise the chain's flag. An early return
    // for instances already marked would leave the inconsistency in place.
    Instance_Mark(stays);
    EXPECT_EQ(World_FindInconsistency(), "");
}

TEST_F(InstanceLifecycleTest, ChangeTakesTheNewObjectsFieldsAtOnceAndItsListsWhenApplied) {
    CObjectType* a = LoggingObject(0, -1, 0);
    CObjectType* b = LoggingObject(1, -1, 20);
    // These flags replace the object's whole set and leave the visible one out, which is why the
    // changed instance ends with solid and persistent at 1 and visible at 0.
    b->flags = kObjectFlagSolid | kObjectFlagPersistent;
    b->mask_index = 3;
    Object_LinkParents();
    CLiveInstance* changed = CreateInstance(0, 0, 0);
    CLiveInstance* deeper = CreateInstance(0, 0, 0);
    // Assigning depth does not move an instance that is already linked, so it is taken out and
    // inserted again. Depth 10 lies between the old depth 0 and the new depth 20 of the other
    // instance, so applying the change must swap the two.
    deeper->depth = 10;
    room->active.Remove(deeper);
    room->active.Insert(deeper);
    TakeTrace();

    ChangeInstance(changed, 1, false);
    EXPECT_TRUE(TakeTrace().empty());
    EXPECT_EQ(changed->object_index, 1);
    EXPECT_EQ(changed->object, b);
    EXPECT_EQ(changed->depth, 20.0f);
    EXPECT_EQ(changed->solid, 1);
    EXPECT_EQ(changed->visible, 0);
    EXPECT_EQ(changed->persistent, 1);
    EXPECT_EQ(changed->mask_index, 3);
    // Until the change is applied, pending_object remembers the object whose lists still hold the
    // instance, while object already points at the new one. The update needs the old object to
    // unlink it and clears the field afterwards.
    EXPECT_EQ(changed->pending_object, a);
    EXPECT_EQ(Ids(ObjectChangeList), (IdList{changed->id}));
    EXPECT_EQ(Ids(DepthChangeList), (IdList{changed->id}));
    // Counted for its new object through the change list, still for the old one.
    EXPECT_EQ(CountInstances(1), 1);
    EXPECT_EQ(CountInstances(0), 2);

    // Applies the object change and the depth change together. The instance counted under both
    // objects a moment ago now counts for one: it leaves a's lists, joins b's, and moves behind
    // depth 10.
    UpdateActiveLists();
    EXPECT_EQ(changed->pending_object, nullptr);
    EXPECT_EQ(Ids(a->own_instances), (IdList{deeper->id}));
    EXPECT_EQ(Ids(b->own_instances), (IdList{changed->id}));
    EXPECT_EQ(Ids(room->active), (IdList{deeper->id, changed->id}));  // placed by its new depth
    EXPECT_EQ(CountInstances(1), 1);
    EXPECT_EQ(CountInstances(0), 1);
    EXPECT_EQ(ObjectChangeList.Count(), 0);
}

TEST_F(InstanceLifecycleTest, ChangeWithEventsRunsDestroyThenTheNewObjectsCreate) {
    LoggingObject(0);
    LoggingObject(1);
    CLiveInstance* instance = CreateInstance(0, 0, 0);
    TakeTrace();
    std::vector<int32_t> objectsSeen;
    // The reactions are installed after the instance was made, so its first Create is not
    // recorded. Each notes the object the event runs for: Destroy must see the old object 0 and
    // Create the new object 1, so the switch happens between the two events.
    React(ev_create, 0, [&](CLiveInstance* self, CLiveInstance*) { objectsSeen.push_back(g_EventContext.object); });
    React(ev_destroy, 0, [&](CLiveInstance* self, CLiveInstance*) { objectsSeen.push_back(g_EventContext.object); });

    ChangeInstance(instance, 1, true);
    EXPECT_EQ(TakeTrace(), (Lines{"100001 Destroy", "100001 Create"}));
    EXPECT_EQ(objectsSeen, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(instance->destroyed, 0);  // the Destroy of a change is not a destruction

    // Into its own object: nothing at all.
    ChangeInstance(instance, 1, true);
    EXPECT_TRUE(TakeTrace().empty());

    // A destroyed instance is not destroyed again by a change.
    DestroyInstance(instance);
    TakeTrace();
    ChangeInstance(instance, 0, true);
    EXPECT_EQ(TakeTrace(), (Lines{"100001 Create"}));
}

TEST_F(InstanceLifecycleTest, ChangingIntoAMissingObjectReportsAndChangesNothing) {
    LoggingObject(0);
    CLiveInstance* instance = CreateInstance(0, 0, 0);
    FatalErrorWatch watch;
    ChangeInstance(instance, 9, true);
    EXPECT_TRUE(watch.Reported("Asking to change into non-existing object: 9"));
    // Drops the first report so that the checks below judge only the change by position.
    watch.Clear();
    ChangeAtPosition(0, 0, 12, false);
    EXPECT_TRUE(watch.Reported("Asking to change into non-existing object: 12"));
    EXPECT_FALSE(watch.FatalReported());
    EXPECT_EQ(instance->object_index, 0);
    EXPECT_EQ(ObjectChangeList.Count(), 0);
}

// The sweep must not leave the old object's lists pointing at a deleted
// instance whose change was still pending.
// Many marked instances, some of them deactivated during this stage (still in
// the active chain): all go from the active chain, the rest keep their order.
TEST_F(InstanceLifecycleTest, TheSweepDeletesEveryMarkedInstanceAlsoWhenDeactivatedThisStage) {
    LoggingObject(0);
    std::vector<CLiveInstance*> made;
    // All instances share one depth, so the active chain keeps them in creation order, and the ids
    // in kept can be compared with it directly.
    for (int32_t i = 0; i < 300; ++i) made.push_back(CreateInstance(0, static_cast<float>(i), 0));
    IdList kept;
    IdList gone;
    for (int32_t i = 0; i < 300; ++i) {
        if (i % 3 != 0) {
            kept.push_back(made[static_cast<size_t>(i)]->id);
            continue;
        }
        gone.push_back(made[static_cast<size_t>(i)]->id);
        // Of the 100 multiples of 3 that are destroyed, the 50 even ones are deactivated first.
        // For example, 3 is only destroyed, 6 is deactivated and then destroyed, and 4 is kept. No
        // update runs in between, so those 50 are flagged as deactivated while still linked in the
        // active chain.
        if (i % 2 == 0) Instance_DeactivateObject(nullptr, nullptr, made[static_cast<size_t>(i)]->id);
        DestroyInstance(made[static_cast<size_t>(i)]);
    }
    Room_SweepMarkedInstances();
    EXPECT_EQ(Ids(room->active), kept);
    EXPECT_EQ(room->deactivated.count, 0);
    for (int32_t id : gone) EXPECT_EQ(Instance_FindById(id), nullptr) << id;
    EXPECT_EQ(World_FindInconsistency(), "");
    // Applying the pending lists after the sweep must change nothing. A leftover entry for one of
    // the 50 deactivated instances would point at a deleted instance here.
    UpdateActiveLists();
    EXPECT_EQ(Ids(room->active), kept);
    EXPECT_EQ(room->deactivated.count, 0);
    EXPECT_EQ(World_FindInconsistency(), "");
}

TEST_F(InstanceLifecycleTest, SweepingAnInstanceWithAPendingChangeClearsItFromEveryList) {
    CObjectType* a = LoggingObject(0);
    CObjectType* b = LoggingObject(1);
    CLiveInstance* doomed = CreateInstance(0, 0, 0);
    CLiveInstance* kept = CreateInstance(0, 0, 0);
    // The change is left pending, so a's lists still hold the instance although its object is
    // already b. A sweep that unlinked it only from its current object would leave a dangling
    // pointer in a's lists.
    ChangeInstance(doomed, 1, false);
    Instance_DeactivateObject(doomed, nullptr, kInstanceSelf);
    // By now the instance is marked with both an object change and a deactivation still waiting.
    // The sweep has to clear all of these before it deletes the instance.
    DestroyInstance(doomed);

    Room_SweepMarkedInstances();
    EXPECT_EQ(Ids(a->own_instances), (IdList{kept->id}));
    EXPECT_EQ(Ids(a->tree_instances), (IdList{kept->id}));
    EXPECT_EQ(b->own_instances.Count(), 0);
    EXPECT_EQ(ObjectChangeList.Count(), 0);
    EXPECT_EQ(DepthChangeList.Count(), 0);
    EXPECT_EQ(ActivationList.Count(), 0);
    // The update would follow any pointer left in the pending lists, so it also shows that the
    // sweep emptied them.
    UpdateActiveLists();
    EXPECT_EQ(Ids(room->active), (IdList{kept->id}));
}

// An instance waiting in the deactivated chain is in no object list: its
// object change must not put it there (activation adds it later, once).
TEST_F(InstanceLifecycleTest, AChangeOfAnInstanceInTheDeactivatedChainJoinsNoListUntilItIsActivated) {
    CObjectType* a = LoggingObject(0);
    CObjectType* b = LoggingObject(1, -1, 3);
    CLiveInstance* asleep = CreateInstance(0, 0, 0);
    CLiveInstance* waking = CreateInstance(0, 0, 0);
    CLiveInstance* awake = CreateInstance(0, 0, 0);
    Instance_DeactivateObject(nullptr, nullptr, asleep->id);
    Instance_DeactivateObject(nullptr, nullptr, waking->id);
    UpdateActiveLists();
    // This one is flagged active again but has not left the deactivated chain. Together with
    // asleep it covers both states in which a change can meet an instance of that chain.
    Instance_ActivateObject(nullptr, nullptr, waking->id);  // still in the deactivated chain

    for (CLiveInstance* instance : {asleep, waking}) ChangeInstance(instance, 1, false);
    UpdateActiveLists();
    EXPECT_EQ(Ids(a->own_instances), (IdList{awake->id}));
    // Waking has both a pending change and a pending activation, and must end up in b's list
    // exactly once, not once for each. In the active chain it follows awake because b's depth 3 is
    // greater than 0.
    EXPECT_EQ(Ids(b->own_instances), (IdList{waking->id}));
    EXPECT_EQ(Ids(room->active), (IdList{awake->id, waking->id}));
    EXPECT_EQ(Ids(room->deactivated), (IdList{asleep->id}));
    EXPECT_EQ(room->active.count, 2);
    EXPECT_EQ(room->deactivated.count, 1);

    Instance_ActivateAll();
    UpdateActiveLists();
    // Activation uses the object the instance has now, so asleep joins b and not the object it was
    // deactivated under. It comes after waking because it joined later.
    EXPECT_EQ(Ids(b->own_instances), (IdList{waking->id, asleep->id}));
    EXPECT_EQ(room->deactivated.count, 0);
}

TEST_F(InstanceLifecycleTest, CopyTakesEverythingButTheIdAndRunsCreateWhenAsked) {
    CObjectType* object = LoggingObject(0);
    CLiveInstance* original = CreateInstance(0, 30, 40);
    TaggedValue_SetReal(&original->slots[0], 7.5);
    original->SetAlarm(3, 12);
    // Set directly, so the original stays linked at depth 0 while its value reads -4. The copies
    // take over the -4 and wait in DepthChangeList until the update places them.
    original->depth = -4;
    TakeTrace();

    const int32_t withCreate = CopyInstance(original, true);
    const int32_t without = CopyInstance(original, false);
    EXPECT_EQ(withCreate, 100002);
    EXPECT_EQ(without, 100003);
    EXPECT_EQ(TakeTrace(), (Lines{"100002 Create"}));
    CLiveInstance* copy = Instance_FindById(withCreate);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->created, 1);
    // The created mark is not taken from the original, which has it set. It tells whether the copy
    // itself has had its Create event, so it stays 0 when that event is not asked for.
    EXPECT_EQ(Instance_FindById(without)->created, 0);
    EXPECT_EQ(copy->x, 30.0f);
    EXPECT_EQ(copy->y, 40.0f);
    EXPECT_EQ(copy->slots[0].real, 7.5);
    EXPECT_EQ(copy->GetAlarm(3), 12);
    EXPECT_EQ(Ids(object->own_instances), (IdList{100001, 100002, 100003}));
    EXPECT_EQ(Ids(DepthChangeList), (IdList{100002, 100003}));
    UpdateActiveLists();
    // The copies are placed by their depth; the original keeps the place of depth 0.
    EXPECT_EQ(Ids(room->active), (IdList{100002, 100003, 100001}));
}

TEST_F(InstanceLifecycleTest, PositionBuiltInsActOnEveryInstanceHoldingThePoint) {
    WearingTheSquare(LoggingObject(0));
    WearingTheSquare(LoggingObject(1));
    CLiveInstance* hit = CreateInstance(0, 0, 0);
    CLiveInstance* alsoHit = CreateInstance(0, 5, 5);
    CLiveInstance* missed = CreateInstance(0, 50, 50);
    DestroyInstance(alsoHit);
    TakeTrace();

    // The point is 7.9 from the corner of hit and 2.9 from that of alsoHit, so both hold it, while
    // the instance at 50 is far away. Of the two, only hit has not been destroyed yet.
    DestroyAtPosition(7.9f, 7.9f);
    EXPECT_EQ(TakeTrace(), (Lines{"100001 Destroy"}));  // the destroyed one is not destroyed again
    EXPECT_EQ(hit->marked, 1);
    EXPECT_EQ(missed->marked, 0);

    // Measured from the instance at (50, 50) this is the point (5, 9.5), inside its square and
    // outside the two near the origin. The last argument asks for the events, hence Destroy and
    // then Create.
    ChangeAtPosition(55, 59.5f, 1, true);
    EXPECT_EQ(TakeTrace(), (Lines{"100003 Destroy", "100003 Create"}));
    EXPECT_EQ(missed->object_index, 1);
}

TEST_F(InstanceLifecycleTest, ExistsFollowsItsTableOfValues) {
    CObjectType* parent = LoggingObject(0);
    LoggingObject(1, 0);
    LoggingObject(2);
    Object_LinkParents();
    CLiveInstance* self = CreateInstance(1, 0, 0);
    CLiveInstance* other = CreateInstance(2, 0, 0);
    CLiveInstance* dead = CreateInstance(2, 0, 0);
    // Marks the instance without running its Destroy event. The mark alone must be enough for it
    // to stop existing.
    Instance_Mark(dead);
    (void)parent;

    struct Case {
        int32_t value;
        bool expected;
    };
    // Object 0 has no instance of its own and exists only through self, whose object 1 is its
    // child. Object 2 exists through other even though its second instance is marked. Object 3 was
    // never made, and no instance has the id 100999.
    const Case cases[] = {
        {kInstanceNoone, false}, {kInstanceAll, true},   {kInstanceOther, true}, {kInstanceSelf, true},
        {-5, false},             {self->id, true},       {dead->id, false},      {100999, false},
        {0, true},               {1, true},              {2, true},              {3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(InstanceExists(self, other, c.value), c.expected);
    }
    EXPECT_FALSE(InstanceExists(nullptr, nullptr, kInstanceSelf));
    EXPECT_FALSE(InstanceExists(self, nullptr, kInstanceOther));

    // The flag counts at once, with no update in between. Object 2 is now without a living
    // instance, as its other one is marked.
    other->deactivated = 1;
    EXPECT_FALSE(InstanceExists(self, other, kInstanceOther));
    EXPECT_FALSE(InstanceExists(self, other, 2));
    // This leaves nothing alive, so even the value for all instances, and the parent object
    // reached through its child, must answer false.
    Instance_Mark(self);
    EXPECT_FALSE(InstanceExists(self, other, kInstanceAll));
    EXPECT_FALSE(instance_exists_direct(self, other, 0));
}

TEST_F(InstanceLifecycleTest, CountAndFindWalkAliveInstancesInOrder) {
    LoggingObject(0, -1, 10);
    LoggingObject(1, 0, -10);
    LoggingObject(2);
    Object_LinkParents();
    std::vector<CLiveInstance*> made;
    for (int32_t i = 0; i < 5; ++i) made.push_back(CreateInstance(0, 0, 0));
    CLiveInstance* shallow = CreateInstance(1, 0, 0);
    CLiveInstance* marked = CreateInstance(0, 0, 0);
    Instance_Mark(marked);

    // Seven instances were made and one is marked, which leaves six alive.
    EXPECT_EQ(CountInstances(kInstanceAll), 6);
    EXPECT_EQ(CountInstances(0), 6);  // descendants too
    EXPECT_EQ(CountInstances(1), 1);
    EXPECT_EQ(CountInstances(2), 0);
    EXPECT_EQ(CountInstances(9), 0);
    EXPECT_EQ(CountInstances(made[2]->id), 1);
    EXPECT_EQ(CountInstances(marked->id), 0);
    EXPECT_EQ(CountInstances(-5), 0);

    EXPECT_EQ(FindInstance(kInstanceAll, 0), shallow->id);  // lowest depth first
    EXPECT_EQ(FindInstance(kInstanceAll, 6), kInstanceNoone);
    EXPECT_EQ(FindInstance(0, 4), made[4]->id);
    // A search by object goes through the instances in creation order and not by depth: the
    // child's instance, made after the five, is at index 5 here but at index 0 among all
    // instances.
    EXPECT_EQ(FindInstance(0, 5), shallow->id);
    EXPECT_EQ(FindInstance(0, 6), kInstanceNoone);
    shallow->deactivated = 1;
    EXPECT_EQ(FindInstance(0, 5), kInstanceNoone);  // five alive instances: index 5 is none
    // An id acts as a list of one instance: index 0 finds it and any further index finds none.
    EXPECT_EQ(FindInstance(made[1]->id, 0), made[1]->id);
    EXPECT_EQ(FindInstance(made[1]->id, 1), kInstanceNoone);
    EXPECT_EQ(FindInstance(0, -1), kInstanceNoone);
    EXPECT_EQ(FindInstance(-2, 0), kInstanceNoone);
    EXPECT_EQ(FindInstance(9, 0), kInstanceNoone);
}

}  // namespace

namespace {

// The function table is shared by the whole process, so the fixture empties it before registering
// the rows and again afterwards. Tests in other fixtures then do not meet these rows.
class InstanceBuiltinsTest : public LifecycleTest {
protected:
    void SetUp() override {
        LifecycleTest::SetUp();
        Code_Function_FreeTable();  // rows another test left behind
        InitMotionFunctions();
    }
    void TearDown() override {
        Code_Function_FreeTable();
        LifecycleTest::TearDown();
    }
};

// Compares the table row by row, so a function added, removed or moved fails from that row on. A
// new function needs its row in the list below at the same position.
TEST_F(InstanceBuiltinsTest, TheFamilyRegistersItsRowsInTheirFixedOrder) {
    struct Row {
        const char* name;
        int32_t argCount;
    };
    const Row expected[] = {
        {"move_random", 2}, {"place_free", 2}, {"place_empty", 2}, {"place_meeting", 3}, {"place_snapped", 2},
        {"move_snap", 2}, {"move_towards_point", 3}, {"move_contact", 1}, {"move_contact_solid", 2},
        {"move_contact_all", 2}, {"move_outside_solid", 2}, {"move_outside_all", 2}, {"move_bounce", 1},
        {"move_bounce_solid", 1}, {"move_bounce_all", 1}, {"move_wrap", 3}, {"motion_set", 2}, {"motion_add", 2},
        {"distance_to_point", 2}, {"distance_to_object", 1}, {"path_start", 4}, {"path_end", 0},
        {"mp_linear_step", 4}, {"mp_linear_path", 5}, {"mp_linear_step_object", 4}, {"mp_linear_path_object", 5},
        {"mp_potential_settings", 4}, {"mp_potential_step", 4}, {"mp_potential_path", 6},
        {"mp_potential_step_object", 4}, {"mp_potential_path_object", 6},
        {"mp_grid_create", 6}, {"mp_grid_destroy", 1}, {"mp_grid_clear_all", 1}, {"mp_grid_clear_cell", 3},
        {"mp_grid_clear_rectangle", 5}, {"mp_grid_add_cell", 3}, {"mp_grid_get_cell", 3},
        {"mp_grid_add_rectangle", 5}, {"mp_grid_add_instances", 3}, {"mp_grid_path", 7}, {"mp_grid_draw", 1},
        {"mp_grid_to_ds_grid", 2},
        {"collision_point", 5}, {"collision_rectangle", 7}, {"collision_circle", 6}, {"collision_ellipse", 7},
        {"collision_line", 7}, {"instance_position", 3}, {"instance_nearest", 3}, {"instance_furthest", 3},
        {"instance_place", 3}, {"position_empty", 2}, {"position_meeting", 3},
        {"instance_find", 2}, {"instance_exists", 1}, {"instance_number", 1}, {"instance_create", 3},
        {"instance_copy", 1}, {"instance_change", 2}, {"instance_destroy", 0}, {"instance_sprite", 1},
        {"position_destroy", 2}, {"position_change", 4}, {"instance_deactivate_all", 1},
        {"instance_deactivate_object", 1}, {"instance_deactivate_region", 6}, {"instance_activate_all", 0},
        {"instance_activate_object", 1}, {"instance_activate_region", 5},
        {"room_goto", 1}, {"room_goto_previous", 0}, {"room_goto_next", 0}, {"room_previous", 1}, {"room_next", 1},
        {"room_restart", 0}, {"game_end", 0}, {"game_restart", 0}, {"game_save", 1}, {"game_load", 1},
        {"game_save_buffer", 1}, {"game_load_buffer", 1}, {"transition_define", 2}, {"transition_exists", 1},
        {"sleep", 1},
        {"point_in_rectangle", 6}, {"point_in_triangle", 8}, {"point_in_circle", 5}, {"rectangle_in_rectangle", 8},
        {"rectangle_in_triangle", 10}, {"rectangle_in_circle", 7},
    };
    // The counts must match before the loop starts, because it runs over the registered rows and
    // would read past the end of expected if there were more of them.
    ASSERT_EQ(Code_Function_Count(), static_cast<int32_t>(std::size(expected)));
    for (int32_t row = 0; row < Code_Function_Count(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_STREQ(Code_Function_Row(row)->name, expected[row].name);
        EXPECT_EQ(Code_Function_Row(row)->argCount, expected[row].argCount);
    }
}

TEST_F(InstanceBuiltinsTest, InstanceCreateRefusesStringsAndMissingObjects) {
    LoggingObject(0);
    {
        FatalErrorWatch watch;
        CTaggedValue wall{};
        TaggedValue_SetString(&wall, "wall");
        // The string stands in the place of the object index. The call must answer -1 and report a
        // non-fatal error, not turn the text into a number.
        const CTaggedValue result = CallBuiltin("instance_create", nullptr, nullptr, {Real(0), Real(0), wall});
        EXPECT_EQ(result.real, -1.0);
        EXPECT_TRUE(watch.Reported("instance_create( ) error: Illegal type"));
        EXPECT_FALSE(watch.FatalReported());
    }
    {
        FatalErrorWatch watch;
        const CTaggedValue result = CallBuiltin("instance_create", nullptr, nullptr, {Real(0), Real(0), Real(5)});
        EXPECT_EQ(result.real, -1.0);
        EXPECT_TRUE(watch.Reported("Creating instance for non-existing object: 5"));
    }
    EXPECT_EQ(room->active.count, 0);
    // The fraction of x is kept, while 0.9 becomes object 0; rounding would ask for the missing
    // object 1. The id is still the first one, as the two refused calls used up none.
    const CTaggedValue made = CallBuiltin("instance_create", nullptr, nullptr, {Real(12.5), Real(3), Real(0.9)});
    EXPECT_EQ(made.real, 100001.0);  // the object index is truncated
    EXPECT_EQ(Instance_FindById(100001)->x, 12.5f);
    EXPECT_EQ(TakeTrace(), (Lines{"100001 Create"}));
}

TEST_F(InstanceBuiltinsTest, TheInstanceBuiltInsActOnSelfAndConvertTheirArguments) {
    WearingTheSquare(LoggingObject(0));
    WearingTheSquare(LoggingObject(1));
    CLiveInstance* self = CreateInstance(0, 0, 0);
    CLiveInstance* other = CreateInstance(1, 0, 0);
    TakeTrace();

    EXPECT_EQ(CallBuiltin("instance_number", self, nullptr, {Real(-1)}).real, 1.0);
    // There is no other instance in this call, so the value for it matches nothing and the count
    // is 0.
    EXPECT_EQ(CallBuiltin("instance_number", self, nullptr, {Real(-2)}).real, 0.0);
    EXPECT_EQ(CallBuiltin("instance_number", self, other, {Real(0.6)}).real, 1.0);  // nearest: object 1
    // Both arguments are truncated here, unlike the object in instance_number: 1.9 gives object 1
    // and 0.7 gives index 0. Rounding would look for object 2, which does not exist.
    EXPECT_EQ(CallBuiltin("instance_find", self, other, {Real(1.9), Real(0.7)}).real, other->id);
    EXPECT_EQ(CallBuiltin("instance_exists", self, other, {Real(-3)}).real, 1.0);

    // The argument is a yes or no given as a number, and 0.5 already counts as yes, so the copy
    // runs its Create. In the change below, 0.4 counts as no.
    const CTaggedValue copy = CallBuiltin("instance_copy", self, other, {Real(0.5)});
    EXPECT_EQ(copy.real, 100003.0);
    CallBuiltin("instance_change", self, other, {Real(1.7), Real(0.4)});
    EXPECT_EQ(self->object_index, 1);
    EXPECT_EQ(TakeTrace(), (Lines{"100003 Create"}));  // the change ran no events

    CallBuiltin("instance_deactivate_object", self, other, {Real(-2)});
    EXPECT_EQ(other->deactivated, 1);
    CallBuiltin("instance_activate_object", self, other, {Real(-2)});
    EXPECT_EQ(other->deactivated, 0);
    CallBuiltin("instance_destroy", self, other);
    EXPECT_EQ(self->marked, 1);
    EXPECT_EQ(TakeTrace(), (Lines{"100001 Destroy"}));
    // All three instances stand at the origin and hold this point. Self is already destroyed and
    // is passed over; other and the copy each run Destroy once.
    CallBuiltin("position_destroy", nullptr, nullptr, {Real(2), Real(2)});
    EXPECT_EQ(TakeTrace(), (Lines{"100002 Destroy", "100003 Destroy"}));
}

}  // namespace
