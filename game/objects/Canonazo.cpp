// Canonazo: the heavy shell of the enemies' cannons. It falls on a ballistic
// arc trailing sparks, explodes when it touches a player craft or drone (or a
// cave wall in "cavernas"), and goes silently once past the view's left edge
// or below the room's bottom line.
#include "common/EnemyPattern.h"
#include "world/InstanceFunctions.h"

using namespace fwl;

namespace {

constexpr double kPull = 0.05;      // pixels per step per step, downward
constexpr double kLowestY = 800;    // a room coordinate, whatever the view
constexpr double kSmokePuffs = 3;
constexpr double kExplosionSparks = 20;

bool OutOfPlay(const Unit& me) {
    return me.Get(var::x) < me.Get(var::view_xview, 0).Real() - me.Get(var::sprite_width).Real() ||
           me.Get(var::y) > kLowestY;
}

void Explode(const Unit& me) {
    me.Call(fn::audio_play_sound, sound::explo3_SFX, enemy::kEffectPriority, false);  // at the sound's own gain
    const double x = me.Get(var::x);
    const double y = me.Get(var::y);
    enemy::Burst(me, x, y, slot::blendExplo, 1);
    enemy::Burst(me, x, y, slot::simpleHumo, kSmokePuffs);
    enemy::Burst(me, x, y, slot::roce, kExplosionSparks);
    instance_destroy_direct(me.self);
}

}  // namespace

void fwl_Object_Canonazo_Create_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    enemy::TakeParallaxBase(me);
    me[slot::vida] = 1;
    me[slot::nombre] = "Canonazo";
    me.Set(var::image_speed, 0.5);
    me[slot::fase] = Global(global::fase);
    me[slot::tile] = -1;
    enemy::PlayEffect(me, sound::explo4_SFX);
}

// The flight, the trail and the parallax also run in the step of a removal or
// of the explosion.
void fwl_Object_Canonazo_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    enemy::StopAtCaveWall(me);
    if (OutOfPlay(me)) instance_destroy_direct(self);
    if (enemy::LifeUsedUp(me)) Explode(me);
    me.Set(var::vspeed, me.Get(var::vspeed).Real() + kPull);
    enemy::Burst(me, me.Get(var::x), me.Get(var::y), slot::roce, 1);
    enemy::FollowParallax(me);
}

void fwl_Object_Canonazo_Draw_0(CLiveInstance* self, CLiveInstance* other) { Unit(self, other).CallNamed("draw_self"); }
