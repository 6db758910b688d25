// The miscellaneous family: its rows (with and without the external-library
// rows), events run from game code, variables by name, debug output and the
// argument checks of the external-library built-ins.
#include "WorldTestSupport.h"

#include "code/BuiltinFunctions.h"
#include "code/CompiledGame.h"
#include "code/CompiledGameBinding.h"
#include "code/ErrorState.h"
#include "code/RuntimeError.h"
#include "code/VariableNames.h"
#include "core/Console.h"
#include "world/BuiltinVariables.h"
#include "world/CommandLine.h"
#include "world/EventContext.h"
#include "world/EventDispatch.h"
#include "world/internal/ExternalCallFunctions.h"
#include "world/MiscFunctions.h"
#include "world/Room.h"
#include "world/VariableAccess.h"

#include "support/BuiltinCallByName.h"
#include "support/CapturingConsole.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// The units that have run, in order. SetUp empties it, and tests clear it between two calls whose
// results they check separately.
std::vector<std::string> g_Ran;

// Writes the unit's name, then the object, event type and number from the event context at the
// moment the unit runs. "child 1 3.0" means the child unit ran for object 1 with event type 3,
// number 0.
void Record(const char* unit) {
    g_Ran.push_back(std::string(unit) + " " + std::to_string(g_EventContext.object) + " " +
                    std::to_string(g_EventContext.type) + "." + std::to_string(g_EventContext.number));
}

void UnitUser(CLiveInstance*, CLiveInstance*) { Record("user"); }
void UnitParent(CLiveInstance*, CLiveInstance*) { Record("parent"); }
// Records itself before calling event_inherited, so the child's entry comes ahead of the parent's.
// It passes on its own self and other, so the inherited handler runs for the same instance.
void UnitChild(CLiveInstance* self, CLiveInstance* other) {
    Record("child");
    CTaggedValue result = TaggedValue_Real(0);
    CallBuiltinByName("event_inherited", std::span<CTaggedValue>(), result, self, other);
}

// The values are indexes into kUnits and are what Handle puts into a CCode, so both must keep the
// same order.
enum Unit : int32_t { kUnitUser, kUnitParent, kUnitChild, kUnitCount };

const ScriptTableEntry kUnits[kUnitCount] = {
    {"fwl_Object_misc_User", {.event = &UnitUser}},
    {"fwl_Object_misc_Parent", {.event = &UnitParent}},
    {"fwl_Object_misc_Child", {.event = &UnitChild}},
};

// The callback handed to CompiledGame_Load. The table it points to has static lifetime, so the
// pointer stays valid.
void FillGame(CompiledGameInfo* out) {
    out->unitCount = kUnitCount;
    out->unitTable = kUnits;
}

// Runs built-ins by name against a small compiled game made of the units above. Handlers are
// attached with Handle, instances come from Make, and Call runs a built-in and keeps its result.
// Messages sent to the error console are captured in a string that the tests search.
class MiscFunctionsTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        ASSERT_TRUE(CompiledGame_Load(&FillGame));
        Code_Error_ResetState();
        // Errors the tests provoke must not open a dialog; they are read from the captured console
        // instead.
        Code_ShowErrorDialogs = false;
        Code_Variable_ResetForTests();
        Variable_BuiltIn_RegisterAll();
        Variable_InitGlobals();
        g_EventContext = EventContext{};
        New_Room = kNewRoomNone;  // a pending room change would stop the events
        g_Ran.clear();
        // The table is emptied first so that the rows start at index 0, which the test of the row
        // order relies on.
        Code_Function_FreeTable();
        InitMiscFunctions();
    }

    void TearDown() override {
        Builtin_SetBeingCalled(-1);
        Code_Function_FreeTable();
        g_EventContext = EventContext{};
        New_Room = kNewRoomNone;
        // The instances are destroyed before the variable system is shut down and the base fixture
        // is torn down, so their destructors run while both are still in place.
        instances.clear();
        Variable_Shutdown();
        Code_Variable_ResetForTests();
        Code_Error_ResetState();
        // Puts the shared library layer back, since one test replaces it with its own.
        External_InstallLibraryLayer(External_SharedLibraryLayer());
        WorldTest::TearDown();
        CompiledGame_Free();
    }

    // Attaches a handler whose code is found by the unit's index. The event is handed to the
    // object, and the tests do not delete it.
    static void Handle(CObjectType* object, int32_t type, int32_t sub, Unit unit) {
        auto* event = new CEvent();
        event->code = new CCode(static_cast<int32_t>(unit), 0);
        object->SetEvent(type, sub, event);
    }

    // The instance stays out of the object lists. The returned pointer is valid until TearDown,
    // even when the vector grows, because the vector moves only the owning pointers.
    CLiveInstance* Make(int32_t id, int32_t objectIndex) {
        instances.push_back(std::make_unique<CLiveInstance>(0.0f, 0.0f, id, objectIndex, false));
        return instances.back().get();
    }

    // Runs a built-in with self also serving as other. The returned reference is the fixture's
    // single result, so the next Call overwrites it.
    CTaggedValue& Call(const char* name, std::initializer_list<CallArg> arguments, CLiveInstance* self = nullptr) {
        TaggedValue_Release(&result);
        // -77 marks a result the built-in did not set, which tells it apart from a returned 0 or
        // -1.
        result = TaggedValue_Real(-77);
        std::vector<CTaggedValue> args;
        for (const CallArg& argument : arguments) {
            CTaggedValue value = TaggedValue_Undefined();
            // The built-in gets copies, which are released below once the call is done.
            TaggedValue_Copy(&value, &argument.value());
            args.push_back(value);
        }
        CallBuiltinByName(name, std::span<CTaggedValue>(args), result, self, self);
        for (CTaggedValue& value : args) TaggedValue_Release(&value);
        return result;
    }

    std::vector<std::unique_ptr<CLiveInstance>> instances;
    CTaggedValue result = TaggedValue_Real(0);
    CapturingConsole errors{g_ErrorConsole};

public:
    // The last call may have left a string in the result, so it is released after the test has
    // finished.
    ~MiscFunctionsTest() override { TaggedValue_Release(&result); }
};

std::vector<std::string> RowNames() {
    std::vector<std::string> names;
    for (int32_t i = 0; i < Code_Function_Count(); ++i) names.emplace_back(Code_Function_Row(i)->name);
    return names;
}

TEST_F(MiscFunctionsTest, RowsComeInTheirOrderAndRestrictionLeavesOutTheExternalRows) {
    std::vector<std::string> names = RowNames();
    // Stops the test here if the table is too short for the fixed positions used below.
    ASSERT_GE(names.size(), 73u);
    const std::vector<std::string> head = {"event_inherited", "event_perform", "event_user", "event_perform_object",
                                           "external_define", "external_call", "external_free", "external_define0"};
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 8), head);
    const std::vector<std::string> middle = {"window_handle",        "window_device",         "show_debug_message",
                                             "show_debug_overlay",   "set_program_priority",  "set_application_title",
                                             "variable_global_exists"};
    // Four event rows and 21 external rows come first, so these begin at index 25.
    EXPECT_EQ(std::vector<std::string>(names.begin() + 25, names.begin() + 32), middle);
    EXPECT_EQ(names[45], "clipboard_has_text");
    EXPECT_EQ(names[48], "date_current_datetime");
    EXPECT_EQ(names.back(), "date_get_timezone");
    int32_t id = kNoCallableId;
    ASSERT_TRUE(Code_Function_Lookup("external_define3", &id));
    // Library, function, three argument types and a result type make 6. For external_define6 there
    // is only one value after the two names, giving 3, and external_call8 takes an id and 8
    // arguments, giving 9.
    EXPECT_EQ(Code_Function_ArgCount(id), 6);
    ASSERT_TRUE(Code_Function_Lookup("external_define6", &id));
    EXPECT_EQ(Code_Function_ArgCount(id), 3);
    ASSERT_TRUE(Code_Function_Lookup("external_call8", &id));
    EXPECT_EQ(Code_Function_ArgCount(id), 9);

    const bool dedov = g_CommandLine.dedovOn;
    g_CommandLine.dedovOn = true;
    // The old rows have to go before the table is filled again, or the two sizes could not be
    // compared.
    Code_Function_FreeTable();
    InitMiscFunctions();
    // The switch matters only while the table is being filled, so it is restored before the
    // checks.
    g_CommandLine.dedovOn = dedov;
    const std::vector<std::string> restricted = RowNames();
    // Without the 21 external rows, window_handle moves up from index 25 to 4, right behind the
    // event rows.
    EXPECT_EQ(restricted.size(), names.size() - 21);
    EXPECT_EQ(restricted[4], "window_handle");
    EXPECT_FALSE(Code_Function_Lookup("external_call", &id));
}

TEST_F(MiscFunctionsTest, EventUserRunsTheOtherEventTenAbove) {
    Handle(AddObject(0), ev_other, 13, kUnitUser);
    // User event 3 is number 13 of ev_other, which is recorded as type 7. The direct call below
    // reaches the same handler because 12.6 rounds to 13.
    Call("event_user", {3}, Make(100001, 0));
    EXPECT_EQ(g_Ran, (std::vector<std::string>{"user 0 7.13"}));
    g_Ran.clear();
    Call("event_perform", {ev_other, 12.6}, Make(100002, 0));
    EXPECT_EQ(g_Ran, (std::vector<std::string>{"user 0 7.13"})) << "numbers are rounded";
}

TEST_F(MiscFunctionsTest, EventInheritedRunsTheParentsHandlerAndNothingWithoutAParent) {
    Handle(AddObject(0), ev_step, 0, kUnitParent);
    Handle(AddObject(1, 0), ev_step, 0, kUnitChild);
    Handle(AddObject(2), ev_step, 0, kUnitChild);
    Object_LinkParents();
    Event_RunOnInstance(Make(100001, 1), nullptr, ev_step, 0);
    // The context switches to object 0 while the inherited handler runs, although the instance
    // belongs to object 1.
    EXPECT_EQ(g_Ran, (std::vector<std::string>{"child 1 3.0", "parent 0 3.0"}));
    g_Ran.clear();
    // Object 2 has no parent, so event_inherited finds nothing to run and only the child unit is
    // recorded.
    Event_RunOnInstance(Make(100002, 2), nullptr, ev_step, 0);
    EXPECT_EQ(g_Ran, (std::vector<std::string>{"child 2 3.0"}));
}

TEST_F(MiscFunctionsTest, EventPerformObjectRunsThatObjectsHandlerOnSelf) {
    Handle(AddObject(0), ev_create, 0, kUnitParent);
    AddObject(5);
    // Object 5 has no create handler of its own. The record names object 0, the one passed in, not
    // the object of self.
    Call("event_perform_object", {0, ev_create, 0}, Make(100001, 5));
    EXPECT_EQ(g_Ran, (std::vector<std::string>{"parent 0 0.0"}));
}

TEST_F(MiscFunctionsTest, GlobalArrayCellsAddressRowTimes32000PlusColumn) {
    Call("variable_global_array2_set", {"grid", 2, 5, 9});
    CTaggedValue cell = TaggedValue_Undefined();
    // Row 2, column 5 is stored at 2 * 32000 + 5 = 64005.
    ASSERT_TRUE(Variable_GetGlobal(Code_Variable_GetId("grid"), 64005, &cell));
    EXPECT_EQ(cell.real, 9.0);
    TaggedValue_Release(&cell);
    EXPECT_EQ(Call("variable_global_array2_get", {"grid", 2, 5}).real, 9.0);
    EXPECT_EQ(Call("variable_global_exists", {"grid"}).real, 1.0);
    EXPECT_EQ(Call("variable_global_exists", {"never_seen"}).real, 0.0);
    Call("variable_global_set", {"score_text", "high"});
    // The call replaces the fixture's result, which the next line reads again for the text itself.
    ASSERT_EQ(Call("variable_global_get", {"score_text"}).Kind(), KIND_STRING);
    EXPECT_STREQ(result.str, "high");
}

TEST_F(MiscFunctionsTest, AnIndexOf32000IsReportedAndTheResultLeftUnset) {
    EXPECT_EQ(Call("variable_global_array_get", {"list", 32000}).real, -77.0);
    EXPECT_NE(errors.text.find("Array index >= 32000"), std::string::npos);
    errors.text.clear();
    // The limit applies to the column alone: 1 * 32000 + 32000 would be 64000, the same cell as
    // row 2, column 0.
    Call("variable_global_array2_set", {"list", 1, 32000, 4});
    EXPECT_NE(errors.text.find("Array index >= 32000"), std::string::npos);
    EXPECT_EQ(Call("variable_global_exists", {"list"}).real, 0.0) << "nothing was written";
}

TEST_F(MiscFunctionsTest, LocalVariablesAreSelfsOwnAndBuiltInNamesUseTheirRows) {
    AddObject(0);
    const int32_t slots = g_InstanceSlotCount;
    g_InstanceSlotCount = 0;  // an instance of interpreted code: its variables in a list
    CLiveInstance* self = Make(100001, 0);
    // The count matters only during construction, so it is restored at once.
    g_InstanceSlotCount = slots;
    Call("variable_local_set", {"lives", 3}, self);
    EXPECT_EQ(Call("variable_local_get", {"lives"}, self).real, 3.0);
    EXPECT_EQ(Call("variable_local_exists", {"lives"}, self).real, 1.0);
    EXPECT_EQ(Call("variable_local_exists", {"speed_bonus"}, self).real, 0.0);
    // x is a built-in variable, so the write goes to the instance's own field, which is read
    // directly below.
    Call("variable_local_set", {"x", 12}, self);
    EXPECT_EQ(self->x, 12.0f);
    Call("variable_local_array_set", {"path", 4, 8}, self);
    EXPECT_EQ(Call("variable_local_array_get", {"path", 4}, self).real, 8.0);
}

TEST_F(MiscFunctionsTest, DebugMessagesPrintTextsAndNumbersInTheirTextForm) {
    Call("show_debug_message", {2});
    Call("show_debug_message", {2.5});
    Call("show_debug_message", {"ready"});
    // Whole numbers print without decimals, 2.5 prints with two, and each message ends its line.
    EXPECT_EQ(errors.text, "2\n2.50\nready\n");
}

TEST_F(MiscFunctionsTest, DebugOverlaySwitchesTheFrameRateBit) {
    const uint32_t saved = g_DebugOverlayFlags;
    // Another bit is set first, to show that switching the frame statistics leaves it alone.
    g_DebugOverlayFlags = kOverlayAudioVoices;
    Call("show_debug_overlay", {1});
    EXPECT_EQ(g_DebugOverlayFlags, kOverlayAudioVoices | kOverlayFrameStats);
    Call("show_debug_overlay", {"on"});
    EXPECT_EQ(g_DebugOverlayFlags, kOverlayAudioVoices | kOverlayFrameStats) << "only a number switches";
    // 0.5 is not enough to count as on, so the bit is cleared.
    Call("show_debug_overlay", {0.5});
    EXPECT_EQ(g_DebugOverlayFlags, kOverlayAudioVoices);
    g_DebugOverlayFlags = saved;
}

// Holds the last definition that reached the test's library layer. It is at namespace scope so
// that the lambda below can fill it without a capture.
ExternalDefinition g_Defined{};
int g_Definitions = 0;

TEST_F(MiscFunctionsTest, ExternalDefineChecksItsArgumentsBeforeDefining) {
    g_Definitions = 0;
    External_InstallLibraryLayer(ExternalLibraryLayer{
        .define = [](const ExternalDefinition& definition) {
            g_Defined = definition;
            // The running count doubles as the id handed back, so a successful call must return
            // the current count.
            return ++g_Definitions;
        }});
    // After the two names come the call type and result type, the argument count and one type per
    // argument, where 1 means string. The second row promises one argument and gives none; the
    // fifth has a string among five. A null error means the definition must go through.
    const struct {
        std::vector<CallArg> args;
        const char* error;
    } cases[] = {
        {{"lib.so", "f", 0, 0, 0}, nullptr},
        {{"lib.so", "f", 0, 0, 1}, "Wrong number of arguments to external_define()"},
        {{"lib.so", "f", 0, 0}, "Wrong number of arguments to external_define()"},
        {{"lib.so", "f", 0, 0, 17, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         "DLL functions can have at most 16 arguments"},
        {{"lib.so", "f", 0, 0, 5, 0, 0, 1, 0, 0}, "DLL functions with more than 4 arguments cannot have string arguments"},
        {{"lib.so", "f", 1, 1, 2, 1, 0}, nullptr},
    };
    for (const auto& c : cases) {
        errors.text.clear();
        const int before = g_Definitions;
        TaggedValue_Release(&result);
        // Starts at 0, so the -1 expected on failure must have been written by the built-in.
        result = TaggedValue_Real(0);
        std::vector<CTaggedValue> args;
        for (const CallArg& a : c.args) {
            CTaggedValue v = TaggedValue_Undefined();
            TaggedValue_Copy(&v, &a.value());
            args.push_back(v);
        }
        CallBuiltinByName("external_define", std::span<CTaggedValue>(args), result);
        for (CTaggedValue& v : args) TaggedValue_Release(&v);
        if (c.error == nullptr) {
            EXPECT_EQ(g_Definitions, before + 1) << c.args.size();
            EXPECT_EQ(result.real, g_Definitions);
        } else {
            // A rejected call must not reach the library layer at all.
            EXPECT_EQ(g_Definitions, before) << c.error;
            EXPECT_EQ(result.real, -1.0);
            EXPECT_NE(errors.text.find(c.error), std::string::npos) << c.error;
        }
    }
    // g_Defined still holds the last row of the table: two arguments, the first a string and the
    // second a number, with a string result.
    EXPECT_EQ(g_Defined.argumentCount, 2);
    EXPECT_TRUE(g_Defined.stringArgument[0]);
    EXPECT_FALSE(g_Defined.stringArgument[1]);
    EXPECT_TRUE(g_Defined.stringResult);
    EXPECT_EQ(g_Defined.callType, 1);

    // In this form the argument types 1, 0, 1 come first and the result type 0 comes last.
    Call("external_define3", {"lib.so", "g", 1, 0, 1, 0});
    EXPECT_EQ(g_Defined.argumentCount, 3);
    EXPECT_TRUE(g_Defined.stringArgument[0] && !g_Defined.stringArgument[1] && g_Defined.stringArgument[2]);
    EXPECT_FALSE(g_Defined.stringResult);
    // The only value after the names is the result type, so the six arguments are all numbers.
    Call("external_define6", {"lib.so", "h", 1});
    EXPECT_EQ(g_Defined.argumentCount, 6);
    EXPECT_TRUE(g_Defined.stringResult);
    EXPECT_FALSE(g_Defined.stringArgument[0]);
}

TEST_F(MiscFunctionsTest, ALibraryThatIsNotThereFailsEveryDefinition) {
    EXPECT_EQ(Call("external_define0", {"lib.so", "f", 0}).real, -1.0);
    EXPECT_NE(errors.text.find("Error defining an external function."), std::string::npos);
    // No definition succeeded, so id 1 is unknown. The call still sets its result, to 0, rather
    // than leaving the -77.
    EXPECT_EQ(Call("external_call0", {1}).real, 0.0);
}

}  // namespace
