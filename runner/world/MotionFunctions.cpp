// The motion, path-starting and collision-query rows of the "Game.." family.
#include "world/internal/MotionFunctionRows.h"

#include "code/BuiltinFunctions.h"
#include "core/TaggedValue.h"
#include "world/Collision.h"
#include "world/InstanceLifecycle.h"
#include "world/internal/MotionCommands.h"
#include "world/WorldBuiltinArgs.h"

namespace {

using Args = CTaggedValue*;

float Arg(int32_t argc, const CTaggedValue* args, int32_t index) { return WorldArg_Float(argc, args, index); }

void SetReal(CTaggedValue& result, double value) { TaggedValue_SetReal(&result, value); }
void SetBool(CTaggedValue& result, bool value) { SetReal(result, value ? 1.0 : 0.0); }
// Scripts handle instances as numbers, so a failed search must yield kInstanceNoone and not leave
// `result` unset.
void SetInstance(CTaggedValue& result, const CLiveInstance* instance) {
    SetReal(result, instance != nullptr ? instance->id : kInstanceNoone);
}

// -1 and -2 name self's and other's ids when those exist.
int32_t SelfOrOtherId(int32_t value, const CLiveInstance* self, const CLiveInstance* other) {
    // If the instance meant is missing, the constant itself goes on unchanged to the search.
    if (value == kInstanceSelf && self != nullptr) return self->id;
    if (value == kInstanceOther && other != nullptr) return other->id;
    return value;
}

// Motion ------------------------------------------------------------------------

void F_MoveRandom(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    // The number of attempts is not a script argument and is left to the default in the
    // declaration of MoveRandom.
    if (self != nullptr) MoveRandom(self, WorldArg_Rounded(argc, args, 0), WorldArg_Rounded(argc, args, 1));
}

// The place tests write a result even without self, answering 0, whereas the distance built-ins
// below leave `result` untouched in that case.
void F_PlaceFree(CTaggedValue& result, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    SetBool(result, self != nullptr && PlaceFree(self, Arg(argc, args, 0), Arg(argc, args, 1)));
}

void F_PlaceEmpty(CTaggedValue& result, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    SetBool(result, self != nullptr && PlaceEmpty(self, Arg(argc, args, 0), Arg(argc, args, 1)));
}

void F_PlaceMeeting(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, Args args) {
    // Rounds the target, while position_meeting truncates it: 2.7 means 3 here and 2 there.
    const int32_t value = SelfOrOtherId(WorldArg_Rounded(argc, args, 2), self, other);
    SetBool(result, self != nullptr && FindInstanceAtPlace(self, Arg(argc, args, 0), Arg(argc, args, 1), value));
}

void F_PlaceSnapped(CTaggedValue& result, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    // A snap of 0 or less is skipped on its axis, so place_snapped(0, 0) answers 1 wherever the
    // instance is.
    SetBool(result, self != nullptr && PlaceSnapped(self, Arg(argc, args, 0), Arg(argc, args, 1)));
}

void F_MoveSnap(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    if (self != nullptr) MoveSnap(self, Arg(argc, args, 0), Arg(argc, args, 1));
}

void F_MoveTowardsPoint(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    if (self != nullptr) MoveTowardsPoint(self, Arg(argc, args, 0), Arg(argc, args, 1), Arg(argc, args, 2));
}

void F_MoveContact(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    // Takes no distance and picks the mode from the current position: towards contact if it is
    // free, out of the overlap if not.
    if (self != nullptr) MoveContactOrOutside(self, Arg(argc, args, 0));
}

// The command and its collision mode are template arguments, so each row gets a plain function
// with the built-in signature and the four rows share one body. A command used here must have the
// parameters (instance, direction, distance, all).
template <void (*Move)(CLiveInstance*, float, float, bool), bool All>
void F_MoveAlong(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    if (self != nullptr) Move(self, Arg(argc, args, 0), Arg(argc, args, 1), All);
}

template <bool All>
void F_MoveBounce(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    // The script's argument selects the advanced bounce; whether PlaceEmpty or PlaceFree decides
    // what blocks is fixed by the row.
    if (self != nullptr) MoveBounce(self, WorldArg_FlagFromHalf(argc, args, 0), All);
}

void F_MoveWrap(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    if (self != nullptr)
        MoveWrap(self, WorldArg_FlagFromHalf(argc, args, 0), WorldArg_FlagFromHalf(argc, args, 1), Arg(argc, args, 2));
}

void F_MotionSet(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    if (self != nullptr) MotionSet(self, Arg(argc, args, 0), Arg(argc, args, 1));
}

void F_MotionAdd(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    // Adds to the current motion through the instance itself, where motion_set replaces direction
    // and speed.
    if (self != nullptr) self->AddMotion(Arg(argc, args, 0), Arg(argc, args, 1));
}

void F_DistanceToPoint(CTaggedValue& result, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    if (self != nullptr) SetReal(result, DistanceToPoint(self, Arg(argc, args, 0), Arg(argc, args, 1)));
}

void F_DistanceToObject(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, Args args) {
    // `other` is handed on, as the target is not translated here the way place_meeting does it.
    if (self != nullptr) SetReal(result, DistanceToObject(self, other, WorldArg_Truncated(argc, args, 0)));
}

void F_PathStart(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    if (self == nullptr) return;
    // The script's order differs from StartPath's: the last two arguments are swapped and argument
    // 3 is inverted into a flag. path_start(2, 4, 1, 0) becomes StartPath(2, 4, 1, 0, true, 1),
    // where the middle 1 and 0 are fixed values.
    self->StartPath(WorldArg_Rounded(argc, args, 0), Arg(argc, args, 1), 1.0f, 0.0f,
                    WorldArg_Number(argc, args, 3) < 0.5, WorldArg_Rounded(argc, args, 2));
}

void F_PathEnd(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t, Args) {
    // Ending a path is starting path -1 at speed 0, so both built-ins go through the same method.
    if (self != nullptr) self->StartPath(-1, 0.0f, 1.0f, 0.0f, false, 0);
}

// Collisions and queries ------------------------------------------------------------

template <CollisionShape Shape>
void F_CollisionShape(CTaggedValue& result, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    // The first corner is common to all shapes. What follows sits two places earlier for a point,
    // which has no second corner, so the target is argument 2 there and 4 otherwise.
    const float x1 = Arg(argc, args, 0), y1 = Arg(argc, args, 1);
    // Decided at compile time, so the point version has no code that reads arguments 5 and 6,
    // which lie beyond its count of 5. The point is passed as a box whose corners coincide.
    if constexpr (Shape == CollisionShape::Point) {
        SetInstance(result, FindCollision(Shape, self, x1, y1, x1, y1, WorldArg_Rounded(argc, args, 2),
                                          WorldArg_FlagFromHalf(argc, args, 3), WorldArg_FlagFromHalf(argc, args, 4)));
    } else {
        SetInstance(result, FindCollision(Shape, self, x1, y1, Arg(argc, args, 2), Arg(argc, args, 3),
                                          WorldArg_Rounded(argc, args, 4), WorldArg_FlagFromHalf(argc, args, 5),
                                          WorldArg_FlagFromHalf(argc, args, 6)));
    }
}

void F_CollisionCircle(CTaggedValue& result, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    // A circle is an ellipse in a square box: centre (100, 50) with radius 20 gives corners (80,
    // 30) and (120, 70). The doubles keep the sums exact for longer, with one narrowing at the
    // end.
    const double x = Arg(argc, args, 0), y = Arg(argc, args, 1), r = Arg(argc, args, 2);
    SetInstance(result,
                FindCollision(CollisionShape::Ellipse, self, static_cast<float>(x - r), static_cast<float>(y - r),
                              static_cast<float>(x + r), static_cast<float>(y + r), WorldArg_Rounded(argc, args, 3),
                              WorldArg_FlagFromHalf(argc, args, 4), WorldArg_FlagFromHalf(argc, args, 5)));
}

// Self and other are unnamed because the answer depends on the arguments alone, so these position
// queries also work with no calling instance.
void F_InstancePosition(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    SetInstance(result, FindInstanceAtPosition(Arg(argc, args, 0), Arg(argc, args, 1), WorldArg_Truncated(argc, args, 2)));
}

void F_InstanceNearest(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    SetInstance(result, FindNearestInstance(Arg(argc, args, 0), Arg(argc, args, 1), WorldArg_Truncated(argc, args, 2)));
}

void F_InstanceFurthest(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    SetInstance(result,
                FindFurthestInstance(Arg(argc, args, 0), Arg(argc, args, 1), WorldArg_Truncated(argc, args, 2)));
}

void F_InstancePlace(CTaggedValue& result, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    // The caller is the one placed at the given point, so without self there is nothing to test
    // and the answer is kInstanceNoone. Unlike place_meeting, the target is truncated and goes on
    // without SelfOrOtherId.
    SetInstance(result, self != nullptr ? FindInstanceAtPlace(self, Arg(argc, args, 0), Arg(argc, args, 1),
                                                              WorldArg_Truncated(argc, args, 2))
                                        : nullptr);
}

void F_PositionEmpty(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    SetBool(result, PositionEmpty(Arg(argc, args, 0), Arg(argc, args, 1)));
}

void F_PositionMeeting(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, Args args) {
    // Self is used just to translate the target. The test itself is on a point, so it runs without
    // a calling instance too.
    const int32_t value = SelfOrOtherId(WorldArg_Truncated(argc, args, 2), self, other);
    SetBool(result, FindInstanceAtPosition(Arg(argc, args, 0), Arg(argc, args, 1), value) != nullptr);
}

// Counts must match what the handlers read, such as argument 3 in path_start, hence 4. move_bounce
// and move_bounce_solid share one instantiation, so a change to F_MoveBounce<false> affects both.
constexpr BuiltinRow kMotionRows[] = {
    {"move_random", F_MoveRandom, 2},
    {"place_free", F_PlaceFree, 2},
    {"place_empty", F_PlaceEmpty, 2},
    {"place_meeting", F_PlaceMeeting, 3},
    {"place_snapped", F_PlaceSnapped, 2},
    {"move_snap", F_MoveSnap, 2},
    {"move_towards_point", F_MoveTowardsPoint, 3},
    {"move_contact", F_MoveContact, 1},
    {"move_contact_solid", F_MoveAlong<&MoveContact, false>, 2},
    {"move_contact_all", F_MoveAlong<&MoveContact, true>, 2},
    {"move_outside_solid", F_MoveAlong<&MoveOutside, false>, 2},
    {"move_outside_all", F_MoveAlong<&MoveOutside, true>, 2},
    {"move_bounce", F_MoveBounce<false>, 1},
    {"move_bounce_solid", F_MoveBounce<false>, 1},
    {"move_bounce_all", F_MoveBounce<true>, 1},
    {"move_wrap", F_MoveWrap, 3},
    {"motion_set", F_MotionSet, 2},
    {"motion_add", F_MotionAdd, 2},
    {"distance_to_point", F_DistanceToPoint, 2},
    {"distance_to_object", F_DistanceToObject, 1},
    {"path_start", F_PathStart, 4},
    {"path_end", F_PathEnd, 0},
};

// collision_circle has one argument fewer than the box shapes, since a centre and radius take
// three places where two corners take four.
constexpr BuiltinRow kCollisionRows[] = {
    {"collision_point", F_CollisionShape<CollisionShape::Point>, 5},
    {"collision_rectangle", F_CollisionShape<CollisionShape::Rectangle>, 7},
    {"collision_circle", F_CollisionCircle, 6},
    {"collision_ellipse", F_CollisionShape<CollisionShape::Ellipse>, 7},
    {"collision_line", F_CollisionShape<CollisionShape::Line>, 7},
    {"instance_position", F_InstancePosition, 3},
    {"instance_nearest", F_InstanceNearest, 3},
    {"instance_furthest", F_InstanceFurthest, 3},
    {"instance_place", F_InstancePlace, 3},
    {"position_empty", F_PositionEmpty, 2},
    {"position_meeting", F_PositionMeeting, 3},
};

}  // namespace

// The span refers to a table with static lifetime, so callers may keep it without copying the
// rows.
std::span<const BuiltinRow> MotionFunctionRows() { return kMotionRows; }

std::span<const BuiltinRow> CollisionFunctionRows() { return kCollisionRows; }
