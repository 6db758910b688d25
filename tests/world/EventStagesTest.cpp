// The event stages: which instances each stage visits and in what order,
// alarms, keyboard, mouse, joystick, room and view boundaries, and collisions.
#include "world/InstanceLifecycle.h"
#include "support/TestSprites.h"
#include "StepTestSupport.h"

#include <cmath>
#include <string>
#include <vector>

using namespace steptest;

namespace {

using Lines = std::vector<std::string>;

class EventStagesTest : public StepWorldTest {};

TEST_F(EventStagesTest, StagesVisitObjectsInIndexOrderThenInstancesInJoinOrder) {
    CObjectType* parent = AddObject(2);
    AddObject(0, 2);  // inherits the Step handler
    Handle(parent, ev_step, 0);
    BuildLists();
    Place(1, 2);
    Place(2, 0, 0, 0, -5);
    Place(3, 0, 0, 0, 9);
    HandleStep(0);
    EXPECT_EQ(TakeTrace(), (Lines{"2 Step", "3 Step", "1 Step"}));
}

TEST_F(EventStagesTest, MarkedDeactivatedAndNewInstancesAreNotVisited) {
    CObjectType* logger = AddObject(0);
    Handle(logger, ev_step, 0, kUnitLogAndAct);
    Handle(logger, ev_step, 2);
    BuildLists();
    Instance_Mark(Place(1, 0));
    Place(2, 0)->deactivated = 1;
    Place(3, 0);
    Action() = [this](CLiveInstance* self, CLiveInstance*) {
        if (self->id == 3) Place(4, 0);
    };
    HandleStep(0);
    EXPECT_EQ(TakeTrace(), (Lines{"3 Step"}));
    HandleStep(2);  // a later stage sees the new instance
    EXPECT_EQ(TakeTrace(), (Lines{"3 EndStep", "4 EndStep"}));
}

// A handler may rebuild the per-event lists (object_set_parent,
// object_event_clear) while a stage walks them.
TEST_F(EventStagesTest, AHandlerMayRebuildTheListsTheStageWalks) {
    for (int32_t index = 0; index < 3; ++index) Handle(AddObject(index), ev_step, 0, kUnitLogAndAct);
    BuildLists();
    Place(1, 0);
    Place(2, 1);
    Place(3, 2);
    Action() = [](CLiveInstance* self, CLiveInstance*) {
        if (self->id != 1) return;
        ObjectLists_Free();
        ObjectLists_Build();
    };
    HandleStep(0);
    EXPECT_EQ(TakeTrace(), (Lines{"1 Step", "2 Step", "3 Step"}));
}

// The stage finds an object's handler once for its instances; a handler that
// changes the handlers makes it find the next instance's afresh.
TEST_F(EventStagesTest, AHandlerGivenDuringTheStageRunsForTheNextInstances) {
    CObjectType* parent = AddObject(1);
    CObjectType* child = AddObject(0, 1);
    Handle(parent, ev_step, 0, kUnitLogAndAct);
    BuildLists();
    Place(1, 0);
    Place(2, 0);
    Place(3, 0);
    Action() = [child](CLiveInstance* self, CLiveInstance*) {
        // The child's own handler acts without logging: the later instances run it.
        if (self->id == 1) Handle(child, ev_step, 0, kUnitAct);
    };
    HandleStep(0);
    EXPECT_EQ(TakeTrace(), (Lines{"1 Step"}));
}

TEST_F(EventStagesTest, AlarmsCountDownOnlyWhereTheObjectHandlesThem) {
    CObjectType* parent = AddObject(0);
    AddObject(1, 0);
    Handle(parent, ev_alarm, 0);
    Handle(parent, ev_alarm, 1);
    Handle(parent, ev_alarm, 3);
    BuildLists();
    CLiveInstance* child = Place(7, 1);
    child->SetAlarm(0, 1);  // fires at the next alarm stage
    child->SetAlarm(1, 0);  // never fires: becomes -1
    child->SetAlarm(2, 3);  // no Alarm 2 handler: left alone
    child->SetAlarm(3, 2);  // inherited handler: counts down

    HandleAlarm();
    EXPECT_EQ(TakeTrace(), (Lines{"7 Alarm0"}));
    EXPECT_EQ(child->GetAlarm(0), 0);
    EXPECT_EQ(child->GetAlarm(1), -1);
    EXPECT_EQ(child->GetAlarm(2), 3);
    EXPECT_EQ(child->GetAlarm(3), 1);

    HandleAlarm();
    EXPECT_EQ(TakeTrace(), (Lines{"7 Alarm3"}));
    EXPECT_EQ(child->GetAlarm(0), -1);
    EXPECT_EQ(child->GetAlarm(2), 3);
    HandleAlarm();
    EXPECT_TRUE(TakeTrace().empty());
    EXPECT_EQ(child->GetAlarm(3), -1);
}

TEST_F(EventStagesTest, HoldingAndReleasingAKeyRaisesItsEventsAndTheAnyKeyEvents) {
    CObjectType* logger = AddObject(0);
    for (int32_t type : {ev_keyboard, ev_keypress, ev_keyrelease}) {
        for (int32_t sub : {0, 1, 65}) Handle(logger, type, sub);
    }
    BuildLists();
    Place(1, 0);

    input.held = {65};
    input.pressed = {65};
    HandleKeyboardEvents();
    EXPECT_EQ(TakeTrace(), (Lines{"1 Key65", "1 Press65", "1 Key1", "1 Press1", "1 Release0"}));

    input.NextStep();
    HandleKeyboardEvents();
    EXPECT_EQ(TakeTrace(), (Lines{"1 Key65", "1 Key1", "1 Press0", "1 Release0"}));

    input.NextStep();
    input.held.clear();
    input.released = {65};
    HandleKeyboardEvents();
    EXPECT_EQ(TakeTrace(), (Lines{"1 Release65", "1 Key0", "1 Press0", "1 Release1"}));

    input.NextStep();
    HandleKeyboardEvents();
    EXPECT_EQ(TakeTrace(), (Lines{"1 Key0", "1 Press0", "1 Release0"}));
}

TEST_F(EventStagesTest, KeysInOrderAndKeysAbove128RaiseOnlyTheAnyKeyEvent) {
    CObjectType* logger = AddObject(0);
    Handle(logger, ev_keyboard, 1);
    Handle(logger, ev_keyboard, 37);
    Handle(logger, ev_keyboard, 90);
    Handle(logger, ev_keyboard, 200);  // no list is kept above 128
    BuildLists();
    Place(1, 0);
    input.held = {200, 90, 37};
    HandleKeyboardEvents();
    EXPECT_EQ(TakeTrace(), (Lines{"1 Key37", "1 Key90", "1 Key1"}));
}

// A sprite of 11 x 11 pixels with its origin at its centre: an instance that
// wears it covers the points up to 5 pixels away from its position.
constexpr int32_t kNearSprite = 3;

void PlaceNearSprite() {
    CSprite* sprite = PlaceTestSprite({kNearSprite, 1, 11, 11});
    sprite->xorigin = 5;
    sprite->yorigin = 5;
}

CLiveInstance* Near(CLiveInstance* instance) {
    instance->SetSpriteIndex(kNearSprite);
    return instance;
}

TEST_F(EventStagesTest, MouseButtonsRaiseTheirEventsOnInstancesUnderTheMouseAndGlobally) {
    CObjectType* logger = AddObject(0);
    for (int32_t sub : {0, 3, 4, 7, 12, 13, 50, 53, 56, 60, 61}) Handle(logger, ev_mouse, sub);
    BuildLists();
    PlaceNearSprite();
    Near(Place(1, 0, 10, 10));
    Near(Place(2, 0, 100, 100));
    input.mouseX = 12;
    input.mouseY = 8;

    HandleMouse();
    EXPECT_EQ(TakeTrace(), (Lines{"1 Mouse3"}));

    input.mouseHeld = {kMouseLeft};
    input.mousePressed = {kMouseLeft};
    HandleMouse();
    EXPECT_EQ(TakeTrace(), (Lines{"1 Mouse0", "1 Mouse50", "2 Mouse50", "1 Mouse4", "1 Mouse12", "2 Mouse12",
                                  "1 Mouse53", "2 Mouse53"}));

    input.NextStep();
    input.mouseHeld.clear();
    input.mouseReleased = {kMouseLeft};
    input.wheelUp = true;
    input.mouseX = 100;
    input.mouseY = 97;
    HandleMouse();
    EXPECT_EQ(TakeTrace(), (Lines{"2 Mouse3", "2 Mouse7", "1 Mouse13", "2 Mouse13", "1 Mouse56", "2 Mouse56",
                                  "1 Mouse60", "2 Mouse60"}));
    EXPECT_EQ(Stage_MousePosition().x, 100);
    EXPECT_EQ(Stage_MousePosition().y, 97);
    EXPECT_EQ(Stage_MousePosition().previousX, 12);
    EXPECT_EQ(Stage_MousePosition().previousY, 8);
}

TEST_F(EventStagesTest, WithTheWindowHiddenNoMouseEventIsRaised) {
    CObjectType* logger = AddObject(0);
    for (int32_t sub : {0, 3, 10, 50, 60}) Handle(logger, ev_mouse, sub);
    BuildLists();
    PlaceNearSprite();
    Near(Place(1, 0));
    input.windowVisible = false;
    input.mouseHeld = {kMouseLeft};
    input.wheelUp = true;
    input.mouseX = 3;
    HandleMouse();
    EXPECT_TRUE(TakeTrace().empty());
    EXPECT_EQ(Stage_MousePosition().x, 0);  // not even read
}

TEST_F(EventStagesTest, MouseEnterAndLeaveFollowTheMouse) {
    CObjectType* both = AddObject(0);
    CObjectType* enterOnly = AddObject(1);
    CObjectType* leaveOnly = AddObject(2);
    Handle(both, ev_mouse, 10);
    Handle(both, ev_mouse, 11);
    Handle(enterOnly, ev_mouse, 10);
    Handle(leaveOnly, ev_mouse, 11);
    BuildLists();
    PlaceNearSprite();
    CLiveInstance* a = Near(Place(1, 0, 10, 10));
    Near(Place(2, 1, 10, 10));
    Near(Place(3, 2, 10, 10));

    const struct {
        int32_t mouseX;
        Lines expected;
    } steps[] = {
        {100, {}},
        {10, {"1 Mouse10", "2 Mouse10"}},  // over all three: Leave-only notes it silently
        {11, {}},
        {100, {"1 Mouse11", "3 Mouse11"}},  // an object with both handlers hears it leave too
        {100, {}},
        {10, {"1 Mouse10", "2 Mouse10"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.mouseX);
        input.mouseX = step.mouseX;
        input.mouseY = 10;
        HandleMouse();
        EXPECT_EQ(TakeTrace(), step.expected);
    }
    EXPECT_EQ(a->mouse_over, 1);
}

TEST_F(EventStagesTest, JoystickEventsFollowTheAxesAndButtons) {
    CObjectType* logger = AddObject(0);
    for (int32_t sub = 16; sub <= 43; ++sub) Handle(logger, ev_mouse, sub);
    BuildLists();
    Place(1, 0);

    input.joystickPresent[0] = true;
    input.joystick[0] = {32767, 32767, 1u << 2};  // only button 3
    HandleJoystickEvents();
    EXPECT_EQ(TakeTrace(), (Lines{"1 Mouse23"}));
    EXPECT_EQ(Joystick_PresenceBits(), kJoystickOnePresent);

    input.joystick[0] = {19999, 44001, 0};
    HandleJoystickEvents();
    EXPECT_EQ(TakeTrace(), (Lines{"1 Mouse16", "1 Mouse19"}));
    input.joystick[0] = {20000, 44000, 0};  // the thresholds themselves are the centre zone
    HandleJoystickEvents();
    EXPECT_TRUE(TakeTrace().empty());

    // A second joystick is only seen after a new probe.
    input.joystickPresent[1] = true;
    input.joystick[1] = {50000, 0, 0x81};
    HandleJoystickEvents();
    EXPECT_TRUE(TakeTrace().empty());
    Joystick_RequestProbe();
    HandleJoystickEvents();
    EXPECT_EQ(TakeTrace(), (Lines{"1 Mouse32", "1 Mouse33", "1 Mouse36", "1 Mouse43"}));
    EXPECT_EQ(Joystick_PresenceBits(), kJoystickOnePresent | kJoystickTwoPresent);
}

TEST_F(EventStagesTest, WithoutAJoystickNoJoystickEventIsRaised) {
    CObjectType* logger = AddObject(0);
    Handle(logger, ev_mouse, 21);
    BuildLists();
    Place(1, 0);
    input.joystick[0] = {0, 0, 1};  // readable values, but the joystick is not there
    HandleJoystickEvents();
    EXPECT_TRUE(TakeTrace().empty());
    EXPECT_EQ(Joystick_PresenceBits(), 0u);
}

// Sprite 5 exists: instances with it are boxes, the others points.

void GiveBox(CLiveInstance* instance, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    instance->SetSpriteIndex(5);
    instance->bbox_left = left;
    instance->bbox_top = top;
    instance->bbox_right = right;
    instance->bbox_bottom = bottom;
    instance->bbox_dirty = 0;
}

TEST_F(EventStagesTest, OutsideRoomIsRaisedOncePerExit) {
    CObjectType* logger = AddObject(0);
    Handle(logger, ev_other, 0);
    BuildLists();
    CLiveInstance* point = Place(1, 0, 200, 200);  // on the edge: inside
    const struct {
        float x;
        Lines expected;
    } steps[] = {
        {200, {}}, {200.5f, {"1 Other0"}}, {300, {}}, {0, {}}, {-0.5f, {"1 Other0"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.x);
        point->SetPosition(step.x, point->y);
        HandleOther();
        EXPECT_EQ(TakeTrace(), step.expected);
    }
    EXPECT_EQ(point->outside_room, 1);
}

TEST_F(EventStagesTest, IntersectBoundaryIsRaisedOnEveryStepAcrossTheEdge) {
    PlaceTestSprites({{5, 1}});
    CObjectType* logger = AddObject(0);
    Handle(logger, ev_other, 0);
    Handle(logger, ev_other, 1);
    BuildLists();
    CLiveInstance* box = Place(1, 0);
    CLiveInstance* point = Place(2, 0, 250, 10);
    GiveBox(box, 190, 10, 210, 30);  // crosses the right edge
    HandleOther();
    EXPECT_EQ(TakeTrace(), (Lines{"2 Other0", "1 Other1", "2 Other1"}));
    HandleOther();
    EXPECT_EQ(TakeTrace(), (Lines{"1 Other1", "2 Other1"}));
    GiveBox(box, 0, 0, 200, 200);  // exactly the room
    point->SetPosition(200, 0);
    HandleOther();
    EXPECT_TRUE(TakeTrace().empty());
    GiveBox(box, 201, 0, 220, 10);  // wholly outside: leaves the room once, crosses every step
    HandleOther();
    EXPECT_EQ(TakeTrace(), (Lines{"1 Other0", "1 Other1"}));
}

TEST_F(EventStagesTest, ViewEventsUseTheVisibleViewsRoundedToEven) {
    PlaceTestSprites({{5, 1}});
    CObjectType* logger = AddObject(0);
    for (int32_t sub : {40, 41, 50, 51}) Handle(logger, ev_other, sub);
    BuildLists();
    room.viewsEnabled = 1;
    CRoomView& view = room.views[0];
    view.visible = 1;
    view.xview = 2.5f;  // left 2 (ties to even), right 2.5 + 97.5 = 100
    view.yview = 0;
    view.wview = 97.5f;
    view.hview = 50;
    room.views[1].visible = 0;  // view 1 never raises anything

    CLiveInstance* pointInside = Place(1, 0, 2.7f, 10);
    CLiveInstance* pointOutside = Place(2, 0, 100.25f, 10);
    CLiveInstance* boxAcross = Place(3, 0);
    CLiveInstance* boxOutside = Place(4, 0);
    GiveBox(boxAcross, 90, 40, 110, 60);
    GiveBox(boxOutside, 101, 0, 120, 10);
    HandleOther();
    EXPECT_EQ(TakeTrace(), (Lines{"2 Other40", "4 Other40", "2 Other50", "3 Other50", "4 Other50"}));
    EXPECT_EQ(pointInside->outside_room, 0);
    EXPECT_EQ(pointOutside->x, 100.25f);

    room.viewsEnabled = 0;
    HandleOther();
    EXPECT_TRUE(TakeTrace().empty());
}

// The room's size is read from the live room at each stage, so a size that
// game code changes counts from the next stage on. Without a room nothing is
// inside or outside one.
TEST_F(EventStagesTest, RoomEventsFollowTheLiveRoomsSizeAndNeedARoom) {
    CObjectType* logger = AddObject(0);
    for (int32_t sub : {0, 1, 40}) Handle(logger, ev_other, sub);
    BuildLists();
    Place(1, 0, 300, 10);
    HandleOther();
    EXPECT_EQ(TakeTrace(), (Lines{"1 Other0", "1 Other1"}));
    room.width = 400;
    HandleOther();
    EXPECT_TRUE(TakeTrace().empty());
    room.width = 250;
    HandleOther();
    EXPECT_EQ(TakeTrace(), (Lines{"1 Other0", "1 Other1"}));

    room.viewsEnabled = 1;
    room.views[0].visible = 1;
    room.views[0].xview = 1000;  // the view lies right of the instance
    HandleOther();
    EXPECT_EQ(TakeTrace(), (Lines{"1 Other1", "1 Other40"}));
    Run_Room = nullptr;
    HandleOther();
    EXPECT_TRUE(TakeTrace().empty());
}

// A sprite of one pixel: instances that wear it touch only on the same place.
constexpr int32_t kDotSprite = 4;

CLiveInstance* Dotted(CLiveInstance* instance) {
    instance->SetSpriteIndex(kDotSprite);
    return instance;
}

struct SolidCase {
    const char* name;
    uint8_t solidA;
    float speedAfterEvent;  // the hspeed A's handler sets
    float expectedAX;
    float expectedBX;
};

// A moved from 0 to 10 and B from 30 to 10; B's speed is -20. After the
// events solid instances try their move again with their current speeds.
TEST_F(EventStagesTest, SolidInstancesEndAtTheirPreviousPlacesUnlessTheirSpeedsPartThem) {
    const SolidCase cases[] = {
        {"moving again makes them meet again: back", 1, 10, 0, 30},
        {"a new speed parts them: they stay moved", 1, 1, 1, 10},
        {"not solid: nobody moves", 0, 10, 10, 10},
    };
    CObjectType* a = AddObject(0);
    CObjectType* b = AddObject(1);
    Handle(a, ev_collision, 1, kUnitLogAndAct);
    Handle(b, ev_collision, 0);
    BuildLists();
    PlaceTestSprites({{kDotSprite, 1}});
    for (const SolidCase& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetInstances();
        CLiveInstance* first = Dotted(Place(1, 0, 10, 0));
        CLiveInstance* second = Dotted(Place(2, 1, 10, 0));
        first->solid = c.solidA;
        first->xprevious = 0;
        second->xprevious = 30;
        first->path_position = 0.5f;
        first->path_positionprevious = 0.25f;
        first->SetHSpeed(10);
        second->SetHSpeed(-20);
        Action() = [&](CLiveInstance* self, CLiveInstance*) { self->SetHSpeed(c.speedAfterEvent); };
        HandleCollision();
        EXPECT_EQ(TakeTrace(), (Lines{"1 Collision1 (other 2)", "2 Collision0 (other 1)"}));
        EXPECT_EQ(first->x, c.expectedAX);
        EXPECT_EQ(second->x, c.expectedBX);
        EXPECT_EQ(first->path_position, c.solidA != 0 ? 0.25f : 0.5f);
    }
}

TEST_F(EventStagesTest, ACollisionHandlerForAMissingObjectIsPassedOver) {
    CObjectType* a = AddObject(0);
    AddObject(8);  // index 7 lies inside the object count but names no object
    Handle(a, ev_collision, 7);
    BuildLists();
    ASSERT_EQ(CollisionPairs_Count(), 1);
    ASSERT_EQ(CollisionPairs_Records()[0].objectB, nullptr);
    PlaceTestSprites({{kDotSprite, 1}});
    Dotted(Place(1, 0));
    const uint64_t before = g_EventStageCounter;
    HandleCollision();
    EXPECT_TRUE(TakeTrace().empty());
    EXPECT_EQ(g_EventStageCounter, before + 1);
}

TEST_F(EventStagesTest, InstancesWithoutASpriteNeverCollide) {
    CObjectType* a = AddObject(0);
    Handle(a, ev_collision, 0);
    BuildLists();
    Place(1, 0);
    Place(2, 0);
    HandleCollision();
    EXPECT_TRUE(TakeTrace().empty());
}

}  // namespace
