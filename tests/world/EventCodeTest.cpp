/*
 * Exercises how a CEvent takes its code from an action list in the container and then compiles and
 * runs it. A test writes its words and strings through the container builder, calls UseContainer,
 * and then turns offsets into addresses with At for the load. The load yields a compiled function,
 * bytecode or source text, according to what was registered beforehand. The compiled handler
 * reports through the global g_Sight, which ResetSuiteState puts back together with the relative
 * flag and the event context.
 */
#include "world/EventCode.h"

#include "code/Code.h"
#include "code/CompiledGame.h"
#include "code/CodeTestSupport.h"
#include "support/CapturingConsole.h"
#include "world/EventContext.h"
#include "world/ObjectType.h"

#include "gtest/gtest.h"

#include <string>
#include <vector>

namespace {

// An action list with one action record of 16 words: word 8 the code index,
// word 15 the source-text offset. Returns the list's offset.
uint32_t AddActionList(ContainerBuilder& container, uint32_t codeIndex, uint32_t textOffset) {
    uint32_t record = container.Size();
    for (uint32_t word = 0; word < 16; ++word) {
        // The filler is large and non-zero, so a loader reading the wrong word would find neither
        // a small index nor an absent text.
        container.Word(word == 8 ? codeIndex : word == 15 ? textOffset : 0xEEEEEEEEu);
    }
    // The list is a count of 1 followed by the offset of the record written above.
    uint32_t list = container.Word(1);
    container.Word(record);
    return list;
}

struct EventSight {
    int calls = 0;
    CLiveInstance* self = nullptr;
    CLiveInstance* other = nullptr;
    // Starts true, so a check for false passes only if the handler really ran and saw a cleared
    // flag.
    bool relativeOnEntry = true;
};
EventSight g_Sight;

// An event that finds out whether it started with absolute actions, then
// switches to relative ones.
void RelativeSettingEvent(CLiveInstance* self, CLiveInstance* other) {
    ++g_Sight.calls;
    g_Sight.self = self;
    g_Sight.other = other;
    g_Sight.relativeOnEntry = g_ActionRelative;
    // Must follow the read above. It leaves the flag changed on purpose, so that Execute has
    // something to restore.
    g_ActionRelative = true;
}

// Code index 0 selects this entry. The code unit keeps a pointer to it, so the table has static
// storage.
const ScriptTableEntry kUnits[] = {
    {"fwl_Object_ship_Create_0", {.event = RelativeSettingEvent}},
};

void FillOneUnit(CompiledGameInfo* info) {
    info->unitCount = 1;
    info->unitTable = kUnits;
}

class EventCodeTest : public CodeStateTest {
protected:
    void ResetSuiteState() override {
        Object_FreeAll();
        g_EventContext = EventContext{};
        g_ActionRelative = false;
        g_Sight = EventSight{};
    }

    // The compiled game's one unit, loaded as an event from its action list.
    ::testing::AssertionResult LoadCompiledEvent(CEvent& event) {
        // The game comes first, because the event's load looks its code index up in the unit
        // table.
        if (!CompiledGame_Load(FillOneUnit)) return ::testing::AssertionFailure() << "the game did not load";
        const uint32_t list = AddActionList(container, 0, 0);
        UseContainer();
        if (!event.Load(At(list))) return ::testing::AssertionFailure() << "the event did not load";
        return ::testing::AssertionSuccess();
    }
};

TEST_F(EventCodeTest, WithCompiledCodeTheEventRunsItsUnit) {
    CEvent event;
    EXPECT_FALSE(event.HasCode());
    ASSERT_TRUE(LoadCompiledEvent(event));
    ASSERT_TRUE(event.HasCode());
    EXPECT_STREQ(event.text, "");
    EXPECT_EQ(event.code->compiledEntry, &kUnits[0]);

    CCode* before = event.code;
    EXPECT_TRUE(event.Compile());
    // Compiling an event that already has a compiled function succeeds and keeps the same unit,
    // including its table name.
    EXPECT_EQ(event.code, before);
    EXPECT_STREQ(event.code->name, "fwl_Object_ship_Create_0");

    EXPECT_TRUE(event.Execute(self, other));
    EXPECT_EQ(g_Sight.calls, 1);
    EXPECT_EQ(g_Sight.self, self);
    EXPECT_EQ(g_Sight.other, other);
}

TEST_F(EventCodeTest, ExecuteStartsAbsoluteAndRestoresTheRelativeFlag) {
    CEvent event;
    ASSERT_TRUE(LoadCompiledEvent(event));
    // With false outside, only a real restore passes, as the handler leaves true. With true
    // outside, an Execute that merely cleared the flag would fail.
    for (bool outer : {true, false}) {
        g_ActionRelative = outer;
        EXPECT_TRUE(event.Execute(self, other));
        EXPECT_FALSE(g_Sight.relativeOnEntry);
        EXPECT_EQ(g_ActionRelative, outer);
    }
}

TEST_F(EventCodeTest, AFailedRunIsReportedAndStillRestoresTheRelativeFlag) {
    uint32_t name = container.Text("fwl_Object_ship_Step_0");
    uint32_t entry = container.Word(name);
    container.Word(4);
    container.Word(0x9E020000u);  // exit
    // The entry starts at the word holding the name's offset, and the next two words belong to it,
    // so nothing may be written between them.
    const std::vector<uint8_t> offsets = ContainerBuilder::Words({entry});
    GameCode_SetBytecodeEntries(true, 1, offsets.data());
    uint32_t list = AddActionList(container, 0, 0);
    UseContainer();

    CEvent event;
    ASSERT_TRUE(event.Load(At(list)));
    ASSERT_TRUE(event.code->HasBytecode());
    EXPECT_TRUE(event.Compile());
    g_ActionRelative = true;
    CapturingConsole errors(g_ErrorConsole);
    // The tree interpreter's errors are not fatal: a bytecode unit has no tree.
    GameCode_SetLegacyExecution(true);
    EXPECT_FALSE(event.Execute(self, other));
    EXPECT_TRUE(g_ActionRelative);
    // The failure shows in the return value and the console text; no error flag stays set for the
    // next event.
    EXPECT_FALSE(Code_ErrorFlag);
    EXPECT_NE(errors.text.find("This is not a program."), std::string::npos) << errors.text;
    EXPECT_FALSE(Code_Aborting);  // not fatal: the dispatcher goes on
}

TEST_F(EventCodeTest, InSourceTextModeTheEventHoldsItsText) {
    uint32_t text = container.Text("speed = 4");
    // No game is loaded, so index 99 names no unit, yet the load succeeds: here the text offset
    // alone decides.
    uint32_t withText = AddActionList(container, 99, text);
    uint32_t withoutText = AddActionList(container, 99, 0);
    UseContainer();
    CEvent event;
    ASSERT_TRUE(event.Load(At(withText)));
    // Compares addresses: the text is not copied, so the container must outlive the event.
    EXPECT_EQ(event.text, reinterpret_cast<const char*>(At(text)));
    ASSERT_TRUE(event.HasCode());
    EXPECT_EQ(event.code->text, event.text);
    EXPECT_EQ(event.code->compiled, 0);
    EXPECT_EQ(event.code->kind, kCodeProgram);

    CEvent empty;
    ASSERT_TRUE(empty.Load(At(withoutText)));
    EXPECT_EQ(empty.text, nullptr);
    ASSERT_TRUE(empty.HasCode());
    EXPECT_EQ(empty.code->text, nullptr);
}

TEST_F(EventCodeTest, CompilingUsesTheObjectEventAndActionInTheName) {
    auto* ship = new CObjectType(3);
    ship->SetName("ship");
    ASSERT_TRUE(Object_Insert(ship));
    uint32_t text = container.Text("x += 1");
    uint32_t list = AddActionList(container, 0, text);
    UseContainer();
    Code_SetCompiler(RecordingCompiler);
    // Compile builds the name from this context, so it must be set first: object 3 is ship, alarm
    // 2, action 1 gives Object.ship.Alarm_2.1.
    g_EventContext = EventContext{3, ev_alarm, 2, 1};

    CEvent event;
    ASSERT_TRUE(event.Load(At(list)));
    EXPECT_TRUE(event.Compile());
    EXPECT_EQ(g_CompilerRecord.name, "Object.ship.Alarm_2.1");
    EXPECT_EQ(event.code->compiled, 1);

    CEvent unknownObject;
    ASSERT_TRUE(unknownObject.Load(At(list)));
    // No object 8 exists, so a placeholder takes the name's place and compiling still succeeds.
    g_EventContext = EventContext{8, ev_create, 0, 0};
    EXPECT_TRUE(unknownObject.Compile());
    EXPECT_EQ(g_CompilerRecord.name, "Object.<undefined>.Create.0");
}

TEST_F(EventCodeTest, ACompileFailureIsAFatalReport) {
    uint32_t text = container.Text("broken");
    uint32_t list = AddActionList(container, 0, text);
    UseContainer();
    Code_SetCompiler(RecordingCompiler);
    g_EventContext = EventContext{-1, ev_create, 0, 0};
    CEvent event;
    ASSERT_TRUE(event.Load(At(list)));
    CapturingConsole errors(g_ErrorConsole);
    EXPECT_FALSE(event.Compile());
    EXPECT_NE(errors.text.find("COMPILATION ERROR in code action\nError in code at line 1"), std::string::npos)
        << errors.text;
    EXPECT_NE(errors.text.find("unexpected symbol"), std::string::npos);
    // Unlike a failed run, a failed compilation aborts.
    EXPECT_TRUE(Code_Aborting);
}

TEST_F(EventCodeTest, ClearingLeavesTheEventRunning) {
    CEvent event;
    ASSERT_TRUE(LoadCompiledEvent(event));
    event.Clear();
    EXPECT_TRUE(event.HasCode());
    EXPECT_TRUE(event.Execute(self, other));
    EXPECT_EQ(g_Sight.calls, 1);
}

TEST_F(EventCodeTest, ActionListsOutsideTheContainerAreRefused) {
    uint32_t emptyList = container.Word(0);
    uint32_t farRecord = container.Word(1);
    container.Word(0x00FFFFFFu);
    uint32_t cutRecord = container.Word(1);
    // Size is read before this word is added, so the offset points just behind it, where 4 bytes
    // remain of the 64 a record takes.
    container.Word(container.Size() + 4);  // a record of one word only
    container.Word(0);
    UseContainer();
    // Well formed in itself, with count 1 and a record offset of 8, so only its address outside
    // the container can rule it out.
    uint8_t outside[8] = {1, 0, 0, 0, 8, 0, 0, 0};
    CapturingConsole console(g_NormalConsole);
    for (const uint8_t* list : {At(emptyList), At(farRecord), At(cutRecord), static_cast<const uint8_t*>(outside),
                                static_cast<const uint8_t*>(nullptr)}) {
        CEvent event;
        EXPECT_FALSE(event.Load(list));
        EXPECT_FALSE(event.HasCode());
    }
    EXPECT_NE(console.text.find("Event code refused"), std::string::npos);
}

TEST_F(EventCodeTest, DeletingAnEventDeletesItsCodeUnit) {
    ASSERT_TRUE(CompiledGame_Load(FillOneUnit));
    uint32_t list = AddActionList(container, 0, 0);
    UseContainer();
    // Both counts are taken after the game and container are in place, so any difference comes
    // from the event alone.
    const int32_t units = Code_UnitListCount();
    const int64_t blocks = MemoryManager_LiveBlocks();
    auto* event = new CEvent();
    ASSERT_TRUE(event->Load(At(list)));
    EXPECT_EQ(Code_UnitListCount(), units + 1);
    delete event;
    EXPECT_EQ(Code_UnitListCount(), units);
    EXPECT_EQ(MemoryManager_LiveBlocks(), blocks);
}

}  // namespace
