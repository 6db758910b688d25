/*
 * Moves, snaps, wraps and bounces a live instance. A command works out a candidate position, tests
 * it with PlaceFree or PlaceEmpty where collisions matter, and writes the outcome through the
 * instance's setters. Nothing is kept here between calls: the state lives in the instance, the
 * current room and the random generator. Angles are in degrees with y growing downwards, so the
 * sine is subtracted from y. Callers must pass a non-null instance, as the commands do not check
 * it.
 */
#include "world/internal/MotionCommands.h"

#include "core/NumberConversion.h"
#include "core/Random.h"
#include "resources/Sprite.h"
#include "world/Collision.h"
#include "world/Room.h"

#include <cmath>

namespace {

// A more exact pi can change the rounded radians, and with them the positions that long moves end
// on.
constexpr double kPi = 3.1415927410125732;  // single-precision pi, widened
// Step limit when the caller gives no positive distance; a step is one unit long.
constexpr int32_t kContactSteps = 1000;
// At 10 degrees a try, 35 tries span 350 degrees and stop just short of the starting angle.
constexpr int32_t kBounceTries = 35;

int32_t Nearest(double value) { return DoubleToInt32Round(value); }

struct UnitStep {
    float co, si;
};

UnitStep StepOf(float degrees) {
    // The radians are narrowed to float before the cosine and sine, so 90 degrees gives a `co`
    // close to 0 but not exactly 0.
    const double r = static_cast<float>(static_cast<double>(degrees) * kPi / 180.0);
    return {static_cast<float>(std::cos(r)), static_cast<float>(std::sin(r))};
}

float Sum(float a, double b) { return static_cast<float>(a + b); }

bool IsFree(CLiveInstance* instance, float x, float y, bool all) {
    return all ? PlaceEmpty(instance, x, y) : PlaceFree(instance, x, y);
}

// With no current room the size is 0, and the wrap and random commands work with an empty area
// instead of following a null pointer.
int32_t RoomWidth() { return Run_Room != nullptr ? Run_Room->width : 0; }
int32_t RoomHeight() { return Run_Room != nullptr ? Run_Room->height : 0; }

// A small positive distance can round to 0 steps: 0.3 gives 0, and the callers then return without
// moving.
int32_t StepsFor(float maxDistance) { return maxDistance > 0.0f ? Nearest(maxDistance) : kContactSteps; }

void Negate(CLiveInstance* instance, bool horizontal) {
    if (horizontal) {
        // Subtracting from -0.0f negates zero as well: 0.0 becomes -0.0, where 0.0f - 0.0f would
        // remain 0.0.
        instance->SetHSpeed(-0.0f - instance->hspeed);
    } else {
        instance->SetVSpeed(-0.0f - instance->vspeed);
    }
}

// The first free angle of the bounce search from d0 in steps of `step`
// degrees; `tries` counts the angles tested, and the last angle is kept.
bool FindFreeAngle(CLiveInstance* instance, float x0, float y0, int32_t d0, int32_t step, bool all, int32_t* angle,
                   int32_t* tries) {
    // Starts at 1, so d0 itself is not tested and `tries` == 1 means the direct neighbour was
    // free. From d0 = 90 with step -10 the angles run 80, 70 and so on to -260.
    for (int32_t k = 1; k <= kBounceTries; ++k) {
        *angle = d0 + step * k;
        *tries = k;
        const UnitStep unit = StepOf(static_cast<float>(*angle));
        const float x = Sum(x0, static_cast<double>(unit.co) * instance->speed);
        const float y = static_cast<float>(y0 - static_cast<double>(unit.si) * instance->speed);
        if (IsFree(instance, x, y, all)) return true;
    }
    return false;
}

void AdvancedBounce(CLiveInstance* instance, float x0, float y0, bool putBack, bool all) {
    // Rounded to the nearest ten degrees, so a direction of 47 is searched from 50.
    const int32_t d0 = Nearest(instance->direction / 10.0) * 10;
    int32_t down = 0, up = 0, downTries = 0, upTries = 0;
    FindFreeAngle(instance, x0, y0, d0, -10, all, &down, &downTries);
    if (!FindFreeAngle(instance, x0, y0, d0, 10, all, &up, &upTries)) {
        // Mirrors the heading between the two angles found. Moving at 300 onto a flat floor, with
        // 180 and 360 the first free angles, gives 360 + 180 + 180 - 300 = 420, the same heading
        // as 60. If both searches fail, the last angles d0 - 350 and d0 + 350 cancel out and leave
        // d0 + 180, straight back.
        instance->SetDirection(static_cast<float>(up + down + 180 - d0));
        return;
    }
    // With both neighbours free at once and no put-back, nothing is in the way and the direction
    // stays.
    if (putBack || downTries > 1 || upTries > 1) instance->SetDirection(static_cast<float>(up + down + 180 - d0));
}

void SimpleBounce(CLiveInstance* instance, float x0, float y0, bool all) {
    const float nx = Sum(x0, instance->hspeed), ny = Sum(y0, instance->vspeed);
    const bool h = IsFree(instance, nx, y0, all);
    const bool v = IsFree(instance, x0, ny, all);
    const bool d = IsFree(instance, nx, ny, all);
    if (!h) Negate(instance, true);
    // Both single-axis moves are clear here, so a blocked diagonal means a corner was hit and both
    // speeds flip. Otherwise just the blocked axes flip: a wall to the right with free vertical
    // movement reverses hspeed alone.
    if (h && v) {
        if (d) return;
        Negate(instance, true);
        Negate(instance, false);
        return;
    }
    if (!v) Negate(instance, false);
}

}  // namespace

void MoveTowardsPoint(CLiveInstance* instance, float x, float y, float speed) {
    instance->SetHSpeed(static_cast<float>(static_cast<double>(x) - instance->x));
    instance->SetVSpeed(static_cast<float>(static_cast<double>(y) - instance->y));
    // Must come last. The calls above store the whole offset as speed, so a target 30 right and 40
    // down gives a length of 50, which this replaces with `speed`.
    instance->SetSpeed(speed);
}

void MoveSnap(CLiveInstance* instance, float hsnap, float vsnap) {
    float x = instance->x, y = instance->y;
    // Halves go to the even multiple in the default rounding mode: with a snap of 16, both 24 and
    // 40 become 32. A snap of 0 or less leaves the axis alone.
    if (hsnap > 0.0f) x = static_cast<float>(std::nearbyint(static_cast<double>(x) / hsnap)) * hsnap;
    if (vsnap > 0.0f) y = static_cast<float>(std::nearbyint(static_cast<double>(y) / vsnap)) * vsnap;
    instance->SetPosition(x, y);
}

bool PlaceSnapped(const CLiveInstance* instance, float hsnap, float vsnap) {
    auto off = [](double value, double snap) {
        // The tolerance absorbs float error, as steps like 0.1 have no exact binary form.
        return std::fabs(value - std::nearbyint(value / snap) * snap) >= 0.001;
    };
    if (hsnap > 0.0f && off(instance->x, hsnap)) return false;
    if (vsnap > 0.0f && off(instance->y, vsnap)) return false;
    return true;
}

void MoveWrap(CLiveInstance* instance, bool horizontal, bool vertical, float margin) {
    const double m = margin, w = RoomWidth(), h = RoomHeight();
    if (horizontal) {
        // Shifts by the room size plus both margins. In a room 640 wide with margin 16, x = -20
        // becomes 652, still within 656, so the next test does not send it back. One call shifts
        // an axis once at most.
        if (instance->x < -m) instance->SetPosition(static_cast<float>(w + instance->x + 2 * m), instance->y);
        if (instance->x > w + m) instance->SetPosition(static_cast<float>(instance->x - w - 2 * m), instance->y);
    }
    if (vertical) {
        if (instance->y < -m) instance->SetPosition(instance->x, static_cast<float>(h + instance->y + 2 * m));
        if (instance->y > h + m) instance->SetPosition(instance->x, static_cast<float>(instance->y - h - 2 * m));
    }
}

void WrapBySprite(CLiveInstance* instance, bool horizontal, bool vertical) {
    const CSprite* sprite = Sprite_Get(instance->sprite_index);
    const double sw = sprite != nullptr ? static_cast<double>(sprite->width) * instance->image_xscale : 0.0;
    const double sh = sprite != nullptr ? static_cast<double>(sprite->height) * instance->image_yscale : 0.0;
    const double w = RoomWidth(), h = RoomHeight();
    if (horizontal) {
        // The speed test keeps the instance from flipping back: moving left at x = -5 in a room
        // 640 wide with a 32 wide sprite, it lands on 667, which is past the right edge but not
        // moving right.
        if (instance->hspeed < 0.0f && instance->x < 0.0f) {
            instance->SetPosition(static_cast<float>(w + instance->x + sw), instance->y);
        } else if (instance->hspeed > 0.0f && instance->x >= w) {
            instance->SetPosition(static_cast<float>(instance->x - w - sw), instance->y);
        }
    }
    if (vertical) {
        if (instance->vspeed < 0.0f && instance->y < 0.0f) {
            instance->SetPosition(instance->x, static_cast<float>(h + instance->y + sh));
        } else if (instance->vspeed > 0.0f && instance->y >= h) {
            instance->SetPosition(instance->x, static_cast<float>(instance->y - h - sh));
        }
    }
}

void MoveRandom(CLiveInstance* instance, int32_t hsnap, int32_t vsnap, int32_t attempts) {
    const int32_t w = RoomWidth(), h = RoomHeight();
    int32_t xmin = 0, xmax = w, ymin = 0, ymax = h;
    if (Sprite_IsValid(instance->sprite_index) || Sprite_IsValid(instance->mask_index)) {
        // The box must be current before the limits are taken from it. With x = 100, a box from 90
        // to 120 and a room 640 wide, the limits are 10 and 620, which keep the box inside the
        // room.
        Instance_UpdateBoundingBox(instance);
        const double x = instance->x, y = instance->y;
        xmin = Nearest(x - instance->bbox_left);
        xmax = Nearest(w + x - instance->bbox_right);
        ymin = Nearest(y - instance->bbox_top);
        ymax = Nearest(h + y - instance->bbox_bottom);
    }
    for (int32_t attempt = 0; attempt < attempts; ++attempt) {
        // Each attempt draws x before y, so reordering the draws changes the results for a given
        // seed. If no attempt finds a free place, the instance stays where it was.
        auto nx = static_cast<float>(Random_Int(xmax - xmin) + xmin);
        auto ny = static_cast<float>(Random_Int(ymax - ymin) + ymin);
        if (hsnap > 0) nx = static_cast<float>(std::floor(nx / hsnap) * hsnap);
        if (vsnap > 0) ny = static_cast<float>(std::floor(ny / vsnap) * vsnap);
        if (PlaceFree(instance, nx, ny)) {
            instance->SetPosition(nx, ny);
            return;
        }
    }
}

void MoveContact(CLiveInstance* instance, float dir, float maxDistance, bool all) {
    const int32_t steps = StepsFor(maxDistance);
    const UnitStep unit = StepOf(dir);
    if (steps < 1 || !IsFree(instance, instance->x, instance->y, all)) return;
    for (int32_t i = 0; i < steps; ++i) {
        const float x = Sum(instance->x, unit.co), y = Sum(instance->y, -static_cast<double>(unit.si));
        // Tested before the move, so the instance stops on the last free position and never enters
        // the blocked one.
        if (!IsFree(instance, x, y, all)) return;
        instance->SetPosition(x, y);
    }
}

void MoveOutside(CLiveInstance* instance, float dir, float maxDistance, bool all) {
    const int32_t steps = StepsFor(maxDistance);
    const UnitStep unit = StepOf(dir);
    if (steps < 1 || IsFree(instance, instance->x, instance->y, all)) return;
    for (int32_t i = 0; i < steps; ++i) {
        // Moves first and tests afterwards, the reverse of MoveContact. If the steps run out, the
        // instance stays at the last position tried.
        instance->SetPosition(Sum(instance->x, unit.co), Sum(instance->y, -static_cast<double>(unit.si)));
        if (IsFree(instance, instance->x, instance->y, all)) return;
    }
}

void MoveContactOrOutside(CLiveInstance* instance, float dir) {
    if (PlaceFree(instance, instance->x, instance->y)) {
        // The negative distance selects the default limit of kContactSteps.
        MoveContact(instance, dir, -1.0f, false);
    } else {
        MoveOutside(instance, dir, -1.0f, false);
    }
}

void MoveBounce(CLiveInstance* instance, bool advanced, bool all) {
    bool putBack = false;
    if (!IsFree(instance, instance->x, instance->y, all)) {
        // Backs out of the overlap before bouncing. `putBack` then makes the advanced bounce turn
        // even if both neighbouring angles are free.
        instance->SetPosition(instance->xprevious, instance->yprevious);
        putBack = true;
    }
    // Read after the put-back, so the probes start from the restored position.
    const float x0 = instance->x, y0 = instance->y;
    if (advanced) {
        AdvancedBounce(instance, x0, y0, putBack, all);
    } else {
        SimpleBounce(instance, x0, y0, all);
    }
}

void MotionSet(CLiveInstance* instance, float dir, float speed) {
    instance->SetDirection(dir);
    instance->SetSpeed(speed);
}
