// Bounding boxes and the instance shape and pair tests.
#include "world/Collision.h"

#include "code/Profiler.h"
#include "core/NumberConversion.h"
#include "resources/Sprite.h"
#include "world/SkeletonDraw.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.1415927410125732;  // single-precision pi, widened

int32_t Nearest(double value) { return DoubleToInt32Round(value); }

// The product of two floats is exact in a double, so the return to float is the one rounding that
// takes place.
float Product(float a, float b) { return static_cast<float>(static_cast<double>(a) * b); }

// Gathers what the sprite tests need to place an instance. The box is copied as it stands, so the
// instance's bounding box must be brought up to date first; the position is rounded to whole
// pixels.
SpritePlacement PlacementOf(const CLiveInstance* instance) {
    SpritePlacement at;
    at.frame = DoubleToInt32(instance->image_index);
    at.box = {instance->bbox_left, instance->bbox_top, instance->bbox_right, instance->bbox_bottom};
    at.x = Nearest(instance->x);
    at.y = Nearest(instance->y);
    at.xscale = instance->image_xscale;
    at.yscale = instance->image_yscale;
    at.angle = instance->image_angle;
    return at;
}

void UnrotatedBox(CLiveInstance* instance, const CSprite& sprite) {
    const SpriteBox& b = sprite.box;
    // The sprite's edges are inclusive, hence the 1: edges 0 and 15 span 16 pixels.
    const int32_t w = b.right - b.left + 1, h = b.bottom - b.top + 1;
    // Example: edges 0 to 15, origin 8, scale 1, x 100. Left is -8 + 100 = 92, right is 16 + 92 =
    // 108, and the stored box is 92 to 107. With scale -1 left is 108 and right is 92; after the
    // swap the stored box is again 92 to 107.
    int32_t left = Nearest(static_cast<double>(static_cast<float>(b.left - sprite.xorigin)) * instance->image_xscale +
                           instance->x);
    // Measured from the rounded left edge and not from x, so the fraction of x cannot change the
    // width when the scaled width is whole.
    int32_t right = Nearest(static_cast<double>(static_cast<float>(w)) * instance->image_xscale +
                            static_cast<float>(left));
    if (left > right) std::swap(left, right);
    int32_t top = Nearest(static_cast<double>(static_cast<float>(b.top - sprite.yorigin)) * instance->image_yscale +
                          instance->y);
    int32_t bottom = Nearest(static_cast<double>(static_cast<float>(h)) * instance->image_yscale +
                             static_cast<float>(top));
    if (top > bottom) std::swap(top, bottom);
    instance->bbox_left = left;
    instance->bbox_top = top;
    // Back to an inclusive edge. A scale of 0 makes left and right equal, so the stored right is
    // one less than left and no point passes the box test.
    instance->bbox_right = right - 1;
    instance->bbox_bottom = bottom - 1;
}

void RotatedBox(CLiveInstance* instance, const CSprite& sprite) {
    int32_t l = sprite.box.left, r = sprite.box.right, t = sprite.box.top, b = sprite.box.bottom;
    // The edges are put in order before the 1 is added below, so that it widens the box on its
    // greater edge.
    if (l >= r) std::swap(l, r);
    if (t >= b) std::swap(t, b);
    const float x1 = static_cast<float>(static_cast<double>(l - sprite.xorigin) * instance->image_xscale);
    const float x2 = static_cast<float>(static_cast<double>(r - sprite.xorigin + 1) * instance->image_xscale);
    const float y1 = static_cast<float>(static_cast<double>(t - sprite.yorigin) * instance->image_yscale);
    const float y2 = static_cast<float>(static_cast<double>(b - sprite.yorigin + 1) * instance->image_yscale);
    // Degrees to radians, narrowed to a float before the sine and cosine are taken.
    const double a = static_cast<float>(static_cast<double>(instance->image_angle) * kPi / 180.0);
    const float co = static_cast<float>(std::cos(a)), si = static_cast<float>(std::sin(a));
    const double x = instance->x, y = instance->y;
    // A corner turns to (co*x + si*y, co*y - si*x), with y growing downwards. The two terms vary
    // independently, so the extremes of each are added and the four corners need no separate
    // treatment. Example: a 16 by 8 box with its origin at its corner, at (100, 100) and turned by
    // 90 degrees, gets left 100, right 107, top 84 and bottom 99.
    instance->bbox_left =
        Nearest(x + std::min(Product(co, x1), Product(co, x2)) + std::min(Product(si, y1), Product(si, y2)));
    instance->bbox_right =
        Nearest(x + std::max(Product(co, x1), Product(co, x2)) + std::max(Product(si, y1), Product(si, y2))) - 1;
    instance->bbox_top =
        Nearest(y + std::min(Product(co, y1), Product(co, y2)) - std::max(Product(si, x1), Product(si, x2)));
    instance->bbox_bottom =
        Nearest(y + std::max(Product(co, y1), Product(co, y2)) - std::min(Product(si, x1), Product(si, x2))) - 1;
}

// The box rejection shared by the rectangle, ellipse and line tests.
bool OutsideBox(const CLiveInstance* instance, float x1, float y1, float x2, float y2) {
    // The box is read as it stands, so callers update it first. A marked instance counts as
    // outside whatever its box.
    return EdgesMissShape(instance->bbox_left, instance->bbox_top, instance->bbox_right, instance->bbox_bottom, x1, y1,
                          x2, y2) ||
           instance->marked != 0;
}

bool BoxesOverlap(const CLiveInstance* a, const CLiveInstance* b) {
    return !EdgesApart(a->bbox_left, a->bbox_top, a->bbox_right, a->bbox_bottom, b->bbox_left, b->bbox_top,
                       b->bbox_right, b->bbox_bottom);
}

SpriteBox RoundedRectangle(float x1, float y1, float x2, float y2) {
    // Sorts the coordinates, so callers may pass any two opposite corners.
    return {Nearest(std::min(x1, x2)), Nearest(std::min(y1, y2)), Nearest(std::max(x1, x2)),
            Nearest(std::max(y1, y2))};
}

bool InsideEllipse(int32_t px, int32_t py, SpriteBox e) {
    // Centre and radii are halved in integers: edges 0 and 9 give centre 4 and radius 4, so a
    // point at 9 scores 1.25 on that axis and is outside.
    const int32_t cx = (e.left + e.right) / 2, rx = (e.right - e.left) / 2;
    const int32_t cy = (e.top + e.bottom) / 2, ry = (e.bottom - e.top) / 2;
    const double u = static_cast<double>(px - cx) / rx, v = static_cast<double>(py - cy) / ry;
    return u * u + v * v <= 1.0;
}

// The skeleton state that answers the instance's collisions, when its collision
// sprite is its own skeleton sprite.
CInstanceSkeleton* CollisionSkeleton(const CLiveInstance* instance, const CSprite* sprite) {
    // Accepts a null sprite, so the shape tests can pass their lookup straight in. A null result
    // sends the caller on to the sprite's own test.
    if (sprite == nullptr || sprite->kind != kSpriteKindSkeleton) return nullptr;
    return Instance_GetSkeletonInstance(instance);
}

}  // namespace

bool EdgesMissPoint(int32_t left, int32_t top, int32_t right, int32_t bottom, float px, float py) {
    // The inclusive right edge covers its whole pixel: with right 107, 107.9 is inside and 108 is
    // outside. The left edge itself is inside.
    return px >= static_cast<float>(right + 1) || px < static_cast<float>(left) ||
           py >= static_cast<float>(bottom + 1) || py < static_cast<float>(top);
}

bool EdgesMissShape(int32_t left, int32_t top, int32_t right, int32_t bottom, float x1, float y1, float x2, float y2) {
    // Sorted first, so a line or rectangle may be given in any direction. For lines and ellipses
    // this can only rule a hit out; their own tests decide the rest.
    const float xl = std::min(x1, x2), xr = std::max(x1, x2), yt = std::min(y1, y2), yb = std::max(y1, y2);
    return xl >= static_cast<float>(right + 1) || static_cast<float>(left) > xr ||
           yt >= static_cast<float>(bottom + 1) || static_cast<float>(top) > yb;
}

bool EdgesApart(int32_t aLeft, int32_t aTop, int32_t aRight, int32_t aBottom, int32_t bLeft, int32_t bTop,
                int32_t bRight, int32_t bBottom) {
    // Inclusive edges again: 0 to 9 and 10 to 19 are apart, while 0 to 9 and 9 to 19 share a
    // column and overlap.
    return !(bLeft < aRight + 1 && bRight + 1 > aLeft && bTop < aBottom + 1 && bBottom + 1 > aTop);
}

CSprite* Instance_CollisionSprite(const CLiveInstance* instance) {
    // A mask that is set but missing or without frames gives null; there is no fallback to the
    // instance's sprite.
    CSprite* sprite = Sprite_Get(instance->mask_index >= 0 ? instance->mask_index : instance->sprite_index);
    return sprite != nullptr && sprite->frameCount > 0 ? sprite : nullptr;
}

void Compute_BoundingBox(CLiveInstance* instance) {
    const ProfiledSection profiled(kProfileMarker, kMarkerComputeBoundingBox);
    const CSprite* sprite = Instance_CollisionSprite(instance);
    if (sprite == nullptr) {
        const int32_t x = DoubleToInt32(instance->x), y = DoubleToInt32(instance->y);
        // Without a collision sprite the box is the single pixel at the position. With
        // bbox_precise at 0 the rectangle, ellipse and line tests then answer from that box alone,
        // while the point and pair tests look for the sprite and report no hit.
        instance->bbox_left = instance->bbox_right = x;
        instance->bbox_top = instance->bbox_bottom = y;
        instance->bbox_precise = 0;
    } else {
        CInstanceSkeleton* skeleton = CollisionSkeleton(instance, sprite);
        int32_t box[4];
        // The array is read only when the skeleton reports success; otherwise the sprite's box is
        // used as for any other instance.
        if (skeleton != nullptr && Skeleton_UpdateBBox(*skeleton, box, Instance_SkeletonPlacement(instance))) {
            instance->bbox_left = box[0], instance->bbox_top = box[1];
            instance->bbox_right = box[2], instance->bbox_bottom = box[3];
        } else if (instance->image_angle == 0.0f) {
            // Taken for an angle of exactly 0; an angle of 360 goes through the rotated
            // calculation.
            UnrotatedBox(instance, *sprite);
        } else {
            RotatedBox(instance, *sprite);
        }
        // Kept beside the box so that the shape tests can settle an imprecise instance without
        // looking up its sprite.
        instance->bbox_precise = sprite->precise ? 1 : 0;
    }
    instance->bbox_dirty = 0;
    // While box copies are in use, a changed box must be noted, or a copy would go on answering
    // with the old edges.
    if (g_CollisionBoxesKept) CollisionBoxes_Note(instance);
}

void Instance_UpdateBoundingBox(CLiveInstance* instance) {
    // Code that changes anything the box depends on has to set bbox_dirty, since the tests here
    // trust a box that is not dirty.
    if (instance->bbox_dirty != 0) Compute_BoundingBox(instance);
}

bool Instance_ContainsPoint(CLiveInstance* instance, float px, float py, bool precise) {
    Instance_UpdateBoundingBox(instance);
    if (EdgesMissPoint(instance->bbox_left, instance->bbox_top, instance->bbox_right, instance->bbox_bottom, px, py) ||
        instance->marked != 0) {
        return false;
    }
    const CSprite* sprite = Instance_CollisionSprite(instance);
    if (sprite == nullptr) return false;
    // The pixels matter only when both the caller and the sprite ask for precision; otherwise the
    // box has already settled it.
    if (!precise || !sprite->precise) return true;
    if (CInstanceSkeleton* skeleton = CollisionSkeleton(instance, sprite)) {
        return Skeleton_CollidePoint(*skeleton, Instance_SkeletonPlacement(instance), px, py);
    }
    // Floor picks the pixel that contains the point, in step with the box test: 107.9 belongs to
    // pixel 107, and -0.5 to pixel -1.
    return sprite->CollidePoint(PlacementOf(instance), DoubleToInt32(std::floor(px)), DoubleToInt32(std::floor(py)));
}

bool Instance_CollideRectangle(CLiveInstance* instance, float x1, float y1, float x2, float y2, bool precise) {
    Instance_UpdateBoundingBox(instance);
    if (OutsideBox(instance, x1, y1, x2, y2)) return false;
    if (!precise || instance->bbox_precise == 0) return true;
    const CSprite* sprite = Instance_CollisionSprite(instance);
    if (CInstanceSkeleton* skeleton = CollisionSkeleton(instance, sprite)) {
        return Skeleton_CollideRect(*skeleton, Instance_SkeletonPlacement(instance), x1, y1, x2, y2);
    }
    return sprite != nullptr && sprite->CollideRect(PlacementOf(instance), RoundedRectangle(x1, y1, x2, y2));
}

bool Instance_CollideEllipse(CLiveInstance* instance, float x1, float y1, float x2, float y2, bool precise) {
    Instance_UpdateBoundingBox(instance);
    if (OutsideBox(instance, x1, y1, x2, y2)) return false;
    // An ellipse whose width or height rounds away is tested as a rectangle: x from 10.2 to 10.4
    // has both ends at 10.
    if (Nearest(x1) == Nearest(x2) || Nearest(y1) == Nearest(y2)) {
        return Instance_CollideRectangle(instance, x1, y1, x2, y2, precise);
    }
    const SpriteBox e = RoundedRectangle(x1, y1, x2, y2);
    const double cx = (static_cast<double>(x1) + x2) * 0.5, cy = (static_cast<double>(y1) + y2) * 0.5;
    const int32_t l = instance->bbox_left, t = instance->bbox_top, r = instance->bbox_right, b = instance->bbox_bottom;
    // The bounding rectangles are known to overlap. If the ellipse's centre lies within the box's
    // columns or rows, that is enough; otherwise the box sits off to one corner and must have a
    // corner inside the ellipse. Example: a circle over 0 to 20 and a box from 18 to 30 on both
    // axes overlap as rectangles, but corner (18, 18) scores 0.64 + 0.64 = 1.28, so they do not
    // touch.
    const bool overlap = (cx >= l && cx <= r) || (cy >= t && cy <= b) || InsideEllipse(l, t, e) ||
                         InsideEllipse(r, t, e) || InsideEllipse(l, b, e) || InsideEllipse(r, b, e);
    if (!overlap) return false;
    if (!precise || instance->bbox_precise == 0) return true;
    const CSprite* sprite = Instance_CollisionSprite(instance);
    if (CInstanceSkeleton* skeleton = CollisionSkeleton(instance, sprite)) {
        const int32_t box[4] = {e.left, e.top, e.right, e.bottom};
        return Skeleton_CollideEllipse(*skeleton, Instance_SkeletonPlacement(instance), box);
    }
    return sprite != nullptr && sprite->CollideEllipse(PlacementOf(instance), e);
}

bool Instance_CollideLine(CLiveInstance* instance, float x1, float y1, float x2, float y2, bool precise) {
    Instance_UpdateBoundingBox(instance);
    if (OutsideBox(instance, x1, y1, x2, y2)) return false;
    double xa = x1, ya = y1, xb = x2, yb = y2;
    // Orders the ends from left to right, moving each y with its x so the line stays the same.
    if (xa > xb) {
        std::swap(xa, xb);
        std::swap(ya, yb);
    }
    const double left = instance->bbox_left, right1 = instance->bbox_right + 1.0;
    if (xa < left) {
        // Cuts the line at the box's left edge. The box rejection has shown that the right end
        // reaches that edge, so the divisor is above zero. Example: for a box of 0 to 9 on both
        // axes, the line from (-10, 0) to (10, 20) is cut to start at (0, 10), which is already
        // below the box, and the row test rejects it.
        ya = (left - xa) * (yb - ya) / (xb - xa) + ya;
        xa = left;
    }
    if (xb > right1) {
        yb = (right1 - xb) * (yb - ya) / (xb - xa) + yb;
        xb = right1;
    }
    const double top = instance->bbox_top, bottom1 = instance->bbox_bottom + 1.0;
    // With the line cut to the box's columns, it misses if both ends are above or both below;
    // otherwise it crosses the box.
    if ((ya < top && yb < top) || (ya >= bottom1 && yb >= bottom1)) return false;
    if (!precise || instance->bbox_precise == 0) return true;
    const CSprite* sprite = Instance_CollisionSprite(instance);
    if (CInstanceSkeleton* skeleton = CollisionSkeleton(instance, sprite)) {
        // The skeleton gets the line as the caller gave it; the sprite test below gets the cut
        // ends, rounded.
        return Skeleton_CollideLine(*skeleton, Instance_SkeletonPlacement(instance), x1, y1, x2, y2);
    }
    return sprite != nullptr && sprite->CollideLine(PlacementOf(instance), Nearest(xa), Nearest(ya), Nearest(xb),
                                                    Nearest(yb));
}

bool Collision_Instance(CLiveInstance* a, CLiveInstance* b, bool precise) {
    const ProfiledSection profiled(kProfileMarker, kMarkerCollisionInstance);
    // An instance never collides with itself, and marked ones are dropped before any box is
    // recomputed.
    if (a == b || a->marked != 0 || b->marked != 0) return false;
    Instance_UpdateBoundingBox(a);
    Instance_UpdateBoundingBox(b);
    if (!BoxesOverlap(a, b)) return false;
    const CSprite* spriteA = Instance_CollisionSprite(a);
    const CSprite* spriteB = Instance_CollisionSprite(b);
    if (spriteA == nullptr || spriteB == nullptr) return false;
    // One precise sprite is enough to require the finer test; the box overlap decides only when
    // neither is precise.
    if (!precise || (!spriteA->precise && !spriteB->precise)) return true;
    CInstanceSkeleton* skeletonA = CollisionSkeleton(a, spriteA);
    CInstanceSkeleton* skeletonB = CollisionSkeleton(b, spriteB);
    if (skeletonA != nullptr && skeletonB != nullptr) {
        return Skeleton_CollideSkeleton(*skeletonA, Instance_SkeletonPlacement(a), *skeletonB,
                                        Instance_SkeletonPlacement(b));
    }
    if (skeletonA != nullptr) {
        return Skeleton_CollideSprite(*skeletonA, Instance_SkeletonPlacement(a), *spriteB, PlacementOf(b));
    }
    if (skeletonB != nullptr) {
        // The skeleton goes first in this call, so a and b change places; each placement must stay
        // with its own instance.
        return Skeleton_CollideSprite(*skeletonB, Instance_SkeletonPlacement(b), *spriteA, PlacementOf(a));
    }
    return PreciseCollision(*spriteA, PlacementOf(a), *spriteB, PlacementOf(b));
}
