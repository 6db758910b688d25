// The collision, position, place, nearest and distance queries.
#include "world/Collision.h"

#include "world/CollisionBoxes.h"
#include "world/InstanceLifecycle.h"
#include "world/ObjectType.h"
#include "world/Room.h"

#include <cfloat>
#include <cmath>
#include <type_traits>

namespace {

// Both the distance InstanceDistance gives for an unusable pair and the start of the minimum in
// DistanceToObject, so that function never answers more than this.
constexpr float kFarAway = 1000000.0f;

// No candidate is rejected by its box alone.
struct RejectsNone {
    bool operator()(const ChainBox&) const { return false; }
};

// Calls `visit` on every candidate in walk order until it answers true; the
// candidate it stopped at, or null. Over all instances, a candidate whose box
// `rejects` (visit would answer false from the box alone) is passed over
// without reading its record.
template <class Visit, class Rejects = RejectsNone>
CLiveInstance* FirstCandidate(int32_t value, Visit visit, Rejects rejects = {}) {
    // The value picks one of three walks: the whole active chain, a single instance when it is at
    // or above kFirstInstanceId, or otherwise the instances listed under an object index. An
    // unknown id or index gives null without a call of `visit`.
    if (value == kInstanceAll) {
        if (Run_Room == nullptr) return nullptr;
        // With nothing to reject, the packed copy would save no reads, so the links are followed
        // directly.
        if constexpr (std::is_same_v<Rejects, RejectsNone>) {
            for (CLiveInstance* instance = Run_Room->active.first; instance != nullptr; instance = instance->chain_next) {
                if (visit(instance)) return instance;
            }
            return nullptr;
        } else {
            return CollisionBoxes_FirstInChain(Run_Room->active, rejects, visit);
        }
    }
    if (value >= kFirstInstanceId) {
        CLiveInstance* instance = Instance_FindById(value);
        return instance != nullptr && visit(instance) ? instance : nullptr;
    }
    const CObjectType* object = Object_FindByIndex(value);
    if (object == nullptr) return nullptr;
    // The next link is read only after `visit` returns, so `visit` must leave the current node in
    // the list.
    for (auto* node = object->tree_instances.First(); node != nullptr; node = node->next) {
        if (visit(node->item)) return node->item;
    }
    return nullptr;
}

bool ShapeTouches(CollisionShape shape, CLiveInstance* instance, float x1, float y1, float x2, float y2,
                  bool precise) {
    switch (shape) {
        case CollisionShape::Point: return Instance_ContainsPoint(instance, x1, y1, precise);
        case CollisionShape::Rectangle: return Instance_CollideRectangle(instance, x1, y1, x2, y2, precise);
        case CollisionShape::Ellipse: return Instance_CollideEllipse(instance, x1, y1, x2, y2, precise);
        case CollisionShape::Line: return Instance_CollideLine(instance, x1, y1, x2, y2, precise);
    }
    return false;
}

// The instance moved to (x, y) while `test` runs, then put back.
template <class Test>
auto AtPlace(CLiveInstance* instance, float x, float y, Test test) {
    // The result is taken before the old position is restored, so `test` must return a value, and
    // one that stays true once the instance is back in place.
    const float oldX = instance->x, oldY = instance->y;
    instance->SetPosition(x, y);
    auto result = test();
    instance->SetPosition(oldX, oldY);
    return result;
}

// A shape's box rejection, as the shape tests make it first.
auto ShapeRejects(CollisionShape shape, float x1, float y1, float x2, float y2) {
    // The coordinates are captured by value because the returned test outlives this function's
    // parameters.
    return [=](const ChainBox& box) {
        return shape == CollisionShape::Point
                   ? EdgesMissPoint(box.left, box.top, box.right, box.bottom, x1, y1)
                   : EdgesMissShape(box.left, box.top, box.right, box.bottom, x1, y1, x2, y2);
    };
}

// The pair test's box rejection against `instance`, once its own box is up to
// date (before that, the pair test is what brings it up to date).
auto PairRejects(const CLiveInstance* instance) {
    // The pointer is captured, not the edges: the box is read afresh for each entry, so the
    // rejection starts to work in the middle of a walk once the first pair test has cleared
    // bbox_dirty.
    return [instance](const ChainBox& box) {
        return instance->bbox_dirty == 0 &&
               EdgesApart(box.left, box.top, box.right, box.bottom, instance->bbox_left, instance->bbox_top,
                          instance->bbox_right, instance->bbox_bottom);
    };
}

// Whether some instance of the active chain meets `instance`; only solid ones
// count when `solidOnly`.
bool MeetsAny(CLiveInstance* instance, bool solidOnly) {
    if (Run_Room == nullptr) return false;
    const CLiveInstance* met = CollisionBoxes_FirstInChain(
        Run_Room->active, PairRejects(instance), [&](CLiveInstance* other) {
            // The field check comes before the costlier pair test. Candidates dropped here do not
            // bring the box of `instance` up to date, so PairRejects may reject nothing until the
            // first solid one is tested.
            if (solidOnly && other->solid == 0) return false;
            return Collision_Instance(other, instance, true);
        });
    return met != nullptr;
}

// Keeps the candidate whose squared distance beats the best so far according to `better`,
// beginning from `start`. Squares order the same way as distances, so no root is taken. The
// callers compare strictly, and null comes back when no live candidate beats `start`.
template <class Better>
CLiveInstance* BestByDistance(float x, float y, int32_t value, float start, Better better) {
    // Instance ids are refused without a lookup; only object indices and the whole chain are
    // searched.
    if (value >= kFirstInstanceId) return nullptr;
    CLiveInstance* best = nullptr;
    float bestValue = start;
    FirstCandidate(value, [&](CLiveInstance* instance) {
        if (!Instance_IsAlive(instance)) return false;
        const double dx = static_cast<double>(instance->x) - x, dy = static_cast<double>(instance->y) - y;
        double distance = dx * dx + dy * dy;
        // An object's candidates compare in single precision, the whole chain's in double.
        if (value != kInstanceAll) distance = static_cast<float>(distance);
        if (better(distance, static_cast<double>(bestValue))) {
            // The best is stored in single precision even when the whole chain compares in double.
            // For example, dx 4096 and dy 1 give 16777217, which is stored as 16777216, so a later
            // candidate at that same distance counts as further.
            bestValue = static_cast<float>(distance);
            best = instance;
        }
        // Answering false keeps FirstCandidate going to the end; the result is in `best`, not in
        // its return value.
        return false;
    });
    return best;
}

}  // namespace

CLiveInstance* FindCollision(CollisionShape shape, CLiveInstance* self, float x1, float y1, float x2, float y2,
                             int32_t value, bool precise, bool notMe) {
    // Asking for one's own id while excluding oneself can match nothing, so the walk is skipped.
    if (notMe && self != nullptr && value == self->id) return nullptr;
    return FirstCandidate(
        value,
        [&](CLiveInstance* instance) {
            // These cheap checks come before the shape test. The box rejection may run ahead of
            // them over all instances, which changes nothing, since it only drops candidates that
            // would answer false anyway.
            if (!Instance_IsAlive(instance) || (notMe && instance == self)) return false;
            return ShapeTouches(shape, instance, x1, y1, x2, y2, precise);
        },
        ShapeRejects(shape, x1, y1, x2, y2));
}

// The point is passed twice to ShapeRejects because a Point shape uses only the first pair of
// coordinates.
CLiveInstance* FindInstanceAtPosition(float x, float y, int32_t value) {
    return FirstCandidate(
        value,
        [&](CLiveInstance* instance) {
            return Instance_IsAlive(instance) && Instance_ContainsPoint(instance, x, y, true);
        },
        ShapeRejects(CollisionShape::Point, x, y, x, y));
}

bool PositionEmpty(float x, float y) { return FindInstanceAtPosition(x, y, kInstanceAll) == nullptr; }

// Any instance met makes the place not empty, while PlaceFree counts only solid ones. Without a
// current room MeetsAny answers false, so both report true.
bool PlaceEmpty(CLiveInstance* instance, float x, float y) {
    return AtPlace(instance, x, y, [&] { return !MeetsAny(instance, false); });
}

bool PlaceFree(CLiveInstance* instance, float x, float y) {
    return AtPlace(instance, x, y, [&] { return !MeetsAny(instance, true); });
}

// The coordinates are rounded down first, so 10.7 becomes 10 and -0.5 becomes -1; PlaceEmpty and
// PlaceFree use theirs as given. The walk runs inside AtPlace so that the pair tests see the
// instance at the new place.
CLiveInstance* FindInstanceAtPlace(CLiveInstance* instance, float x, float y, int32_t value) {
    return AtPlace(instance, std::floor(x), std::floor(y), [&] {
        return FirstCandidate(
            value,
            [&](CLiveInstance* candidate) {
                return Instance_IsAlive(candidate) && Collision_Instance(candidate, instance, true);
            },
            PairRejects(instance));
    });
}

CLiveInstance* FindNearestInstance(float x, float y, int32_t value) {
    return BestByDistance(x, y, value, FLT_MAX, [](double d, double best) { return d < best; });
}

// The start of -1 lies below every squared distance, so a candidate exactly at the point, with
// distance 0, can still be chosen.
CLiveInstance* FindFurthestInstance(float x, float y, int32_t value) {
    return BestByDistance(x, y, value, -1.0f, [](double d, double best) { return d > best; });
}

// Measures from the nearest edge of the bounding box, not from the instance's position; a point
// within the box's range on an axis adds 0 for that axis. With left 10 and right 20, x = 23 gives
// dx = 3, and if y lies between top and bottom the answer is 3.
double DistanceToPoint(CLiveInstance* self, float x, float y) {
    Instance_UpdateBoundingBox(self);
    const double dx = x > self->bbox_right ? x - self->bbox_right : (x < self->bbox_left ? x - self->bbox_left : 0.0);
    const double dy = y > self->bbox_bottom ? y - self->bbox_bottom : (y < self->bbox_top ? y - self->bbox_top : 0.0);
    return std::sqrt(dx * dx + dy * dy);
}

// Only `a` may be null or dead; `b` is read without a check and must be a valid instance.
// Comparing an instance with itself gives kFarAway, so an object's own instance never counts as
// its nearest at distance 0.
float InstanceDistance(CLiveInstance* a, CLiveInstance* b) {
    if (a == nullptr || a == b || !Instance_IsAlive(a)) return kFarAway;
    Instance_UpdateBoundingBox(a);
    Instance_UpdateBoundingBox(b);
    // The edges are widened to 64 bits before the subtraction so that boxes far apart cannot
    // overflow it. If a's left is 30 and b's right is 20, dx is 10; if a's right is 5 and b's left
    // is 20, dx is -15. Squaring drops the sign, and overlapping ranges give 0.
    const int64_t dx = a->bbox_left > b->bbox_right    ? int64_t{a->bbox_left} - b->bbox_right
                       : a->bbox_right < b->bbox_left  ? int64_t{a->bbox_right} - b->bbox_left
                                                       : 0;
    const int64_t dy = a->bbox_top > b->bbox_bottom    ? int64_t{a->bbox_top} - b->bbox_bottom
                       : a->bbox_bottom < b->bbox_top  ? int64_t{a->bbox_bottom} - b->bbox_top
                                                       : 0;
    return static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
}

// The other and self targets are settled before the walk, because FirstCandidate has no case for
// them. Every other target is walked in full, and the smallest InstanceDistance wins.
double DistanceToObject(CLiveInstance* self, CLiveInstance* other, int32_t value) {
    float best = kFarAway;
    if (value == kInstanceOther) return other != nullptr ? std::fmin(best, InstanceDistance(other, self)) : best;
    if (value == kInstanceSelf) return best;
    FirstCandidate(value, [&](CLiveInstance* candidate) {
        if (value >= kFirstInstanceId && !Instance_IsAlive(candidate)) return false;
        best = std::fmin(best, InstanceDistance(candidate, self));
        return false;
    });
    return best;
}
