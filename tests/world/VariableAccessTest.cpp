/*
 * Checks how script variables are read and written: on a given instance, by instance id, through a
 * target number that may name an object, an instance or a special group, and as globals with
 * declared flags. The fixture rebuilds the process-wide state these calls share, such as the
 * built-in table, the object map, the pending lists and the current room, before each test and
 * tears it down after. Tests place instances in the fixture's room, make a call, then check both
 * its answer and its side effects: stored values, the not-found flag, the error text and the exit
 * count.
 */
#include "world/InstanceLifecycle.h"
#include "world/VariableAccess.h"

#include "code/BuiltinVariableTable.h"
#include "code/ErrorState.h"
#include "code/VariableList.h"
#include "code/VariableNames.h"
#include "core/MemoryManager.h"
#include "core/ValueTestSupport.h"
#include "ds/Buffer.h"
#include "gtest/gtest.h"
#include "world/BuiltinVariables.h"
#include "world/GameQuit.h"
#include "world/LiveInstance.h"
#include "world/ObjectType.h"
#include "world/PendingLists.h"
#include "world/Room.h"

#include <string>
#include <vector>

namespace {

// Slots given to instances made while g_InstanceSlotCount holds this value. Valid indexes run from
// 0 to 3, so kSlots itself serves as the first index out of range.
constexpr int32_t kSlots = 4;

// A room with instances of a small object tree: object 2 is the parent of
// object 3; every instance lives in the id map and in a room chain.
class VariableAccessTest : public ::testing::Test {
protected:
    // The built-in rows must be registered before the two lookups at the end, because
    // Variable_BuiltInFind answers -1 for a name without a row. A failed ASSERT here makes gtest
    // skip the test body, so no test runs with a bad id.
    void SetUp() override {
        Code_Error_ResetState();
        Code_ShowErrorDialogs = false;
        Code_Variable_ResetForTests();
        Variable_BuiltIn_RegisterAll();
        Variable_InitGlobals();
        Object_InitMap();
        ResetPendingLists();
        // Has to be set before a test makes instances: whether an instance stores its variables in
        // slots or in a list depends on this count at creation.
        g_InstanceSlotCount = kSlots;
        Run_Room = &m_room;
        Variable_InstanceNotFound = 0;
        m_idX = Variable_BuiltInFind("x");
        m_idId = Variable_BuiltInFind("id");
        ASSERT_GE(m_idX, 0);
        ASSERT_GE(m_idId, 0);
    }

    // Run_Room is cleared because m_room is a member and dies with the fixture. The pending lists
    // are emptied before the instances are deleted, so they never hold pointers to freed
    // instances.
    void TearDown() override {
        Run_Room = nullptr;
        New_Room = kNewRoomNone;
        Game_ClearQuitRequest();
        ResetPendingLists();
        DeleteAllInstances();
        Object_FreeAll();
        Variable_Shutdown();
        Code_Variable_ResetForTests();
        g_InstanceSlotCount = 0;
        Code_Error_ResetState();
    }

    // Used at both ends of a test: the lists are global and hold plain instance pointers, which
    // must not pass from one test to the next.
    static void ResetPendingLists() {
        ObjectChangeList.Reset();
        DepthChangeList.Reset();
        ActivationList.Reset();
    }

    // All objects are inserted before the parent is set and linked, so that both ends of the link
    // exist. Object 7 stays outside the tree and serves as the unrelated object. Tests that
    // address targets by object index call this before MakeInstance.
    static void MakeObjects() {
        for (int32_t index : {2, 3, 7}) Object_Insert(new CObjectType(index));
        Object_FindByIndex(3)->parent_index = 2;
        Object_LinkParents();
    }

    // An instance at depth `depth`, alive unless told otherwise.
    CLiveInstance* MakeInstance(int32_t id, int32_t objectIndex, float depth = 0, bool deactivated = false) {
        auto* instance = new CLiveInstance(0, 0, id, objectIndex, true);
        // Set before the instance joins the active chain, which is walked in depth order.
        instance->depth = depth;
        // Deactivated instances enter the id map too; only the chain they join and their flag
        // differ.
        InstanceMap_Insert(id, instance);
        if (deactivated) {
            instance->deactivated = 1;
            m_room.deactivated.Append(instance);
        } else {
            m_room.active.Insert(instance);
        }
        return instance;
    }

    // Reads whichever variable id it is given, not just x. It uses EXPECT because gtest's ASSERT
    // macros need a void function; after a failed read it still returns, and the caller's
    // comparison then runs on whatever the value holds.
    static double ReadX(int32_t target, int32_t id) {
        ScopedValue out;
        EXPECT_TRUE(Variable_GetOnTarget(target, id, kNoIndex, out.get()));
        return out->real;
    }

    CRoom m_room;
    int32_t m_idX = -1;
    int32_t m_idId = -1;
    // Counts the exits a fatal error asks for, so a test can continue past the error and check the
    // number.
    ScopedExitHook m_exitHook;
};

TEST_F(VariableAccessTest, OnInstanceBuiltInIdsUseTheRowsAndReadOnlyRowsRefuseWrites) {
    CLiveInstance* instance = MakeInstance(100001, 0);
    ScopedValue value(42.0);
    EXPECT_TRUE(Variable_SetOnInstance(instance, m_idX, kNoIndex, value.get()));
    EXPECT_EQ(instance->x, 42.0f);

    ScopedValue out;
    EXPECT_TRUE(Variable_GetOnInstance(instance, m_idX, kNoIndex, out.get()));
    EXPECT_EQ(out->real, 42.0);

    ScopedValue newId(5.0);
    // A refused write is reported as false and leaves the old id in place.
    EXPECT_FALSE(Variable_SetOnInstance(instance, m_idId, kNoIndex, newId.get()));
    EXPECT_EQ(instance->id, 100001);
}

TEST_F(VariableAccessTest, BuiltInIdsWithoutARowFailInsteadOfCallingNothing) {
    CLiveInstance* instance = MakeInstance(100001, 0);
    ScopedValue out;
    ScopedValue value(1.0);
    // The count is the first index past the registered rows, and -1 is what a failed name lookup
    // returns, so passing such a result straight on must fail cleanly.
    for (int32_t id : {Variable_BuiltInCount(), 499, 9999, -1}) {
        EXPECT_FALSE(Variable_GetOnInstance(instance, id, kNoIndex, out.get())) << id;
        EXPECT_FALSE(Variable_SetOnInstance(instance, id, kNoIndex, value.get())) << id;
    }
}

TEST_F(VariableAccessTest, ListIdsUseTheInstanceListAndAreIgnoredWithoutOne) {
    const int32_t id = Code_Variable_Add("speedBonus");
    ScopedValue value(7.5);
    ScopedValue out;

    CLiveInstance* withSlots = MakeInstance(100001, 0);
    ASSERT_EQ(withSlots->variables, nullptr);
    // An instance with slots has no list, so the write is dropped yet still answers true; only the
    // failed read below shows that nothing was stored.
    EXPECT_TRUE(Variable_SetOnInstance(withSlots, id, kNoIndex, value.get()));
    EXPECT_FALSE(Variable_GetOnInstance(withSlots, id, kNoIndex, out.get()));

    // The count is zero just while the second instance is made. Restoring it afterwards does not
    // turn that instance into one with slots.
    g_InstanceSlotCount = 0;
    CLiveInstance* withList = MakeInstance(100002, 0);
    g_InstanceSlotCount = kSlots;
    EXPECT_EQ(withList->variables, nullptr);  // made at the first write
    EXPECT_TRUE(Variable_SetOnInstance(withList, id, kNoIndex, value.get()));
    ASSERT_NE(withList->variables, nullptr);
    EXPECT_TRUE(Variable_GetOnInstance(withList, id, kNoIndex, out.get()));
    EXPECT_EQ(out->real, 7.5);
}

TEST_F(VariableAccessTest, ByInstanceIdMissingOrMarkedInstancesSetTheNotFoundFlag) {
    CLiveInstance* instance = MakeInstance(100001, 0);
    instance->x = 3;
    ScopedValue out;
    EXPECT_TRUE(Variable_GetByInstanceId(100001, m_idX, kNoIndex, out.get()));
    EXPECT_EQ(out->real, 3.0);
    EXPECT_EQ(Variable_InstanceNotFound, 0);

    EXPECT_FALSE(Variable_GetByInstanceId(100099, m_idX, kNoIndex, out.get()));
    EXPECT_EQ(Variable_InstanceNotFound, 1);

    // Reset by hand so that the next 1 must come from the marked instance and not from the missing
    // id above.
    Variable_InstanceNotFound = 0;
    Instance_Mark(instance);
    EXPECT_FALSE(Variable_GetByInstanceId(100001, m_idX, kNoIndex, out.get()));
    EXPECT_EQ(Variable_InstanceNotFound, 1);
}

TEST_F(VariableAccessTest, GetOnTargetFailsAndSetsTheFlagForTargetsWithoutAnAliveInstance) {
    MakeObjects();
    ScopedValue out;
    // -4 (noone), -3 in a room with no alive instance, an unknown object, an
    // object whose only instance is deactivated.
    MakeInstance(100001, 7, 0, /*deactivated=*/true);
    // Object 2's only instance is marked, which also leaves -3 with nothing: one instance is
    // deactivated and the other is marked.
    Instance_Mark(MakeInstance(100002, 2));
    for (int32_t target : {-4, -1, -3, 55, 7, 2}) {
        // Cleared for each target, so a 1 left by the previous one cannot hide a read that fails
        // without setting the flag.
        Variable_InstanceNotFound = 0;
        EXPECT_FALSE(Variable_GetOnTarget(target, m_idX, kNoIndex, out.get())) << target;
        EXPECT_EQ(Variable_InstanceNotFound, 1) << target;
    }
}

TEST_F(VariableAccessTest, GetOnTargetReadsTheFirstAliveInstanceAndClearsTheFlag) {
    MakeObjects();
    // The chain runs from low depth to high: -5 is marked and skipped, 0 comes next with x = 3,
    // and 5 with x = 1 is last. Reading -3 therefore gives 3, although the instance at depth 5 was
    // made first.
    MakeInstance(100001, 3, /*depth=*/5)->x = 1;
    Instance_Mark(MakeInstance(100002, 2, /*depth=*/-5));
    MakeInstance(100003, 7, /*depth=*/0)->x = 3;

    // Starts at 1 so that the successful read can be seen to clear it.
    Variable_InstanceNotFound = 1;
    // -3: the active chain in depth order; the marked instance is skipped.
    EXPECT_EQ(ReadX(-3, m_idX), 3.0);
    EXPECT_EQ(Variable_InstanceNotFound, 0);
    // Object 2 reaches its child's instance through its own-and-descendants list.
    EXPECT_EQ(ReadX(2, m_idX), 1.0);
    EXPECT_EQ(ReadX(100003, m_idX), 3.0);
}

TEST_F(VariableAccessTest, GetOnTargetFallsBackToPendingObjectChangesThenActivations) {
    MakeObjects();
    // Instances of another object that are on their way to object 7.
    CLiveInstance* activating = MakeInstance(100001, 2);
    // Changing the field alone leaves the instance out of object 7's own list, so a read of object
    // 7 can reach it just through a pending list.
    activating->object_index = 7;
    activating->x = 20;
    PtrArray_AddUnique(&ActivationList, activating);
    EXPECT_EQ(ReadX(7, m_idX), 20.0);

    CLiveInstance* changing = MakeInstance(100002, 2);
    changing->object_index = 7;
    changing->x = 10;
    // The activating instance stays in its list, so reading 10 instead of 20 shows that object
    // changes are searched first.
    PtrArray_AddUnique(&ObjectChangeList, changing);
    EXPECT_EQ(ReadX(7, m_idX), 10.0);

    // A pending instance of another object is never taken.
    ScopedValue out;
    // Object 3 has no instance of its own, and both pending ones carry index 7, so neither
    // fallback matches.
    EXPECT_FALSE(Variable_GetOnTarget(3, m_idX, kNoIndex, out.get()));
}

TEST_F(VariableAccessTest, SlotReadsChooseTheSameInstanceButLeaveTheFlagAlone) {
    MakeObjects();
    CLiveInstance* instance = MakeInstance(100001, 3);
    instance->slots[2] = TaggedValue_Real(9.0);
    ScopedValue out;
    // Target 2 has no direct instance; the value comes from the instance of its child, object 3.
    EXPECT_TRUE(Variable_GetSlotOnTarget(2, 2, kNoIndex, out.get()));
    EXPECT_EQ(out->real, 9.0);
    EXPECT_TRUE(Variable_GetSlotOnTarget(-3, 2, kNoIndex, out.get()));
    EXPECT_TRUE(Variable_GetSlotByInstanceId(100001, 2, kNoIndex, out.get()));
    EXPECT_EQ(out->real, 9.0);

    // Unlike the variable reads, the three failing slot reads below must leave this at 0.
    Variable_InstanceNotFound = 0;
    EXPECT_FALSE(Variable_GetSlotOnTarget(-4, 2, kNoIndex, out.get()));
    EXPECT_FALSE(Variable_GetSlotOnTarget(7, 2, kNoIndex, out.get()));
    EXPECT_FALSE(Variable_GetSlotByInstanceId(100099, 2, kNoIndex, out.get()));
    EXPECT_EQ(Variable_InstanceNotFound, 0);
    // Slots the instances do not carry.
    EXPECT_FALSE(Variable_GetSlotOnTarget(2, kSlots, kNoIndex, out.get()));
    EXPECT_FALSE(Variable_GetSlotOnTarget(2, -1, kNoIndex, out.get()));
}

TEST_F(VariableAccessTest, SetOnTargetWritesEveryAliveInstanceItNames) {
    MakeObjects();
    CLiveInstance* child = MakeInstance(100001, 3);
    CLiveInstance* parent = MakeInstance(100002, 2);
    CLiveInstance* other = MakeInstance(100003, 7);
    CLiveInstance* sleeping = MakeInstance(100004, 2, 0, /*deactivated=*/true);
    CLiveInstance* changing = MakeInstance(100005, 7);
    // Made under object 7 but on its way to object 2, so a write to object 2 has to reach it
    // through the pending object changes.
    changing->object_index = 2;
    PtrArray_AddUnique(&ObjectChangeList, changing);

    ScopedValue value(8.0);
    EXPECT_TRUE(Variable_SetOnTarget(2, m_idX, kNoIndex, value.get()));
    EXPECT_EQ(child->x, 8.0f);
    EXPECT_EQ(parent->x, 8.0f);
    EXPECT_EQ(changing->x, 8.0f);
    EXPECT_EQ(other->x, 0.0f);
    EXPECT_EQ(sleeping->x, 0.0f);

    ScopedValue all(4.0);
    // -3 writes to the active instances whatever their object, while the deactivated one keeps its
    // 0.
    EXPECT_TRUE(Variable_SetOnTarget(-3, m_idX, kNoIndex, all.get()));
    for (CLiveInstance* instance : {child, parent, other, changing}) EXPECT_EQ(instance->x, 4.0f);
    EXPECT_EQ(sleeping->x, 0.0f);

    ScopedValue one(6.0);
    EXPECT_TRUE(Variable_SetOnTarget(100003, m_idX, kNoIndex, one.get()));
    EXPECT_EQ(other->x, 6.0f);
    EXPECT_EQ(parent->x, 4.0f);

    // The result is the setter's: a read-only row answers false.
    EXPECT_FALSE(Variable_SetOnTarget(2, m_idId, kNoIndex, one.get()));
    // Writing to -4 simply answers false. The exit count below confirms that neither refusal
    // raised the fatal error that a target without an alive instance causes.
    EXPECT_FALSE(Variable_SetOnTarget(-4, m_idX, kNoIndex, one.get()));
    EXPECT_EQ(m_exitHook.exitCalls, 0);
}

TEST_F(VariableAccessTest, SetOnTargetWithNoAliveInstanceRaisesTheFatalError) {
    MakeObjects();
    CapturingConsole console(g_ErrorConsole);
    CLiveInstance* sleeping = MakeInstance(100001, 7, 0, /*deactivated=*/true);
    ScopedValue value(8.0);
    EXPECT_FALSE(Variable_SetOnTarget(7, m_idX, kNoIndex, value.get()));
    EXPECT_EQ(sleeping->x, 0.0f);
    EXPECT_EQ(m_exitHook.exitCalls, 1);
    ASSERT_NE(Code_Error_LastText(), nullptr);
    EXPECT_NE(std::string(Code_Error_LastText()).find("Unable to find any instance for object index '7'"),
              std::string::npos);

    // An instance id that names nothing raises the same error with the id.
    Code_Error_ResetState();
    // Switched off after the reset, in the same order as in SetUp, so that the reset cannot turn
    // the dialogs back on.
    Code_ShowErrorDialogs = false;
    EXPECT_FALSE(Variable_SetOnTarget(100777, m_idX, kNoIndex, value.get()));
    // The hook keeps counting across the error reset, so this is the total of both errors.
    EXPECT_EQ(m_exitHook.exitCalls, 2);
    ASSERT_NE(Code_Error_LastText(), nullptr);
    EXPECT_NE(std::string(Code_Error_LastText()).find("'100777'"), std::string::npos);
}

TEST_F(VariableAccessTest, SetSlotOnTargetWritesCellsAndNeverComplains) {
    MakeObjects();
    CLiveInstance* child = MakeInstance(100001, 3);
    CLiveInstance* other = MakeInstance(100002, 7);
    ScopedValue value("hello");
    EXPECT_TRUE(Variable_SetSlotOnTarget(2, 1, kNoIndex, value.get()));
    ASSERT_EQ(child->slots[1].Kind(), KIND_STRING);
    EXPECT_STREQ(child->slots[1].str, "hello");
    // A slot nobody has written holds a real, so this kind shows that the string did not reach
    // object 7's instance.
    EXPECT_EQ(other->slots[1].Kind(), KIND_REAL);

    ScopedValue cell(3.0);
    // Writing with array index 2 turns slot 0 into an array and puts the value in row 0, cell 2.
    EXPECT_TRUE(Variable_SetSlotOnTarget(100002, 0, 2, cell.get()));
    ASSERT_EQ(other->slots[0].Kind(), KIND_ARRAY);
    EXPECT_EQ(ArrayRow_Cell(other->slots[0].arr->rows[0], 2).real, 3.0);

    // A missing instance and an unknown object both answer true with nothing written, where
    // Variable_SetOnTarget would raise the fatal error. False is left for -4 and for a slot out of
    // range.
    EXPECT_TRUE(Variable_SetSlotOnTarget(100777, 0, kNoIndex, cell.get()));
    EXPECT_TRUE(Variable_SetSlotOnTarget(55, 0, kNoIndex, cell.get()));
    EXPECT_FALSE(Variable_SetSlotOnTarget(-4, 0, kNoIndex, cell.get()));
    EXPECT_FALSE(Variable_SetSlotOnTarget(2, kSlots, kNoIndex, cell.get()));
    EXPECT_EQ(m_exitHook.exitCalls, 0);
}

TEST_F(VariableAccessTest, DeclaringAGlobalGrowsTheFlagsInStepsOfAThousand) {
    EXPECT_EQ(Variable_DeclaredGlobalFlagCount(), 10000);
    EXPECT_FALSE(Variable_IsDeclaredGlobal(112500));

    // Flags count from id 100000, so 112500 is flag 12500 and needs 12501 flags. Rounded up to the
    // next thousand, that gives 13000. Declaring also adds an entry to the global list, as the
    // Contains check shows.
    Variable_DeclareGlobal(112500);
    EXPECT_EQ(Variable_DeclaredGlobalFlagCount(), 13000);
    EXPECT_TRUE(Variable_IsDeclaredGlobal(112500));
    EXPECT_FALSE(Variable_IsDeclaredGlobal(112499));
    EXPECT_TRUE(Variable_GlobalList()->Contains(112500));

    // Ids below the user range are not globals.
    Variable_DeclareGlobal(99999);
    EXPECT_FALSE(Variable_IsDeclaredGlobal(99999));
    EXPECT_EQ(Variable_DeclaredGlobalFlagCount(), 13000);

    // Declaring keeps a value that is already there.
    ScopedValue value(2.0);
    Variable_SetGlobal(100003, kNoIndex, value.get());
    Variable_DeclareGlobal(100003);
    ScopedValue out;
    EXPECT_TRUE(Variable_GetGlobal(100003, kNoIndex, out.get()));
    EXPECT_EQ(out->real, 2.0);
}

TEST_F(VariableAccessTest, SavedGlobalsLoadBackWithTheirFlags) {
    const int32_t level = Code_Variable_Add("level");
    const int32_t name = Code_Variable_Add("playerName");
    ScopedValue three(3.0);
    ScopedValue text("Ana");
    // The globals cover three cases: level has a value but no flag, name has both, and 110500 has
    // a flag but no registered name.
    Variable_SetGlobal(level, kNoIndex, three.get());
    Variable_SetGlobal(name, kNoIndex, text.get());
    Variable_DeclareGlobal(name);
    Variable_DeclareGlobal(110500);

    // 110500 has no name: its entry is saved under a placeholder and skipped
    // with a warning on load, while its flag comes back.
    CapturingConsole console(g_NormalConsole);
    // Starts at 16 bytes and grows as the save writes past that.
    Buffer_Standard buffer(16, eBuffer_Grow, 1);
    Variable_SaveGlobals(&buffer);
    // Wipes the values and flags, so whatever is found after loading must come from the buffer.
    Variable_InitGlobals();
    ASSERT_FALSE(Variable_IsDeclaredGlobal(name));

    // Saving leaves the position at the end, so the buffer is rewound before the load.
    buffer.Seek(0, 0);
    ASSERT_TRUE(Variable_LoadGlobals(&buffer));
    EXPECT_NE(console.text.find("WARNING: Load game failed to find variable \"<unknown variable>\""),
              std::string::npos);
    // 110500 is flag 10500, which rounds up to 11000 flags.
    EXPECT_EQ(Variable_DeclaredGlobalFlagCount(), 11000);
    EXPECT_TRUE(Variable_IsDeclaredGlobal(name));
    EXPECT_TRUE(Variable_IsDeclaredGlobal(110500));
    // Setting a global does not declare it, and a load keeps that difference.
    EXPECT_FALSE(Variable_IsDeclaredGlobal(level));
    ScopedValue out;
    EXPECT_TRUE(Variable_GetGlobal(level, kNoIndex, out.get()));
    EXPECT_EQ(out->real, 3.0);
    EXPECT_TRUE(Variable_GetGlobal(name, kNoIndex, out.get()));
    ASSERT_EQ(out->Kind(), KIND_STRING);
    EXPECT_STREQ(out->str, "Ana");
}

// Both records begin with an empty list. If the load replaced the globals before checking the
// flags, level would lose its value even though the call answers false, so the checks at the end
// look at the value as well as the flags.
TEST_F(VariableAccessTest, AMalformedGlobalsRecordChangesNothing) {
    const int32_t level = Code_Variable_Add("level");
    ScopedValue three(3.0);
    Variable_SetGlobal(level, kNoIndex, three.get());
    Variable_DeclareGlobal(level);

    // A list record with no entries, then a flag count larger than what follows.
    BytesBuffer truncated(RecordBytes().I32(0).I32(5000).I32(1).bytes);
    EXPECT_FALSE(Variable_LoadGlobals(&truncated.buffer));
    // A negative flag count.
    BytesBuffer negative(RecordBytes().I32(0).I32(-1).bytes);
    EXPECT_FALSE(Variable_LoadGlobals(&negative.buffer));

    EXPECT_EQ(Variable_DeclaredGlobalFlagCount(), 10000);
    EXPECT_TRUE(Variable_IsDeclaredGlobal(level));
    ScopedValue out;
    EXPECT_TRUE(Variable_GetGlobal(level, kNoIndex, out.get()));
    EXPECT_EQ(out->real, 3.0);
}

TEST_F(VariableAccessTest, ShutdownEmptiesTheTableTheGlobalsAndTheFlags) {
    Variable_DeclareGlobal(100001);
    ASSERT_GT(Variable_BuiltInCount(), 0);
    // TearDown calls this again, so a second shutdown on already emptied state has to work.
    Variable_Shutdown();
    EXPECT_EQ(Variable_BuiltInCount(), 0);
    EXPECT_EQ(Variable_BuiltInFind("x"), -1);
    EXPECT_EQ(Variable_GlobalList(), nullptr);
    EXPECT_EQ(Variable_DeclaredGlobalFlagCount(), 0);
    // With no flags left, the query must answer false instead of reading past the empty storage.
    EXPECT_FALSE(Variable_IsDeclaredGlobal(100001));
}

}  // namespace
