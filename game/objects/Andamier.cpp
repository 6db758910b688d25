// Andamier: a flying scaffold on two propellers. It drifts right, wanders up
// and down inside a band, and fires from its left side a rotary gun (bursts of
// 11 bullets) and a blunderbuss (volleys of 3 cannon shells). It smokes once
// damaged; shot down it explodes, falls and scores once out of the view.
#include "common/EnemyFlight.h"
#include "world/InstanceFunctions.h"

using namespace fwl;

namespace {

constexpr double kLife = 500;
constexpr double kPoints = 500;
constexpr double kDamagedBelow = 150;
// Negative starts delay the first shots. Rising by 1 a step, the gun's counter first passes 190 on
// step 391 and the trabuco's reaches 300 on step 700; later cycles restart from 0 and are shorter.
constexpr double kMiniGunStart = -200;
constexpr double kTrabucoStart = -400;
constexpr double kBurstAfter = 190;
constexpr double kBurstEndsAfter = 200;
// Four below kBurstAfter, so the gun appears at count 187, shortly before its first bullet at 191.
constexpr double kMiniGunShownAfter = 186;
constexpr double kVolleyAt = 300;
constexpr double kTrabucoCycleEndsAfter = 320;
constexpr double kFallAcceleration = 0.2;

void FireMiniGun(const Unit& me) {
    const double x = me.Get(var::x);
    const double y = me.Get(var::y);
    const double bullet = enemy::Spawn(x - 140, y - 54, object::Disparo1);
    SetVarOf(bullet, var::direction, enemy::RandomRange(me, 175, 185));
    SetVarOf(bullet, var::speed, enemy::RandomRange(me, 1.5, 2));
    enemy::Burst(me, x - 136, y - 54 + enemy::RandomRange(me, -5, 5), slot::humoTrail, 6);
    // Tested after the shot, so counts 191 to 201 each fire one bullet, 11 in all, before the
    // counter restarts.
    if (me[slot::contadorMiniGun] > kBurstEndsAfter) me[slot::contadorMiniGun] = 0;
}

// A negative speed throws a shell the opposite way to its direction.
void FireTrabuco(const Unit& me) {
    const double x = me.Get(var::x).Real() - 120;
    const double y = me.Get(var::y).Real() - 100;
    for (int i = 0; i < 3; ++i) {
        const double shell = enemy::Spawn(x, y, object::Canonazo);
        SetVarOf(shell, var::direction, enemy::RandomRange(me, 95, 205));
        SetVarOf(shell, var::speed, enemy::RandomRange(me, -1, 2));
    }
    enemy::Burst(me, x, y, slot::simpleHumo, 6);
    me.Call(fn::audio_play_sound, sound::explo4_SFX, enemy::kEffectPriority, false);
}

// The guns do not look at the life: a dying platform fires on.
void RunGuns(const Unit& me) {
    me[slot::contadorMiniGun] += 1;
    me[slot::contadorTrabuco] += 1;
    if (me[slot::contadorMiniGun] > kBurstAfter) FireMiniGun(me);
    // Equality gives one volley per cycle, and relies on the counter moving in whole steps: a
    // fractional step could jump over 300.
    if (me[slot::contadorTrabuco] == kVolleyAt) FireTrabuco(me);
    if (me[slot::contadorTrabuco] > kTrabucoCycleEndsAfter) me[slot::contadorTrabuco] = 0;
}

void ShowDamage(const Unit& me) {
    if (me[slot::vida] >= kDamagedBelow) return;
    if (!enemy::LifeUsedUp(me)) {
        enemy::SmokeAround(me, enemy::kDamageSmoke, 100, -100, 100);
        return;
    }
    // Only the explosion depends on StartsDying; the smoke and the pull below it repeat each step
    // while the life is used up, so ten steps add 2 to vspeed.
    if (enemy::StartsDying(me)) enemy::BlowUpHull(me);
    enemy::SmokeAround(me, enemy::kDyingSmoke, 100, -100, 100);
    me.Set(var::vspeed, me.Get(var::vspeed).Real() + kFallAcceleration);
}

}  // namespace

void fwl_Object_Andamier_Create_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me.Set(var::hspeed, 5.5);
    me.Set(var::vspeed, enemy::RandomRange(me, -0.3, 0.3));
    me[slot::contaAnim] = 0;
    enemy::StartTintedBody(me, kLife);
    enemy::TakeParallaxBase(me);
    me[slot::contadorMiniGun] = kMiniGunStart;
    me[slot::contadorTrabuco] = kTrabucoStart;
}

void fwl_Object_Andamier_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    enemy::FollowParallax(me);
    if (!enemy::InView(me)) {
        // A platform that leaves the view with life left is removed without points.
        if (enemy::LifeUsedUp(me)) enemy::AddScore(me, kPoints);
        instance_destroy_direct(self);
    }
    me.Set(var::vspeed, me.Get(var::vspeed).Real() + enemy::RandomRange(me, -0.1, 0.1));
    RunGuns(me);
    ShowDamage(me);
    // Runs last, so it works on the vspeed that already holds this step's random nudge and any
    // fall.
    me.Run(fwl_Script_RebotaAltura);
}

void fwl_Object_Andamier_Draw_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    // Taken once and passed to each sprite, so hull, propellers and guns share one tint.
    const double colour = enemy::TakeHitTint(me);
    const double x = me.Get(var::x);
    const double y = me.Get(var::y);
    const double spin = me.Call(fn::floor, me[slot::contaAnim]);
    me.CallNamed("draw_sprite_ext", sprite::andamier_SPR, me.Get(var::image_index), x, y, 1, 1, 0, colour, 1);
    me.CallNamed("draw_sprite_ext", sprite::helicesAnd_SPR, spin, x - 144, y + 90, 1, 1, 0, colour, 1);
    me.CallNamed("draw_sprite_ext", sprite::helicesAnd_SPR, spin, x + 1, y + 90, 1, 1, 0, colour, 1);
    if (me[slot::contadorMiniGun] > kMiniGunShownAfter) {
        me.CallNamed("draw_sprite_ext", sprite::minigun_SPR, spin, x - 148, y - 70, 1, 1, 0, colour, 1);
    }
    const Value trabuco = me[slot::contadorTrabuco];
    // The frame advances every four counts after the volley: 301 gives 0, 304 gives 1, 320 gives
    // 5. At 321 RunGuns resets the counter, which brings back frame 0.
    const double recoil = trabuco > kVolleyAt ? me.Call(fn::floor, (trabuco.Real() - kVolleyAt) * 0.25).Real() : 0.0;
    me.CallNamed("draw_sprite_ext", sprite::trabuco_SPR, recoil, x - 148, y - 144, 1, 1, 0, colour, 1);
    me[slot::contaAnim] += 0.33;
    // The count is drawn up to 5.94 and reset when it reaches 6.27, so spin runs through frames 0
    // to 5 in 19 draws.
    if (me[slot::contaAnim] > 6) me[slot::contaAnim] = 0;
}
