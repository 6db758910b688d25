// Time lines: the moments of one time line, the list and its slots, the stage
// that advances running instances, the built-ins, and the container check.
#include "FormTestSupport.h"
#include "WorldTestSupport.h"

#include "code/BuiltinFunctions.h"
#include "code/Code.h"
#include "code/CompiledGame.h"
#include "code/RuntimeError.h"
#include "code/Script.h"
#include "core/ContainerFormat.h"
#include "core/TaggedValue.h"
#include "support/BuiltinCallByName.h"
#include "world/InstanceLifecycle.h"
#include "world/EventCode.h"
#include "world/EventContext.h"
#include "world/TimeLine.h"
#include "world/TimeLineFunctions.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Compiled units that moments run: each writes what it saw into the trace.

std::vector<std::string> g_Trace;

// Appends one entry such as "A:100001@2": the unit's label, the instance id and the number in
// g_EventContext. Because the number comes from the context and not from the caller, an expected
// trace also proves that the context was set for the moment. A null self is written as -1.
void Log(const char* unit, CLiveInstance* self) {
    g_Trace.push_back(std::string(unit) + ":" + std::to_string(self != nullptr ? self->id : -1) + "@" +
                      std::to_string(g_EventContext.number));
}

void UnitA(CLiveInstance* self, CLiveInstance*) { Log("A", self); }
void UnitB(CLiveInstance* self, CLiveInstance*) { Log("B", self); }
void UnitC(CLiveInstance* self, CLiveInstance*) { Log("C", self); }

// Changes the position from inside a running moment, so that the stage has to tell a position set
// by game code from one it must still advance by the speed.
void UnitSetsPosition(CLiveInstance* self, CLiveInstance*) {
    Log("Jump", self);
    self->timeline_position = 10;
}

void UnitClearsItsOwnMoment(CLiveInstance* self, CLiveInstance*) {
    Log("ClearSelf", self);
    // While a moment runs, the context's object is the time line's index and its number is the
    // moment's step. ClearMoment takes a step, not an index into the moments, so the number can be
    // passed straight on. The event removed here is the one whose code is executing.
    TimeLine_Get(g_EventContext.object)->ClearMoment(g_EventContext.number);
}

void UnitDeletesItsTimeLine(CLiveInstance* self, CLiveInstance*) {
    Log("DeleteLine", self);
    // Empties the slot of the time line while the stage is still working through its moments.
    // Afterwards TimeLine_Get gives null for this index.
    TimeLine_Delete(g_EventContext.object);
}

void UnitClearsItsTimeLine(CLiveInstance* self, CLiveInstance*) {
    Log("ClearLine", self);
    // Unlike the deletion above, this leaves a valid time line with no moments, so the stage meets
    // a count that dropped to 0 under it rather than a missing time line.
    TimeLine_Get(g_EventContext.object)->Clear();
}

void UnitReportsAnError(CLiveInstance* self, CLiveInstance*) {
    Log("Error", self);
    // The test that runs this unit expects the text to be reported without a fatal error, and the
    // instance's position to advance as usual afterwards.
    Code_Error_Report("the moment failed", false);
}

// Writes the raw context instead of going through Log, because its test checks the object and type
// fields too, which Log leaves out.
void UnitRecordsContext(CLiveInstance*, CLiveInstance*) {
    g_Trace.push_back("object " + std::to_string(g_EventContext.object) + " type " +
                      std::to_string(g_EventContext.type) + " number " + std::to_string(g_EventContext.number));
}

CTaggedValue* ScriptMoment(CLiveInstance* self, CLiveInstance*, CTaggedValue* result, int argc, CTaggedValue**) {
    // The argument count becomes part of the label, so "Script(0):100001@1" shows that the script
    // was called with no arguments. The temporary string lives until the end of the statement, and
    // Log copies the text before then.
    Log(("Script(" + std::to_string(argc) + ")").c_str(), self);
    return result;
}

// Each enumerator is the index of its row in g_Units, and a CCode made by UnitEvent carries that
// index. A new unit therefore needs its enumerator and its row at the same place; a shifted row
// would make moments run the wrong function.
enum Unit : int32_t {
    kScriptUnit,
    kUnitA,
    kUnitB,
    kUnitC,
    kUnitSetsPosition,
    kUnitClearsItsOwnMoment,
    kUnitDeletesItsTimeLine,
    kUnitClearsItsTimeLine,
    kUnitReportsAnError,
    kUnitRecordsContext,
    kUnitCount
};

// The script row fills the script member and the others the event member, since the two kinds of
// function have different signatures. The array is sized by kUnitCount, so a forgotten row would
// not fail to compile but leave a zeroed entry at the end.
ScriptTableEntry g_Units[kUnitCount] = {
    {"fwl_Script_moment", {.script = &ScriptMoment}},
    {"fwl_Object_t_Other_10", {.event = &UnitA}},
    {"fwl_Object_t_Other_11", {.event = &UnitB}},
    {"fwl_Object_t_Other_12", {.event = &UnitC}},
    {"fwl_Object_t_Other_13", {.event = &UnitSetsPosition}},
    {"fwl_Object_t_Other_14", {.event = &UnitClearsItsOwnMoment}},
    {"fwl_Object_t_Other_15", {.event = &UnitDeletesItsTimeLine}},
    {"fwl_Object_t_Other_16", {.event = &UnitClearsItsTimeLine}},
    {"fwl_Object_t_Other_17", {.event = &UnitReportsAnError}},
    {"fwl_Object_t_Other_18", {.event = &UnitRecordsContext}},
};

// Passed to CompiledGame_Load as the description of the compiled game. It hands out a pointer to
// g_Units, which has static storage and so outlives every test.
void FillUnits(CompiledGameInfo* out) {
    out->unitCount = kUnitCount;
    out->unitTable = g_Units;
}

// An event whose code is the compiled unit `unit`.
CEvent* UnitEvent(int32_t unit) {
    // Allocates both the event and its code. The tests never delete them: AddEvent hands the event
    // to the time line, which deletes it when the moment or the list goes.
    auto* event = new CEvent();
    event->code = new CCode(unit, 0);
    return event;
}

// One entry of AddTimeLine's list: {2, kUnitB} means that unit B runs at step 2.
struct Moment {
    int32_t step;
    int32_t unit;
};

// Gives each test the compiled units, empty time-line lists and a room whose active chain the
// stage walks. Tests build time lines with AddTimeLine, attach instances with Runner, and compare
// what Step returns with the expected trace.
class TimeLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CompiledGame_Load(&FillUnits));
        TimeLine_InitLists();
        g_Trace.clear();
        // A pending room change keeps moments from running, so a value left behind by another test
        // would make every trace empty.
        New_Room = kNewRoomNone;
        Run_Room = &room;
        m_savedContext = g_EventContext;
    }

    void TearDown() override {
        // The chain links the instances by raw pointer while the vector owns them. They must leave
        // the chain before the vector is cleared, or the room would be left linking deleted
        // instances.
        for (auto& instance : instances) room.active.Remove(instance.get());
        instances.clear();
        Run_Room = nullptr;
        New_Room = kNewRoomNone;
        TimeLine_FreeLists();
        Script_DeleteAll();
        CompiledGame_Free();
        g_EventContext = m_savedContext;
    }

    // A new time line whose moments run the given units.
    static int32_t AddTimeLine(std::initializer_list<Moment> moments) {
        // Returns the index rather than the object, because instances, the event context and the
        // built-ins all refer to a time line by index. An empty list gives a valid time line
        // without moments.
        const int32_t index = TimeLine_Add();
        for (const Moment& moment : moments)
            EXPECT_TRUE(TimeLine_Get(index)->AddEvent(moment.step, UnitEvent(moment.unit)));
        return index;
    }

    // An active instance running time line `index` from `position` at `speed`.
    CLiveInstance* Runner(int32_t id, int32_t index, float position, float speed, bool loop = false) {
        instances.push_back(std::make_unique<CLiveInstance>(0.0f, 0.0f, id, -1, false));
        // The pointer stays good when the vector grows, since only the unique_ptr moves and not
        // the instance it owns. Tests may therefore keep several runners at once.
        CLiveInstance* instance = instances.back().get();
        instance->timeline_index = index;
        instance->timeline_position = position;
        instance->timeline_speed = speed;
        instance->timeline_running = 1;
        instance->timeline_loop = loop ? 1 : 0;
        // Tests that compare traces of several runners rely on the chain keeping them in the order
        // they were made.
        room.active.Insert(instance);
        return instance;
    }

    // One stage; the trace of that stage.
    static std::vector<std::string> Step() {
        // Clearing first limits the returned trace to this one stage, so tests can call Step
        // repeatedly and compare each result on its own. The stage takes no arguments; SetUp has
        // pointed Run_Room at the fixture's room.
        g_Trace.clear();
        HandleTimelines();
        return g_Trace;
    }

    using Trace = std::vector<std::string>;

    CRoom room;
    // Owns the instances; the room's chain only links them.
    std::vector<std::unique_ptr<CLiveInstance>> instances;

private:
    // The context is a global that several tests overwrite, so SetUp copies it and TearDown puts
    // it back.
    EventContext m_savedContext;
};

// ---------------------------------------------------------------------------
// The moments of one time line

TEST_F(TimeLineTest, FindsMomentsAtOrAfterAndAtOrBeforeAPosition) {
    const int32_t index = AddTimeLine({{2, kUnitA}, {5, kUnitB}, {8, kUnitC}});
    const CTimeLine* line = TimeLine_Get(index);
    // The moments have indices 0, 1 and 2 at steps 2, 5 and 8. Position 2.5 lies between the first
    // two, so the search forward gives 1 and the search back gives 0. On a moment both give the
    // same index. Past the end the forward search returns the count, 3, and before the start the
    // backward one returns -1.
    const struct {
        double position;
        int32_t firstAtOrAfter;
        int32_t lastAtOrBefore;
    } cases[] = {
        {-1, 0, -1}, {0, 0, -1}, {2, 0, 0}, {2.5, 1, 0}, {5, 1, 1}, {7.99, 2, 1}, {8, 2, 2}, {8.01, 3, 2}, {100, 3, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(line->FirstAtOrAfter(c.position), c.firstAtOrAfter);
        EXPECT_EQ(line->LastAtOrBefore(c.position), c.lastAtOrBefore);
    }
    EXPECT_EQ(line->IndexOfTime(5), 1);
    // Unlike the two searches, this lookup wants an exact step: 6 lies between moments and gives
    // -1.
    EXPECT_EQ(line->IndexOfTime(6), -1);
}

TEST_F(TimeLineTest, OutOfRangeMomentsGiveNullAndZero) {
    const int32_t empty = AddTimeLine({});
    // With no moments the two searches give 0 and -1, so a loop from the first result up to the
    // second runs zero times without a special case for an empty time line.
    const CTimeLine* none = TimeLine_Get(empty);
    EXPECT_EQ(none->MomentCount(), 0);
    EXPECT_EQ(none->FirstAtOrAfter(0), 0);
    EXPECT_EQ(none->LastAtOrBefore(1000), -1);
    const CTimeLine* line = TimeLine_Get(AddTimeLine({{4, kUnitA}}));
    // Covers an index below the range, one just past the single moment and one far outside.
    // MomentTime answers 0 for these, which is also a legal step, so a caller cannot tell a
    // missing moment by its time alone.
    for (int32_t index : {-1, 1, 1000}) {
        EXPECT_TRUE(line->MomentEvent(index).IsNull()) << index;
        EXPECT_EQ(line->MomentTime(index), 0) << index;
    }
    EXPECT_EQ(line->MomentTime(0), 4);
    ASSERT_NE(line->MomentEvent(0).Event(), nullptr);
}

TEST_F(TimeLineTest, AddScriptKeepsTheStepsAscendingAndLeavesAnExistingMoment) {
    CTimeLine* line = TimeLine_Get(AddTimeLine({{2, kUnitA}, {8, kUnitB}}));
    // The three additions land in the middle, at the front and at the end: steps 2, 8 become 2, 5,
    // 8, then 0, 2, 5, 8, then 0, 2, 5, 8, 9. The searches by position depend on this ascending
    // order.
    EXPECT_TRUE(line->AddScript(5, 7));
    EXPECT_TRUE(line->AddScript(0, 3));
    EXPECT_TRUE(line->AddScript(9, -4));
    const std::vector<int32_t> steps{0, 2, 5, 8, 9};
    ASSERT_EQ(line->MomentCount(), 5);
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(line->MomentTime(i), steps[static_cast<size_t>(i)]);
    EXPECT_EQ(line->MomentEvent(2), MomentCode::FromScript(7));
    EXPECT_TRUE(line->MomentEvent(2).IsScript());
    EXPECT_EQ(line->MomentEvent(2).ScriptIndex(), 7);
    // A negative script index is stored and read back unchanged; adding a moment does not check
    // that the script exists.
    EXPECT_EQ(line->MomentEvent(4).ScriptIndex(), -4);
    EXPECT_FALSE(line->MomentEvent(1).IsScript());

    // Step 2 is at index 1 since step 0 was put in front of it. The refused additions below try
    // both kinds of existing moment, the event at step 2 and the script at step 5.
    CEvent* atTwo = line->MomentEvent(1).Event();
    EXPECT_FALSE(line->AddScript(2, 1)) << "an existing moment keeps its code";
    EXPECT_FALSE(line->AddScript(5, 1));
    EXPECT_EQ(line->MomentCount(), 5);
    EXPECT_EQ(line->MomentEvent(1).Event(), atTwo);
    EXPECT_EQ(line->MomentEvent(2).ScriptIndex(), 7);
}

// Clearing a moment removes it: no entry is left twice in the arrays (each
// event is then deleted once, which the address sanitizer checks at teardown).
TEST_F(TimeLineTest, ClearMomentRemovesTheMomentAndShrinksTheArrays) {
    CTimeLine* line = TimeLine_Get(AddTimeLine({{2, kUnitA}, {5, kUnitB}, {8, kUnitC}}));
    // The steps are now 2, 5, 6, 8. Removing step 5, index 1, must move 6 and 8 down to indices 1
    // and 2, and what was index 3 must read as null. The saved pointers show that the events move
    // along with their steps.
    ASSERT_TRUE(line->AddScript(6, 2));
    CEvent* atTwo = line->MomentEvent(0).Event();
    CEvent* atEight = line->MomentEvent(3).Event();

    EXPECT_TRUE(line->ClearMoment(5));
    ASSERT_EQ(line->MomentCount(), 3);
    EXPECT_EQ(line->MomentTime(0), 2);
    EXPECT_EQ(line->MomentTime(1), 6);
    EXPECT_EQ(line->MomentTime(2), 8);
    EXPECT_EQ(line->MomentEvent(0).Event(), atTwo);
    EXPECT_EQ(line->MomentEvent(2).Event(), atEight);
    EXPECT_TRUE(line->MomentEvent(3).IsNull());

    EXPECT_TRUE(line->ClearMoment(6)) << "a script moment is only dropped";
    // Steps 2 and 8 remain. Step 7 falls between them, 9 after the last and -3 before the first,
    // so a search that finds the nearest moment must still compare its step before removing
    // anything.
    EXPECT_FALSE(line->ClearMoment(7)) << "no moment at step 7";
    EXPECT_FALSE(line->ClearMoment(9)) << "past the last moment, whose step differs";
    EXPECT_FALSE(line->ClearMoment(-3));
    ASSERT_EQ(line->MomentCount(), 2);
    EXPECT_TRUE(line->ClearMoment(8));
    EXPECT_TRUE(line->ClearMoment(2));
    EXPECT_EQ(line->MomentCount(), 0);
    EXPECT_FALSE(line->ClearMoment(2)) << "nothing left";
}

TEST_F(TimeLineTest, ClearEmptiesTheTimeLine) {
    CTimeLine* line = TimeLine_Get(AddTimeLine({{1, kUnitA}, {3, kUnitB}}));
    // A script moment between two event moments makes Clear deal with both kinds, of which only
    // the events are objects to delete.
    line->AddScript(2, 0);
    line->Clear();
    EXPECT_EQ(line->MomentCount(), 0);
    EXPECT_TRUE(line->MomentEvent(0).IsNull());
    EXPECT_TRUE(line->AddScript(4, 0)) << "a cleared time line takes new moments";
}

// ---------------------------------------------------------------------------
// The list

TEST_F(TimeLineTest, AddOnAnEmptyListGivesIndexZeroAndANewName) {
    EXPECT_EQ(TimeLine_Count(), 0);
    EXPECT_EQ(TimeLine_Add(), 0);
    // The default name is built from the new index, so it matches the slot the time line was
    // given.
    EXPECT_STREQ(TimeLine_GetName(0), "__newtimeline0");
    EXPECT_EQ(TimeLine_Add(), 1);
    EXPECT_STREQ(TimeLine_GetName(1), "__newtimeline1");
    EXPECT_EQ(TimeLine_Count(), 2);
    EXPECT_TRUE(TimeLine_IsValid(1));
    EXPECT_EQ(TimeLine_Get(1)->MomentCount(), 0);
    EXPECT_EQ(TimeLine_IndexOfName("__newtimeline1"), 1);
    // The whole name has to match: the common beginning of both names finds neither, and a null
    // name gives -1 as well.
    EXPECT_EQ(TimeLine_IndexOfName("__newtimeline"), -1);
    EXPECT_EQ(TimeLine_IndexOfName(nullptr), -1);
}

// Deleting empties the slot in place: the other time lines keep their indices
// and the list keeps its length.
TEST_F(TimeLineTest, DeleteEmptiesTheSlotWithoutRenumberingTheOthers) {
    for (int32_t i = 0; i < 3; ++i) AddTimeLine({{i, kUnitA}, {i + 1, kUnitB}});
    // Kept to show that deleting slot 1 leaves the object in slot 2 untouched, and not merely
    // replaced by an equal one. Instances hold plain indices, so renumbering would silently switch
    // them to another time line.
    CTimeLine* last = TimeLine_Get(2);
    EXPECT_TRUE(TimeLine_Delete(1));
    EXPECT_EQ(TimeLine_Count(), 3);
    EXPECT_FALSE(TimeLine_IsValid(1));
    EXPECT_EQ(TimeLine_Get(1), nullptr);
    EXPECT_STREQ(TimeLine_GetName(1), "<undefined>");
    EXPECT_EQ(TimeLine_Get(2), last);
    EXPECT_STREQ(TimeLine_GetName(2), "__newtimeline2");
    EXPECT_EQ(TimeLine_IndexOfName("__newtimeline1"), -1);
    EXPECT_EQ(TimeLine_IndexOfName("__newtimeline2"), 2);

    EXPECT_FALSE(TimeLine_Delete(1)) << "already empty";
    for (int32_t index : {-1, 3, 1000}) EXPECT_FALSE(TimeLine_Delete(index)) << index;
    EXPECT_EQ(TimeLine_Add(), 3) << "new time lines go after the emptied slot";
    EXPECT_TRUE(TimeLine_Delete(3));
    EXPECT_TRUE(TimeLine_Delete(0));
    // Removing the last slot does not shorten the list either: the count stays 4 although only
    // slot 2 still holds a time line.
    EXPECT_EQ(TimeLine_Count(), 4);
}

TEST_F(TimeLineTest, NamesOfIndicesWithoutATimeLineAreUndefined) {
    AddTimeLine({});
    // Only index 0 exists, so 1 is the first index past the end.
    for (int32_t index : {-1, 1, 99}) {
        EXPECT_STREQ(TimeLine_GetName(index), "<undefined>") << index;
        EXPECT_FALSE(TimeLine_IsValid(index));
        EXPECT_EQ(TimeLine_Get(index), nullptr);
    }
}

// ---------------------------------------------------------------------------
// The stage

TEST_F(TimeLineTest, SpeedOneFromZeroRunsEachMomentOnTheStepAfterItsPosition) {
    const int32_t index = AddTimeLine({{0, kUnitA}, {2, kUnitB}});
    CLiveInstance* instance = Runner(100001, index, 0, 1);
    // Going forward, a step runs the moments from the old position up to but not including the new
    // one. From 0 at speed 1 that is [0, 1), which holds step 0; the next range [1, 2) is empty,
    // and [2, 3) holds step 2.
    EXPECT_EQ(Step(), (Trace{"A:100001@0"}));
    EXPECT_EQ(instance->timeline_position, 1.0f);
    EXPECT_EQ(instance->timeline_positionprevious, 0.0f);
    EXPECT_EQ(Step(), Trace{});
    EXPECT_EQ(Step(), (Trace{"B:100001@2"}));
    EXPECT_EQ(instance->timeline_position, 3.0f);
    EXPECT_EQ(instance->timeline_positionprevious, 2.0f);
    EXPECT_EQ(Step(), Trace{}) << "no loop: the time line has ended";
    EXPECT_EQ(instance->timeline_position, 4.0f);
}

TEST_F(TimeLineTest, MomentsPassedInOneStepRunInStepOrder) {
    const int32_t index = AddTimeLine({{1, kUnitA}, {2, kUnitB}, {3, kUnitC}, {4, kUnitA}});
    CLiveInstance* forward = Runner(100001, index, 1, 2.5f);
    // The range is [1, 3.5), so steps 1, 2 and 3 run and step 4 waits for the next stage.
    EXPECT_EQ(Step(), (Trace{"A:100001@1", "B:100001@2", "C:100001@3"}));
    EXPECT_EQ(forward->timeline_position, 3.5f);
    // Stopping the first runner keeps its entries out of the trace that the second one is checked
    // by.
    forward->timeline_running = 0;

    // Backwards the moments of (new position, position] run, latest first.
    CLiveInstance* backward = Runner(100002, index, 4, -2);
    // From 4 at speed -2 the range is (2, 4]. The moment at step 2, where the position comes to
    // rest, is left for the next stage, so it would not run twice.
    EXPECT_EQ(Step(), (Trace{"A:100002@4", "C:100002@3"}));
    EXPECT_EQ(backward->timeline_position, 2.0f);
    EXPECT_EQ(backward->timeline_positionprevious, 4.0f);
}

// Every moment is met once on the way back, also when the moments are sparse
// (the step a moment lies on is performed when the position leaves it).
TEST_F(TimeLineTest, PlayingBackwardsPerformsEveryMomentOnce) {
    const int32_t index = AddTimeLine({{1, kUnitA}, {3, kUnitB}, {5, kUnitC}});
    CLiveInstance* instance = Runner(100001, index, 5, -1);
    // One entry per stage, starting from positions 5, 4, 3, 2, 1, 0 and -1. Step 5 runs in the
    // first stage because its range is (4, 5]. Without the loop flag the position goes on below 0,
    // which makes it -2 after seven stages.
    const Trace expected[] = {{"C:100001@5"}, {}, {"B:100001@3"}, {}, {"A:100001@1"}, {}, {}};
    for (const Trace& step : expected) EXPECT_EQ(Step(), step) << instance->timeline_position;
    EXPECT_EQ(instance->timeline_position, -2.0f);
}

TEST_F(TimeLineTest, AMomentThatSetsThePositionStopsTheAdvance) {
    const int32_t index = AddTimeLine({{0, kUnitSetsPosition}, {1, kUnitB}, {10, kUnitC}});
    CLiveInstance* instance = Runner(100001, index, 0, 2);
    // The range [0, 2) is settled before the first moment runs, so the jump to 10 does not keep
    // step 1 from running. The stage then finds the position changed and does not add the speed to
    // it.
    EXPECT_EQ(Step(), (Trace{"Jump:100001@0", "B:100001@1"})) << "the moments of the step still run";
    EXPECT_EQ(instance->timeline_position, 10.0f) << "not 10 + 2";
    EXPECT_EQ(instance->timeline_positionprevious, 0.0f);
    // The position set by the moment is where the next range starts: [10, 12) includes step 10
    // itself.
    EXPECT_EQ(Step(), (Trace{"C:100001@10"}));
    EXPECT_EQ(instance->timeline_position, 12.0f);
}

TEST_F(TimeLineTest, LoopingWrapsPastEitherEnd) {
    const int32_t index = AddTimeLine({{0, kUnitA}, {3, kUnitB}});
    // The range (-1, 0] still runs the moment at 0 before the position, now -1, wraps to 3.
    CLiveInstance* backward = Runner(100001, index, 0, -1, true);
    EXPECT_EQ(Step(), (Trace{"A:100001@0"}));
    EXPECT_EQ(backward->timeline_position, 3.0f) << "below 0 wraps to the last moment's step";
    EXPECT_EQ(backward->timeline_positionprevious, 0.0f);
    backward->timeline_running = 0;

    // Standing exactly on the last step is not yet past it: the moment at 3 runs first, and only
    // the new position 4 wraps to 0.
    CLiveInstance* forward = Runner(100002, index, 3, 1, true);
    EXPECT_EQ(Step(), (Trace{"B:100002@3"}));
    EXPECT_EQ(forward->timeline_position, 0.0f) << "above the last moment's step wraps to 0";
    EXPECT_EQ(Step(), (Trace{"A:100002@0"}));
    EXPECT_EQ(forward->timeline_position, 1.0f);

    forward->timeline_loop = 0;
    forward->timeline_position = 3;
    Step();
    EXPECT_EQ(forward->timeline_position, 4.0f) << "without the loop flag the position runs on";
}

TEST_F(TimeLineTest, SpeedZeroRunsTheMomentsThatGameCodeSkippedOver) {
    // At speed 0 the position itself gives no range, so the stage compares it with the previous
    // one. After the jump from 0 to 6 the moments at 2 and 5 lie in between and run, while 8 does
    // not. The previous position then becomes 6, which is why the last stage runs nothing.
    const int32_t index = AddTimeLine({{2, kUnitA}, {5, kUnitB}, {8, kUnitC}});
    CLiveInstance* instance = Runner(100001, index, 0, 0);
    EXPECT_EQ(Step(), Trace{});
    instance->timeline_position = 6;  // game code moves the position
    EXPECT_EQ(Step(), (Trace{"A:100001@2", "B:100001@5"}));
    EXPECT_EQ(instance->timeline_position, 6.0f);
    EXPECT_EQ(instance->timeline_positionprevious, 6.0f);
    EXPECT_EQ(Step(), Trace{});
}

TEST_F(TimeLineTest, TheStageSkipsInstancesThatDoNotRunATimeLine) {
    const int32_t index = AddTimeLine({{0, kUnitA}});
    const int32_t empty = AddTimeLine({});
    const int32_t deleted = AddTimeLine({{0, kUnitB}});
    TimeLine_Delete(deleted);
    // Each runner up to 100008 lacks one thing the stage asks for, and otherwise equals 100009,
    // which does run. A missing check therefore shows as an extra trace entry or a moved position.
    Runner(100001, index, 0, 1)->timeline_running = 0;
    Instance_Mark(Runner(100002, index, 0, 1));
    Runner(100003, index, 0, 1)->deactivated = 1;
    // The stage raises the counter by one before it compares stamps, so counter + 1 is the stamp
    // an instance created during this very stage would have.
    Runner(100004, index, 0, 1)->creation_stamp = g_EventStageCounter + 1;  // made during the stage
    Runner(100005, -1, 0, 1);
    // Index 77 is beyond the list, 100007 has a valid time line without moments, and 100008 points
    // at an emptied slot. These are three separate ways of having nothing to run.
    Runner(100006, 77, 0, 1);
    Runner(100007, empty, 0, 1);
    Runner(100008, deleted, 0, 1);
    CLiveInstance* runs = Runner(100009, index, 0, 1);
    const uint64_t counter = g_EventStageCounter;
    EXPECT_EQ(Step(), (Trace{"A:100009@0"}));
    EXPECT_EQ(g_EventStageCounter, counter + 1);
    // Skipped instances must not advance either: their positions stay 0, including the one on the
    // empty time line.
    for (auto& instance : instances) {
        EXPECT_EQ(instance->timeline_position, instance.get() == runs ? 1.0f : 0.0f) << instance->id;
    }
}

TEST_F(TimeLineTest, InstancesRunInChainOrderEachOnItsOwnTimeLine) {
    const int32_t first = AddTimeLine({{0, kUnitA}});
    const int32_t second = AddTimeLine({{0, kUnitB}});
    // The first instance uses the second time line, so "B" before "A" proves that the order
    // follows the chain and not the time-line indices.
    Runner(100001, second, 0, 1);
    Runner(100002, first, 0, 1);
    EXPECT_EQ(Step(), (Trace{"B:100001@0", "A:100002@0"}));
}

TEST_F(TimeLineTest, NoMomentRunsWhileARoomChangeIsPending) {
    const int32_t index = AddTimeLine({{0, kUnitA}});
    CLiveInstance* instance = Runner(100001, index, 0, 1);
    New_Room = 3;
    EXPECT_EQ(Step(), Trace{});
    // The check for a pending room is made in the direct call as well as in the stage. Repeating
    // the same call after the reset shows that nothing but New_Room had held it back.
    Event_RunTimelineMoment(instance, instance, index, 0);
    EXPECT_TRUE(g_Trace.empty());
    New_Room = kNewRoomNone;
    Event_RunTimelineMoment(instance, instance, index, 0);
    EXPECT_EQ(g_Trace, (Trace{"A:100001@0"}));
}

TEST_F(TimeLineTest, TheEventContextNamesTheTimeLineAndStepWhileAMomentRuns) {
    // Occupies index 0, so that the object recorded below is 1 and cannot be mistaken for a
    // default value.
    AddTimeLine({});
    const int32_t index = AddTimeLine({{7, kUnitRecordsContext}});
    CLiveInstance* instance = Runner(100001, index, 0, 1);
    // Four different values, so that a field which is not restored, or restored from the wrong
    // one, is noticed.
    g_EventContext = EventContext{4, 3, 2, 1};
    // The last argument is the moment's index, 0, while the context receives its step, 7.
    Event_RunTimelineMoment(instance, instance, index, 0);
    EXPECT_EQ(g_Trace, (Trace{"object 1 type 100000 number 7"}));
    EXPECT_EQ(g_EventContext.object, 4);
    EXPECT_EQ(g_EventContext.type, 3);
    EXPECT_EQ(g_EventContext.number, 2);
    EXPECT_EQ(g_EventContext.action, 1);
    for (int32_t moment : {-1, 1}) Event_RunTimelineMoment(instance, instance, index, moment);
    Event_RunTimelineMoment(instance, instance, 9, 0);
    EXPECT_EQ(g_Trace.size(), 1u) << "moments and time lines that do not exist run nothing";
}

TEST_F(TimeLineTest, AnErrorInAMomentNamesTheTimeLineAndTheStep) {
    // Has to exist before the stage runs, because it collects the console text that the error
    // writes.
    FatalErrorWatch watch;
    const int32_t index = AddTimeLine({{3, kUnitReportsAnError}});
    CLiveInstance* instance = Runner(100001, index, 3, 1);
    Step();
    // The expected text names step 3 although the moment's index is 0, so a message built from the
    // index would fail here.
    EXPECT_TRUE(watch.Reported("at time step3\nof time line __newtimeline0:")) << watch.console.text;
    EXPECT_TRUE(watch.Reported("the moment failed"));
    EXPECT_FALSE(watch.FatalReported());
    EXPECT_EQ(instance->timeline_position, 4.0f);
}

// Moment code may delete the code that is running it; the event lives until
// the moment has finished (the address sanitizer checks the rest).
TEST_F(TimeLineTest, MomentCodeMayDeleteItsOwnMomentOrTimeLine) {
    const int32_t clearsMoment = AddTimeLine({{0, kUnitClearsItsOwnMoment}, {1, kUnitA}});
    const int32_t deletesLine = AddTimeLine({{0, kUnitDeletesItsTimeLine}, {1, kUnitB}});
    const int32_t clearsLine = AddTimeLine({{0, kUnitClearsItsTimeLine}, {1, kUnitC}});
    // At speed 2 the range [0, 2) covers both moments of each time line. If the second one is
    // missing from the trace, the removal caused it and not the range.
    Runner(100001, clearsMoment, 0, 2);
    Runner(100002, deletesLine, 0, 2);
    Runner(100003, clearsLine, 0, 2);
    // After a moment is removed the moments behind it move down: the run goes on
    // by index, so the moment that took its place is not run in this step.
    EXPECT_EQ(Step(), (Trace{"ClearSelf:100001@0", "DeleteLine:100002@0", "ClearLine:100003@0"}));
    EXPECT_EQ(TimeLine_Get(clearsMoment)->MomentCount(), 1);
    EXPECT_EQ(TimeLine_Get(clearsMoment)->MomentTime(0), 1);
    EXPECT_FALSE(TimeLine_IsValid(deletesLine));
    EXPECT_EQ(TimeLine_Get(clearsLine)->MomentCount(), 0);
    // The deleted time line still occupies its slot, so the count remains 3.
    EXPECT_EQ(TimeLine_Count(), 3);
}

TEST_F(TimeLineTest, AScriptMomentRunsTheScriptWithoutArguments) {
    packer::FixtureGame game;
    // The empty slot takes index 0, which makes "moment" script 1. The two AddScript calls below
    // use one index that has a script and one that has none.
    game.AddEmptyScriptSlot().AddScript("moment", kScriptUnit);
    const std::vector<uint8_t> bytes = game.Build();
    const auto chunk = packer::FindChunk(bytes, kTagSCPT);
    ASSERT_TRUE(chunk.has_value());
    ASSERT_TRUE(Script_Load({bytes.data() + chunk->bodyOffset, chunk->length}, {bytes.data(), bytes.size()}));
    ASSERT_TRUE(Script_Prepare());

    const int32_t index = AddTimeLine({{2, kUnitA}});
    ASSERT_TRUE(TimeLine_Get(index)->AddScript(1, 1));
    ASSERT_TRUE(TimeLine_Get(index)->AddScript(3, 0)) << "slot 0 holds no script: the moment does nothing";
    // The range [1, 4) reaches all three moments. The script at step 1 and the event at step 2
    // leave entries; the one at step 3 finds no script and leaves none, without stopping the
    // stage.
    Runner(100001, index, 1, 3);
    EXPECT_EQ(Step(), (Trace{"Script(0):100001@1", "A:100001@2"}));
}

// ---------------------------------------------------------------------------
// Preparation

TEST_F(TimeLineTest, PrepareCompilesEveryTimeLineAndRestoresTheContext) {
    AddTimeLine({{1, kUnitA}});
    TimeLine_Add();
    // Leaves an emptied slot between two time lines, which preparation has to pass over while
    // still succeeding.
    TimeLine_Delete(1);
    AddTimeLine({{2, kUnitB}});
    g_EventContext = EventContext{5, 6, 7, 8};
    EXPECT_TRUE(TimeLine_Prepare());
    EXPECT_EQ(g_EventContext.object, 5);
    EXPECT_EQ(g_EventContext.type, 6);
    EXPECT_EQ(g_EventContext.number, 7);
    EXPECT_EQ(g_EventContext.action, 8);
}

// ---------------------------------------------------------------------------
// The built-ins

class TimeLineFunctionsTest : public TimeLineTest {
protected:
    void SetUp() override {
        TimeLineTest::SetUp();
        families.emplace(std::initializer_list<void (*)()>{&Function_TimeLine_Register});
    }
    void TearDown() override {
        families.reset();
        TimeLineTest::TearDown();
    }

    // Optional so that registration can follow the test: made after the base fixture is set up and
    // dropped before the base fixture frees the time lines.
    std::optional<RegisteredFamilies> families;

    // Calls the built-in; the result starts undefined, as the call mechanism
    // prepares it.
    static CTaggedValue Call(const char* name, std::vector<CTaggedValue> args = {}) {
        CTaggedValue result = TaggedValue_Undefined();
        // The row is null for a name that is not registered; the check after it then skips the
        // count. Since the count is compared on each call, a test must pass exactly as many
        // arguments as the built-in was registered with.
        const CBuiltinFunction* row = CallBuiltinByName(name, std::span<CTaggedValue>(args), result);
        EXPECT_NE(row, nullptr);
        if (row != nullptr) {
            EXPECT_EQ(row->argCount, static_cast<int32_t>(args.size())) << name;
        }
        return result;
    }

    static CTaggedValue Real(double value) { return TaggedValue_Real(value); }

    // Copies the text before releasing the value, because the characters belong to the value.
    // Another kind of value gives a marker text, so the comparison fails readably instead of
    // reading a null pointer.
    static std::string Text(CTaggedValue value) {
        std::string text = value.Kind() == KIND_STRING && value.str != nullptr ? value.str : "<not a string>";
        TaggedValue_Release(&value);
        return text;
    }
};

TEST_F(TimeLineFunctionsTest, RegistersElevenBuiltinsWithTheirArgumentCounts) {
    const struct {
        const char* name;
        int32_t argCount;
    } rows[] = {{"timeline_name", 1},         {"timeline_exists", 1},           {"timeline_get_name", 1},
                {"timeline_add", 0},          {"timeline_delete", 1},           {"timeline_moment_clear", 2},
                {"timeline_clear", 1},        {"timeline_moment_add", 3},       {"timeline_moment_add_script", 3},
                {"timeline_size", 1},         {"timeline_max_moment", 1}};
    // The first id is looked up rather than assumed; the others are expected to follow it without
    // gaps, in the order of the rows.
    int32_t first = -1;
    ASSERT_TRUE(Code_Function_Lookup("timeline_name", &first));
    for (size_t i = 0; i < std::size(rows); ++i) {
        int32_t id = -1;
        ASSERT_TRUE(Code_Function_Lookup(rows[i].name, &id)) << rows[i].name;
        EXPECT_EQ(id, first + static_cast<int32_t>(i)) << "registered in table order: " << rows[i].name;
        EXPECT_EQ(Code_Function_Row(id)->argCount, rows[i].argCount) << rows[i].name;
    }
}

TEST_F(TimeLineFunctionsTest, AddExistsAndNames) {
    EXPECT_EQ(Call("timeline_add").real, 0.0);
    EXPECT_EQ(Call("timeline_add").real, 1.0);
    EXPECT_EQ(Call("timeline_exists", {Real(1)}).real, 1.0);
    EXPECT_EQ(Call("timeline_exists", {Real(0.6)}).real, 1.0) << "the nearest integer";
    EXPECT_EQ(Call("timeline_exists", {Real(2)}).real, 0.0);
    EXPECT_EQ(Call("timeline_exists", {Real(-1)}).real, 0.0);
    EXPECT_EQ(Text(Call("timeline_get_name", {Real(1)})), "__newtimeline1");
    EXPECT_EQ(Text(Call("timeline_name", {Real(0)})), "__newtimeline0");
    // The name of a missing time line is an ordinary string, not an undefined value; Text would
    // otherwise return its marker.
    EXPECT_EQ(Text(Call("timeline_name", {Real(5)})), "<undefined>");
}

TEST_F(TimeLineFunctionsTest, DeleteReportsANonExistingTimeLine) {
    FatalErrorWatch watch;
    Call("timeline_add");
    // A failed deletion gives a real 0, which differs from the built-ins that leave their result
    // undefined for a missing time line.
    CTaggedValue missing = Call("timeline_delete", {Real(3)});
    EXPECT_EQ(missing.Kind(), KIND_REAL);
    EXPECT_EQ(missing.real, 0.0);
    EXPECT_TRUE(watch.Reported("Trying to delete non-existing timeline.")) << watch.console.text;
    EXPECT_FALSE(watch.FatalReported());
    // Empties the collected text so that the successful deletion can be shown to print nothing.
    watch.Clear();
    EXPECT_EQ(Call("timeline_delete", {Real(0)}).real, 1.0);
    EXPECT_FALSE(TimeLine_IsValid(0));
    EXPECT_TRUE(watch.console.text.empty());
    EXPECT_EQ(Call("timeline_delete", {Real(0)}).real, 0.0) << "deleted once";
}

TEST_F(TimeLineFunctionsTest, MomentsThroughTheBuiltins) {
    const double line = Call("timeline_add").real;
    EXPECT_EQ(Call("timeline_size", {Real(line)}).real, 0.0);
    EXPECT_EQ(Call("timeline_max_moment", {Real(line)}).real, 0.0) << "0 without moments";
    Call("timeline_moment_add_script", {Real(line), Real(8), Real(2)});
    Call("timeline_moment_add_script", {Real(line), Real(2), Real(3)});
    Call("timeline_moment_add_script", {Real(line), Real(5), Real(4)});
    // Step 5 is already taken, so this call changes nothing: the size below is 3 after four calls,
    // and script 4 stays at index 1.
    Call("timeline_moment_add_script", {Real(line), Real(5), Real(9)});
    EXPECT_EQ(Call("timeline_size", {Real(line)}).real, 3.0);
    EXPECT_EQ(Call("timeline_max_moment", {Real(line)}).real, 8.0);
    EXPECT_EQ(TimeLine_Get(0)->MomentEvent(1).ScriptIndex(), 4) << "the existing moment kept its script";

    Call("timeline_moment_clear", {Real(line), Real(8)});
    EXPECT_EQ(Call("timeline_size", {Real(line)}).real, 2.0);
    // The largest step is read from what is left: with 8 gone, 5 is the last moment.
    EXPECT_EQ(Call("timeline_max_moment", {Real(line)}).real, 5.0);
    Call("timeline_clear", {Real(line)});
    EXPECT_EQ(Call("timeline_size", {Real(line)}).real, 0.0);

    // An invalid time line: nothing happens and the result stays undefined.
    for (const char* name : {"timeline_size", "timeline_max_moment", "timeline_clear"})
        EXPECT_EQ(Call(name, {Real(4)}).Kind(), KIND_UNDEFINED) << name;
    // Call starts with an undefined result, so this kind means that the built-in returned without
    // setting one.
    EXPECT_EQ(Call("timeline_moment_clear", {Real(4), Real(1)}).Kind(), KIND_UNDEFINED);
    EXPECT_EQ(Call("timeline_moment_add_script", {Real(4), Real(1), Real(0)}).Kind(), KIND_UNDEFINED);
}

TEST_F(TimeLineFunctionsTest, MomentAddOnlySaysItIsDeprecated) {
    CapturingConsole normal(g_NormalConsole);
    const double line = Call("timeline_add").real;
    CTaggedValue code{};
    TaggedValue_SetString(&code, "x = 1");
    Call("timeline_moment_add", {Real(line), Real(1), code});
    // The test made this string value and releases it itself once the call is over.
    TaggedValue_Release(&code);
    // Compared in full and not searched for, so any further output, also from timeline_add, would
    // fail the test.
    EXPECT_EQ(normal.text, "timeline_moment_add :: deprecated function\n");
    EXPECT_EQ(TimeLine_Get(0)->MomentCount(), 0);
}

// ---------------------------------------------------------------------------
// The container check of TMLN

class TimeLineContainerTest : public FormLoaderTest {
protected:
    // One time line of two moments after an empty slot.
    static packer::FixtureGame Game() {
        packer::FixtureGame game;
        game.game.timeLines.push_back(std::nullopt);
        // Each moment is given as a step followed by a code index: code 1 at step 0 and code 2 at
        // step 4. The reading test finds the latter again in the loaded event.
        game.game.timeLines.push_back(packer::TimeLineRecord{"tl_main", {{0, 1, std::nullopt}, {4, 2, std::nullopt}}});
        return game;
    }
};

TEST_F(TimeLineContainerTest, ReadsTheTimeLinesOfTheContainer) {
    Use(Game());
    ASSERT_TRUE(Load()) << errors.text;
    ASSERT_EQ(TimeLine_Count(), 2);
    EXPECT_FALSE(TimeLine_IsValid(0));
    ASSERT_TRUE(TimeLine_IsValid(1));
    EXPECT_STREQ(TimeLine_GetName(1), "tl_main");
    EXPECT_EQ(TimeLine_IndexOfName("tl_main"), 1);
    const CTimeLine* line = TimeLine_Get(1);
    ASSERT_EQ(line->MomentCount(), 2);
    EXPECT_EQ(line->MomentTime(1), 4);
    ASSERT_NE(line->MomentEvent(1).Event(), nullptr);
    ASSERT_NE(line->MomentEvent(1).Event()->code, nullptr);
    EXPECT_EQ(line->MomentEvent(1).Event()->code->index, 2);
    EXPECT_FALSE(NormalSays("TMLN passed over"));
    Form_Free();
    EXPECT_EQ(TimeLine_Count(), 0) << "the lists go with the container";
}

TEST_F(TimeLineContainerTest, DamagedTimeLinesAreRefusedBeforeAnythingIsRead) {
    // Offsets inside the built container: the TMLN body, its second entry, the
    // entry's first moment pair, that moment's action list and first record.
    Use(Game());
    const auto chunk = packer::FindChunk(Span(), kTagTMLN);
    ASSERT_TRUE(chunk.has_value());
    const uint32_t body = chunk->bodyOffset;
    const uint32_t entry = WordAt(body + 8);
    const uint32_t pair = entry + kTimeLineEntryHeadBytes;
    const uint32_t actions = WordAt(pair + 4);
    const uint32_t record = WordAt(actions + 4);
    // A zero reference would send the writes below to the start of the container and damage
    // something other than what the case names.
    ASSERT_NE(entry, 0u);
    ASSERT_NE(record, 0u);

    // Each case replaces one word. Some references start inside the container but leave too little
    // room: Size() - 4 has no space for an entry's name and moment count, and Size() - 2 none for
    // a whole count. The action count 0x40000000 times 4 bytes is 2^32, which would wrap to 0 in
    // 32-bit arithmetic, so it also tests how the check computes sizes.
    const struct {
        const char* what;
        uint32_t offset;
        uint32_t value;
        const char* message;
    } cases[] = {
        {"count beyond the chunk", body, 1000, "the time-line list counts 1000 entries"},
        {"entry outside", body + 8, Size() - 4, "time line 1 (reference"},
        {"name outside", entry, Size() + 16, "the string of a time line"},
        {"no name", entry, 0, "a time line has no string."},
        {"too many moments", entry + 4, 0x10000000, "time line 1 counts 268435456 moments"},
        {"action list none", pair + 4, 0, "moment 0 of time line 1: its action list (reference 0)"},
        {"action list outside", pair + 4, Size() - 2, "moment 0 of time line 1: its action list"},
        {"no action", actions, 0, "moment 0 of time line 1 has no action."},
        {"action count too large", actions, 0x40000000, "moment 0 of time line 1: its action list"},
        {"action record outside", actions + 4, Size() - 8, "moment 0 of time line 1: its action record"},
    };
    // Copied first because Use replaces the container that Bytes() and Size() describe. Every case
    // starts from this undamaged copy and so carries a single fault.
    std::vector<uint8_t> good(Bytes(), Bytes() + Size());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> damaged = good;
        packer::WriteWord(damaged, c.offset, c.value);
        Use(damaged);
        // Without this, a message from an earlier case could satisfy the checks of this one.
        errors.text.clear();
        EXPECT_FALSE(PreScan());
        EXPECT_TRUE(ErrorSays("Game container refused: TMLN chunk at offset")) << errors.text;
        EXPECT_TRUE(ErrorSays(c.message)) << errors.text;
        EXPECT_EQ(TimeLine_Count(), 0);
    }
}

}  // namespace
