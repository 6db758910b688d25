// HeliKop: a helicopter gunship. It tilts and brakes, speeds up again while
// levelling out, fires a burst of six bullets from its gun, picks a random
// vertical drift and starts over; it bounces softly inside the view's height
// and follows the common enemy pattern (tag, life, tint, parallax, leaving).
#include "common/EnemyPattern.h"
#include "world/InstanceFunctions.h"

using namespace fwl;

namespace {

constexpr int kMuzzle = 0;
constexpr int kGun = 1;

constexpr double kLife = 15;
constexpr double kPoints = 100;
constexpr double kCruiseSpeed = 7;
constexpr double kBulletSpeed = -2;
constexpr double kShotsPerBurst = 6;

// Phase bounds of the cycle counter.
constexpr double kBrakeFrom = 20;
constexpr double kAccelerateFrom = 100;
constexpr double kFireFrom = 200;
constexpr double kShotAfter = 212;
constexpr double kGunFrame1After = 208;
constexpr double kGunFrame0After = 204;

void FireBullet(const Unit& me) {
    const double x = enemy::PartX(me, kMuzzle);
    const double y = enemy::PartY(me, kMuzzle);
    const double bullet = instance_create_direct(static_cast<float>(x), static_cast<float>(y), object::Disparo1);
    SetVarOf(bullet, var::x, x);
    SetVarOf(bullet, var::y, y);
    SetVarOf(bullet, var::speed, kBulletSpeed);
    SetVarOf(bullet, var::direction, me[slot::anguloDeg]);
    SetVarOf(bullet, var::image_angle, me[slot::anguloDeg]);
}

// Every 13 steps of the fire phase one shot; the sixth ends the burst.
void RunFirePhase(const Unit& me, const Value& k) {
    me[slot::animaDis] = 2;
    if (k > kShotAfter) {
        me[slot::contaDisparo] = kFireFrom;
        FireBullet(me);
        me[slot::contaDisparo1] += 1;
        if (me[slot::contaDisparo1] > kShotsPerBurst - 1) {
            me.Set(var::vspeed, me.CallNamed("random_range", -2, 2));
            me[slot::contaDisparo] = -1;
            me[slot::contaDisparo1] = 0;
        }
    } else if (k > kGunFrame1After) {
        me[slot::animaDis] = 1;
    } else if (k > kGunFrame0After) {
        me[slot::animaDis] = 0;
    }
}

void RunCycle(const Unit& me) {
    me[slot::contaDisparo] += 1;
    const Value k = me[slot::contaDisparo];
    if (k < kBrakeFrom) {
        me[slot::angulo] += 0.004;
    } else if (k < kAccelerateFrom) {
        if (me.Get(var::hspeed) > 0.15) {
            me.Set(var::hspeed, me.Get(var::hspeed).Real() - 0.12);
            me[slot::angulo] += 0.004;
        }
    } else if (k < kFireFrom) {
        me.Set(var::hspeed, me.Get(var::hspeed).Real() + 0.075);
        if (me[slot::angulo] > 0.01) me[slot::angulo] -= 0.01;
    } else {
        RunFirePhase(me, k);
    }
}

}  // namespace

void fwl_Object_HeliKop_Create_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    enemy::SetPartOffset(me, kMuzzle, -64, 1);
    enemy::SetPartOffset(me, kGun, -66, -9);
    me[slot::animacion].SetRow(0, {3, 3});
    me[slot::contaDisparo] = 0;
    me[slot::contaDisparo1] = 0;
    me[slot::animaDis] = 0;
    me.Set(var::hspeed, kCruiseSpeed);
    me[slot::animaDis] = 2;
    enemy::StartEnemyBody(me, kLife);
    me.Run(fwl_Script_IniciaActor);
}

void fwl_Object_HeliKop_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    RunCycle(me);
    enemy::FollowParallax(me);
    if (enemy::LifeUsedUp(me)) enemy::DieWithPoints(me, kPoints);
    enemy::LeaveAtLeftEdge(me);
    me.Run(fwl_Script_RebotaAltura);
}

void fwl_Object_HeliKop_Step_2(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me.Run(fwl_Script_UpdateActor);
}

void fwl_Object_HeliKop_Draw_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    const enemy::RigPen pen = enemy::RigPen::Scaled(me);
    pen.Body(me[slot::frameActual]);
    pen.Part(sprite::helikopDis_SP, me[slot::animaDis], kGun);
}
