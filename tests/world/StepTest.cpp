// The step: the stages in their order frame by frame (an instrumented room
// whose objects log every event), the early end after a room request, the
// animation, freezing in the background, physics rooms, the end of paths, and
// the pending lists applied after each stage.
#include "support/TestSprites.h"
#include "StepTestSupport.h"

#include "input/InputState.h"
#include "physics/PhysicsFixture.h"
#include "physics/PhysicsWorld.h"
#include "platform/PlatformWindow.h"
#include "platform/WindowMessages.h"
#include "world/EventDispatch.h"
#include "world/FrameTiming.h"
#include "world/InstanceLifecycle.h"
#include "world/Path.h"
#include "world/PhysicsLink.h"
#include "world/TimeLine.h"

#include <initializer_list>
#include <string>
#include <vector>

using namespace steptest;

namespace {

constexpr int32_t kLogger = 0;
constexpr int32_t kWall = 1;

class StepTest : public StepWorldTest {};

// Sprite 5 has 2 frames, sprite 6 has 4; no other sprite exists.

// A sprite of one pixel: instances that wear it touch only on the same place.
constexpr int32_t kDot = 7;

CLiveInstance* Dotted(CLiveInstance* instance) {
    instance->SetSpriteIndex(kDot);
    return instance;
}

// The window layer hears its window go to the background or come back.
void WindowActivated(bool active) { Window_Proc(WindowMessage{WindowMessageKind::ActivateApp, active ? 1 : 0}); }

// "<id> <event>" for each id, in the order given.
std::vector<std::string> EachOf(const std::string& event, std::initializer_list<int32_t> ids) {
    std::vector<std::string> lines;
    for (int32_t id : ids) lines.push_back(std::to_string(id) + " " + event);
    return lines;
}

std::vector<int32_t> Ids(const SLinkedList<CLiveInstance>& list) {
    std::vector<int32_t> ids;
    for (const auto* node = list.First(); node != nullptr; node = node->next) ids.push_back(node->item->id);
    return ids;
}

std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> lines;
    for (const std::vector<std::string>& part : parts) lines.insert(lines.end(), part.begin(), part.end());
    return lines;
}

// Two loggers A (100001, depth 0) and B (100002, depth -10, outside the room),
// and a wall W (100003, depth 5) on A's place. A's Step adds a logger C
// (100004, depth 0) on the same place once. Alarm 0 of A is 2. Input: nothing
// in frame 1, key 65 pressed in frame 2, released in frame 3; a dialog result
// is posted before frame 3.
TEST_F(StepTest, TheStagesRunInTheirOrderFrameByFrame) {
    CObjectType* logger = AddObject(kLogger);
    CObjectType* wall = AddObject(kWall);
    logger->SetName("logger");
    wall->SetName("wall");
    Handle(logger, ev_step, 1);
    Handle(logger, ev_step, 0, kUnitLogAndAct);
    Handle(logger, ev_step, 2);
    Handle(logger, ev_alarm, 0);
    Handle(logger, ev_keyboard, 65);
    Handle(logger, ev_keypress, 65);
    Handle(logger, ev_keyrelease, 65);
    Handle(logger, ev_other, 0);   // outside room
    Handle(logger, ev_other, 63);  // dialog
    Handle(logger, ev_collision, kWall);
    Handle(logger, ev_draw, 76);  // pre-draw
    Handle(logger, ev_draw, 0);
    Handle(logger, ev_draw, 64);  // draw GUI
    Handle(wall, ev_step, 0);
    BuildLists();
    PlaceTestSprites({{kDot, 1}});

    CLiveInstance* a = Dotted(Place(100001, kLogger, 10, 10, 0));
    Place(100002, kLogger, 300, 10, -10);
    Dotted(Place(100003, kWall, 10, 10, 5));
    a->SetAlarm(0, 2);
    bool spawned = false;
    Action() = [&](CLiveInstance* self, CLiveInstance*) {
        if (spawned || self->id != 100001) return;
        spawned = true;
        Dotted(Place(100004, kLogger, 10, 10, 0));
    };

    // Every frame ends alike: A and C touch W, the End Step, and the three
    // draw events in depth order.
    const std::vector<std::string> endOfFrame = Joined({
        {"100001 Collision1 (other 100003)", "100004 Collision1 (other 100003)"},
        EachOf("EndStep", {100001, 100002, 100004}),
        EachOf("Draw76", {100004, 100001, 100002}),
        EachOf("Draw0", {100004, 100001, 100002}),
        EachOf("Draw64", {100004, 100001, 100002}),
    });

    GameStep();
    EXPECT_EQ(TakeTrace(), Joined({
                               EachOf("BeginStep", {100001, 100002}),
                               EachOf("Step", {100001, 100002, 100003}),
                               {"100002 Other0"},
                               endOfFrame,
                           }));

    input.held = {65};
    input.pressed = {65};
    GameStep();
    EXPECT_EQ(TakeTrace(), Joined({
                               EachOf("BeginStep", {100001, 100002, 100004}),
                               {"100001 Alarm0"},
                               EachOf("Key65", {100001, 100002, 100004}),
                               EachOf("Press65", {100001, 100002, 100004}),
                               EachOf("Step", {100001, 100002, 100004, 100003}),
                               endOfFrame,
                           }));

    input.NextStep();
    input.held.clear();
    input.released = {65};
    AsyncEvent_Post(DsMap_Create(), kAsyncDialog);
    GameStep();
    EXPECT_EQ(TakeTrace(), Joined({
                               EachOf("BeginStep", {100001, 100002, 100004}),
                               EachOf("Release65", {100001, 100002, 100004}),
                               EachOf("Step", {100001, 100002, 100004, 100003}),
                               EachOf("Other63", {100001, 100002, 100004}),
                               endOfFrame,
                           }));
    EXPECT_EQ(a->GetAlarm(0), -1);
    EXPECT_EQ(Step_Counter(), 3);
    EXPECT_EQ(RequestList_Count(), 0);
}

// The time-line stage runs after Begin Step and before the alarms, only while
// some instance runs a time line.
TEST_F(StepTest, TimeLineMomentsRunBetweenBeginStepAndTheAlarms) {
    CObjectType* logger = AddObject(kLogger);
    Handle(logger, ev_step, 1);
    Handle(logger, ev_alarm, 0);
    BuildLists();
    TimeLine_InitLists();
    TimeLine_SizeList(1);
    auto* timeLine = new CTimeLine();
    for (int32_t step : {0, 2}) {
        auto* moment = new CEvent();
        moment->code = new CCode(kUnitLog, 0);
        ASSERT_TRUE(timeLine->AddEvent(step, moment));
    }
    TimeLine_SetSlot(0, timeLine, "moments");
    CLiveInstance* runner = Place(1, kLogger);
    runner->timeline_index = 0;
    runner->timeline_running = 1;
    runner->SetAlarm(0, 1);

    GameStep();
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"1 BeginStep", "1 Moment0", "1 Alarm0"}));
    GameStep();
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"1 BeginStep"}));
    runner->timeline_running = 0;  // stopped: the stage does not run
    GameStep();
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"1 BeginStep"}));
    runner->timeline_running = 1;
    GameStep();
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"1 BeginStep", "1 Moment2"}));
    TimeLine_FreeLists();
}

TEST_F(StepTest, ARunawayEventStopsWithTheRecursionFailureAtDepth33) {
    CObjectType* logger = AddObject(kLogger);
    Handle(logger, ev_step, 0, kUnitLogAndAct);
    BuildLists();
    Place(1, kLogger);
    Action() = [](CLiveInstance* self, CLiveInstance*) {
        PerformEvent(self, self, self->object_index, ev_step, 0);
    };
    FatalErrorWatch errors;
    GameStep();
    EXPECT_EQ(TakeTrace().size(), 32u);  // 32 nested performs ran; the 33rd was refused
    EXPECT_TRUE(errors.FatalReported());
    EXPECT_TRUE(errors.Reported(
        "PerformEvent recursion depth failure - check for infinite loops, check objects for parenting"));
    EXPECT_EQ(Event_NestingDepth(), 0);
}

// room_goto in Begin Step: no alarms, input, step events or drawing in that
// frame, and the other instances' Begin Step handlers are skipped too.
TEST_F(StepTest, ARoomRequestInBeginStepEndsTheStepAfterIt) {
    CObjectType* logger = AddObject(kLogger);
    Handle(logger, ev_step, 1, kUnitLogAndAct);
    Handle(logger, ev_step, 0);
    Handle(logger, ev_step, 2);
    Handle(logger, ev_alarm, 0);
    Handle(logger, ev_keyboard, 0);
    Handle(logger, ev_draw, 0);
    BuildLists();
    CLiveInstance* first = Place(1, kLogger);
    CLiveInstance* second = Place(2, kLogger, 0, 0, 3);
    first->SetAlarm(0, 5);
    Action() = [&](CLiveInstance* self, CLiveInstance*) {
        if (self == first) {
            New_Room = 4;
            // A change asked for in the same stage is still applied after it.
            second->depth = -1;
            PtrArray_AddUnique(&DepthChangeList, second);
        }
    };

    GameStep();
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"1 BeginStep"}));
    EXPECT_EQ(first->GetAlarm(0), 5);
    EXPECT_EQ(ChainIds(), (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(DepthChangeList.Count(), 0);
    EXPECT_EQ(Step_Counter(), 0);
}

struct AnimationCase {
    const char* name;
    int32_t sprite;  // 5: 2 frames, 6: 4 frames, -1: none
    float speed;
    float start;
    float expected;
    bool animationEnd;
};

TEST_F(StepTest, TheImageIndexAdvancesAndWrapsByOneFrameCount) {
    const AnimationCase cases[] = {
        {"speed 3.5 on 2 frames wraps once (not a modulo)", 5, 3.5f, 0.0f, 1.5f, true},
        {"speed -1 at 0 on 4 frames wraps to the last", 6, -1.0f, 0.0f, 3.0f, true},
        {"inside the frames nothing happens", 6, 0.5f, 1.0f, 1.5f, false},
        {"just below the frame count stays", 5, 0.25f, 1.5f, 1.75f, false},
        {"reaching the frame count wraps to 0", 5, 1.0f, 1.0f, 0.0f, true},
        {"without a sprite every step ends the animation", -1, 1.0f, 0.0f, 1.0f, true},
    };
    PlaceTestSprites({{5, 2}, {6, 4}});
    CObjectType* logger = AddObject(kLogger);
    Handle(logger, ev_other, 7);
    BuildLists();
    for (const AnimationCase& c : cases) {
        SCOPED_TRACE(c.name);
        CLiveInstance* instance = Place(static_cast<int32_t>(instances.size()) + 1, kLogger);
        instance->SetSpriteIndex(c.sprite);
        instance->image_speed = c.speed;
        instance->image_index = c.start;
        GameStep();
        EXPECT_FLOAT_EQ(instance->image_index, c.expected);
        const std::vector<std::string> expected =
            c.animationEnd ? std::vector<std::string>{std::to_string(instance->id) + " Other7"}
                           : std::vector<std::string>{};
        EXPECT_EQ(TakeTrace(), expected);
        room.active.Remove(instance);
    }
}

TEST_F(StepTest, PreviousPositionsAreTakenBeforeTheEvents) {
    CObjectType* logger = AddObject(kLogger);
    Handle(logger, ev_step, 0, kUnitLogAndAct);
    BuildLists();
    CLiveInstance* instance = Place(1, kLogger, 4, 5);
    instance->path_position = 0.25f;
    instance->SetHSpeed(2);
    Action() = [](CLiveInstance* self, CLiveInstance*) { self->SetPosition(40, 50); };
    GameStep();
    EXPECT_EQ(instance->xprevious, 4);
    EXPECT_EQ(instance->yprevious, 5);
    EXPECT_EQ(instance->path_positionprevious, 0.25f);
    EXPECT_EQ(instance->x, 42);  // moved by its speed after the Step event
    EXPECT_EQ(instance->y, 50);
}

// The input update still runs in the background: a key that went down reaches
// the input state, and its press is over by the next step.
TEST_F(StepTest, FrozenInTheBackgroundTheStepStopsAfterTheInputUpdate) {
    constexpr int32_t kKey = 65;
    CObjectType* logger = AddObject(kLogger);
    Handle(logger, ev_step, 1);
    Handle(logger, ev_draw, 0);
    BuildLists();
    Place(1, kLogger);
    Input_ResetState();
    Input_Update();  // the first update after a reset takes the state as it is
    g_GameOptions.flags |= kOptionFreezeWhenInactive;

    WindowActivated(false);
    Input_OnKeyDown(kKey, false);
    GameStep();
    EXPECT_TRUE(Input_KeyDown(kKey));
    EXPECT_TRUE(Input_KeyPressed(kKey));
    EXPECT_TRUE(TakeTrace().empty());
    EXPECT_EQ(Step_Counter(), 0);
    GameStep();
    EXPECT_FALSE(Input_KeyPressed(kKey));
    EXPECT_TRUE(TakeTrace().empty());

    WindowActivated(true);
    GameStep();
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"1 BeginStep", "1 Draw0"}));
    EXPECT_EQ(Step_Counter(), 1);

    // Without the option the background window does not matter.
    g_GameOptions.flags &= ~kOptionFreezeWhenInactive;
    WindowActivated(false);
    GameStep();
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"1 BeginStep", "1 Draw0"}));
    EXPECT_EQ(Step_Counter(), 2);
    WindowActivated(true);
    Input_ResetState();
}

// A room of speed 0 steps its world as at speed 1: a second of simulation,
// sixty sub-steps of the world's speed 60, in which a body falls from rest
// by g dt^2 n(n+1)/2 = 10 / 3600 * 1830 metres.
TEST_F(StepTest, InAPhysicsRoomTheWorldStepReplacesMotionAndCollisions) {
    constexpr float kMetresPerPixel = 0.1f;
    constexpr float kOneSecondDropPixels = 10.0f / 3600.0f * 1830.0f / kMetresPerPixel;
    CObjectType* logger = AddObject(kLogger);
    AddObject(kWall);
    Handle(logger, ev_collision, kLogger);
    Handle(logger, ev_step, 2);
    BuildLists();
    PlaceTestSprites({{kDot, 1}});
    Path_Init();
    const int32_t line = Path_Add();
    Path_Get(line)->SetClosed(false);
    Path_Get(line)->AddPoint(0, 0, 100);
    Path_Get(line)->AddPoint(100, 0, 100);
    CLiveInstance* a = Dotted(Place(1, kLogger, 10, 10));
    Dotted(Place(2, kLogger, 10, 10));
    a->SetHSpeed(3);
    CLiveInstance* walker = Place(3, kWall, 50, 50, 1);
    walker->StartPath(line, 2, 1, 0, true, 0);
    CLiveInstance* faller = Place(4, kWall, 100, 100, 2);
    room.speed = 0;  // counts as 1
    room.physicsWorld = PhysicsLink_CreateWorld(kMetresPerPixel, 60, 0, 10);
    CFixtureTemplate* box = PhysicsFixture_Create();
    box->SetBoxShape(0.5f, 0.5f);
    box->density = 1;
    ASSERT_EQ(PhysicsWorld_CreateBodyFixture(*room.physicsWorld, *box, faller, 0, 0), 0);
    PhysicsFixture_Delete(box->id);

    GameStep();
    EXPECT_NEAR(faller->y, 100 + kOneSecondDropPixels, 0.01f);
    EXPECT_EQ(walker->x, 52);  // instances on paths still follow them
    EXPECT_EQ(a->x, 10);       // the motion step did not run
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"1 EndStep", "2 EndStep"}));

    PhysicsLink_DestroyBody(faller->physics_body);
    faller->physics_body = nullptr;
    PhysicsLink_DestroyWorld(room.physicsWorld);
    room.physicsWorld = nullptr;
    Path_FreeAll();
    GameStep();
    EXPECT_EQ(a->x, 13);
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"1 EndStep", "2 EndStep"}));  // moved apart first
    a->SetPosition(10, 10);
    a->SetHSpeed(0);
    GameStep();
    // The pair of the object with itself meets each instance as the first and as the second.
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"1 Collision0 (other 2)", "2 Collision0 (other 1)",
                                                     "2 Collision0 (other 1)", "1 Collision0 (other 2)",
                                                     "1 EndStep", "2 EndStep"}));
}

// Every instance on a path whose path ends this step hears of it, unless it was
// made during the motion stage itself.
TEST_F(StepTest, EndOfPathIsRaisedOnlyOnInstancesMadeBeforeTheMotionStage) {
    // A path of 10 pixels at speed 10 that starts again at its end: it ends at every step.
    constexpr int32_t kStartAgainAtTheEnd = 1;
    CObjectType* logger = AddObject(kLogger);
    Handle(logger, ev_other, 8, kUnitLogAndAct);
    Handle(logger, ev_step, 0, kUnitLogAndAct);
    BuildLists();
    Path_Init();
    const int32_t line = Path_Add();
    Path_Get(line)->SetClosed(false);
    Path_Get(line)->AddPoint(0, 0, 100);
    Path_Get(line)->AddPoint(10, 0, 100);
    const auto walk = [line](CLiveInstance* instance) { instance->StartPath(line, 10, 1, 0, true, kStartAgainAtTheEnd); };
    CLiveInstance* walker = Place(1, kLogger, 0, 0, 0);
    walk(walker);
    Action() = [this, &walk](CLiveInstance* self, CLiveInstance*) {
        if (g_EventContext.type == ev_step && self->id == 1) {
            // Made by a Step event: the motion stage comes later, so it hears of its path's end.
            walk(Place(2, kLogger, 0, 0, 1));
        } else if (g_EventContext.type == ev_other && self->id == 1) {
            // Made during the motion stage, behind the walker in the chain: not this time.
            walk(Place(3, kLogger, 0, 0, 2));
        }
    };
    GameStep();
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"1 Step", "1 Other8", "2 Other8"}));
    Action() = nullptr;
    GameStep();
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"1 Step", "2 Step", "3 Step", "1 Other8", "2 Other8",
                                                     "3 Other8"}));
    Path_FreeAll();
}

TEST_F(StepTest, DepthChangesReSortTheActiveChainAfterTheStage) {
    CObjectType* logger = AddObject(kLogger);
    Handle(logger, ev_step, 1, kUnitLogAndAct);
    Handle(logger, ev_step, 0);
    BuildLists();
    CLiveInstance* a = Place(1, kLogger, 0, 0, 0);
    CLiveInstance* b = Place(2, kLogger, 0, 0, 0);
    CLiveInstance* c = Place(3, kLogger, 0, 0, 5);
    Action() = [&](CLiveInstance* self, CLiveInstance*) {
        if (self != a) return;
        a->depth = 10;
        c->depth = 0;
        PtrArray_AddUnique(&DepthChangeList, a);
        PtrArray_AddUnique(&DepthChangeList, c);
        // Not re-sorted while the stage runs.
        EXPECT_EQ(ChainIds(), (std::vector<int32_t>{1, 2, 3}));
    };
    GameStep();
    // Listed instances go back in list order: c joins its equal-depth b after it.
    EXPECT_EQ(ChainIds(), (std::vector<int32_t>{2, 3, 1}));
    EXPECT_EQ(room.active.count, 3);
    EXPECT_EQ(room.active.first, b);
    EXPECT_EQ(room.active.last, a);
    EXPECT_EQ(DepthChangeList.Count(), 0);
}

// An instance whose activation is still pending sits in the deactivated chain:
// re-sorting it through the active chain's links would tear both chains.
TEST_F(StepTest, ADepthChangeOfAnInstanceNotInTheActiveChainLeavesTheChainsWhole) {
    AddObject(kLogger);
    BuildLists();
    CLiveInstance* a = Place(1, kLogger, 0, 0, 0);
    CLiveInstance* b = Place(2, kLogger, 0, 0, 1);
    CLiveInstance* resting = Make(4, kLogger);
    room.deactivated.Append(resting);
    CLiveInstance* waiting = Make(3, kLogger);
    room.deactivated.Append(waiting);
    waiting->deactivated = 0;  // instance_activate: pending until the activation list is applied
    waiting->depth = -5;
    PtrArray_AddUnique(&DepthChangeList, waiting);
    PtrArray_AddUnique(&DepthChangeList, b);
    b->depth = -1;
    UpdateActiveLists();
    EXPECT_EQ(ChainIds(), (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(room.active.count, 2);
    EXPECT_EQ(room.active.first, b);
    EXPECT_EQ(room.active.last, a);
    EXPECT_EQ(room.deactivated.count, 2);
    EXPECT_EQ(room.deactivated.first, resting);
    EXPECT_EQ(resting->chain_next, waiting);
    EXPECT_EQ(waiting->chain_prev, resting);
    EXPECT_EQ(room.deactivated.last, waiting);
}

// The object changes are applied first, in list order, then the activations:
// a, switched off after its change, leaves its new object's list, not its old one's.
TEST_F(StepTest, ObjectChangesThenActivationsAreAppliedToTheRoom) {
    CObjectType* logger = AddObject(kLogger);
    CObjectType* wall = AddObject(kWall);
    BuildLists();
    CLiveInstance* a = Place(1, kLogger);
    CLiveInstance* b = Place(2, kLogger);
    CLiveInstance* c = Place(3, kLogger);
    Instance_ChangeObject(b, kWall);
    Instance_ChangeObject(a, kWall);
    Instance_ChangeObject(c, kWall);
    a->deactivated = 1;
    PtrArray_AddUnique(&ActivationList, a);
    UpdateActiveLists();
    EXPECT_EQ(Ids(wall->own_instances), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(logger->own_instances.Count(), 0);
    EXPECT_EQ(ChainIds(), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(room.deactivated.first, a);
    EXPECT_EQ(room.deactivated.count, 1);
    EXPECT_EQ(ObjectChangeList.Count(), 0);
    EXPECT_EQ(ActivationList.Count(), 0);
    UpdateActiveLists();  // nothing pending: nothing moves
    EXPECT_EQ(Ids(wall->own_instances), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(ChainIds(), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(room.deactivated.count, 1);
}

TEST_F(StepTest, PendingListsClearLeavesTheActivationList) {
    AddObject(kLogger);
    CLiveInstance* a = Place(1, kLogger);
    PtrArray_AddUnique(&ObjectChangeList, a);
    PtrArray_AddUnique(&DepthChangeList, a);
    PtrArray_AddUnique(&ActivationList, a);
    PendingLists_Clear();
    EXPECT_EQ(ObjectChangeList.Count(), 0);
    EXPECT_EQ(DepthChangeList.Count(), 0);
    EXPECT_EQ(ActivationList.Count(), 1);
}

// Marked instances are swept before and after the event and before drawing: a
// watcher (quiet, object kWall) sees each sweep's work at the next point of the step.
TEST_F(StepTest, AResizedWindowRaisesTheWindowResizedDrawEventOnAll) {
    CObjectType* logger = AddObject(kLogger);
    Handle(logger, ev_draw, 65, kUnitLogAndAct);
    CObjectType* watcher = AddObject(kWall);
    Handle(watcher, ev_step, 1, kUnitAct);
    Handle(watcher, ev_draw, 0, kUnitAct);
    BuildLists();
    Place(1, kLogger);
    Place(2, kLogger, 0, 0, 1);
    Instance_Mark(Place(3, kWall));
    Place(4, kWall, 0, 0, 2);
    Place(5, kWall, 0, 0, 3);
    std::vector<std::string> seen;
    Action() = [&seen](CLiveInstance* self, CLiveInstance*) {
        auto gone = [](int32_t id) { return Instance_FindById(id) == nullptr ? "gone" : "there"; };
        if (g_EventContext.type == ev_draw && g_EventContext.number == 65) {
            if (self->id == 1) seen.push_back(std::string("3 at the event: ") + gone(3));
            if (self->id == 2) Instance_Mark(Instance_FindById(1));
        } else if (g_EventContext.type == ev_step && self->id == 4) {
            seen.push_back(std::string("1 at begin step: ") + gone(1));
            seen.push_back(std::string("5 at begin step: ") + gone(5));
            if (Instance_FindById(2) != nullptr) Instance_Mark(Instance_FindById(2));
        } else if (g_EventContext.type == ev_draw && self->id == 4) {
            seen.push_back(std::string("2 at drawing: ") + gone(2));
            seen.push_back(std::string("5 at drawing: ") + gone(5));
        }
    };
    g_WindowResized = true;
    GameStep();
    EXPECT_FALSE(g_WindowResized);
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"1 Draw65", "2 Draw65"}));
    EXPECT_EQ(seen, (std::vector<std::string>{"3 at the event: gone", "1 at begin step: gone", "5 at begin step: there",
                                              "2 at drawing: gone", "5 at drawing: there"}));
    seen.clear();
    Instance_Mark(Instance_FindById(5));
    GameStep();
    EXPECT_TRUE(TakeTrace().empty());
    // No window-resized sweeps this time: 5 is swept only before drawing.
    EXPECT_EQ(seen, (std::vector<std::string>{"1 at begin step: gone", "5 at begin step: there", "2 at drawing: gone",
                                              "5 at drawing: gone"}));
    EXPECT_EQ(ChainIds(), (std::vector<int32_t>{4}));
}

// The live room's backgrounds move; the stand-in record of the built-in
// variables is not the room and stays where it is.
TEST_F(StepTest, TheStepScrollsTheLiveRoomsBackgroundsAndCountsItself) {
    AddObject(kLogger);
    BuildLists();
    room.backgrounds[0].hspeed = 1.5f;
    room.backgrounds[7].x = 10.0f;
    room.backgrounds[7].vspeed = -2.0f;
    g_CurrentRoom.backgrounds[0].hspeed = 1.0f;
    GameStep();
    GameStep();
    EXPECT_EQ(room.backgrounds[0].x, 3.0f);
    EXPECT_EQ(room.backgrounds[0].y, 0.0f);
    EXPECT_EQ(room.backgrounds[7].x, 10.0f);
    EXPECT_EQ(room.backgrounds[7].y, -4.0f);
    EXPECT_EQ(g_CurrentRoom.backgrounds[0].x, 0.0f);
    EXPECT_EQ(Step_Counter(), 2);
}

// A background scrolled by game code's speed during the step moves in the
// same step's scroll, which comes after the drawing.
TEST_F(StepTest, ABackgroundSpeedSetDuringTheStepScrollsAtTheEndOfThatStep) {
    CObjectType* logger = AddObject(kLogger);
    Handle(logger, ev_step, 0, kUnitLogAndAct);
    Handle(logger, ev_draw, 0, kUnitLogAndAct);
    BuildLists();
    Place(1, kLogger);
    std::vector<float> drawnAt;
    Action() = [&](CLiveInstance*, CLiveInstance*) {
        if (g_EventContext.type == ev_step) Run_Room->backgrounds[2].hspeed = 4.0f;
        if (g_EventContext.type == ev_draw) drawnAt.push_back(Run_Room->backgrounds[2].x);
    };
    GameStep();
    GameStep();
    EXPECT_EQ(drawnAt, (std::vector<float>{0.0f, 4.0f}));  // drawn before each scroll
    EXPECT_EQ(room.backgrounds[2].x, 8.0f);
}

TEST_F(StepTest, WithDrawingDisabledNoDrawEventIsRaised) {
    CObjectType* logger = AddObject(kLogger);
    Handle(logger, ev_draw, 0);
    Handle(logger, ev_draw, 64);
    BuildLists();
    Place(1, kLogger);
    g_DrawEventEnabled = false;
    GameStep();
    EXPECT_TRUE(TakeTrace().empty());
}

TEST_F(StepTest, DeltaTimeIsTheTimeBetweenTwoSteps) {
    TestControls controls;
    controls.virtualClock = true;
    TestControls_Set(controls);
    FrameClock_ResetVirtual();
    Step_ResetClock(FrameClock_Now());
    FrameClock_Wait(16666);
    GameStep();
    EXPECT_EQ(g_FrameStatistics.deltaTimeMicroseconds, 16666);
    FrameClock_Wait(40000);
    GameStep();
    EXPECT_EQ(g_FrameStatistics.deltaTimeMicroseconds, 40000);
    TestControls_Forget();
}

TEST_F(StepTest, WithoutARoomTheStepStillRunsTheObjectStages) {
    CObjectType* logger = AddObject(kLogger);
    Handle(logger, ev_step, 0);
    Handle(logger, ev_draw, 0);
    BuildLists();
    Place(1, kLogger);
    Run_Room = nullptr;
    g_CurrentRoom.backgrounds[0].hspeed = 1.0f;  // not a room: nothing scrolls
    GameStep();
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"1 Step"}));
    EXPECT_EQ(g_CurrentRoom.backgrounds[0].x, 0.0f);
    EXPECT_EQ(Step_Counter(), 1);
}

// With views on, the room's picture (Draw Begin, Draw, Draw End) is drawn
// once per visible view of the live room, with view_current naming the view.
TEST_F(StepTest, TheDrawWalkRunsOncePerVisibleViewOfTheLiveRoom) {
    CObjectType* logger = AddObject(kLogger);
    Handle(logger, ev_draw, 72, kUnitLogAndAct);
    Handle(logger, ev_draw, 0);
    BuildLists();
    Place(1, kLogger);
    std::vector<int32_t> views;
    Action() = [&](CLiveInstance*, CLiveInstance*) { views.push_back(g_GraphicsVariables.viewCurrent); };
    room.viewsEnabled = 1;
    room.views[1].visible = 1;
    room.views[3].visible = 1;
    GameStep();
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"1 Draw72", "1 Draw0", "1 Draw72", "1 Draw0"}));
    EXPECT_EQ(views, (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(g_GraphicsVariables.viewCurrent, 0);

    room.viewsEnabled = 0;  // views off: drawn once
    views.clear();
    GameStep();
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"1 Draw72", "1 Draw0"}));
    EXPECT_EQ(views, (std::vector<int32_t>{0}));
}

}  // namespace
