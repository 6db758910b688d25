// Warakant: the boss of the jungle level, a four-legged walking machine with a
// swivelling cannon and a machine gun on its back. It walks right in front of
// the scrolling view (speeding up while the view's left edge is within 900
// pixels of it), bobs and swings its legs through two tweens, and aims at the
// nearer craft: machine-gun bursts in three phases and three cannon shells at
// the end of a 1001-step cycle. Dead, it explodes once, smokes, brakes and
// drifts back out of the view on the left, where it ends the level. Its Draw
// event assembles the jointed figure.
#include <cmath>

#include "common/EnemyFlight.h"
#include "common/LevelBoss.h"
#include "common/MountedGuns.h"
#include "code/MathFunctions.h"
#include "world/InstanceFunctions.h"

using namespace fwl;

namespace {

constexpr double kLife = 1800;
constexpr double kStartSpeed = 6;
constexpr double kCruiseSpeed = 4;
constexpr double kSlowDown = 0.01;
constexpr double kCatchUp = 0.02;
constexpr double kCatchUpWithin = 900;  // pixels right of the view's left edge
constexpr double kSmokingBelow = 300;
constexpr double kWreckBrake = 0.01;

// The turret's pivot from the body's origin.
constexpr double kPivotX = -40, kPivotY = -70;
constexpr double kAimTurn = 180;

// Tweens: row 0 bobs the body, row 1 swings the legs.
constexpr int32_t kBobRow = 0, kSwingRow = 1;
constexpr double kBobKind = 2, kBobSteps = 8, kSwingKind = 5, kSwingSteps = 16;
enum TweenTarget {
    kToX = 1, kAddToY, kToHspeed, kToVspeed, kToLegSwing, kToDirection,
    kToXscale, kToYscale, kToAlpha, kToRed, kToGreen, kToBlue
};

// The attack cycle: t runs 1 to 1001.
constexpr double kCycleEnd = 1000;  // the counter passing this starts over
struct Span {
    double after, before;  // exclusive bounds
};
constexpr Span kGunPhases[] = {{100, 200}, {400, 500}, {600, 700}};
constexpr double kCannonAfter = 930;
constexpr double kAnimationStep = 2;
constexpr double kGunAnimationLast = 40;  // passing this starts over
constexpr double kStepsBetweenBullets = 6;  // a bullet once the count passes this
constexpr double kShellAt[] = {40, 80, 120};
constexpr float kBulletReach = -50, kBulletSideTurn = 30;
constexpr double kBulletSpeed = 12;
constexpr float kShellReach = -140;
constexpr double kShellTurnLow = -10, kShellTurnHigh = 25;
constexpr double kShellSpeedRange = 8, kShellSpeedBase = 10;
constexpr double kShotDrift = 6;  // added to every shot's hspeed
constexpr double kShellSmoke = 6, kShellFlash = 3;

// Dust at both pairs of feet, three times a step.
constexpr int kDustRounds = 3;
constexpr double kDustCount = 10;
constexpr double kFrontFeetX = 110, kRearFeetX = -160, kFeetSpread = 110, kFeetY = 265;

double X(const Unit& me) { return me.Get(var::x); }
double Y(const Unit& me) { return me.Get(var::y); }

double ViewLeft(const Unit& me) { return me.Get(var::view_xview, 0); }

void KeepPace(const Unit& me) {
    if (me.Get(var::speed) > kCruiseSpeed) me.Set(var::speed, me.Get(var::speed).Real() - kSlowDown);
    if (RealLess(X(me), ViewLeft(me) + kCatchUpWithin) && me[slot::vida] > 1) {
        me.Set(var::speed, me.Get(var::speed).Real() + kCatchUp);
    }
}

void RaiseBossFlag(const Unit& me) {
    if (RealLess(X(me), ViewLeft(me) + me.Get(var::view_wview, 0).Real())) Global(global::jefeactivado) = 1;
}

void DamageSmoke(const Unit& me) {
    if (!(me[slot::vida] < kSmokingBelow)) return;
    const double px = X(me) + enemy::RandomRange(me, -100, 100);
    const double py = Y(me) + enemy::RandomRange(me, -50, 50);
    const Value type = mount::ChooseType(me, {slot::balazo, slot::humoTrail, slot::minaLed, slot::mecha, slot::roce,
                                              slot::chispa2, slot::simpleHumo});
    mount::BurstIn(me, slot::ParticulasSobre, px, py, type, 1);
}

// A finished tween flips its swing and goes idle; an idle one starts again.
void KeepTweensGoing(const Unit& me) {
    const Value bob = me[slot::tweens].At(kBobRow, boss::kTweenState);
    if (bob < 0) {
        me[slot::sw_paso] = -me[slot::sw_paso].Real();
        me[slot::tweens].Element(kBobRow, boss::kTweenState) = 0;
    } else if (bob == 0) {
        me[slot::tweens].SetRow(kBobRow, {1, kBobKind, 0, me[slot::sw_paso].Real(), kBobSteps, kAddToY});
    }
    const Value swing = me[slot::tweens].At(kSwingRow, boss::kTweenState);
    if (swing < 0) {
        me[slot::ini_rota] = -me[slot::ini_rota].Real();
        me[slot::sw_rota] = -me[slot::sw_rota].Real();
        me[slot::tweens].Element(kSwingRow, boss::kTweenState) = 0;
    } else if (swing == 0) {
        me[slot::tweens].SetRow(kSwingRow, {1, kSwingKind, me[slot::ini_rota].Real(), me[slot::sw_rota].Real(),
                                            kSwingSteps, kToLegSwing});
    }
}

void SetColourChannel(const Unit& me, int32_t channelSlot, const Value& value) {
    me[channelSlot] = value;
    me[slot::color] = MakeColourRgb(me[slot::colR].Real(), me[slot::colG].Real(), me[slot::colB].Real());
}

// Where a tween's value goes; an unknown target drops it.
void Deliver(const Unit& me, double target, const Value& value) {
    switch (static_cast<int>(target)) {
    case kToX: me.Set(var::x, value); break;
    case kAddToY: me.Set(var::y, Y(me) + value.Real()); break;
    case kToHspeed: me.Set(var::hspeed, value); break;
    case kToVspeed: me.Set(var::vspeed, value); break;
    case kToLegSwing: me[slot::rotaPata] = value; break;
    case kToDirection: me.Set(var::direction, value); break;
    case kToXscale: me.Set(var::image_xscale, value); break;
    case kToYscale: me.Set(var::image_yscale, value); break;
    case kToAlpha: me.Set(var::image_alpha, value); break;
    case kToRed: SetColourChannel(me, slot::colR, value); break;
    case kToGreen: SetColourChannel(me, slot::colG, value); break;
    case kToBlue: SetColourChannel(me, slot::colB, value); break;
    default: break;
    }
}

bool IsTweenTarget(double target) { return RealEquals(target, std::trunc(target)); }

void Aim(const Unit& me) {
    me[slot::contaDisparo] += 1;
    const std::optional<mount::Point> target = mount::NearerCraft(me);
    if (!target) return;
    me[slot::apunta] = point_direction_direct(static_cast<float>(X(me) + kPivotX), static_cast<float>(Y(me) + kPivotY),
                                              static_cast<float>(target->x), static_cast<float>(target->y)) +
                       kAimTurn;
}

void Wreck(const Unit& me) {
    if (enemy::StartsDying(me)) enemy::BlowUpHull(me);
    for (const int32_t counter : {slot::contaBalas, slot::contaDisparo, slot::contanimGun, slot::contanimCannon}) {
        me[counter] = 0;
    }
    const double px = X(me) + enemy::RandomRange(me, -60, 60);
    const double py = Y(me) + enemy::RandomRange(me, -100, 0);
    mount::BurstIn(me, slot::ParticulasSobre, px, py, mount::ChooseType(me, {slot::simpleExplo, slot::simpleHumo}), 1);
    me.Set(var::hspeed, me.Get(var::hspeed).Real() - kWreckBrake);
}

// A muzzle `reach` pixels from the pivot at the given angle (negative: toward
// the target), kept in tempX, tempY.
mount::Point Muzzle(const Unit& me, float reach, double angle) {
    me[slot::tempX] = X(me) + lengthdir_x_direct(reach, static_cast<float>(angle)) + kPivotX;
    me[slot::tempY] = Y(me) + lengthdir_y_direct(reach, static_cast<float>(angle)) + kPivotY;
    return {me[slot::tempX].Real(), me[slot::tempY].Real()};
}

// A shot on its way, drifting 6 more to the right (the view's scrolling).
void Launch(double shot, double direction, double speed) {
    SetVarOf(shot, var::direction, direction);
    SetVarOf(shot, var::speed, speed);
    SetVarOf(shot, var::hspeed, VarOf(shot, var::hspeed).Real() + kShotDrift);
}

void FireBullet(const Unit& me) {
    const double aim = me[slot::apunta].Real();
    const mount::Point muzzle = Muzzle(me, kBulletReach, aim - kBulletSideTurn);
    const double bullet = enemy::Spawn(muzzle.x, muzzle.y, object::Disparo3);
    SetVarOf(bullet, var::image_angle, aim);
    Launch(bullet, aim - kAimTurn, kBulletSpeed);
}

void FireShell(const Unit& me) {
    const double aim = me[slot::apunta].Real();
    const mount::Point muzzle = Muzzle(me, kShellReach, aim);
    enemy::Burst(me, muzzle.x, muzzle.y, slot::simpleHumo, kShellSmoke);
    enemy::Burst(me, muzzle.x, muzzle.y, slot::blendExplo, kShellFlash);
    const double shell = enemy::Spawn(muzzle.x, muzzle.y, object::Canonazo);
    const double direction = aim - (enemy::RandomRange(me, kShellTurnLow, kShellTurnHigh) + kAimTurn);
    Launch(shell, direction, enemy::Random(me, kShellSpeedRange) + kShellSpeedBase);
}

bool InGunPhase(const Value& t) {
    for (const Span& phase : kGunPhases) {
        if (t > phase.after && t < phase.before) return true;
    }
    return false;
}

void MachineGun(const Unit& me) {
    me[slot::contanimGun] += kAnimationStep;
    me[slot::contaBalas] += 1;
    if (me[slot::contaBalas] > kStepsBetweenBullets) {
        FireBullet(me);
        me[slot::contaBalas] = 0;
    }
    if (me[slot::contanimGun] > kGunAnimationLast) me[slot::contanimGun] = 0;
}

void Cannon(const Unit& me) {
    me[slot::contanimCannon] += kAnimationStep;
    for (const double at : kShellAt) {
        if (me[slot::contanimCannon] == at) FireShell(me);
    }
}

void Attack(const Unit& me) {
    const Value t = me[slot::contaDisparo];
    if (InGunPhase(t)) {
        MachineGun(me);
    } else if (t > kCannonAfter) {
        Cannon(me);
    } else {
        me[slot::contanimCannon] = 0;
        me[slot::contanimGun] = 0;
    }
    if (me[slot::contaDisparo] > kCycleEnd) me[slot::contaDisparo] = 0;
}

void FootDust(const Unit& me) {
    for (int round = 0; round < kDustRounds; ++round) {
        for (const double feet : {kFrontFeetX, kRearFeetX}) {
            const double px = X(me) + feet + enemy::Random(me, kFeetSpread);
            enemy::Burst(me, px, Y(me) + kFeetY, slot::splash, kDustCount);
        }
    }
}

// The wreck outside the widened view ends the level; so does a boss whose
// life lies between 0 and 1.
void LeaveWhenGone(const Unit& me) {
    if (me.Run(fwl_Script_EnPantalla360) == 0 && me[slot::vida] < 1) boss::EndTheLevel(me);
}

// The drawing: one pen for the 47 parts of a frame, all in this frame's tint.
struct Pen {
    const Unit& me;
    double colour;

    void Sprite(int32_t sprite, const Value& frame, double x, double y, double angle) const {
        me.CallNamed("draw_sprite_ext", sprite, frame, x, y, 1, 1, angle, colour, 1);
    }
    void Part(int32_t sprite, double x, double y, double angle) const { Sprite(sprite, -1, x, y, angle); }
    void Cap(int32_t sprite, const mount::Point& at) const { Part(sprite, at.x, at.y, 0); }
};

constexpr float kSegment = 165;
constexpr double kLayerShift = 10;  // the second layer of a segment or joint

// One segment of 165 pixels from a joint; the joint reached is kept in tempX, tempY.
mount::Point Joint(const Unit& me, const mount::Point& from, double angle) {
    me[slot::tempX] = from.x + lengthdir_x_direct(kSegment, static_cast<float>(angle));
    me[slot::tempY] = from.y + lengthdir_y_direct(kSegment, static_cast<float>(angle));
    return {me[slot::tempX].Real(), me[slot::tempY].Real()};
}

mount::Point Shifted(const mount::Point& p) { return {p.x + kLayerShift, p.y}; }

struct LegAngles {
    mount::Point hip;
    double upper, middle, foot;
};

// A far leg: both layers of every segment on the far side.
void DrawFarLeg(const Pen& pen, const LegAngles& leg) {
    const mount::Point knee = Joint(pen.me, leg.hip, leg.upper);
    pen.Cap(sprite::tapaInt_SPR, knee);
    pen.Part(sprite::pataInt_SPR, leg.hip.x, leg.hip.y, leg.upper);
    pen.Part(sprite::pataInt_SPR, leg.hip.x + kLayerShift, leg.hip.y, leg.upper);
    pen.Part(sprite::pataInt_SPR, knee.x, knee.y, leg.middle);
    pen.Part(sprite::pataInt_SPR, knee.x + kLayerShift, knee.y, leg.middle);
    pen.Cap(sprite::tapaInt_SPR, Shifted(knee));
    const mount::Point ankle = Joint(pen.me, knee, leg.middle);
    pen.Cap(sprite::tapaInt_SPR, ankle);
    pen.Part(sprite::pataInt_SPR, ankle.x, ankle.y, leg.foot);
    pen.Part(sprite::pataInt_SPR, ankle.x + kLayerShift, ankle.y, leg.foot);
    pen.Cap(sprite::tapaInt_SPR, Shifted(ankle));
}

// A near leg: the far layer, then the near layer 10 pixels to the right.
void DrawNearLeg(const Pen& pen, const LegAngles& leg) {
    const mount::Point knee = Joint(pen.me, leg.hip, leg.upper);
    pen.Cap(sprite::tapaInt_SPR, knee);
    pen.Part(sprite::pataInt_SPR, leg.hip.x, leg.hip.y, leg.upper);
    pen.Part(sprite::pataExt_SPR, leg.hip.x + kLayerShift, leg.hip.y, leg.upper);
    pen.Part(sprite::pataInt_SPR, knee.x, knee.y, leg.middle);
    pen.Part(sprite::pataExt_SPR, knee.x + kLayerShift, knee.y, leg.middle);
    pen.Cap(sprite::tapaExt_SPR, Shifted(knee));
    const mount::Point ankle = Joint(pen.me, knee, leg.middle);
    pen.Cap(sprite::tapaInt_SPR, ankle);
    pen.Part(sprite::pataInt_SPR, ankle.x, ankle.y, leg.foot);
    pen.Part(sprite::pataExt_SPR, ankle.x + kLayerShift, ankle.y, leg.foot);
    pen.Cap(sprite::tapaExt_SPR, Shifted(ankle));
}

void DrawTurret(const Pen& pen) {
    const Unit& me = pen.me;
    const double aim = me[slot::apunta].Real();
    const mount::Point pivot{X(me) + kPivotX, Y(me) + kPivotY};
    pen.Part(sprite::warCannon_SPR, pivot.x, pivot.y, aim);
    constexpr float kBarrels = -63;
    const double bx = pivot.x + lengthdir_x_direct(kBarrels, static_cast<float>(aim));
    const double by = pivot.y + lengthdir_y_direct(kBarrels, static_cast<float>(aim));
    pen.Sprite(sprite::wcannon_SPR, me.Call(fn::floor, me[slot::contanimCannon].Real() / 10), bx, by, aim);
    pen.Sprite(sprite::wgun_SPR, me.Call(fn::floor, me[slot::contanimGun].Real() / 10), bx, by, aim);
}

}  // namespace

void fwl_Object_Warakant_Create_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    enemy::TakeParallaxBase(me);
    enemy::StartTintedBody(me, kLife);
    for (int32_t row : {kBobRow, kSwingRow}) me[slot::tweens].SetRow(row, {0, 0, 0, 0, 0, 0});
    me[slot::sw_paso] = 4;
    me[slot::ini_rota] = -30;
    me[slot::sw_rota] = 60;
    me[slot::rotaPata] = 0;
    me[slot::tempX] = 0;
    me[slot::tempY] = 0;
    me[slot::apunta] = 0;
    for (const int32_t counter : {slot::contaDisparo, slot::contaBalas, slot::contanimGun, slot::contanimCannon}) {
        me[counter] = 0;
    }
    me.Set(var::speed, kStartSpeed);
    me.Set(var::direction, 0);
    Global(global::jefeID) = me.Id();
}

void fwl_Object_Warakant_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    enemy::FollowParallax(me);
    KeepPace(me);
    RaiseBossFlag(me);
    DamageSmoke(me);
    KeepTweensGoing(me);
    boss::RunTweens(me, [&me](double target, const Value& value) {
        if (IsTweenTarget(target)) Deliver(me, target, value);
    });
    if (me[slot::vida] > 0) Aim(me);
    else Wreck(me);
    Attack(me);
    FootDust(me);
    LeaveWhenGone(me);
}

void fwl_Object_Warakant_Draw_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    const Pen pen{me, enemy::TakeHitTint(me)};
    const double x = X(me);
    const double y = Y(me);
    const double r = me[slot::rotaPata].Real();
    pen.Cap(sprite::tapaInt_SPR, {x - 70, y + 40});
    DrawFarLeg(pen, {{x - 60, y + 40}, 220 - r, r + 300, 270 - r});
    DrawFarLeg(pen, {{x, y + 20}, r + 330, 270 - r, r + 280});
    DrawTurret(pen);
    pen.Part(sprite::warBody_SPR, x, y, 0);
    DrawNearLeg(pen, {{x - 25, y + 40}, r + 220, 300 - r, r + 270});
    DrawNearLeg(pen, {{x + 35, y + 20}, 330 - r, r + 270, 280 - r});
    pen.Cap(sprite::tapaExt_SPR, {x + 45, y + 25});
    pen.Cap(sprite::tapaExt_SPR, {x - 15, y + 40});
}
