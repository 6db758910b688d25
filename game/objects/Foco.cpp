// Foco: a searchlight beam of the city. It sweeps from side to side on an
// eased curve, rides on a far layer (slow, behind everything) or a near one
// (still, large, in front of the crafts), rises and sinks against the craft's
// vertical motion, and jumps back in ahead of the view once it fell behind.
#include "code/MathFunctions.h"
#include "code/RandomFunctions.h"
#include "layer/GameLayer.h"
#include "scripts/TweenRow.h"

using namespace fwl;

namespace {

constexpr double kFarDepth = 1000001;
constexpr double kNearDepth = -100;
constexpr double kFirstAngle = 40;
constexpr double kFirstSwing = 80;
constexpr double kSweepSteps = 400;
constexpr int kEasingPlusOne = 12;
constexpr double kTweenTarget = 5;
constexpr double kBehindView = 1000;

using tween::kDuration;
using tween::kState;

// A new first sweep: from +-40 degrees across to the other side.
void PickFirstSweep(const Unit& me) {
    me[slot::inicio] = me.CallNamed("choose", kFirstAngle, -kFirstAngle).Real();
    me[slot::fin] = sign_direct(me[slot::inicio]) * -kFirstSwing;
}

Cell Tween(const Unit& me, int column) { return me[slot::tweens].Element(0, column); }

void FollowScroll(const Unit& me) {
    if (me[slot::velocidad] > Global(global::Velocidad).Real()) me[slot::velocidad] = Global(global::Velocidad);
    me.Set(var::x, me.Get(var::x).Real() + me[slot::velocidad].Real());
}

void FollowCraftHeight(const Unit& me) {
    const double craftY = VarOf(Global(global::JugadorId), var::y);
    const bool far = me.Get(var::depth) == kFarDepth;
    me.Set(var::y, far ? craftY * -0.2 + 700 : craftY * -0.4 + 1000);
}

void RespawnAheadWhenBehind(const Unit& me) {
    const double viewX = me.Get(var::view_xview, 0);
    if (!RealLess(me.Get(var::x), viewX - kBehindView)) return;
    me.Set(var::x, viewX + me.Get(var::view_wview, 0).Real() + random_range_direct(1000, 3000));
    PickFirstSweep(me);
    Tween(me, kState) = 0;
    const double depth = me.CallNamed("choose", kFarDepth, kNearDepth);
    me.Set(var::depth, depth);
    const bool far = RealEquals(depth, kFarDepth);
    me[slot::velocidad] = far ? 2 : 0;
    me[slot::escala] = far ? 1 : 2;
}

void ControlSweep(const Unit& me) {
    const Value state = me[slot::tweens].At(0, kState);
    if (state == 0) {
        me[slot::tweens].SetRow(0, {1, kEasingPlusOne, me[slot::inicio], me[slot::fin], kSweepSteps, kTweenTarget});
    } else if (state < 0) {
        // The next swing starts where the last one stopped and goes back.
        me[slot::inicio] = me[slot::angulo];
        if (me[slot::fin] <= 0) {
            me[slot::fin] = random_range_direct(60, 80);
        } else {
            me[slot::fin] = -me[slot::fin].Real();
        }
        Tween(me, kState) = 0;
    }
}

void AdvanceSweep(const Unit& me) {
    if (!(me[slot::tweens].At(0, kState) > 0)) return;
    Tween(me, kState) += 1;
    const Value row = me[slot::tweens];
    if (row.At(0, kState) < row.At(0, kDuration).Real()) {
        me[slot::angulo] = tween::EasedValue(me, 0);
    } else {
        Tween(me, kState) = -1;
    }
}

}  // namespace

void fwl_Object_Foco_Create_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    tween::SetIdleRow(me, 0);
    PickFirstSweep(me);
    me[slot::angulo] = me[slot::inicio];
    me.Set(var::depth, kFarDepth);
    me[slot::velocidad] = 3;
    me[slot::escala] = 1;
}

void fwl_Object_Foco_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    FollowScroll(me);
    FollowCraftHeight(me);
    RespawnAheadWhenBehind(me);
    ControlSweep(me);
    AdvanceSweep(me);
}

void fwl_Object_Foco_Draw_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    const double scale = me[slot::escala];
    me.CallNamed("draw_sprite_ext", me.Get(var::sprite_index), me.Get(var::image_index), me.Get(var::x),
                 me.Get(var::y), 1.25 * scale, 4 * scale, me[slot::angulo], me.Get(var::image_blend),
                 me.Get(var::image_alpha));
}
