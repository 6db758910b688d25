// Rocket: the enemies' rocket. It accelerates to the left, wobbling and
// trailing smoke, burns out after 180 steps, and explodes when a player's
// shot or craft hits it or, in the caves, when it meets a wall.
#include "common/EnemyFlight.h"
#include "world/InstanceFunctions.h"

using namespace fwl;

namespace {

constexpr double kLifetime = 180;
constexpr double kThrust = 0.1;
constexpr double kWobble = 0.5;
constexpr double kSmokeBelowHSpeed = 2;

}  // namespace

void fwl_Object_Rocket_Create_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    enemy::TakeParallaxBase(me);
    me[slot::vida] = 1;
    me[slot::nombre] = "Rocket";
    me[slot::tocado] = 0;
    me.Set(var::hspeed, -1);
    me.Set(var::vspeed, 0);
    me.Set(var::image_speed, 0.4);
    me.Set(var::alarm, kLifetime, 0);
    me[slot::fase] = Global(global::fase);
    me[slot::tile] = -1;
    enemy::PlayEffect(me, sound::rocketeer_SFX);
}

// Burnt out: gone without a sound.
void fwl_Object_Rocket_Alarm_0(CLiveInstance* self, CLiveInstance*) { instance_destroy_direct(self); }

void fwl_Object_Rocket_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    enemy::StopAtCaveWall(me);
    me.Set(var::hspeed, me.Get(var::hspeed).Real() - kThrust);
    me.Set(var::vspeed, me.Get(var::vspeed).Real() + enemy::RandomRange(me, -kWobble, kWobble));
    if (me.Get(var::hspeed) < kSmokeBelowHSpeed) enemy::Burst(me, me.Get(var::x), me.Get(var::y), slot::humoTrail, 1);
    if (enemy::LifeUsedUp(me)) {
        // The blast plays at the sound's own gain.
        me.Call(fn::audio_play_sound, sound::explo3_SFX, enemy::kEffectPriority, false);
        enemy::Burst(me, me.Get(var::x), me.Get(var::y), slot::simpleExplo, 1);
        instance_destroy_direct(self);
    }
    enemy::FollowParallax(me);
}

// Pointed along its flight.
void fwl_Object_Rocket_Draw_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me.CallNamed("draw_sprite_ext", sprite::rocket_SPR, me.Get(var::image_index), me.Get(var::x), me.Get(var::y), 1, 1,
                 me.Call(fn::round, me.Get(var::direction)), enemy::kWhite, 1);
}
