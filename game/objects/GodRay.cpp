// GodRay: five tall translucent light rays hanging from above the screen in
// front of the jungle scene; they flicker and pass leftwards faster than the
// scene, and come back far to the right at a new height.
#include "common/SceneryLayers.h"

using namespace fwl;

namespace {

constexpr int kRays = 5;
constexpr int kRayX = 0;
constexpr int kRayRise = 1;  // how far above the instance's y the ray's top is drawn
constexpr double kStartRows[kRays][2] = {{200, 64}, {300, 32}, {1000, 128}, {1200, 128}, {1800, 128}};
constexpr double kLift = 100;
constexpr double kGoneBehindView = 400;
constexpr double kComebackNear = 1000;
constexpr double kComebackFar = 5000;
constexpr double kRiseLow = 64;
constexpr double kRiseHigh = 300;

double RandomWhole(const Unit& me, double low, double high) {
    return me.Call(fn::round, me.CallNamed("random_range", low, high));
}

}  // namespace

void fwl_Object_GodRay_Create_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me.Set(var::y, me.Get(var::y).Real() - kLift);
    me[slot::desfaseY] = CraftYOrViewMiddle(me);
    Cell rays = me[slot::ray];
    for (int i = 0; i < kRays; ++i) rays.SetRow(i, {kStartRows[i][kRayX], kStartRows[i][kRayRise]});
}

void fwl_Object_GodRay_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    const double viewLeft = me.Get(var::view_xview, 0);
    me.Set(var::x, viewLeft + 1);
    const double scroll = Global(global::Velocidad);
    Cell rays = me[slot::ray];
    for (int i = 0; i < kRays; ++i) {
        const double x = rays.At(i, kRayX).Real() - scroll;
        rays.Element(i, kRayX) = x;
        if (x < viewLeft - kGoneBehindView) {
            rays.Element(i, kRayX) = viewLeft + RandomWhole(me, kComebackNear, kComebackFar);
            rays.Element(i, kRayRise) = RandomWhole(me, kRiseLow, kRiseHigh);
        }
    }
    FollowCraftHeight(me);
}

void fwl_Object_GodRay_Draw_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    const Value rays = me[slot::ray];
    const double y = me.Get(var::y);
    for (int i = 0; i < kRays; ++i) {
        me.CallNamed("draw_sprite_ext", sprite::godray_SPR, -1, rays.At(i, kRayX), y - rays.At(i, kRayRise).Real(), 1, 1, 0,
                     c_white, me.CallNamed("random_range", 0.6, 0.8));
    }
}
