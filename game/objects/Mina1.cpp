// Mina1: a floating mine. In the open levels it drifts right, homes slowly on
// the nearer player craft and beeps and blinks once within 250 pixels of it;
// in the caves it is thrown up from the floor, bounces on the floor tiles, is
// pushed down by the ceiling and spins. It harms by contact only ("Mina").
#include <algorithm>

#include "common/EnemyFlight.h"
#include "world/InstanceFunctions.h"

using namespace fwl;

namespace {

constexpr double kLife = 5;
constexpr double kPoints = 30;
constexpr double kLeaveMargin = 200;
constexpr double kCruise = 5;
constexpr double kNearRange = 250;
constexpr double kHomingStep = 0.1;
constexpr double kMaxHSpeed = 7;
constexpr double kMaxVSpeed = 2;
constexpr double kCaveProbe = 20;
constexpr double kCeilingPush = 4;
constexpr double kGravity = 0.4;
constexpr double kSpinStep = 5;
constexpr double kAqua = 16776960;

bool InCaves(const Unit& me) { return me[slot::fase] == "cavernas"; }

bool TileAt(const Unit& me, double x, double y) {
    return me.Call(fn::tile_layer_find, enemy::kCaveWallDepth, x, y) != -1;
}

void SlowTheDrop(const Unit& me) {
    const double vspeed = me.Get(var::vspeed);
    if (RealGreater(vspeed, 0.5)) {
        me.Set(var::vspeed, vspeed - enemy::Random(me, 0.5));
        enemy::Burst(me, me.Get(var::x), me.Get(var::y), slot::minaLed, 1);
    } else {
        me.Set(var::vspeed, 0);
    }
    const double hspeed = me.Get(var::hspeed);
    if (RealGreater(hspeed, kCruise + 0.1)) me.Set(var::hspeed, hspeed - kHomingStep);
    else if (RealLess(hspeed, kCruise - 0.1)) me.Set(var::hspeed, hspeed + kHomingStep);
}

void Beep(const Unit& me) {
    if (me.Call(fn::audio_is_playing, sound::bleep_SFX) <= 0.5) enemy::PlayEffect(me, sound::bleep_SFX);
    enemy::Burst(me, me.Get(var::x), me.Get(var::y), slot::minaLed, 1);
}

// Never leftwards of its own accord; at most 2 pixels per step vertically.
void HomeOn(const Unit& me, double target) {
    const double x = me.Get(var::x);
    const double y = me.Get(var::y);
    const double targetX = VarOf(target, var::x);
    const double targetY = VarOf(target, var::y);
    const double hspeed = me.Get(var::hspeed);
    if (RealLess(targetX, x)) me.Set(var::hspeed, std::max(hspeed - kHomingStep, 0.0));
    else if (RealGreater(targetX, x)) me.Set(var::hspeed, std::min(hspeed + kHomingStep, kMaxHSpeed));
    const double vspeed = me.Get(var::vspeed);
    if (RealLess(targetY, y)) me.Set(var::vspeed, std::max(vspeed - kHomingStep, -kMaxVSpeed));
    else if (RealGreater(targetY, y)) me.Set(var::vspeed, std::min(vspeed + kHomingStep, kMaxVSpeed));
}

// Without a craft the mine only cruises.
void Hover(const Unit& me) {
    const std::optional<double> craft = enemy::NearerCraft(me);
    if (!craft) {
        SlowTheDrop(me);
        return;
    }
    me[slot::objetivo] = *craft;
    const double target = *craft;
    if (RealGreater(me.Call(fn::distance_to_object, target), kNearRange)) SlowTheDrop(me);
    else Beep(me);
    HomeOn(me, target);
}

void Bounce(const Unit& me) {
    const double x = me.Get(var::x);
    const double y = me.Get(var::y);
    if (TileAt(me, x, y + kCaveProbe)) {
        me.Set(var::vspeed, -enemy::RandomRange(me, 8, 14));
    } else if (TileAt(me, x, y - kCaveProbe)) {
        me.Set(var::vspeed, kCeilingPush);
    } else {
        me.Set(var::vspeed, me.Get(var::vspeed).Real() + kGravity);
    }
    me[slot::rota] += kSpinStep;
    if (me[slot::rota] > 359) me[slot::rota] = 0;
    enemy::Burst(me, x, y, slot::plasmaDrone, 1);
}

}  // namespace

void fwl_Object_Mina1_Create_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me.Run(fwl_Script_IniciaActor);
    me[slot::vida] = kLife;
    me[slot::nombre] = "Mina";
    if (Global(global::fase) == "cavernas") {
        me.Set(var::hspeed, 1);
        me.Set(var::vspeed, enemy::RandomRange(me, -8, -14));
    } else {
        me.Set(var::hspeed, kCruise);
    }
    enemy::TakeParallaxBase(me);
    me.Set(var::image_speed, 0.2);
    me[slot::fase] = Global(global::fase);
    me[slot::rota] = 0;
    me[slot::objetivo] = 0;
}

void fwl_Object_Mina1_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    if (enemy::LifeUsedUp(me)) enemy::DieWithPoints(me, kPoints);
    if (enemy::FarOutsideView(me, kLeaveMargin)) instance_destroy_direct(self);
    if (InCaves(me)) Bounce(me);
    else Hover(me);
    enemy::FollowParallax(me);
}

// The hit tint is not shown in the caves, where the mine spins in aqua.
void fwl_Object_Mina1_Draw_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    const double colour = enemy::TakeHitTint(me);
    const bool caves = InCaves(me);
    me.CallNamed("draw_sprite_ext", me.Get(var::sprite_index), me.Get(var::image_index), me.Get(var::x),
                 me.Get(var::y), 1, 1, caves ? me[slot::rota].Real() : 0.0, caves ? kAqua : colour,
                 me.Get(var::image_alpha));
}
