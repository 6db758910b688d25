// The motion, instance, room, time-line, message and question actions, and the
// registration of every action name.
#include "world/ActionFunctions.h"

#include "audio/LegacySounds.h"
#include "code/ErrorState.h"
#include "code/RuntimeError.h"
#include "code/Script.h"
#include "core/MemoryManager.h"
#include "core/NumberConversion.h"
#include "core/Random.h"
#include "core/TaggedValue.h"
#include "core/TextRoutines.h"
#include "core/Timer.h"
#include "graphics/Display.h"
#include "input/InputState.h"
#include "platform/DialogHost.h"
#include "platform/PlatformWindow.h"
#include "resources/Background.h"
#include "resources/BackgroundCreate.h"
#include "resources/SpriteCreate.h"
#include "resources/SpriteQueries.h"
#include "core/GameFiles.h"
#include "code/EventNumbers.h"
#include "world/Collision.h"
#include "world/EventContext.h"
#include "world/EventDispatch.h"
#include "world/InstanceFunctions.h"
#include "world/InstanceLifecycle.h"
#include "world/internal/MotionCommands.h"
#include "world/internal/MotionPlanning.h"
#include "world/ObjectType.h"
#include "world/Room.h"
#include "world/RoomDraw.h"
#include "world/RoomList.h"
#include "world/RoomTransition.h"
#include "world/SavedGame.h"
#include "world/StageInput.h"
#include "world/WorldBuiltinArgs.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

using Args = CTaggedValue*;

// The short readers from here to Flag are the handlers' common route to their arguments, each
// passing argc along with the index. Which one a handler picks matters, because the same argument
// can be read as a double, a float, a rounded integer or a cut-off integer.
double Num(int32_t argc, const CTaggedValue* args, int32_t index) { return WorldArg_Number(argc, args, index); }
float Arg(int32_t argc, const CTaggedValue* args, int32_t index) { return WorldArg_Float(argc, args, index); }
int32_t Near(int32_t argc, const CTaggedValue* args, int32_t index) { return WorldArg_Rounded(argc, args, index); }
// Cuts the fraction off where Near rounds it, so an argument of 2.7 gives 2 here and 3 there. The
// creating and changing actions read their object index this way, while the other indices in these
// handlers go through Near.
int32_t Trunc(int32_t argc, const CTaggedValue* args, int32_t index) { return WorldArg_Truncated(argc, args, index); }
// A flag is on from 0.5 upwards: 0.5 and 1 are true, while 0.4 and any negative number are false.
bool Flag(int32_t argc, const CTaggedValue* args, int32_t index) { return Num(argc, args, index) >= 0.5; }
// Question actions reply through this as a real 1 or 0. A handler that returns before reaching it,
// for example because self is null, leaves the result as the caller passed it in.
void Answer(CTaggedValue& result, bool yes) { TaggedValue_SetReal(&result, yes ? 1.0 : 0.0); }

// A relative position adds the argument (in single precision) to self's.
float PosX(const CLiveInstance* self, int32_t argc, const CTaggedValue* args, int32_t index) {
    const float value = Arg(argc, args, index);
    // The sum is formed in double and narrowed once. With self at x = 100.5 and an argument of -20
    // the relative result is 80.5, and the absolute result is simply -20. Since self is read in
    // relative mode, callers check it for null first.
    return g_ActionRelative ? static_cast<float>(static_cast<double>(self->x) + value) : value;
}
float PosY(const CLiveInstance* self, int32_t argc, const CTaggedValue* args, int32_t index) {
    const float value = Arg(argc, args, index);
    // This follows the same rule as PosX and reads the same g_ActionRelative flag, so one action
    // cannot take x as relative and y as absolute.
    return g_ActionRelative ? static_cast<float>(static_cast<double>(self->y) + value) : value;
}
// A relative value adds to the field's current one.
double Rel(double current, double value) { return g_ActionRelative ? current + value : value; }

// The handlers that open a dialog call this last, so that input state gathered before or during
// the dialog does not carry over into the game.
void ClearInput() { Input_ClearAll(); }

// A redraw in the middle of a step: the room is drawn and shown, and the frame opened again.
void RedrawRoom() {
    // The order matters: drawing goes into the frame that is already open, End_Frame closes it,
    // and a new frame has to be started because the rest of the step carries on as if its frame
    // had never been closed.
    DrawRoom();
    End_Frame(true);
    Start_Frame();
}

// Shown text after the '#' rule, in a managed copy.
char* DisplayText(const char* text) {
    // The conversion works in place, so it is done on a copy and the text held by the action's
    // argument stays unchanged. The caller owns the returned block and must hand it to
    // MemoryManager_FreeBlock once the dialog has closed.
    char* copy = VM_CopyString(text);
    String_ConvertHashNewlines(copy);
    return copy;
}

// One state shared by the whole program, handed out by reference through ActionParticles() and put
// back to its defaults by ActionParticles_Reset().
ActionParticleState g_Particles;

// Placeholders -------------------------------------------------------------------

void F_ActionNothing(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t, Args) {}

// Motion -------------------------------------------------------------------------

void F_ActionSetSprite(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    if (self == nullptr) return;
    SetInstanceSprite(self, Near(argc, args, 0));
    const float scale = Arg(argc, args, 1);
    // A scale of zero or less means "leave the scaling alone", so only the sprite changes. A
    // positive scale is applied to both axes, which also removes any mirroring the instance had.
    if (scale > 0) {
        self->SetImageXScale(scale);
        self->SetImageYScale(scale);
    }
}

// Sets the mode that PosX, PosY, Rel, F_ActionSetMotion and action_set_alarm_direct consult. It
// has to run before the action it is meant to affect.
void F_ActionSetRelative(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    g_ActionRelative = Flag(argc, args, 0);
}

// The direction of each of the nine positions; the centre (4) stops.
constexpr float kMoveDirections[9] = {225, 270, 315, 180, 0, 0, 135, 90, 45};
// An index into the nine positions, not an angle. The 0 stored at this place in the table is never
// used as a heading, because F_ActionMove tests for the centre first; the 0 at index 5 is a real
// direction.
constexpr int32_t kMoveCentre = 4;

// The first argument is a string of nine characters in which '1' marks an allowed position, and
// one of the marked positions is picked at random. For example "000001010" marks positions 5 and
// 7, so the instance heads to 0 or 90 degrees with equal chance.
void F_ActionMove(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    const char* directions = WorldArg_Text(argc, args, 0);
    // The exact length keeps directions[position] inside the string for every position from 0 to
    // 8. A missing string or one of another length is reported, and the instance is left as it
    // was.
    if (directions == nullptr || std::strlen(directions) != 9) {
        Code_Error_Report("Wrong argument to action_move().", false);
        return;
    }
    // With no '1' in the string the draw below would never end, so this test must stay ahead of
    // it. In that case the speed is left unchanged too.
    if (self == nullptr || std::strchr(directions, '1') == nullptr) return;
    // The speed is set before the position is known, so the centre case has to put it back to 0.
    // In relative mode a speed of 4 and an argument of 2 give 6.
    self->SetSpeed(static_cast<float>(Rel(self->speed, Num(argc, args, 1))));
    // Positions without a '1' are drawn again until a marked one turns up, which gives each marked
    // position the same chance. The number of draws therefore varies, and choosing from a prepared
    // list instead would change how many random numbers the action uses up.
    int32_t position = Random_Int(9);
    while (directions[position] != '1') position = Random_Int(9);
    if (position == kMoveCentre) {
        self->SetDirection(0);
        self->SetSpeed(0);
        return;
    }
    self->SetDirection(kMoveDirections[position]);
}

void F_ActionSetMotion(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    if (self == nullptr) return;
    // Relative motion is handed to AddMotion as one direction and speed pair, instead of adding to
    // the two fields separately as Rel would. The absolute case replaces both.
    if (g_ActionRelative) {
        self->AddMotion(Arg(argc, args, 0), Arg(argc, args, 1));
        return;
    }
    self->SetDirection(Arg(argc, args, 0));
    self->SetSpeed(Arg(argc, args, 1));
}

// The template argument picks the axis, so one body serves both registered names: true for
// action_set_hspeed and false for action_set_vspeed. In relative mode an hspeed of 3 with an
// argument of -5 becomes -2.
template <bool Horizontal>
void F_ActionSetAxisSpeed(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    if (self == nullptr) return;
    if (Horizontal) {
        self->SetHSpeed(static_cast<float>(Rel(self->hspeed, Num(argc, args, 0))));
    } else {
        self->SetVSpeed(static_cast<float>(Rel(self->vspeed, Num(argc, args, 0))));
    }
}

void F_ActionSetGravity(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    if (self == nullptr) return;
    // Relative mode applies to the angle as well as to the strength. The sum is stored without
    // being brought back into one turn, so 270 plus 180 is kept as 450.
    self->gravity_direction = static_cast<float>(Rel(self->gravity_direction, Num(argc, args, 0)));
    self->gravity = static_cast<float>(Rel(self->gravity, Num(argc, args, 1)));
}

void F_ActionSetFriction(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    if (self != nullptr) self->friction = static_cast<float>(Rel(self->friction, Num(argc, args, 0)));
}

void F_ActionMovePoint(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    // Only the target point follows the relative mode. The speed in the third argument is taken as
    // given.
    if (self != nullptr) MoveTowardsPoint(self, PosX(self, argc, args, 0), PosY(self, argc, args, 1), Arg(argc, args, 2));
}

void F_ActionMoveTo(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    if (self != nullptr) self->SetPosition(PosX(self, argc, args, 0), PosY(self, argc, args, 1));
}

void F_ActionMoveStart(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t, Args) {
    // Returns to the stored start position, whatever the relative mode is.
    if (self != nullptr) self->SetPosition(self->xstart, self->ystart);
}

void F_ActionMoveRandom(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    if (self != nullptr) MoveRandom(self, Near(argc, args, 0), Near(argc, args, 1), kActionMoveRandomAttempts);
}

void F_ActionSnap(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    if (self != nullptr) MoveSnap(self, Arg(argc, args, 0), Arg(argc, args, 1));
}

void F_ActionWrap(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    if (self == nullptr) return;
    // Mode 0 wraps horizontally, 1 vertically and 2 both ways. Any other number turns both off,
    // yet WrapBySprite is still called.
    const int32_t mode = Near(argc, args, 0);
    WrapBySprite(self, mode == 0 || mode == 2, mode == 1 || mode == 2);
}

// Negates one speed component and leaves the other alone, so an hspeed of 4 becomes -4 while
// vspeed stays the same. True selects the horizontal axis, as in F_ActionSetAxisSpeed.
template <bool Horizontal>
void F_ActionReverse(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t, Args) {
    if (self == nullptr) return;
    if (Horizontal) {
        self->SetHSpeed(-self->hspeed);
    } else {
        self->SetVSpeed(-self->vspeed);
    }
}

void F_ActionMoveContact(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    if (self != nullptr) MoveContact(self, Arg(argc, args, 0), Arg(argc, args, 1), Flag(argc, args, 2));
}

void F_ActionBounce(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    // The two switches are read differently: the first is on from 0.5 upwards, while the second is
    // on for exactly 1 and off for every other number.
    if (self != nullptr) MoveBounce(self, Flag(argc, args, 0), Num(argc, args, 1) == 1);
}

void F_ActionPath(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    if (self == nullptr) return;
    // The action's argument order differs from StartPath's. The third argument travels last, and
    // the fourth is inverted on the way, so 0 passes true and 1 passes false. The 1.0 and 0.0 in
    // between are fixed because the action has no arguments for them.
    self->StartPath(Near(argc, args, 0), Arg(argc, args, 1), 1.0f, 0.0f, Num(argc, args, 3) < 0.5, Near(argc, args, 2));
}

void F_ActionPathEnd(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t, Args) {
    // Ending a path is done by starting path -1 at speed 0, so StartPath remains the single way
    // these handlers change which path an instance follows.
    if (self != nullptr) self->StartPath(-1, 0.0f, 1.0f, 0.0f, false, 0);
}

void F_ActionPathPosition(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    // In relative mode the argument is a step along the path: a position of 0.25 with an argument
    // of 0.5 asks for 0.75. SetPathPosition receives the sum without any range check here.
    if (self != nullptr) self->SetPathPosition(static_cast<float>(Rel(self->path_position, Num(argc, args, 0))));
}

void F_ActionPathSpeed(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    if (self != nullptr) self->SetPathSpeed(static_cast<float>(Rel(self->path_speed, Num(argc, args, 0))));
}

// The planner function is a template argument, so the linear and the potential step share this
// body and differ only in their table rows. Both are given kInstanceAll as the instances to
// consider. The planner's bool is dropped, so the action gives no answer.
template <bool (*Plan)(CLiveInstance*, float, float, float, int32_t, bool)>
void F_ActionPlannerStep(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    if (self == nullptr) return;
    Plan(self, PosX(self, argc, args, 0), PosY(self, argc, args, 1), Arg(argc, args, 2), kInstanceAll, Flag(argc, args, 3));
}

// Instances and sprites ------------------------------------------------------------

// A new instance of the object at (x, y) in the current room; `prepare` runs
// before its Create event.
template <class Prepare>
void CreateForAction(int32_t object, float x, float y, Prepare prepare) {
    // The object is checked before the room, so a bad index is reported even when no room is
    // running. Without a room the call ends silently.
    if (Object_FindByIndex(object) == nullptr) {
        char message[256];
        std::snprintf(message, sizeof message, "Creating instance for non-existing object: %d", object);
        Code_Error_Report(message, false);
        return;
    }
    if (Run_Room == nullptr) return;
    CLiveInstance* instance = Run_Room->CreateInstance(x, y, object);
    // The physics body comes first, then prepare, then the Create event. That order lets the event
    // see the speed and direction set by prepare, and also lets it override them. Running prepare
    // after the event would overwrite what the event had chosen.
    instance->CreatePhysicsBody(Run_Room);
    prepare(instance);
    Event_RunOnInstance(instance, instance, ev_create, 0);
    // Set only after the Create event has returned, so during that event the instance is not yet
    // marked as created.
    instance->created = 1;
}

void F_ActionCreateObject(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    // Goes through the direct entry point, so both routes create instances in the same way. The
    // null check on self is needed because PosX and PosY read its position in relative mode.
    if (self != nullptr) action_create_object_direct(self, Trunc(argc, args, 0), PosX(self, argc, args, 1), PosY(self, argc, args, 2));
}

void F_ActionCreateObjectMotion(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    if (self == nullptr) return;
    // Both values are read before the instance exists and are captured by the lambda below. They
    // are absolute even in relative mode, which here affects only the position.
    const float speed = Arg(argc, args, 3), direction = Arg(argc, args, 4);
    CreateForAction(Trunc(argc, args, 0), PosX(self, argc, args, 1), PosY(self, argc, args, 2), [&](CLiveInstance* made) {
        made->SetSpeed(speed);
        made->SetDirection(direction);
    });
}

// Picks one of four object indices at random, passing over those that name no object. A repeated
// index counts once per slot: with 3, 3, 7 and -1, where only 3 and 7 exist, object 3 is made two
// times out of three.
void F_ActionCreateObjectRandom(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    if (self == nullptr) return;
    int32_t objects[4];
    bool any = false;
    for (int32_t i = 0; i < 4; ++i) {
        objects[i] = Trunc(argc, args, i);
        // At least one index has to name an object, or the redraw further down could never finish.
        // When none does, nothing is created and no error is reported.
        any = any || Object_FindByIndex(objects[i]) != nullptr;
    }
    if (!any) return;
    // Only the slot is random. Drawing again on an unusable index keeps the chances equal among
    // the usable slots, at the price of a varying number of random draws.
    int32_t chosen = objects[Random_Int(4)];
    while (Object_FindByIndex(chosen) == nullptr) chosen = objects[Random_Int(4)];
    CreateForAction(chosen, PosX(self, argc, args, 4), PosY(self, argc, args, 5), [](CLiveInstance*) {});
}

void F_ActionKillObject(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t, Args) { action_kill_object_direct(self); }

void F_ActionKillPosition(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    if (self != nullptr) DestroyAtPosition(PosX(self, argc, args, 0), PosY(self, argc, args, 1));
}

void F_ActionChangeObject(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    if (self != nullptr) ChangeInstance(self, Trunc(argc, args, 0), Flag(argc, args, 1));
}

void F_ActionSpriteSet(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    if (self == nullptr) return;
    SetInstanceSprite(self, Near(argc, args, 0));
    // A negative image number keeps the current image_index, so the sprite can be swapped without
    // restarting its animation. The test is on the unrounded argument, so -0.5 keeps it as well.
    if (Num(argc, args, 1) >= 0) self->image_index = Arg(argc, args, 1);
    self->image_speed = Arg(argc, args, 2);
}

void F_ActionSpriteTransform(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    if (self == nullptr) return;
    // Mirror 1 flips horizontally, 2 vertically and 3 both ways, by negating the scale. Scales of
    // 2 and 3 with mirror 1 become -2 and 3. A scale that is already negative is turned back to
    // positive by its flip.
    const int32_t mirror = Near(argc, args, 3);
    const float xscale = Arg(argc, args, 0), yscale = Arg(argc, args, 1);
    self->SetImageXScale(mirror == 1 || mirror == 3 ? -xscale : xscale);
    self->SetImageYScale(mirror == 2 || mirror == 3 ? -yscale : yscale);
    self->SetImageAngle(Arg(argc, args, 2));
}

void F_ActionSpriteColour(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    if (self == nullptr) return;
    self->image_blend = static_cast<uint32_t>(Near(argc, args, 0));
    self->image_alpha = Arg(argc, args, 1);
}

// Rooms and timing ------------------------------------------------------------------

void F_ActionAnotherRoom(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    RequestRoomGoto(Near(argc, args, 0));
}

// Restarting the room is a request to go to the room that is already current, so it takes the same
// route as any other room change.
void F_ActionCurrentRoom(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t, Args) { RequestRoomGoto(Room_CurrentIndex()); }

void F_ActionPreviousRoom(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t, Args) { RequestRoomPrevious(); }

void F_ActionNextRoom(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t, Args) { RequestRoomNext(); }

void F_ActionIfPreviousRoom(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t, Args) {
    // The answer is yes in every room but the first, which lets a game ask before using
    // action_previous_room. F_ActionIfNextRoom does the same with the last room.
    Answer(result, Room_CurrentIndex() != Room_First());
}

void F_ActionIfNextRoom(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t, Args) {
    Answer(result, Room_CurrentIndex() != Room_Last());
}

void F_ActionSetAlarm(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    // The first argument is the number of steps and the second the alarm's index, the reverse of
    // the order in which SetAlarm takes them. The null check and the relative rule are in
    // action_set_alarm_direct.
    action_set_alarm_direct(self, Near(argc, args, 0), Near(argc, args, 1));
}

void F_ActionSleep(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    // The redraw has to come before the wait, so that the screen shows the current state of the
    // room for as long as the game stands still.
    if (Flag(argc, args, 1)) RedrawRoom();
    // The argument is multiplied by 1000 before it is rounded, so fractions count: 0.5 waits for
    // 500 of the timer's units and not for 0 or 1000.
    Timer_Wait(DoubleToInt32Round(Num(argc, args, 0) * 1000.0));
}

// Time lines ------------------------------------------------------------------------

void F_ActionSetTimeline(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    if (self == nullptr) return;
    // Index and position replace the old values even in relative mode, and the time line is
    // started at once. F_ActionTimelineSet offers the same with a choice of running and looping.
    self->timeline_index = Near(argc, args, 0);
    self->timeline_position = static_cast<float>(Near(argc, args, 1));
    self->timeline_running = 1;
}

void F_ActionSetTimelinePosition(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    // The argument is rounded before it is added, but the fraction of the current position
    // survives: 10.25 with an argument of 3 becomes 13.25. The speed action below adds its
    // argument unrounded.
    if (self != nullptr) self->timeline_position = static_cast<float>(Rel(self->timeline_position, Near(argc, args, 0)));
}

void F_ActionSetTimelineSpeed(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    if (self != nullptr) self->timeline_speed = static_cast<float>(Rel(self->timeline_speed, Num(argc, args, 0)));
}

void F_ActionTimelineSet(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    if (self == nullptr) return;
    self->timeline_index = Near(argc, args, 0);
    self->timeline_position = static_cast<float>(Near(argc, args, 1));
    self->timeline_running = Near(argc, args, 2) == 0 ? 1 : 0;
    self->timeline_loop = Near(argc, args, 3) == 1 ? 1 : 0;
}

// Serves start with 1 and pause with 0. The position is not touched, so a start after a pause
// carries on from the same place, whereas F_ActionTimelineStop goes back to 0.
template <int Running>
void F_ActionTimelineRun(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t, Args) {
    if (self != nullptr) self->timeline_running = Running;
}

void F_ActionTimelineStop(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t, Args) {
    if (self == nullptr) return;
    self->timeline_position = 0;
    self->timeline_running = 0;
}

// Messages and the game ----------------------------------------------------------------

void F_ActionMessage(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    // The answer is always yes and is set before the box opens, whichever kind of argument
    // follows.
    Answer(result, true);
    // Numbers and texts take separate routes. A real is written in exponent form, so 5 appears as
    // 5.000000e+00, and even the largest double fits easily into the 64 characters. An argument
    // that is neither shows no box, but the input is still cleared.
    if (argc > 0 && args[0].Kind() == KIND_REAL) {
        char number[64];
        std::snprintf(number, sizeof number, "%e", args[0].real);
        ShowMessageBox(number);
    } else if (const char* text = WorldArg_Text(argc, args, 0)) {
        char* shown = DisplayText(text);
        ShowMessageBox(shown);
        // The copy from DisplayText belongs to this handler and can be freed as soon as
        // ShowMessageBox has returned.
        MemoryManager_FreeBlock(shown);
    }
    ClearInput();
}

void F_ActionShowInfo(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t, Args) { ClearInput(); }

// This platform has no video layer: nothing plays, the call succeeds (so the
// "Video file not found (or name too long)." failure never arises) and the
// input state is cleared as after a played video.
void F_ActionShowVideo(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t, Args) { ClearInput(); }

void F_ActionEndGame(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t, Args) { action_end_game_direct(); }

void F_ActionRestartGame(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t, Args) { RequestGameRestart(); }

void F_ActionSaveGame(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    // Without a text argument nothing is saved and no error is raised.
    if (const char* file = WorldArg_Text(argc, args, 0)) Game_SaveToFile(file);
}

void F_ActionLoadGame(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    Game_LoadFromFile(WorldArg_Text(argc, args, 0));
}

// The resource must exist and the file must be a local file that can be read.
bool CheckReplacement(bool exists, const char* file) {
    // The resource is checked first, so when both it and the file are missing only the resource is
    // reported. The null test has to stand before ReadPathFileExists, which then always receives a
    // real pointer.
    if (!exists) {
        Code_Error_Report("Trying to replace non-existing resource.", false);
        return false;
    }
    if (file == nullptr || !ReadPathFileExists(file)) {
        Code_Error_Report("File does not exist.", false);
        return false;
    }
    return true;
}

void F_ActionReplaceSprite(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    const int32_t sprite = Near(argc, args, 0);
    const char* file = WorldArg_Text(argc, args, 1);
    // The replacement runs only after CheckReplacement has accepted both the index and the file,
    // so a failed check leaves the existing sprite in place. The sound and background versions
    // below follow the same pattern with their own existence test.
    if (CheckReplacement(Sprite_Exists(sprite), file)) Sprite_ReplaceKeepingOptions(sprite, file, Near(argc, args, 2));
}

void F_ActionReplaceSound(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    const int32_t sound = Near(argc, args, 0);
    const char* file = WorldArg_Text(argc, args, 1);
    if (CheckReplacement(LegacySound_Exists(sound), file)) LegacySound_ReplaceKeepingKind(sound, file);
}

void F_ActionReplaceBackground(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    const int32_t background = Near(argc, args, 0);
    const char* file = WorldArg_Text(argc, args, 1);
    if (CheckReplacement(Background_Get(background) != nullptr, file)) Background_ReplaceKeepingFlags(background, file);
}

// Questions ---------------------------------------------------------------------------

void F_ActionIf(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    // Passes the argument on as it is instead of turning it into 1 or 0, so whoever reads the
    // result decides what counts as true. With no argument the result is left alone.
    if (argc > 0) TaggedValue_Copy(&result, &args[0]);
}

template <bool Empty>
void F_ActionIfPlace(CTaggedValue& result, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    if (self == nullptr) return;
    const float x = PosX(self, argc, args, 0), y = PosY(self, argc, args, 1);
    // The third argument chooses the test: 0 asks PlaceFree and any other rounded value asks
    // PlaceEmpty. The template flag then decides whether the action reports that answer or its
    // opposite, so action_if_empty and action_if_collision always disagree for the same arguments.
    const bool empty = Near(argc, args, 2) != 0 ? PlaceEmpty(self, x, y) : PlaceFree(self, x, y);
    Answer(result, Empty ? empty : !empty);
}

void F_ActionIfNumber(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    // The count is held as a double so that it can be compared with an unrounded argument. Three
    // instances against 2.5 with comparison 2 answer yes. Comparison 1 means fewer, 2 means more,
    // and everything else means equal.
    const double n = CountInstances(Near(argc, args, 0));
    const double number = Num(argc, args, 1);
    switch (Near(argc, args, 2)) {
        case 1: Answer(result, n < number); break;
        case 2: Answer(result, n > number); break;
        default: Answer(result, n == number); break;
    }
}

void F_ActionIfObject(CTaggedValue& result, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    if (self == nullptr) return;
    Answer(result, FindInstanceAtPlace(self, PosX(self, argc, args, 1), PosY(self, argc, args, 2), Near(argc, args, 0)) != nullptr);
}

void F_ActionIfQuestion(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    char* shown = DisplayText(WorldArg_Text(argc, args, 0));
    // The text is used only while the question is open, so the copy is freed after the answer has
    // been stored. A null copy is replaced by an empty text for the dialog.
    Answer(result, ShowQuestion(shown != nullptr ? shown : ""));
    MemoryManager_FreeBlock(shown);
    ClearInput();
}

void F_ActionIfDice(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    const double sides = Num(argc, args, 0);
    // One side or fewer always succeeds. Returning here also keeps zero and negative limits away
    // from Random_Int.
    if (sides <= 1) {
        Answer(result, true);
        return;
    }
    // Scaling by 1000 lets the number of sides be fractional: 2.5 sides draw with a limit of 2500.
    // With 2 sides the limit is 2000 and draws from 0 to 1000 answer yes, which is about one in
    // two.
    Answer(result, Random_Int(DoubleToInt32Round(sides * 1000)) < 1001);
}

void F_ActionIfMouse(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    const IStageInput& input = StageInput_Get();
    const int32_t button = Near(argc, args, 0);
    // For a single button a release counts as well as a hold, so the step in which the button
    // comes up still answers yes.
    if (button >= kMouseLeft && button <= kMouseMiddle) {
        Answer(result, input.MouseHeld(button) || input.MouseReleased(button));
        return;
    }
    // Any number outside the button range asks whether no button is down. Here only holding
    // counts, so a button that has just been released does not stop the answer from being yes.
    Answer(result, !input.MouseHeld(kMouseLeft) && !input.MouseHeld(kMouseRight) && !input.MouseHeld(kMouseMiddle));
}

bool Misaligned(double position, double snap) {
    // Compares the position with its nearest multiple of snap. Position 33 with snap 16 gives 33 /
    // 16 = 2.06, rounded to 2, so the multiple is 32 and the distance of 1 is misaligned.
    // Distances under 0.001 are accepted as float error. A snap of zero or less switches the axis
    // off, and testing that first also avoids dividing by zero.
    return snap > 0 && std::fabs(position - std::nearbyint(position / snap) * snap) >= 0.001;
}

void F_ActionIfAligned(CTaggedValue& result, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    if (self == nullptr) return;
    // Both axes must be aligned. An axis whose snap is 0 counts as aligned, so a game can test a
    // single axis by passing 0 for the other.
    Answer(result, !Misaligned(self->x, Num(argc, args, 0)) && !Misaligned(self->y, Num(argc, args, 1)));
}

void F_ActionIfVariable(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    // Both values must be of the same kind, either two strings or two reals. A number is not
    // converted to match a text. Testing argc first keeps args[1] from being read when it was not
    // passed.
    if (argc < 2 || args[0].Kind() != args[1].Kind() || (args[0].Kind() != KIND_STRING && args[0].Kind() != KIND_REAL)) {
        Code_Error_Report("Cannot compare arguments.", false);
        Answer(result, false);
        return;
    }
    double difference;
    if (args[0].Kind() == KIND_STRING) {
        // Strings are reduced to the sign of strcmp, so the comparisons below serve both kinds.
        // The order is by byte value, which puts "Z" before "a", and a null string counts as
        // empty.
        difference = std::strcmp(args[0].str != nullptr ? args[0].str : "", args[1].str != nullptr ? args[1].str : "");
    } else {
        difference = args[0].real - args[1].real;
    }
    // The codes are 1 for less, 2 for greater, 3 for less or equal and 4 for greater or equal, and
    // everything else means equal. With reals 3 and 5 the difference is -2, so codes 1 and 3
    // answer yes.
    switch (Near(argc, args, 2)) {
        case 1: Answer(result, difference < 0); break;
        case 2: Answer(result, difference > 0); break;
        case 3: Answer(result, difference <= 0); break;
        case 4: Answer(result, difference >= 0); break;
        default: Answer(result, difference == 0); break;
    }
}

// The action's first argument is the script, so these five are what remains of the six it is
// registered with.
constexpr int32_t kScriptActionArguments = 5;

void F_ActionExecuteScript(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, Args args) {
    CTaggedValue copies[kScriptActionArguments];
    for (int32_t i = 0; i < kScriptActionArguments; ++i) {
        // The script always receives five values. Each slot starts as a real 0 and is overwritten
        // only if the action passed that argument: with argc 3, slots 0 and 1 take args[1] and
        // args[2], and slots 2 to 4 stay 0.
        copies[i] = TaggedValue_Real(0);
        if (i + 1 < argc) TaggedValue_Copy(&copies[i], &args[i + 1]);
    }
    const CArrayRow row{kScriptActionArguments, copies};
    if (!Script_RunWithArgs(Near(argc, args, 0), self, other, kScriptActionArguments, &result, &row)) {
        // A failed run both raises the error flag and reports a message, using the pending error
        // text when there is one. The result is released before it is overwritten because the
        // script may already have stored something in it, and the caller then finds the string
        // "ERROR".
        Code_ErrorFlag = true;
        Code_Error_Report(Code_ErrorText != nullptr ? Code_ErrorText : "The script could not be run.", false);
        TaggedValue_Release(&result);
        TaggedValue_SetString(&result, "ERROR");
    }
    // The copies belong to this handler and are released on success and on failure alike, after
    // the script has finished with the row that points at them.
    for (CTaggedValue& copy : copies) TaggedValue_Release(&copy);
}

void F_ActionInherited(CTaggedValue&, CLiveInstance* self, CLiveInstance* other, int32_t, Args) {
    // The object comes from the context of the running event and not from self, whose own type may
    // be a descendant of the object the event code belongs to. Starting from self could then run
    // the same event again instead of its parent's.
    const CObjectType* object = Object_FindByIndex(g_EventContext.object);
    // An object without an existing parent has nothing to inherit, so the action ends without an
    // error.
    if (object == nullptr || Object_FindByIndex(object->parent_index) == nullptr) return;
    Event_RunObjectEvent(self, other, object->parent_index, g_EventContext.type, g_EventContext.number);
}

// The registration table, in the fixed order ------------------------------------------

constexpr BuiltinRow kActions[] = {
    {"action_path_old", F_ActionNothing, 3},
    {"action_draw_font", F_ActionNothing, 1},
    {"action_draw_font_old", F_ActionNothing, 6},
    {"action_fill_color", F_ActionNothing, 1},
    {"action_fill_colour", F_ActionNothing, 1},
    {"action_line_color", F_ActionNothing, 1},
    {"action_line_colour", F_ActionNothing, 1},
    {"action_highscore", F_ActionNothing, 0},
    {"action_set_sprite", F_ActionSetSprite, 2},
    {"action_set_relative", F_ActionSetRelative, 1},
    {"action_move", F_ActionMove, 2},
    {"action_set_motion", F_ActionSetMotion, 2},
    {"action_set_hspeed", F_ActionSetAxisSpeed<true>, 1},
    {"action_set_vspeed", F_ActionSetAxisSpeed<false>, 1},
    {"action_set_gravity", F_ActionSetGravity, 2},
    {"action_set_friction", F_ActionSetFriction, 1},
    {"action_move_point", F_ActionMovePoint, 3},
    {"action_move_to", F_ActionMoveTo, 2},
    {"action_move_start", F_ActionMoveStart, 0},
    {"action_move_random", F_ActionMoveRandom, 2},
    {"action_snap", F_ActionSnap, 2},
    {"action_wrap", F_ActionWrap, 1},
    {"action_reverse_xdir", F_ActionReverse<true>, 0},
    {"action_reverse_ydir", F_ActionReverse<false>, 0},
    {"action_move_contact", F_ActionMoveContact, 3},
    {"action_bounce", F_ActionBounce, 2},
    {"action_path", F_ActionPath, 4},
    {"action_path_end", F_ActionPathEnd, 0},
    {"action_path_position", F_ActionPathPosition, 1},
    {"action_path_speed", F_ActionPathSpeed, 1},
    {"action_linear_step", F_ActionPlannerStep<&MpLinearStep>, 4},
    {"action_potential_step", F_ActionPlannerStep<&MpPotentialStep>, 4},
    {"action_kill_object", F_ActionKillObject, 0},
    {"action_create_object", F_ActionCreateObject, 3},
    {"action_create_object_motion", F_ActionCreateObjectMotion, 5},
    {"action_create_object_random", F_ActionCreateObjectRandom, 6},
    {"action_change_object", F_ActionChangeObject, 2},
    {"action_kill_position", F_ActionKillPosition, 2},
    {"action_sprite_set", F_ActionSpriteSet, 3},
    {"action_sprite_transform", F_ActionSpriteTransform, 4},
    {"action_sprite_color", F_ActionSpriteColour, 2},
    {"action_sprite_colour", F_ActionSpriteColour, 2},
    {"action_sound", F_ActionSound, 2},
    {"action_end_sound", F_ActionEndSound, 1},
    {"action_if_sound", F_ActionIfSound, 1},
    {"action_another_room", F_ActionAnotherRoom, 2},
    {"action_current_room", F_ActionCurrentRoom, 1},
    {"action_previous_room", F_ActionPreviousRoom, 1},
    {"action_next_room", F_ActionNextRoom, 1},
    {"action_if_previous_room", F_ActionIfPreviousRoom, 0},
    {"action_if_next_room", F_ActionIfNextRoom, 0},
    {"action_set_alarm", F_ActionSetAlarm, 2},
    {"action_sleep", F_ActionSleep, 2},
    {"action_set_timeline", F_ActionSetTimeline, 2},
    {"action_set_timeline_position", F_ActionSetTimelinePosition, 1},
    {"action_set_timeline_speed", F_ActionSetTimelineSpeed, 1},
    {"action_timeline_set", F_ActionTimelineSet, 4},
    {"action_timeline_start", F_ActionTimelineRun<1>, 0},
    {"action_timeline_pause", F_ActionTimelineRun<0>, 0},
    {"action_timeline_stop", F_ActionTimelineStop, 0},
    {"action_message", F_ActionMessage, 1},
    {"action_show_info", F_ActionShowInfo, 0},
    {"action_show_video", F_ActionShowVideo, 3},
    {"action_end_game", F_ActionEndGame, 0},
    {"action_restart_game", F_ActionRestartGame, 0},
    {"action_save_game", F_ActionSaveGame, 1},
    {"action_load_game", F_ActionLoadGame, 1},
    {"action_replace_sprite", F_ActionReplaceSprite, 3},
    {"action_replace_sound", F_ActionReplaceSound, 2},
    {"action_replace_background", F_ActionReplaceBackground, 2},
    {"action_if_empty", F_ActionIfPlace<true>, 3},
    {"action_if_collision", F_ActionIfPlace<false>, 3},
    {"action_if", F_ActionIf, 1},
    {"action_if_number", F_ActionIfNumber, 3},
    {"action_if_object", F_ActionIfObject, 3},
    {"action_if_question", F_ActionIfQuestion, 1},
    {"action_if_dice", F_ActionIfDice, 1},
    {"action_if_mouse", F_ActionIfMouse, 1},
    {"action_if_aligned", F_ActionIfAligned, 2},
    {"action_execute_script", F_ActionExecuteScript, 6},
    {"action_inherited", F_ActionInherited, 0},
    {"action_if_variable", F_ActionIfVariable, 3},
    {"action_draw_variable", F_ActionDrawVariable, 3},
    {"action_set_score", F_ActionSetScore, 1},
    {"action_if_score", F_ActionIfScore, 2},
    {"action_draw_score", F_ActionDrawScore, 3},
    {"action_highscore_show", F_ActionHighscoreShow, 11},
    {"action_highscore_clear", F_ActionHighscoreClear, 0},
    {"action_set_life", F_ActionSetLife, 1},
    {"action_if_life", F_ActionIfLife, 2},
    {"action_draw_life", F_ActionDrawLife, 3},
    {"action_draw_life_images", F_ActionDrawLifeImages, 3},
    {"action_set_health", F_ActionSetHealth, 1},
    {"action_if_health", F_ActionIfHealth, 2},
    {"action_draw_health", F_ActionDrawHealth, 6},
    {"action_set_caption", F_ActionSetCaption, 6},
    {"action_partsyst_create", F_ActionPartsystCreate, 1},
    {"action_partsyst_destroy", F_ActionPartsystDestroy, 0},
    {"action_partsyst_clear", F_ActionPartsystClear, 0},
    {"action_parttype_create_old", F_ActionParttypeCreateOld, 6},
    {"action_parttype_create", F_ActionParttypeCreate, 6},
    {"action_parttype_color", F_ActionParttypeColour, 6},
    {"action_parttype_colour", F_ActionParttypeColour, 6},
    {"action_parttype_life", F_ActionParttypeLife, 3},
    {"action_parttype_speed", F_ActionParttypeSpeed, 6},
    {"action_parttype_gravity", F_ActionParttypeGravity, 3},
    {"action_parttype_secondary", F_ActionParttypeSecondary, 5},
    {"action_partemit_create", F_ActionPartemitCreate, 6},
    {"action_partemit_destroy", F_ActionPartemitDestroy, 1},
    {"action_partemit_burst", F_ActionPartemitBurst, 3},
    {"action_partemit_stream", F_ActionPartemitStream, 3},
    {"action_cd_play", F_ActionCdPlay, 2},
    {"action_cd_stop", F_ActionCdStop, 0},
    {"action_cd_pause", F_ActionCdPause, 0},
    {"action_cd_resume", F_ActionCdResume, 0},
    {"action_cd_present", F_ActionCdPresent, 0},
    {"action_cd_playing", F_ActionCdPlaying, 0},
    {"action_set_cursor", F_ActionSetCursor, 2},
    {"action_webpage", F_ActionWebpage, 1},
    {"action_draw_sprite", F_ActionDrawSprite, 4},
    {"action_draw_background", F_ActionDrawBackground, 4},
    {"action_draw_text", F_ActionDrawText, 3},
    {"action_draw_text_transformed", F_ActionDrawTextTransformed, 6},
    {"action_draw_rectangle", F_ActionDrawRectangle, 5},
    {"action_draw_gradient_hor", F_ActionDrawGradientHor, 6},
    {"action_draw_gradient_vert", F_ActionDrawGradientVert, 6},
    {"action_draw_ellipse", F_ActionDrawEllipse, 5},
    {"action_draw_ellipse_gradient", F_ActionDrawEllipseGradient, 6},
    {"action_draw_line", F_ActionDrawLine, 4},
    {"action_draw_arrow", F_ActionDrawArrow, 5},
    {"action_color", F_ActionColour, 1},
    {"action_colour", F_ActionColour, 1},
    {"action_font", F_ActionFont, 2},
    {"action_fullscreen", F_ActionFullscreen, 1},
    {"action_snapshot", F_ActionSnapshot, 1},
    {"action_effect", F_ActionEffect, 6},
};
// Stops the build when a row is added or removed without changing this number. It does not notice
// rows that have swapped places, so the order has to be kept by hand.
static_assert(std::size(kActions) == 136);

}  // namespace

ActionParticleState& ActionParticles() { return g_Particles; }

// The new value is assigned into the same object, so references obtained from ActionParticles()
// stay valid and see the defaults.
void ActionParticles_Reset() { g_Particles = ActionParticleState{}; }

// Hands the whole table to the function registry in one call, then starts the particle state from
// its defaults.
void InitActionFunctions() {
    Code_Function_RegisterRows(kActions);
    ActionParticles_Reset();
}

void action_create_object_direct(CLiveInstance*, int32_t object, float x, float y) {
    // The instance argument is unnamed and unused: the position is taken as absolute here, because
    // F_ActionCreateObject has already applied the relative mode. The empty lambda means nothing
    // is changed before the Create event.
    CreateForAction(object, x, y, [](CLiveInstance*) {});
}

void action_set_alarm_direct(CLiveInstance* self, int32_t steps, int32_t alarm) {
    if (self == nullptr) return;
    const int32_t current = self->GetAlarm(alarm);
    // Relative mode adds only to an alarm that is still counting. With 10 steps left, 5 more give
    // 15. An alarm at -1 is set to 5 and not to 4, since a negative value is no remaining time to
    // add to.
    self->SetAlarm(alarm, g_ActionRelative && current >= 0 ? current + steps : steps);
}

// F_ActionKillObject goes through this function as well, so a change here applies to the
// registered action and to direct callers alike.
void action_kill_object_direct(CLiveInstance* self) { DestroyInstance(self); }

void action_end_game_direct() { RequestGameEnd(); }

// Any nonzero byte switches relative mode on. This writes the same flag as F_ActionSetRelative,
// which applies the 0.5 threshold to its argument instead.
void action_set_relative_direct(uint8_t flag) { g_ActionRelative = flag != 0; }
