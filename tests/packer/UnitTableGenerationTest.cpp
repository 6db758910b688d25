// The unit table generated at build time from tiny_units.list: its rows follow
// the list's code-id order, name the units, and call the functions defined here
// with the calling convention of their kind.
#include "code/CompiledGame.h"
#include "core/TaggedValue.h"
#include "gtest/gtest.h"

#include <string>
#include <vector>

// A const object at namespace scope is private to its source file unless declared extern, so the
// table and its count need these declarations to be shared between files.
extern const ScriptTableEntry g_TinyUnitTable[];
extern const int32_t g_TinyUnitTableCount;

namespace {
// The functions below append a label here when they run. It outlives a single test, so a test that
// compares it clears it first.
std::vector<std::string> g_Calls;
}

// This and the functions below stay outside the unnamed namespace because the generated table has
// to link to them by name. A script records its argument count, writes its own number into the
// caller's result and returns that same pointer.
CTaggedValue* fwl_Script_TinyFirst(CLiveInstance*, CLiveInstance*, CTaggedValue* result, int argc, CTaggedValue**) {
    g_Calls.push_back("TinyFirst/" + std::to_string(argc));
    TaggedValue_SetReal(result, 11);
    return result;
}
// Writes 22 where the first script writes 11, so a table with the two rows swapped is noticed.
CTaggedValue* fwl_Script_TinySecond(CLiveInstance*, CLiveInstance*, CTaggedValue* result, int argc, CTaggedValue**) {
    g_Calls.push_back("TinySecond/" + std::to_string(argc));
    TaggedValue_SetReal(result, 22);
    return result;
}
// Events have no result or arguments, so the label is the only trace of a call.
void fwl_Object_Tiny_Create_0(CLiveInstance*, CLiveInstance*) { g_Calls.push_back("Create"); }
void fwl_Object_Tiny_Alarm_3(CLiveInstance*, CLiveInstance*) { g_Calls.push_back("Alarm3"); }
void fwl_Room_tinyroom_Create(CLiveInstance*, CLiveInstance*) { g_Calls.push_back("Room"); }
void fwl_RoomCC_tinyroom_5_Create(CLiveInstance*, CLiveInstance*) { g_Calls.push_back("Instance5"); }

namespace {

TEST(UnitTableGeneration, RowsFollowTheListOrderWithNamesAndFunctions) {
    struct Row {
        const char* name;
        void* function;
    };
    // The kinds are mixed on purpose, with scripts in rows 0 and 4, so a table grouped by kind
    // would fail. The casts to void* let functions of two signatures share one column and be
    // compared with the table's untyped member.
    const Row expected[] = {
        {"fwl_Script_TinyFirst", reinterpret_cast<void*>(&fwl_Script_TinyFirst)},
        {"fwl_Object_Tiny_Create_0", reinterpret_cast<void*>(&fwl_Object_Tiny_Create_0)},
        {"fwl_Object_Tiny_Alarm_3", reinterpret_cast<void*>(&fwl_Object_Tiny_Alarm_3)},
        {"fwl_Room_tinyroom_Create", reinterpret_cast<void*>(&fwl_Room_tinyroom_Create)},
        {"fwl_Script_TinySecond", reinterpret_cast<void*>(&fwl_Script_TinySecond)},
        {"fwl_RoomCC_tinyroom_5_Create", reinterpret_cast<void*>(&fwl_RoomCC_tinyroom_5_Create)},
    };
    // Asserted first because the loop uses the table's count to index the expected rows as well.
    ASSERT_EQ(g_TinyUnitTableCount, int32_t(std::size(expected)));
    for (int32_t id = 0; id < g_TinyUnitTableCount; ++id) {
        SCOPED_TRACE(id);
        EXPECT_STREQ(g_TinyUnitTable[id].name, expected[id].name);
        EXPECT_EQ(g_TinyUnitTable[id].function.any, expected[id].function);
    }
}

TEST(UnitTableGeneration, ScriptsAndEventsAreCalledThroughTheirOwnMembers) {
    g_Calls.clear();
    CTaggedValue result = TaggedValue_Real(0);
    CTaggedValue argument = TaggedValue_Real(5);
    CTaggedValue* argv[] = {&argument};
    // The result starts at 0, so 11 can only come from the script. The labels also check that argc
    // arrives unchanged, as 1 here and 0 in the second call.
    g_TinyUnitTable[0].function.script(nullptr, nullptr, &result, 1, argv);
    EXPECT_DOUBLE_EQ(result.real, 11);
    g_TinyUnitTable[4].function.script(nullptr, nullptr, &result, 0, nullptr);
    EXPECT_DOUBLE_EQ(result.real, 22);
    // These are the rows that hold events. A script row must not be called this way, as its
    // function expects five arguments.
    for (int32_t id : {1, 2, 3, 5}) g_TinyUnitTable[id].function.event(nullptr, nullptr);
    // The labels follow the order of the calls, both scripts first, and not the order of the rows.
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"TinyFirst/1", "TinySecond/0", "Create", "Alarm3", "Room", "Instance5"}));
}

}  // namespace
