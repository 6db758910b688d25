// Parachuter: the soldier an airship drops. He hops out, falls freely for a
// second, opens his parachute and sinks slowly, swinging under the canopy and
// firing stray bullets. Shot, he screams, tumbles and falls out of the
// picture. The actor rig gives him his swing angle.
#include "common/EnemyFlight.h"
#include "scripts/TweenRow.h"
#include "world/InstanceFunctions.h"

using namespace fwl;

namespace {

constexpr double kLife = 3;
constexpr double kDeathHandled = 1000;
constexpr double kShotDownPoints = 10;
constexpr double kLeavingDeadPoints = 30;
constexpr double kFreeFall = 0.12;
constexpr double kGlide = 0.5;
constexpr double kCanopyOpen = 2;
constexpr double kSwingSteps = 50;
constexpr double kSwingTarget = 5;    // the rig's angle in degrees
constexpr double kSwingEasing = 3;    // quadratic ease-in-out, as the rig numbers it

void Descend(const Unit& me) {
    if (me[slot::activado] == 0) {
        me.Set(var::vspeed, me.Get(var::vspeed).Real() + kFreeFall);
    } else if (me[slot::contaAnim] == kCanopyOpen) {
        me.Set(var::vspeed, kGlide);
    }
}

void OpenCanopy(const Unit& me) {
    if (me[slot::contaAnim] < kCanopyOpen && me[slot::activado] == 1) me[slot::contaAnim] += 0.25;
}

// A stray bullet drifting back at 1 pixel per step, tilted by twice the swing.
void MaybeFire(const Unit& me) {
    if (!RealGreater(enemy::Random(me, 100), 98)) return;
    const double bullet = enemy::Spawn(me.Get(var::x).Real() - 15, me.Get(var::y).Real() + 45, object::Disparo3);
    SetVarOf(bullet, var::direction, 2 * me[slot::anguloDeg].Real());
    SetVarOf(bullet, var::speed, -1);
}

void Scream(const Unit& me) {
    const Value scream = me.CallNamed("choose", sound::wilhem1, sound::wilhem2, sound::wilhem3);
    const Value voice = me.Call(fn::audio_play_sound, scream, enemy::kEffectPriority, false);
    me.Call(fn::audio_sound_pitch, voice, enemy::RandomRange(me, 0.7, 1.3));
    me.Call(fn::audio_sound_gain, voice, Global(global::volSonido), 0);
}

void Tumble(const Unit& me) {
    if (me[slot::vida] > -kDeathHandled) {
        enemy::AddScore(me, kShotDownPoints);
        if (me[slot::vida].IsNumber()) me[slot::vida] -= kDeathHandled;
        Scream(me);
    }
    me.Set(var::vspeed, me.Get(var::vspeed).Real() + 0.1);
    me[slot::contaAnim] += 0.15;
    if (me[slot::contaAnim] > 5) me[slot::contaAnim] = 3;
}

// Swings of 50 steps on the rig's tween row 0: first by +20 degrees, then by
// -40 and +40 in turn, each starting where the last one ended.
void Swing(const Unit& me) {
    tween::Swing(me, kSwingEasing, kSwingSteps, kSwingTarget,
                 [](const Value& end) { return (end == 20 || end == 40) ? -40.0 : 40.0; });
}

}  // namespace

void fwl_Object_Parachuter_Create_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    enemy::StartEnemyBody(me, kLife);
    me[slot::tocado] = 0;
    me.Set(var::hspeed, 5);
    me.Set(var::vspeed, -2);
    me.Set(var::image_speed, 0.25);
    me[slot::contaAnim] = 0;
    me[slot::activado] = 0;
    me.Set(var::alarm, 60, 0);
    me[slot::capa].SetRow(0, {-35, 110, 0, 0, 0, 0, 0});
    me[slot::animacion].SetRow(0, {0});
    me[slot::inicio] = 0;
    me[slot::fin] = 20;
    me.Run(fwl_Script_IniciaActor);
}

void fwl_Object_Parachuter_Alarm_0(CLiveInstance* self, CLiveInstance* other) { Unit(self, other)[slot::activado] = 1; }

void fwl_Object_Parachuter_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    if (!enemy::InView(me)) {
        if (enemy::LifeUsedUp(me)) enemy::AddScore(me, kLeavingDeadPoints);
        instance_destroy_direct(self);
    }
    Descend(me);
    OpenCanopy(me);
    if (enemy::LifeUsedUp(me)) Tumble(me);
    else MaybeFire(me);
    Swing(me);
    enemy::FollowParallax(me);
}

// Before the parachute opens the swing, though started, stands still.
void fwl_Object_Parachuter_Step_2(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    if (me[slot::activado] == 1) me.Run(fwl_Script_UpdateActor);
}

void fwl_Object_Parachuter_Draw_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    const double colour = enemy::TakeHitTint(me);
    me.CallNamed("draw_sprite_ext", sprite::parachuter_SPR, me[slot::contaAnim].Int(), me.Get(var::x), me.Get(var::y), 1,
                 1, me[slot::anguloDeg], colour, 1);
}
