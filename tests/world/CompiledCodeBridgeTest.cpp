// The entry points of compiled code: built-in calls on argument copies, script
// calls by index, and the with-statement over every kind of target.
#include "code/BuiltinFunctions.h"
#include "code/Script.h"
#include "code/CompiledGameTestSupport.h"
#include "core/MemoryManager.h"
#include "core/TaggedValue.h"
#include "gtest/gtest.h"
#include "world/InstanceLifecycle.h"
#include "world/CompiledCodeBridge.h"
#include "world/LiveInstance.h"
#include "world/ObjectType.h"
#include "world/PendingLists.h"
#include "world/Room.h"

#include <string>
#include <vector>

namespace {

// What the built-in under test saw when it was called.
struct BuiltinCall {
    int calls = 0;
    // A plain copy of the cell as the callee found it, which shows whether the bridge cleared the
    // result before the call.
    CTaggedValue resultOnEntry{};
    CLiveInstance* self = nullptr;
    CLiveInstance* other = nullptr;
    int32_t argc = 0;
    CTaggedValue* args = nullptr;
    // Worked out during the call, because the copies are released when the bridge returns and the
    // pointer in args no longer leads to them.
    bool argsInManagedBlock = false;
    std::vector<CTaggedValue> seen;  // shallow: kind, flags and payload as passed
    // Real copies of the characters, since a string payload in seen may be freed after the call.
    // An argument that is not a string adds an empty text, which keeps the positions in line with
    // the arguments.
    std::vector<std::string> texts;
    // The count at the moment of the call, with 0 for anything but an array. Read later, it would
    // miss the reference held by the argument copy.
    std::vector<int32_t> arrayRefCounts;

    // Keeps the vectors' blocks, so that counts of live blocks stay comparable.
    void Reset() {
        calls = 0;
        resultOnEntry = CTaggedValue{};
        self = other = nullptr;
        argc = 0;
        args = nullptr;
        argsInManagedBlock = false;
        seen.clear();
        texts.clear();
        arrayRefCounts.clear();
        seen.reserve(kReserved);
        texts.reserve(kReserved);
        arrayRefCounts.reserve(kReserved);
    }
    // More than the largest argument count used here, 20, so recording a call does not make a
    // vector grow between two readings of the block count.
    static constexpr size_t kReserved = 32;
};
// Global because a registered built-in is a plain function without a context argument; the fixture
// resets it before each test.
BuiltinCall g_Call;

// Writes nothing to result, so after a call the tests can still see the state in which the bridge
// handed it over.
void RecordCall(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args) {
    ++g_Call.calls;
    g_Call.resultOnEntry = result;
    g_Call.self = self;
    g_Call.other = other;
    g_Call.argc = argc;
    g_Call.args = args;
    g_Call.argsInManagedBlock = MemoryManager_IsManaged(args);
    for (int32_t i = 0; i < argc; ++i) {
        // Copies the struct without taking a reference, so recording does not disturb the
        // reference counts under test. Strings and arrays in seen must not be followed once the
        // call is over.
        g_Call.seen.push_back(args[i]);
        g_Call.texts.emplace_back(args[i].Kind() == KIND_STRING && args[i].str != nullptr ? args[i].str : "");
        g_Call.arrayRefCounts.push_back(args[i].Kind() == KIND_ARRAY && args[i].arr != nullptr ? args[i].arr->refCount
                                                                                                : 0);
    }
}

// Records, then changes or releases every argument it was given and answers a text.
void VandaliseArguments(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                        CTaggedValue* args) {
    // Recorded first, so that seen, texts and the counts describe the arguments as they arrived.
    RecordCall(result, self, other, argc, args);
    for (int32_t i = 0; i < argc; ++i) {
        CTaggedValue replacement = TaggedValue_Real(99);
        switch (args[i].Kind()) {
            case KIND_STRING:
                TaggedValue_SetString(&args[i], "vandalised");
                break;
            case KIND_ARRAY:
                // The caller's array and the argument share one block at this point, so the write
                // has to split off a copy. If it wrote in place, the caller's cell would read 99
                // instead of 7.
                TaggedValue_WriteIndexed(&args[i], &replacement, 0);
                break;
            case KIND_REAL:
                TaggedValue_SetReal(&args[i], 99);
                break;
            default:
                TaggedValue_Release(&args[i]);
                break;
        }
    }
    // The answer takes a memory block that now belongs to the caller's result cell, which explains
    // the one extra live block expected after the call.
    TaggedValue_SetString(&result, "answer");
}

class BuiltinCallByIndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The table must be empty here: the two registrations below then get indexes 0 and 1,
        // which kRecord and kVandalise assume. A row added before them would shift both.
        Code_Function_FreeTable();
        g_Call.Reset();
        Code_Function_Register("record_call", &RecordCall, -1);
        Code_Function_Register("vandalise_arguments", &VandaliseArguments, -1);
    }
    void TearDown() override { Code_Function_FreeTable(); }

    static constexpr int kRecord = 0;
    static constexpr int kVandalise = 1;
    ErrorCapture errors;
};

TEST_F(BuiltinCallByIndexTest, TheBuiltInWorksOnCopiesOfTheArguments) {
    CTaggedValue real = TaggedValue_Real(1.5);
    // Nonzero flags in the caller's cell show that the copy starts with flags 0 and that the
    // caller's own flags survive.
    real.flags = 0xABCD;
    CTaggedValue text{};
    TaggedValue_SetString(&text, "text");
    CTaggedValue array{};
    CTaggedValue cell = TaggedValue_Real(7);
    SharedArray_SetCell(&array, &cell, 0);
    CTaggedValue big{};
    big.kind = KIND_INT64;
    // Needs 57 significant bits, more than a double can hold, so a detour through a real value
    // would change it.
    big.i64 = 0x123456789ABCDEF0;
    CTaggedValue small{};
    small.kind = KIND_INT32;
    small.i32 = -42;
    CTaggedValue pointer{};
    pointer.kind = KIND_POINTER;
    // An invented address that is compared but not followed.
    pointer.ptr = reinterpret_cast<void*>(uintptr_t{0x7FEE12345678});
    CTaggedValue tagged = TaggedValue_Real(2.5);
    tagged.kind |= 0x03000000u;  // the top bits travel with the kind word
    CTaggedValue* argv[] = {&real, &text, &array, &big, &small, &pointer, &tagged};
    CTaggedValue result = TaggedValue_Real(0);
    // Taken after the arguments are built, so the difference at the end comes from the call alone.
    const int64_t blocksBefore = MemoryManager_LiveBlocks();

    Builtin_CallByIndex(nullptr, nullptr, &result, 7, kVandalise, argv);

    ASSERT_EQ(g_Call.calls, 1);
    ASSERT_EQ(g_Call.argc, 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(g_Call.seen[i].kind, argv[i]->kind) << i;
        EXPECT_EQ(g_Call.seen[i].flags, 0u) << i;
    }
    EXPECT_EQ(g_Call.seen[0].real, 1.5);
    // A string is duplicated for the built-in. The pointer is compared as an address only, since
    // the copy has been replaced and released by now.
    EXPECT_NE(g_Call.seen[1].str, text.str);
    EXPECT_EQ(g_Call.texts[1], "text");
    // An array is shared rather than duplicated: same block, with one reference for the caller and
    // one for the copy, hence the count of 2.
    EXPECT_EQ(g_Call.seen[2].arr, array.arr);
    EXPECT_EQ(g_Call.arrayRefCounts[2], 2);
    EXPECT_EQ(g_Call.seen[3].i64, big.i64);
    EXPECT_EQ(g_Call.seen[4].i32, -42);
    EXPECT_EQ(g_Call.seen[5].ptr, pointer.ptr);
    EXPECT_EQ(g_Call.seen[6].real, 2.5);

    // The caller's cells are as they were.
    EXPECT_EQ(real.real, 1.5);
    EXPECT_EQ(real.flags, 0xABCDu);
    EXPECT_STREQ(text.str, "text");
    ASSERT_EQ(array.Kind(), KIND_ARRAY);
    // Back to 1, so the copy's reference was given up, and the built-in's write went to an array
    // of its own.
    EXPECT_EQ(array.arr->refCount, 1);
    EXPECT_EQ(ArrayRow_Cell(array.arr->rows[0], 0).real, 7.0);
    EXPECT_EQ(big.i64, 0x123456789ABCDEF0);
    EXPECT_EQ(small.i32, -42);
    EXPECT_EQ(pointer.ptr, reinterpret_cast<void*>(uintptr_t{0x7FEE12345678}));
    EXPECT_EQ(tagged.real, 2.5);

    // Only the built-in's answer is left behind.
    ASSERT_EQ(result.Kind(), KIND_STRING);
    EXPECT_STREQ(result.str, "answer");
    // One block more for the text "answer". A leaked string copy or array would raise the count
    // further.
    EXPECT_EQ(MemoryManager_LiveBlocks(), blocksBefore + 1);
    TaggedValue_Release(&result);
    TaggedValue_Release(&text);
    TaggedValue_Release(&array);
}

TEST_F(BuiltinCallByIndexTest, TheResultIsReleasedToUndefinedBeforeTheCall) {
    CTaggedValue result{};
    TaggedValue_SetString(&result, "old text");
    // The old text is counted here, so releasing it shows as one block less; the recorder puts
    // nothing in its place.
    const int64_t blocksBefore = MemoryManager_LiveBlocks();
    CTaggedValue* answer = Builtin_CallByIndex(nullptr, nullptr, &result, 0, kRecord, nullptr);
    EXPECT_EQ(answer, &result);
    EXPECT_EQ(g_Call.resultOnEntry.Kind(), KIND_UNDEFINED);
    EXPECT_EQ(g_Call.resultOnEntry.i64, 0);
    EXPECT_EQ(result.Kind(), KIND_UNDEFINED);
    EXPECT_EQ(MemoryManager_LiveBlocks(), blocksBefore - 1);

    CTaggedValue array{};
    CTaggedValue cell = TaggedValue_Real(1);
    SharedArray_SetCell(&array, &cell, 0);
    // Makes result a second owner of the array. The next call has to drop that reference and no
    // more, because the caller still uses the array.
    TaggedValue_Copy(&result, &array);
    ASSERT_EQ(array.arr->refCount, 2);
    Builtin_CallByIndex(nullptr, nullptr, &result, 0, kRecord, nullptr);
    EXPECT_EQ(array.arr->refCount, 1);
    TaggedValue_Release(&array);
}

TEST_F(BuiltinCallByIndexTest, SelfAndOtherArePassedThrough) {
    // Invented addresses, different from each other so that a swap would be noticed. The bridge
    // may pass them on but must not look inside.
    auto* self = reinterpret_cast<CLiveInstance*>(uintptr_t{0x1000});
    auto* other = reinterpret_cast<CLiveInstance*>(uintptr_t{0x2000});
    CTaggedValue result{};
    Builtin_CallByIndex(self, other, &result, 0, kRecord, nullptr);
    EXPECT_EQ(g_Call.self, self);
    EXPECT_EQ(g_Call.other, other);
}

// Small counts keep their copies on the stack; larger ones use one managed block.
TEST_F(BuiltinCallByIndexTest, ManyArgumentsAreCopiedAndFreedToo) {
    // Above 16, the count shown further down to stay on the stack, so this call takes the path
    // with the managed block.
    constexpr int kCount = 20;
    CTaggedValue values[kCount]{};
    CTaggedValue* argv[kCount];
    for (int i = 0; i < kCount; ++i) {
        TaggedValue_SetString(&values[i], ("argument " + std::to_string(i)).c_str());
        argv[i] = &values[i];
    }
    CTaggedValue result{};
    const int64_t blocksBefore = MemoryManager_LiveBlocks();
    Builtin_CallByIndex(nullptr, nullptr, &result, kCount, kVandalise, argv);
    ASSERT_EQ(g_Call.argc, kCount);
    EXPECT_TRUE(g_Call.argsInManagedBlock);
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(g_Call.texts[i], "argument " + std::to_string(i));
        EXPECT_STREQ(values[i].str, ("argument " + std::to_string(i)).c_str());
    }
    TaggedValue_Release(&result);
    // With the answer released, the count is back where it was: the 20 string copies and the block
    // that held them are gone.
    EXPECT_EQ(MemoryManager_LiveBlocks(), blocksBefore);

    g_Call.Reset();
    // Sixteen arguments still fit on the stack. The recorder leaves result undefined, so the block
    // count must match without a release in between.
    Builtin_CallByIndex(nullptr, nullptr, &result, 16, kRecord, argv);
    EXPECT_EQ(g_Call.texts[15], "argument 15");
    EXPECT_FALSE(g_Call.argsInManagedBlock);
    EXPECT_EQ(MemoryManager_LiveBlocks(), blocksBefore);
    for (CTaggedValue& value : values) TaggedValue_Release(&value);
}

TEST_F(BuiltinCallByIndexTest, AnIndexOutsideTheTableIsReportedNotCalled) {
    // The table has two rows, so 2 is the first index past its end; -1 checks the lower bound and
    // 1000000 a value far outside.
    for (int index : {-1, 2, 1000000}) {
        SCOPED_TRACE(index);
        errors.Reset();
        CTaggedValue result = TaggedValue_Real(3);
        // The caller gets its result pointer back even for a bad index, so code that uses the
        // returned pointer does not have to test it.
        EXPECT_EQ(Builtin_CallByIndex(nullptr, nullptr, &result, 0, index, nullptr), &result);
        EXPECT_EQ(g_Call.calls, 0);
        EXPECT_EQ(errors.Occurrences("unknown built-in function (index " + std::to_string(index) + ")"), 1)
            << errors.Text();
        // The report also asks for exactly one exit with a failing status, which the capture
        // records so that the test can go on.
        ASSERT_EQ(errors.exitStatuses.size(), 1u);
        EXPECT_NE(errors.exitStatuses[0], 0);
    }
}

// What the script unit under test was handed.
struct ScriptCall {
    int calls = 0;
    CLiveInstance* self = nullptr;
    CLiveInstance* other = nullptr;
    // Kept, like argv below, to compare addresses: a script works on the caller's own cells, while
    // a built-in gets copies.
    CTaggedValue* result = nullptr;
    CTaggedValue resultOnEntry{};
    int argc = 0;
    CTaggedValue** argv = nullptr;
};
ScriptCall g_ScriptCall;

CTaggedValue* RecordingScript(CLiveInstance* self, CLiveInstance* other, CTaggedValue* result, int argc,
                              CTaggedValue** argv) {
    ++g_ScriptCall.calls;
    g_ScriptCall.self = self;
    g_ScriptCall.other = other;
    g_ScriptCall.result = result;
    g_ScriptCall.resultOnEntry = *result;
    g_ScriptCall.argc = argc;
    g_ScriptCall.argv = argv;
    // Doubles the first argument, or answers -1 without arguments, so the result shows that the
    // arguments arrived. The first one must be a real value.
    TaggedValue_SetReal(result, argc > 0 ? argv[0]->real * 2 : -1);
    return nullptr;  // the bridge answers with the result it was given
}

// Gives the table a unit that is not a script, so that script numbers and positions in the table
// differ.
void EmptyEvent(CLiveInstance*, CLiveInstance*) {}

class ScriptCallByIndexTest : public ::testing::Test {
protected:
    // Script 0, "Double", is the second entry here. Calling index 0 must therefore find the unit
    // by its name and not by its place in the table, where the event sits first.
    const ScriptTableEntry units[2] = {{"fwl_Object_Control_Create_0", {.event = &EmptyEvent}},
                                       {"fwl_Script_Double", {.script = &RecordingScript}}};
    CompiledGameInfo Info() const {
        CompiledGameInfo info{};
        info.unitCount = 2;
        // Points into the fixture and copies nothing, so units has to outlive the loaded game.
        // unitCount above must match the length of that array.
        info.unitTable = units;
        return info;
    }
    void SetUp() override { g_ScriptCall = ScriptCall{}; }

    ErrorCapture errors;
    // Members are built in the order they are declared. Info() reads units, so units has to stay
    // above this line, and errors stands above it to be in place while the game loads.
    LoadedTestGame game{Info()};
    TestScripts scripts{{"Double", 1}};
};

TEST_F(ScriptCallByIndexTest, TheCompiledUnitGetsTheCallAsGiven) {
    ASSERT_TRUE(scripts.loaded);
    // Has to run before the first call by index, after the game and its scripts are loaded; the
    // test of unknown indexes needs it too.
    ASSERT_TRUE(Script_Prepare());
    auto* self = reinterpret_cast<CLiveInstance*>(uintptr_t{0x1000});
    auto* other = reinterpret_cast<CLiveInstance*>(uintptr_t{0x2000});
    CTaggedValue first = TaggedValue_Real(21);
    CTaggedValue second{};
    TaggedValue_SetString(&second, "unchanged");
    CTaggedValue* argv[] = {&first, &second};
    CTaggedValue result = TaggedValue_Real(5);

    // The script returns null, yet the call answers with the caller's result pointer.
    EXPECT_EQ(Script_CallByIndex(self, other, &result, 2, 0, argv), &result);
    ASSERT_EQ(g_ScriptCall.calls, 1);
    EXPECT_EQ(g_ScriptCall.self, self);
    EXPECT_EQ(g_ScriptCall.other, other);
    EXPECT_EQ(g_ScriptCall.result, &result);
    EXPECT_EQ(g_ScriptCall.resultOnEntry.real, 5.0);  // not released first
    EXPECT_EQ(g_ScriptCall.argc, 2);
    // The very same array of pointers is handed on, so a script that writes to an argument changes
    // the caller's value.
    EXPECT_EQ(g_ScriptCall.argv, argv);
    EXPECT_EQ(result.real, 42.0);
    EXPECT_EQ(argv[1], &second);
    EXPECT_STREQ(second.str, "unchanged");
    TaggedValue_Release(&second);
    EXPECT_TRUE(errors.Quiet()) << errors.Text();
}

TEST_F(ScriptCallByIndexTest, AnUnknownScriptIsReported) {
    ASSERT_TRUE(Script_Prepare());
    // One script is loaded, so 1 is already past the end. For these indexes nothing runs and the
    // value 5 in result stays.
    for (int index : {-1, 1, 100}) {
        SCOPED_TRACE(index);
        errors.Reset();
        CTaggedValue result = TaggedValue_Real(5);
        EXPECT_EQ(Script_CallByIndex(nullptr, nullptr, &result, 0, index, nullptr), &result);
        EXPECT_EQ(g_ScriptCall.calls, 0);
        EXPECT_EQ(result.real, 5.0);
        EXPECT_EQ(errors.Occurrences("unknown script (index " + std::to_string(index) + ")"), 1) << errors.Text();
    }
}

// A world for with-statements: objects 1 (parent of 2), 2, 3 and 4, and a room
// whose active chain holds instances of them.
class WithStatementTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The room and the slot count are globals shared with other tests. They are saved here and
        // put back in TearDown, since the fixture's own room disappears with it.
        m_savedRoom = Run_Room;
        m_savedSlotCount = g_InstanceSlotCount;
        g_InstanceSlotCount = 0;
        Object_InitMap();
        for (int index : {1, 2, 3, 4}) {
            auto* object = new CObjectType(index);
            if (index == 2) object->parent_index = 1;
            Object_Insert(object);
        }
        // Needs the four objects in the map, because the link from 2 to its parent 1 is found by
        // number.
        Object_LinkParents();
        // The list is global and holds plain pointers to instances. It is emptied here and again
        // in TearDown, before the instances it names are deleted.
        ObjectChangeList.Reset();
        Run_Room = &room;
    }
    void TearDown() override {
        ObjectChangeList.Reset();
        for (CLiveInstance* instance : m_instances) {
            // Taken out of the chain before the map deletes it; the other way round the chain
            // would be left with a pointer to freed memory.
            room.active.Remove(instance);
            InstanceMap_Delete(instance->id, ContainerDisposal::DeleteObject);
        }
        // Comes after the loop, so that the objects still exist while their instances are removed.
        Object_FreeAll();
        Run_Room = m_savedRoom;
        g_InstanceSlotCount = m_savedSlotCount;
    }

    // An instance of the object in the room's active chain and the id map.
    CLiveInstance* Add(int id, int objectIndex, float depth) {
        auto* instance = new CLiveInstance(0, 0, id, objectIndex, true);
        // Set before the insert, because the chain places an instance by its depth.
        instance->depth = depth;
        room.active.Insert(instance);
        InstanceMap_Insert(id, instance);
        m_instances.push_back(instance);
        return instance;
    }
    // An instance whose object was changed during the stage: it is in the new
    // object's pending list, not yet in its instance lists.
    CLiveInstance* AddChangedInto(int id, int objectIndex) {
        // Built for object 3 but, with the last argument false, not entered in its instance lists.
        // Overwriting object_index then leaves the pending list as the one way to reach it through
        // its new object.
        auto* instance = new CLiveInstance(0, 0, id, 3, false);
        instance->object_index = objectIndex;
        room.active.Insert(instance);
        InstanceMap_Insert(id, instance);
        m_instances.push_back(instance);
        PtrArray_AddUnique(&ObjectChangeList, instance);
        return instance;
    }

    struct Walk {
        // What With_Begin returned: the number of instances to visit, 0 when the target has none,
        // or -1 for targets that do not name instances.
        int begin = 0;
        std::vector<int> selves;            // ids of self in each run of the body
        std::vector<CLiveInstance*> others;  // other in each run of the body
    };
    // Runs a with-statement the way compiled code does, recording the body's roles.
    Walk RunWith(int target) {
        Walk walk;
        WithCursor cursor;
        walk.begin = With_Begin(&cursor, &self, &other, target);
        if (walk.begin > 0) {
            // A do loop, because With_Begin has already put the first instance into self. Calling
            // With_Next before the first run would skip that instance.
            do {
                walk.selves.push_back(self != nullptr ? self->id : -1);
                walk.others.push_back(other);
            } while (With_Next(&cursor, &self));
        }
        // Called even if the body did not run. It releases the instance array and gives self and
        // other their former values back.
        With_End(&cursor, &self, &other);
        return walk;
    }

    void ExpectRolesRestored() {
        EXPECT_EQ(self, m_caller);
        EXPECT_EQ(other, m_callerOther);
    }
    // Keeps a second copy of both roles for ExpectRolesRestored to compare with, so a test has to
    // set its caller before it runs a statement.
    void SetCaller(CLiveInstance* caller, CLiveInstance* callerOther) {
        self = m_caller = caller;
        other = m_callerOther = callerOther;
    }

    CRoom room;
    // These stand for the caller's role variables. The bridge gets their addresses and changes
    // them in place.
    CLiveInstance* self = nullptr;
    CLiveInstance* other = nullptr;

private:
    CRoom* m_savedRoom = nullptr;
    int32_t m_savedSlotCount = 0;
    std::vector<CLiveInstance*> m_instances;
    CLiveInstance* m_caller = nullptr;
    CLiveInstance* m_callerOther = nullptr;
};

TEST_F(WithStatementTest, SelfRunsOnceWithOtherEqualToSelf) {
    CLiveInstance* a = Add(100001, 1, 0);
    CLiveInstance* b = Add(100002, 3, 0);
    for (int target : {kWithTargetSelf, kWithTargetSelfAlias}) {
        SCOPED_TRACE(target);
        SetCaller(a, b);
        const Walk walk = RunWith(target);
        EXPECT_EQ(walk.begin, 1);
        EXPECT_EQ(walk.selves, std::vector<int>{100001});
        // Inside the body other is the caller, a, and no longer b, so both roles name the same
        // instance.
        EXPECT_EQ(walk.others, std::vector<CLiveInstance*>{a});
        ExpectRolesRestored();
    }
}

TEST_F(WithStatementTest, OtherRunsOnceWithTheRolesSwapped) {
    CLiveInstance* a = Add(100001, 1, 0);
    CLiveInstance* b = Add(100002, 3, 0);
    SetCaller(a, b);
    const Walk walk = RunWith(kWithTargetOther);
    EXPECT_EQ(walk.begin, 1);
    EXPECT_EQ(walk.selves, std::vector<int>{100002});
    EXPECT_EQ(walk.others, std::vector<CLiveInstance*>{a});
    ExpectRolesRestored();
}

// A missing self or other has no instance to run the body for.
TEST_F(WithStatementTest, AMissingSelfOrOtherVisitsNothing) {
    CLiveInstance* a = Add(100001, 1, 0);
    SetCaller(a, nullptr);
    // The answer is 0, not the -1 of noone: the target is valid but has nobody to visit.
    EXPECT_EQ(RunWith(kWithTargetOther).begin, 0);
    ExpectRolesRestored();
    SetCaller(nullptr, a);
    EXPECT_EQ(RunWith(kWithTargetSelf).begin, 0);
    ExpectRolesRestored();
}

// The active chain is in ascending depth; the walk goes from its end to its start.
TEST_F(WithStatementTest, AllVisitsUsableInstancesFromTheEndOfTheActiveChain) {
    CLiveInstance* first = Add(100001, 1, 10);
    Add(100002, 2, 0);
    Add(100003, 1, -5);
    CLiveInstance* last = Add(100004, 3, 5);
    // The marked instance has the greatest depth and the deactivated one the smallest, so unusable
    // instances stand at both ends of the chain. Going down from depth 20, the walk skips 100005,
    // visits depths 10, 5, 0 and -5, and skips 100006.
    Instance_Mark(Add(100005, 1, 20));
    Add(100006, 1, -30)->deactivated = 1;
    SetCaller(first, last);
    const Walk walk = RunWith(kWithTargetAll);
    EXPECT_EQ(walk.begin, 4);
    EXPECT_EQ(walk.selves, (std::vector<int>{100001, 100004, 100002, 100003}));
    // The caller is one of the four visited, and during its own run other is still the caller.
    EXPECT_EQ(walk.others, std::vector<CLiveInstance*>(4, first));
    ExpectRolesRestored();
}

TEST_F(WithStatementTest, AllInAnEmptyRoomOrWithoutARoomVisitsNothing) {
    // Lives on the stack and joins neither the chain nor the id map, so the room stays empty and
    // TearDown has nothing to remove.
    CLiveInstance caller(0, 0, 100010, 1, false);
    SetCaller(&caller, &caller);
    EXPECT_EQ(RunWith(kWithTargetAll).begin, 0);
    Run_Room = nullptr;
    EXPECT_EQ(RunWith(kWithTargetAll).begin, 0);
    ExpectRolesRestored();
}

// Pending object changes come first (last added first), then the object's own
// and descendants' instances from the newest to the oldest.
TEST_F(WithStatementTest, AnObjectVisitsPendingChangesThenItsInstancesNewestFirst) {
    CLiveInstance* caller = Add(100001, 1, 0);
    Add(100002, 2, 0);
    Add(100003, 1, 0);
    Add(100004, 3, 0);
    Instance_Mark(Add(100005, 1, 0));
    Add(100006, 1, 0)->deactivated = 1;
    AddChangedInto(100007, 1);
    AddChangedInto(100008, 2);
    AddChangedInto(100009, 1);
    SetCaller(caller, nullptr);

    Walk walk = RunWith(1);
    EXPECT_EQ(walk.begin, 5);
    // The pending list holds 7, 8 and 9 and is read backwards: 9 matches, 8 was changed into
    // object 2 and is passed over, 7 matches. From the instance lists come 3, 2 and 1, where 2
    // belongs to the child object; 5 is marked and 6 deactivated. A pending change needs the exact
    // object, but a listed instance may belong to a descendant.
    EXPECT_EQ(walk.selves, (std::vector<int>{100009, 100007, 100003, 100002, 100001}));
    EXPECT_EQ(walk.others, std::vector<CLiveInstance*>(5, caller));
    ExpectRolesRestored();

    walk = RunWith(2);  // an exact object match for pending changes
    EXPECT_EQ(walk.begin, 2);
    EXPECT_EQ(walk.selves, (std::vector<int>{100008, 100002}));
    ExpectRolesRestored();
}

TEST_F(WithStatementTest, AnObjectWhoseOnlyInstanceWasChangedIntoItVisitsThatInstance) {
    CLiveInstance* caller = Add(100001, 1, 0);
    // Object 4 has no listed instance, so finding this one shows that empty instance lists do not
    // end the search early.
    AddChangedInto(100002, 4);
    SetCaller(caller, caller);
    const Walk walk = RunWith(4);
    EXPECT_EQ(walk.begin, 1);
    EXPECT_EQ(walk.selves, std::vector<int>{100002});
    ExpectRolesRestored();
}

TEST_F(WithStatementTest, AnObjectWithoutUsableInstancesOrUnknownVisitsNothing) {
    CLiveInstance* caller = Add(100001, 3, 0);
    Instance_Mark(Add(100002, 4, 0));
    SetCaller(caller, caller);
    // Four ways to find nothing: the one instance of 4 is marked, 2 exists without instances, and
    // 50 and 99999 are no objects at all.
    EXPECT_EQ(RunWith(4).begin, 0);
    EXPECT_EQ(RunWith(2).begin, 0);
    EXPECT_EQ(RunWith(50).begin, 0);
    EXPECT_EQ(RunWith(99999).begin, 0);
    ExpectRolesRestored();
}

TEST_F(WithStatementTest, AnInstanceIdVisitsThatInstanceWhenUsable) {
    CLiveInstance* caller = Add(100001, 1, 0);
    CLiveInstance* target = Add(100002, 3, 0);
    Instance_Mark(Add(100003, 3, 0));  // destroyed during the step
    Add(100004, 3, 0)->deactivated = 1;
    SetCaller(caller, nullptr);

    const Walk walk = RunWith(100002);
    EXPECT_EQ(walk.begin, 1);
    EXPECT_EQ(walk.selves, std::vector<int>{100002});
    EXPECT_EQ(walk.others, std::vector<CLiveInstance*>{caller});
    ExpectRolesRestored();
    // Marked, deactivated, unknown, and the lowest number read as an id: each gives 0, and the
    // caller's roles stay intact after the whole series.
    for (int id : {100003, 100004, 100099, kWithFirstInstanceId}) EXPECT_EQ(RunWith(id).begin, 0) << id;
    ExpectRolesRestored();
    (void)target;
}

TEST_F(WithStatementTest, NooneGlobalAndLocalNeverNameInstances) {
    CLiveInstance* a = Add(100001, 1, 0);
    CLiveInstance* b = Add(100002, 1, 0);
    SetCaller(a, b);
    for (int target : {kWithTargetNoone, kWithTargetGlobal, kWithTargetLocal}) {
        WithCursor cursor;
        // -1 sets these targets apart from an empty walk. The roles stay untouched and no array is
        // made, yet With_Next and With_End must still accept the cursor, as a caller may run them
        // regardless.
        EXPECT_EQ(With_Begin(&cursor, &self, &other, target), -1) << target;
        EXPECT_EQ(self, a);
        EXPECT_EQ(other, b);
        EXPECT_EQ(cursor.instances, nullptr);
        EXPECT_FALSE(With_Next(&cursor, &self));
        With_End(&cursor, &self, &other);
        ExpectRolesRestored();
    }
    // Negative numbers without a meaning of their own count as empty targets and give 0, down to
    // the smallest int, which cannot be negated.
    for (int target : {-8, -100, INT32_MIN}) EXPECT_EQ(RunWith(target).begin, 0) << target;
    ExpectRolesRestored();
}

TEST_F(WithStatementTest, TheInstanceArrayIsAManagedBlockFreedByTheEnd) {
    CLiveInstance* caller = Add(100001, 1, 0);
    Add(100002, 1, 0);
    Add(100003, 1, 0);
    SetCaller(caller, nullptr);
    const int64_t blocksBefore = MemoryManager_LiveBlocks();
    WithCursor cursor;
    ASSERT_EQ(With_Begin(&cursor, &self, &other, kWithTargetAll), 3);
    EXPECT_TRUE(MemoryManager_IsManaged(cursor.instances));
    // Three visits need three slots, not four: the first instance is already in self, and slot 0
    // holds the null that ends the walk, which leaves two slots for the other instances.
    EXPECT_EQ(MemoryManager_BlockSize(cursor.instances), 3 * sizeof(CLiveInstance*));
    EXPECT_EQ(cursor.instances[0], nullptr);
    EXPECT_EQ(MemoryManager_LiveBlocks(), blocksBefore + 1);
    while (With_Next(&cursor, &self)) {
    }
    // Asking again after the end must give false once more and not step past the null.
    EXPECT_FALSE(With_Next(&cursor, &self));  // stays at the end mark
    With_End(&cursor, &self, &other);
    EXPECT_EQ(cursor.instances, nullptr);
    EXPECT_EQ(MemoryManager_LiveBlocks(), blocksBefore);
    ExpectRolesRestored();
}

// Instances created inside the body are not visited: the array is a snapshot.
TEST_F(WithStatementTest, InstancesCreatedInTheBodyAreNotVisited) {
    CLiveInstance* caller = Add(100001, 1, 0);
    Add(100002, 1, 0);
    SetCaller(caller, nullptr);
    WithCursor cursor;
    std::vector<int> selves;
    int created = 100100;
    if (With_Begin(&cursor, &self, &other, 1) > 0) {
        do {
            selves.push_back(self->id);
            // Adds to the very object being walked. If the walk read the live lists instead of its
            // snapshot, new instances could keep it going or change its order.
            Add(created++, 1, 0);
        } while (With_Next(&cursor, &self));
    }
    With_End(&cursor, &self, &other);
    EXPECT_EQ(selves, (std::vector<int>{100002, 100001}));
    ExpectRolesRestored();
}

TEST_F(WithStatementTest, NestedStatementsRestoreTheirOwnRoles) {
    CLiveInstance* a = Add(100001, 1, 0);
    CLiveInstance* b = Add(100002, 2, 0);
    CLiveInstance* c = Add(100003, 3, 0);
    SetCaller(a, b);
    WithCursor outer;
    ASSERT_EQ(With_Begin(&outer, &self, &other, 3), 1);
    EXPECT_EQ(self, c);
    EXPECT_EQ(other, a);
    {
        // Each level needs a cursor of its own, because it keeps the roles to put back. With_End
        // has to run from the inside out: the inner one restores c and a, the outer one a and b.
        WithCursor inner;
        ASSERT_EQ(With_Begin(&inner, &self, &other, kWithTargetOther), 1);
        // other at this level is a, the caller of the outer statement, so the inner body runs for
        // a with c as its other; b cannot be reached from here.
        EXPECT_EQ(self, a);
        EXPECT_EQ(other, c);
        EXPECT_FALSE(With_Next(&inner, &self));
        With_End(&inner, &self, &other);
    }
    EXPECT_EQ(self, c);
    EXPECT_EQ(other, a);
    EXPECT_FALSE(With_Next(&outer, &self));
    With_End(&outer, &self, &other);
    ExpectRolesRestored();
}

}  // namespace
