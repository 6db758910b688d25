// CoaLobster: the boss of the city level, a flying lobster-shaped machine, and
// its ten invisible hit parts (nose, two claws, seven tail segments). The body
// places the parts beside itself every step and takes their damage into its
// own life. It fights in passes relative to the scrolling view: drifting back
// through it while firing volleys at the nearer craft, then charging in from
// the left, snapping its claws and steering toward player 1. Once destroyed
// and out of view it ends the level: points, the next music, a fade to the
// next room. The body draws the whole machine.
#include "common/MountedGuns.h"
#include "code/MathFunctions.h"
#include "world/InstanceFunctions.h"

using namespace fwl;

namespace {

constexpr double kLife = 1200;
constexpr double kPoints = 2000;
constexpr double kSmokingBelow = 300;
constexpr double kHandledDeath = 10000;
constexpr double kStartSpeed = 5;
constexpr double kFirstStepShift = 300;
constexpr double kReentryBehind = 400;   // pixels left of the view's left edge
constexpr double kReentryAt = 390;
constexpr double kResetAhead = 2000;     // pixels right of the view's left edge
constexpr double kChargeSpeed = 6;
constexpr double kDriftSpeed = 3;
constexpr double kLowestPass = 100, kHighestPass = 700;
constexpr double kDriftSlowDown = 0.001;
constexpr double kAccelerationGrowth = 0.001;
constexpr double kSteer = 0.1;
constexpr double kSteerLimit = 4;
constexpr double kFall = 0.05;
constexpr double kTailWave = 0.1;
constexpr double kPropellerStep = 3;
constexpr double kPropellerLast = 40;  // the counter passing this starts over
constexpr double kVolleyCycleEnd = 82;
constexpr double kVolleyFrom = 70;     // shots while the cycle counter is past this
constexpr double kStepsBetweenShots = 2;
constexpr double kShotLead = 200;
constexpr double kShotSpeed = 8;
constexpr double kShotBoost = 6;  // toward a target right of the boss
constexpr double kClawKind = 23;  // elastic ease in and out
constexpr int32_t kNextMusic = sound::intermedio_SND;

constexpr int kTailSegments = 7;
constexpr double kTailFirstX = -54, kTailSpacing = 45, kTailY = 40, kTailAmplitude = 20;
constexpr mount::Point kNose{110, 17};
constexpr mount::Point kUpperClaw{160, -30};
constexpr mount::Point kLowerClaw{160, 65};
constexpr mount::Point kPropeller{80, 25};
constexpr mount::Point kSpark{-5, 0};
constexpr double kSparkAlpha = 0.5;

// Claw tween cells: time, kind, start, change, duration (the sixth is unused).
enum ClawCell { kTime, kKind, kStart, kChange, kDuration, kClawCells = 6 };

struct View {
    double x, y, w;
    static View Of(const Unit& me) {
        return {me.Get(var::view_xview, 0).Real(), me.Get(var::view_yview, 0).Real(),
                me.Get(var::view_wview, 0).Real()};
    }
};

double X(const Unit& me) { return me.Get(var::x); }
double Y(const Unit& me) { return me.Get(var::y); }

// A part at its place; its damage (a negative life) moves into the body's life.
void RigPart(const Unit& me, const Value& part, double x, double y) {
    mount::PlaceGun(part, x, y);
    if (mount::CollectDamage(me, part)) me[slot::tocado] = 1;
}

void RigParts(const Unit& me) {
    const double x = X(me);
    const double y = Y(me);
    RigPart(me, me[slot::morro], x + kNose.x, y + kNose.y);
    RigPart(me, me[slot::pinzaUP], x + kUpperClaw.x, y + kUpperClaw.y);
    RigPart(me, me[slot::pinzaDW], x + kLowerClaw.x, y + kLowerClaw.y);
    for (int i = 0; i < kTailSegments; ++i) {
        const double wave = me.Call(fn::sin, me[slot::contaCola].Real() + i).Real();
        RigPart(me, me[slot::tail].At(i), x + kTailFirstX - kTailSpacing * i, y + kTailY + kTailAmplitude * wave);
    }
}

void SetClaw(const Unit& me, ClawCell cell, double value) { me[slot::tweens].Element(cell) = value; }
Value Claw(const Unit& me, ClawCell cell) { return me[slot::tweens].At(cell); }

// Open over 30 steps, close over 20, and again.
void SnapClaws(const Unit& me) {
    if (!(Claw(me, kTime) > 0)) return;
    if (Claw(me, kTime) == 1) {
        const bool opening = me[slot::abriendo] == 1;
        SetClaw(me, kKind, kClawKind);
        SetClaw(me, kStart, opening ? 0 : 45);
        SetClaw(me, kChange, opening ? 45 : -45);
        SetClaw(me, kDuration, opening ? 30 : 20);
    }
    SetClaw(me, kTime, Claw(me, kTime).Real() + 1);
    if (Claw(me, kTime) < Claw(me, kDuration).Real()) {
        me[slot::rot1] = me.Run(fwl_Script_Tween, Claw(me, kKind), Claw(me, kTime), Claw(me, kStart),
                                Claw(me, kChange), Claw(me, kDuration));
    } else {
        me[slot::abriendo] = -me[slot::abriendo].Real();
        SetClaw(me, kTime, 1);
    }
}

void ExhaustSmoke(const Unit& me) {
    const Value smoke = mount::CraftType(slot::humaco);
    mount::BurstIn(me, slot::ParticulasBajo, X(me) - 30, Y(me) - 140, smoke, 1);
    mount::BurstIn(me, slot::ParticulasBajo, X(me), Y(me) - 140, smoke, 1);
}

void TurnPropellerAndTail(const Unit& me) {
    me[slot::contaCola] += kTailWave;
    me[slot::framelix] += kPropellerStep;
    if (me[slot::framelix] > kPropellerLast) me[slot::framelix] = 0;
}

double RandomPassHeight(const Unit& me) { return me.CallNamed("random_range", kLowestPass, kHighestPass).Real(); }

// Far behind the view: a charge from just left of it. Far ahead: back to the
// drift, coming in again from the right.
void Passes(const Unit& me, const View& view) {
    if (me.Get(var::x) < view.x - kReentryBehind) {
        enemy::PlayEffect(me, sound::boss1_SFX);
        me.Set(var::x, view.x - kReentryAt);
        me.Set(var::hspeed, kChargeSpeed);
        me.Set(var::y, RandomPassHeight(me));
        SetClaw(me, kTime, 1);
        me[slot::contaCola] = 0;
    } else if (me.Get(var::x) > view.x + kResetAhead) {
        me.Set(var::hspeed, kDriftSpeed);
        me.Set(var::y, RandomPassHeight(me));
        SetClaw(me, kTime, 0);
        me[slot::rot1] = 0;
        me[slot::acelera] = 0;
        me.Set(var::vspeed, 0);
    }
}

// Only player 1 is followed.
void SteerTowardPlayerOne(const Unit& me) {
    const std::optional<double> craftY = enemy::PlayerOneY();
    if (!craftY) return;
    const Value y = me.Get(var::y);
    const double vspeed = me.Get(var::vspeed);
    if (y < *craftY) me.Set(var::vspeed, std::min(vspeed + kSteer, kSteerLimit));
    else if (y > *craftY) me.Set(var::vspeed, std::max(vspeed - kSteer, -kSteerLimit));
}

void Speed(const Unit& me) {
    if (me.Get(var::hspeed) < kChargeSpeed || me[slot::vida] <= 0) {
        me.Set(var::hspeed, me.Get(var::hspeed).Real() - kDriftSlowDown);
        return;
    }
    me.Set(var::hspeed, me.Get(var::hspeed).Real() + me[slot::acelera].Real());
    me[slot::acelera] += kAccelerationGrowth;
    SteerTowardPlayerOne(me);
}

void FireShot(const Unit& me) {
    const std::optional<mount::Point> target = mount::NearerCraft(me);
    if (!target) return;
    const double x = X(me);
    const double y = Y(me);
    const double shot = instance_create_direct(static_cast<float>(x), static_cast<float>(y), object::Disparo2);
    SetVarOf(shot, var::direction,
             point_direction_direct(static_cast<float>(x), static_cast<float>(y),
                                    static_cast<float>(target->x + kShotLead), static_cast<float>(target->y)));
    SetVarOf(shot, var::speed, kShotSpeed);
    if (RealGreater(target->x, x)) SetVarOf(shot, var::speed, VarOf(shot, var::speed).Real() + kShotBoost);
}

// Four shots at the end of every 83-step cycle, only while slow and in view.
void Volleys(const Unit& me, const View& view) {
    me[slot::contaDisparo] += 1;
    if (me[slot::contaDisparo] > kVolleyCycleEnd) {
        me[slot::contaDisparo] = 0;
        return;
    }
    const Value x = me.Get(var::x);
    const bool inView = x > view.x && x < view.x + view.w;
    if (!(me[slot::contaDisparo] > kVolleyFrom) || !(me.Get(var::hspeed) < kChargeSpeed) || !inView) return;
    me[slot::contaDisparo1] += 1;
    if (me[slot::contaDisparo1] > kStepsBetweenShots) {
        me[slot::contaDisparo1] = 0;
        FireShot(me);
    }
}

// A spot over the body (x drawn before y).
mount::Point BodySpot(const Unit& me) {
    const double px = X(me) + me.CallNamed("random_range", -250, 170).Real();
    const double py = Y(me) + me.CallNamed("random_range", -10, 60).Real();
    return {px, py};
}

// The level's end: points, a fast change to the next music, a fade to black
// that leads to the next room; the boss is gone.
void EndTheLevel(const Unit& me, const View& view) {
    enemy::AddScore(me, kPoints);
    Global(global::musicaSiguiente) = kNextMusic;
    Global(global::fadeMusicaIN) = "rapido";
    Global(global::fadeMusicaOUT) = "rapido";
    const double fader = instance_create_direct(static_cast<float>(view.x), static_cast<float>(view.y),
                                                object::MaderFader);
    SetSlotOf(fader, slot::fade, "in");
    SetSlotOf(fader, slot::nextroom, me.Get(var::room).Real() + 1);
    instance_destroy_direct(me.self);
}

void DamageAndDeath(const Unit& me, const View& view) {
    if (me[slot::vida] >= 1) {
        if (me[slot::vida] < kSmokingBelow) {
            const mount::Point spot = BodySpot(me);
            const Value type = mount::ChooseType(me, {slot::balazo, slot::humoTrail, slot::minaLed, slot::mecha,
                                                      slot::roce, slot::chispa2, slot::simpleHumo});
            mount::BurstIn(me, slot::ParticulasSobre, spot.x, spot.y, type, 1);
        }
        return;
    }
    if (me[slot::vida] > -kHandledDeath) {
        mount::PlayWreckExplosion(me);
        me[slot::vida] -= kHandledDeath;
    }
    const mount::Point spot = BodySpot(me);
    const Value type = mount::ChooseType(me, {slot::simpleExplo, slot::simpleHumo});
    mount::BurstIn(me, slot::ParticulasSobre, spot.x, spot.y, type, 1);
    me.Set(var::vspeed, me.Get(var::vspeed).Real() + kFall);
    if (me.Run(fwl_Script_EnPantalla360) == 0) EndTheLevel(me, view);
}

void DrawPiece(const Unit& me, int32_t sprite, const Value& frame, double x, double y, double angle, double colour,
               double alpha) {
    me.CallNamed("draw_sprite_ext", sprite, frame, x, y, 1, 1, angle, colour, alpha);
}

}  // namespace

void fwl_Object_CoaLobster_Create_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    enemy::StartTintedBody(me, kLife);
    enemy::TakeParallaxBase(me);
    me[slot::acelera] = 0;
    Global(global::jefeID) = me.Id();
    me[slot::framelix] = 0;
    me[slot::morro] = mount::MakeGun(me, object::CoalMorro, 0);
    me[slot::pinzaUP] = mount::MakeGun(me, object::PinzaUP, 0);
    me[slot::pinzaDW] = mount::MakeGun(me, object::PinzaDW, 0);
    for (int i = 0; i < kTailSegments; ++i) me[slot::tail].Element(i) = mount::MakeGun(me, object::CoalCola, 0);
    me[slot::contaCola] = 0;
    for (int i = 0; i < kClawCells; ++i) me[slot::tweens].Element(i) = 0;
    me[slot::rot1] = 0;
    me[slot::abriendo] = 1;
    me.Set(var::hspeed, kStartSpeed);
    me[slot::iniciado] = 0;
    me[slot::contaDisparo] = 0;
    me[slot::contaDisparo1] = 0;
}

void fwl_Object_CoaLobster_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    const View view = View::Of(me);
    enemy::FollowParallax(me);
    if (me[slot::iniciado] == 0) {
        me[slot::iniciado] = 1;
        me.Set(var::x, X(me) + kFirstStepShift);
    }
    SnapClaws(me);
    ExhaustSmoke(me);
    RigParts(me);
    TurnPropellerAndTail(me);
    Passes(me, view);
    Speed(me);
    Volleys(me, view);
    DamageAndDeath(me, view);
    if (me.Get(var::x) < view.x + view.w) Global(global::jefeactivado) = 1;
}

void fwl_Object_CoaLobster_Draw_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    const double colour = enemy::TakeHitTint(me);
    const Value propeller = me.Call(fn::floor, me[slot::framelix].Real() / 10);
    const Value own = -1;
    const double x = X(me);
    const double y = Y(me);
    const double rot = me[slot::rot1].Real();
    DrawPiece(me, sprite::pinzaUP_SPR, own, x + kUpperClaw.x, y + kUpperClaw.y, rot, colour, 1);
    DrawPiece(me, sprite::pinzaDW_SPR, own, x + kLowerClaw.x, y + kLowerClaw.y, -rot, colour, 1);
    DrawPiece(me, sprite::noseCoal_SPR, own, x + kNose.x, y + kNose.y, 0, colour, 1);
    DrawPiece(me, sprite::heliceCoal_SPR, propeller, x + kPropeller.x, y + kPropeller.y, 0, colour, 1);
    DrawPiece(me, sprite::engineCoal_SPR, own, x, y, 0, colour, 1);
    DrawPiece(me, sprite::electro_SPR, propeller, x + kSpark.x, y + kSpark.y, 0, colour, kSparkAlpha);
    for (int i = 0; i < kTailSegments; ++i) {
        const Value segment = me[slot::tail].At(i);
        DrawPiece(me, sprite::tailCoal_SPR, own, VarOf(segment.Real(), var::x).Real(),
                  VarOf(segment.Real(), var::y).Real(), 0, colour, 1);
    }
}
