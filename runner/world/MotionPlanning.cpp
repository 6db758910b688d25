/*
 * Moves an instance toward a goal one step at a time, either straight at it or by trying
 * directions ever further from it until one is free. The path planners run those same step
 * functions on the real instance, record where it goes, and then put it back through SavedPlace.
 * The direction-trying functions share one set of settings, so a change affects later steps and
 * planned paths of every instance. Angles are in degrees with 90 pointing up, while y grows
 * downward, hence the sign flips between the two.
 */
#include "world/internal/MotionPlanning.h"

#include "world/Collision.h"
#include "world/InstanceLifecycle.h"
#include "world/LiveInstance.h"
#include "world/Path.h"

#include <cmath>
#include <utility>
#include <vector>

namespace {

constexpr double kPi = 3.1415927410125732;  // single-precision pi, widened
constexpr float kPlannedPointSpeed = 100;
// Length checks in a row without growth that MpPotentialPath puts up with; the 101st ends the
// planning.
constexpr int32_t kMaxUnchangedLengths = 100;

PotentialSettings g_Settings;

// Keeps rotationStep above zero, without which the direction loop in MpPotentialStep would not
// end.
double AtLeastOne(double value) { return value < 1 ? 1 : value; }

// Brings an angle into [0, 360) a turn at a time, each step in double and stored as float.
float IntoOneTurn(float angle) {
    while (angle < 0) angle = static_cast<float>(static_cast<double>(angle) + 360.0);
    while (angle >= 360) angle = static_cast<float>(static_cast<double>(angle) - 360.0);
    return angle;
}

float DistanceTo(const CLiveInstance* instance, float goalX, float goalY) {
    const double dx = static_cast<double>(instance->x) - goalX;
    const double dy = static_cast<double>(instance->y) - goalY;
    // The sum is narrowed to float before the root is taken, so the distance has single precision;
    // the comparisons with step depend on this rounding.
    return static_cast<float>(std::sqrt(static_cast<float>(dx * dx + dy * dy)));
}

void MoveTo(CLiveInstance* instance, float x, float y) {
    // The direction has to be worked out before the move; afterwards both points would be the same
    // and give 0.
    instance->SetDirection(PointDirection(instance->x, instance->y, x, y));
    instance->SetPosition(x, y);
}

// Where the instance stood and which way it faced, put back when the path
// planners are done.
struct SavedPlace {
    explicit SavedPlace(CLiveInstance* i) : instance(i), x(i->x), y(i->y), direction(i->direction) {}
    void Restore() const {
        instance->SetPosition(x, y);
        instance->SetDirection(direction);
    }
    CLiveInstance* instance;
    float x, y, direction;
};

void StartPath(CMotionPath* path, const CLiveInstance* instance) {
    path->Clear();
    path->SetKind(kPathKindStraight);
    path->SetClosed(false);
    path->AddPoint(instance->x, instance->y, kPlannedPointSpeed);
}

}  // namespace

const PotentialSettings& MpPotential_Settings() { return g_Settings; }

void MpPotential_SetSettings(double maxRotation, double rotationStep, double lookAhead, bool rotateOnSpot) {
    g_Settings.maxRotation = AtLeastOne(maxRotation);
    g_Settings.rotationStep = AtLeastOne(rotationStep);
    g_Settings.lookAhead = AtLeastOne(lookAhead);
    g_Settings.rotateOnSpot = rotateOnSpot;
}

// Direction from the first point to the second, in degrees from 0 up to 360. Equal points give 0.
float PointDirection(float x1, float y1, float x2, float y2) {
    const auto dx = static_cast<float>(static_cast<double>(x2) - x1);
    const auto dy = static_cast<float>(static_cast<double>(y2) - y1);
    // Vertical directions are answered without atan2, so they are exactly 90 and 270.
    if (dx == 0) {
        if (dy > 0) return 270;
        if (dy < 0) return 90;
        return 0;
    }
    const auto a = static_cast<float>(std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * 180.0 / kPi);
    // With y growing downward, atan2 turns the opposite way, so its sign is flipped: dx 1, dy -1
    // gives -45 and becomes 45, while dx 1, dy 1 gives 45 and becomes 315.
    return a <= 0 ? -a : static_cast<float>(360.0 - a);
}

// The smaller angle between two directions, from 0 to 180. For 350 and 10 the plain difference is
// 340, so the answer is 20.
float AngleDifference(float a, float b) {
    const float d = std::fabs(IntoOneTurn(b) - IntoOneTurn(a));
    return d > 180 ? 360 - d : d;
}

// checkAll counts only when obj is kInstanceAll; for any other obj just the instances it matches
// can block.
bool IsPlaceFreeFor(CLiveInstance* instance, float x, float y, int32_t obj, bool checkAll) {
    if (obj != kInstanceAll) return FindInstanceAtPlace(instance, x, y, obj) == nullptr;
    return checkAll ? PlaceEmpty(instance, x, y) : PlaceFree(instance, x, y);
}

// True means the goal was within one step, not that the instance moved: if the target place is
// taken, it stays where it is and its direction is kept.
bool MpLinearStep(CLiveInstance* instance, float goalX, float goalY, float step, int32_t obj, bool checkAll) {
    if (instance->x == goalX && instance->y == goalY) return true;
    const float d = DistanceTo(instance, goalX, goalY);
    const bool reaches = step >= d;
    float tx = goalX, ty = goalY;
    if (!reaches) {
        // Scales the way to the goal down to the step length: from (0, 0) to (30, 40) with step 5,
        // the distance is 50 and the target is (3, 4).
        tx = static_cast<float>(instance->x + (static_cast<double>(goalX) - instance->x) * step / d);
        ty = static_cast<float>(instance->y + (static_cast<double>(goalY) - instance->y) * step / d);
    }
    if (IsPlaceFreeFor(instance, tx, ty, obj, checkAll)) MoveTo(instance, tx, ty);
    return reaches;
}

bool MpPotentialTryDirection(float dir, CLiveInstance* instance, float step, int32_t obj, bool checkAll) {
    // Limits the turn made in a single step; a direction too far from the current one is refused
    // before any place is tested.
    if (AngleDifference(dir, instance->direction) > g_Settings.maxRotation) return false;
    const double radians = static_cast<double>(dir) * kPi / 180.0;
    const auto co = static_cast<float>(std::cos(radians));
    const auto si = static_cast<float>(std::sin(radians));
    // Two places have to be free: one lookAhead steps away and the one actually moved to. With
    // step 4 and lookAhead 3, the first is 12 units off. Position and direction are set only after
    // both tests pass.
    const double ahead = g_Settings.lookAhead * step;
    const auto aheadX = static_cast<float>(co * ahead + instance->x);
    const auto aheadY = static_cast<float>(instance->y - si * ahead);
    if (!IsPlaceFreeFor(instance, aheadX, aheadY, obj, checkAll)) return false;
    const auto nextX = static_cast<float>(static_cast<double>(co) * step + instance->x);
    const auto nextY = static_cast<float>(instance->y - static_cast<double>(si) * step);
    if (!IsPlaceFreeFor(instance, nextX, nextY, obj, checkAll)) return false;
    instance->SetDirection(dir);
    instance->SetPosition(nextX, nextY);
    return true;
}

bool MpPotentialStep(CLiveInstance* instance, float goalX, float goalY, float step, int32_t obj, bool checkAll) {
    if (instance->x == goalX && instance->y == goalY) return true;
    // The last step goes straight to the goal, without the look-ahead or the turn limit. As in
    // MpLinearStep, true is returned even if the goal place is taken.
    if (step >= DistanceTo(instance, goalX, goalY)) {
        if (IsPlaceFreeFor(instance, goalX, goalY, obj, checkAll)) MoveTo(instance, goalX, goalY);
        return true;
    }
    const float goal = PointDirection(instance->x, instance->y, goalX, goalY);
    // Tries the goal's direction, then pairs on either side of it, the lower angle first. A
    // rotationStep of 10 gives turns of 0, 10 and so on up to 170. The first direction that works
    // ends the step.
    for (int32_t k = 0; k * g_Settings.rotationStep < 180; ++k) {
        const double turn = k * g_Settings.rotationStep;
        if (MpPotentialTryDirection(static_cast<float>(goal - turn), instance, step, obj, checkAll)) return false;
        if (MpPotentialTryDirection(static_cast<float>(goal + turn), instance, step, obj, checkAll)) return false;
    }
    // No direction worked, so the instance only turns; a direction beyond maxRotation now may come
    // within it on a later step.
    if (g_Settings.rotateOnSpot)
        instance->SetDirection(static_cast<float>(instance->direction + g_Settings.maxRotation));
    return false;
}

// The points are gathered first and handed to the path in one go, so a long
// way costs one rebuild of the path rather than one per point.
bool MpLinearPath(CLiveInstance* instance, CMotionPath* path, float goalX, float goalY, float step, int32_t obj,
                  bool checkAll) {
    // A step of 0 or less would make no headway toward the goal, so it is refused before the path
    // is cleared.
    if (path == nullptr || step <= 0) return false;
    const SavedPlace start(instance);
    StartPath(path, instance);
    std::vector<PathPoint> points{{instance->x, instance->y, kPlannedPointSpeed}};
    bool reached = true;
    while (!MpLinearStep(instance, goalX, goalY, step, obj, checkAll)) {
        const PathPoint& last = points.back();
        // A linear step that did not move was blocked and would be blocked again, so planning
        // ends. The points gathered so far are still written to the path.
        if ((instance->x == last.x && instance->y == last.y) || points.size() >= kMaxPlannedPoints) {
            reached = false;
            break;
        }
        points.push_back({instance->x, instance->y, kPlannedPointSpeed});
    }
    if (reached) points.push_back({goalX, goalY, kPlannedPointSpeed});
    path->SetPoints(std::move(points));
    start.Restore();
    return reached;
}

bool MpPotentialPath(CLiveInstance* instance, CMotionPath* path, float goalX, float goalY, float step, double factor,
                     int32_t obj, bool checkAll) {
    if (path == nullptr || factor < 1 || step <= 0) return false;
    // Longest path accepted, measured before the instance moves: a distance of 200 and a factor of
    // 4 allow 800.
    const float limit = static_cast<float>(DistanceTo(instance, goalX, goalY) * factor);
    const SavedPlace start(instance);
    StartPath(path, instance);
    bool reached = MpPotentialStep(instance, goalX, goalY, step, obj, checkAll);
    float lastLength = path->GetLength();
    int32_t unchanged = 0;
    while (!reached) {
        // Points go in one by one here, unlike in MpLinearPath, because the path's length is
        // checked after each of them.
        path->AddPoint(instance->x, instance->y, kPlannedPointSpeed);
        const float length = path->GetLength();
        if (length > limit || path->GetCount() >= kMaxPlannedPoints) break;
        // An instance that only turns on the spot adds points without adding length. Some of that
        // is allowed, since turning can open up a way.
        unchanged = length == lastLength ? unchanged + 1 : 0;
        lastLength = length;
        if (unchanged > kMaxUnchangedLengths) break;
        reached = MpPotentialStep(instance, goalX, goalY, step, obj, checkAll);
    }
    if (reached) path->AddPoint(goalX, goalY, kPlannedPointSpeed);
    // Needed on success and failure alike, as the steps above moved the real instance.
    start.Restore();
    return reached;
}
