/*
 * Translates script calls on instances, rooms, saved games and sleeping into calls on the world's
 * own routines. Handlers convert their arguments with the WorldArg helpers, pass self and other
 * along where the routine needs them, and return numbers through SetReal. InitMotionFunctions
 * registers the two tables built here together with the motion, planning, grid, collision and
 * geometry rows. The functions with the _direct suffix offer some of the same operations to C++
 * callers without tagged values.
 */
#include "world/InstanceFunctions.h"

#include "code/BuiltinFunctions.h"
#include "code/RuntimeError.h"
#include "core/NumberConversion.h"
#include "core/TaggedValue.h"
#include "core/Timer.h"
#include "resources/SpriteQueries.h"
#include "world/InstanceLifecycle.h"
#include "world/internal/MotionFunctionRows.h"
#include "world/RoomList.h"
#include "world/RoomTransition.h"
#include "world/SavedGame.h"
#include "world/WorldBuiltinArgs.h"

#include <cmath>
#include <cstdio>
#include <span>

namespace {

// Script truth starts at one half: 0.5 is true, while 0.4, every negative number and NaN are
// false.
bool Flag(int32_t argc, const CTaggedValue* args, int32_t index) { return WorldArg_Number(argc, args, index) >= 0.5; }

void SetReal(CTaggedValue& result, double value) { TaggedValue_SetReal(&result, value); }

// Instances ----------------------------------------------------------------

void F_InstanceFind(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    SetReal(result, FindInstance(WorldArg_Truncated(argc, args, 0), WorldArg_Truncated(argc, args, 1)));
}

void F_InstanceExists(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                      CTaggedValue* args) {
    SetReal(result, InstanceExists(self, other, WorldArg_Truncated(argc, args, 0)) ? 1.0 : 0.0);
}

void F_InstanceNumber(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                      CTaggedValue* args) {
    const int32_t value = WorldArg_Rounded(argc, args, 0);
    // Self and other name one instance at most, so the answer is 1 or 0 without a count; a null or
    // dead instance gives 0. Other values go to CountInstances.
    if (value == kInstanceSelf || value == kInstanceOther) {
        const CLiveInstance* instance = value == kInstanceSelf ? self : other;
        SetReal(result, instance != nullptr && Instance_IsAlive(instance) ? 1.0 : 0.0);
        return;
    }
    SetReal(result, CountInstances(value));
}

void F_InstanceCreate(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    // Bounded by argc as well as 3, so an argument that was not passed is never inspected.
    for (int32_t index = 0; index < argc && index < 3; ++index) {
        if (args[index].Kind() != KIND_STRING) continue;
        Code_Error_Report("instance_create( ) error: Illegal type", false);
        // Set before leaving, so a call with a string argument creates nothing and returns -1, the
        // same value a failed creation gives below.
        SetReal(result, -1.0);
        return;
    }
    SetReal(result, instance_create_direct(WorldArg_Float(argc, args, 0), WorldArg_Float(argc, args, 1),
                                           WorldArg_Truncated(argc, args, 2)));
}

void F_InstanceCopy(CTaggedValue& result, CLiveInstance* self, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    SetReal(result, CopyInstance(self, Flag(argc, args, 0)));
}

void F_InstanceChange(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    ChangeInstance(self, WorldArg_Truncated(argc, args, 0), Flag(argc, args, 1));
}

void F_InstanceDestroy(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t, CTaggedValue*) {
    DestroyInstance(self);
}

void F_InstanceSprite(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    SetInstanceSprite(self, WorldArg_Truncated(argc, args, 0));
}

void F_PositionDestroy(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    DestroyAtPosition(WorldArg_Float(argc, args, 0), WorldArg_Float(argc, args, 1));
}

void F_PositionChange(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    ChangeAtPosition(WorldArg_Float(argc, args, 0), WorldArg_Float(argc, args, 1), WorldArg_Truncated(argc, args, 2),
                     Flag(argc, args, 3));
}

void F_InstanceDeactivateAll(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    // The flag is notMe: self is deactivated with the rest and then has its flag set back, rather
    // than being skipped in the walk.
    Instance_DeactivateAll(self, Flag(argc, args, 0));
}

void F_InstanceDeactivateObject(CTaggedValue&, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                                CTaggedValue* args) {
    // The value can be the self, other or all keyword, an instance id from kFirstInstanceId up, or
    // an object index below that, which takes in descendants too.
    Instance_DeactivateObject(self, other, WorldArg_Rounded(argc, args, 0));
}

void F_InstanceDeactivateRegion(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc,
                                CTaggedValue* args) {
    // Arguments 2 and 3 are a size, not a corner: left 10 and width 50 cover 10 to 60. Argument 4
    // chooses between the instances inside and outside, and argument 5 keeps self active.
    Instance_DeactivateRegion(self, WorldArg_Float(argc, args, 0), WorldArg_Float(argc, args, 1),
                              WorldArg_Float(argc, args, 2), WorldArg_Float(argc, args, 3), Flag(argc, args, 4),
                              Flag(argc, args, 5));
}

void F_InstanceActivateAll(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t, CTaggedValue*) {
    Instance_ActivateAll();
}

// Takes the same kinds of value as instance_deactivate_object, but instances that are marked keep
// their deactivated flag, even when named through self or other.
void F_InstanceActivateObject(CTaggedValue&, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                              CTaggedValue* args) {
    Instance_ActivateObject(self, other, WorldArg_Rounded(argc, args, 0));
}

void F_InstanceActivateRegion(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    // Replaces the region remembered from the last region call, since activation and deactivation
    // share one. There is no notMe flag here.
    Instance_ActivateRegion(WorldArg_Float(argc, args, 0), WorldArg_Float(argc, args, 1), WorldArg_Float(argc, args, 2),
                            WorldArg_Float(argc, args, 3), Flag(argc, args, 4));
}

// Rooms and game -------------------------------------------------------------

void F_RoomGoto(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    RequestRoomGoto(WorldArg_Rounded(argc, args, 0));
}

void F_RoomGotoPrevious(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t, CTaggedValue*) {
    RequestRoomPrevious();
}

void F_RoomGotoNext(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t, CTaggedValue*) { RequestRoomNext(); }

void F_RoomPrevious(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    const int32_t room = WorldArg_Rounded(argc, args, 0);
    // Only looks the neighbour up and changes no room. Validity is tested first, and the first
    // room answers -1 because nothing comes before it.
    SetReal(result, Room_IsValid(room) && room != Room_First() ? Room_Previous(room) : -1);
}

void F_RoomNext(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    const int32_t room = WorldArg_Rounded(argc, args, 0);
    // The mirror of room_previous: an invalid room and the last room both answer -1.
    SetReal(result, Room_IsValid(room) && room != Room_Last() ? Room_Next(room) : -1);
}

void F_RoomRestart(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t, CTaggedValue*) {
    // A restart is a request for the room that is already current, so it takes the same path as
    // room_goto.
    RequestRoomGoto(Room_CurrentIndex());
}

void F_GameEnd(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t, CTaggedValue*) { RequestGameEnd(); }

void F_GameRestart(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t, CTaggedValue*) { RequestGameRestart(); }

// Saved games: one argument of the right kind, handed to the saved-game work;
// the result is -1 whatever happens.
bool SaveToFile(const CTaggedValue& name) { return Game_SaveToFile(name.str); }
bool LoadFromFile(const CTaggedValue& name) { return Game_LoadFromFile(name.str); }
// Reads the real member without a check of its own; F_SavedGame has tested the kind before it
// calls an adapter.
bool SaveToBuffer(const CTaggedValue& index) { return Game_SaveToBuffer(DoubleToInt32Round(index.real)); }
bool LoadFromBuffer(const CTaggedValue& index) { return Game_QueueLoad(DoubleToInt32Round(index.real)); }

// Makes one handler from an adapter and the argument kind it accepts. Kind must match the member
// the adapter reads: KIND_STRING for str, KIND_REAL for real.
template <bool (*Routine)(const CTaggedValue&), ValueKind Kind>
void F_SavedGame(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    // Stored before the check, so the early return leaves -1 as well. The adapter's own success
    // value is dropped, and a script cannot learn of a failure from the result.
    SetReal(result, -1.0);
    if (argc != 1 || args[0].Kind() != Kind) return;
    Routine(args[0]);
}

// Serves both transition_define and transition_exists, ignoring their arguments.
void F_NoTransition(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t, CTaggedValue*) {
    SetReal(result, -1.0);
}

void F_Sleep(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    // The argument is in milliseconds: 16.6 becomes 16600 microseconds.
    const double microseconds = std::nearbyint(WorldArg_Number(argc, args, 0) * 1000.0);
    // Zero, negative and NaN times fail the comparison and do not wait. The limit is applied while
    // the value is still a double, because casting one beyond the int64_t range, such as infinity,
    // is undefined.
    if (microseconds > 0) Timer_Wait(static_cast<int64_t>(std::fmin(microseconds, kTimerMaxWaitMicroseconds)));
}

constexpr BuiltinRow kInstanceFunctions[] = {
    {"instance_find", F_InstanceFind, 2},
    {"instance_exists", F_InstanceExists, 1},
    {"instance_number", F_InstanceNumber, 1},
    {"instance_create", F_InstanceCreate, 3},
    {"instance_copy", F_InstanceCopy, 1},
    {"instance_change", F_InstanceChange, 2},
    {"instance_destroy", F_InstanceDestroy, 0},
    {"instance_sprite", F_InstanceSprite, 1},
    {"position_destroy", F_PositionDestroy, 2},
    {"position_change", F_PositionChange, 4},
    {"instance_deactivate_all", F_InstanceDeactivateAll, 1},
    {"instance_deactivate_object", F_InstanceDeactivateObject, 1},
    {"instance_deactivate_region", F_InstanceDeactivateRegion, 6},
    {"instance_activate_all", F_InstanceActivateAll, 0},
    {"instance_activate_object", F_InstanceActivateObject, 1},
    {"instance_activate_region", F_InstanceActivateRegion, 5},
};

// The kind in each saved-game row decides what is accepted: game_save(3) writes nothing, since 3
// is a real and the row asks for a string.
constexpr BuiltinRow kRoomFunctions[] = {
    {"room_goto", F_RoomGoto, 1},
    {"room_goto_previous", F_RoomGotoPrevious, 0},
    {"room_goto_next", F_RoomGotoNext, 0},
    {"room_previous", F_RoomPrevious, 1},
    {"room_next", F_RoomNext, 1},
    {"room_restart", F_RoomRestart, 0},
    {"game_end", F_GameEnd, 0},
    {"game_restart", F_GameRestart, 0},
    {"game_save", F_SavedGame<&SaveToFile, KIND_STRING>, 1},
    {"game_load", F_SavedGame<&LoadFromFile, KIND_STRING>, 1},
    {"game_save_buffer", F_SavedGame<&SaveToBuffer, KIND_REAL>, 1},
    {"game_load_buffer", F_SavedGame<&LoadFromBuffer, KIND_REAL>, 1},
    {"transition_define", F_NoTransition, 2},
    {"transition_exists", F_NoTransition, 1},
    {"sleep", F_Sleep, 1},
};

}  // namespace

// A null instance is ignored silently. A sprite that does not exist is reported, and the instance
// keeps the sprite it had.
void SetInstanceSprite(CLiveInstance* instance, int32_t sprite) {
    if (instance == nullptr) return;
    if (Sprite_Exists(sprite)) {
        instance->SetSpriteIndex(sprite);
        return;
    }
    // The fixed text takes 41 characters and the longest number 11, so the message fits with its
    // terminator.
    char message[96];
    std::snprintf(message, sizeof message, "Setting instance to non-existing sprite: %d", sprite);
    Code_Error_Report(message, false);
}

// Two of these tables are defined above; the others are fetched through functions. A new built-in
// in either table needs no change here.
void InitMotionFunctions() {
    Code_Function_RegisterRows(MotionFunctionRows());
    Code_Function_RegisterRows(MotionPlanningFunctionRows());
    Code_Function_RegisterRows(MotionGridFunctionRows());
    Code_Function_RegisterRows(CollisionFunctionRows());
    Code_Function_RegisterRows(kInstanceFunctions);
    Code_Function_RegisterRows(kRoomFunctions);
    Code_Function_RegisterRows(GeometricTestFunctionRows());
}

// Takes the position first, while CreateInstance wants the object first. Returns the new
// instance's id, or -1 when none was created.
int32_t instance_create_direct(float x, float y, int32_t objectIndex) {
    const CLiveInstance* instance = CreateInstance(objectIndex, x, y);
    return instance != nullptr ? instance->id : -1;
}

void instance_destroy_direct(CLiveInstance* instance) { DestroyInstance(instance); }

// Self and other are needed because the value may be a keyword that refers to one of them, as in
// the script built-in.
bool instance_exists_direct(CLiveInstance* self, CLiveInstance* other, int32_t value) {
    return InstanceExists(self, other, value);
}

// Makes the same request as the game_end built-in, so both ways of ending the game behave alike.
void game_end_direct() { RequestGameEnd(); }
