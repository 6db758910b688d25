// IronChicken: the boss of the last level, a mechanical hen, and its two hit
// parts (head and flame turret). It drops into the view and keeps pace in its
// right part, breathes flames in the first cycle of every six, fires aimed
// shots from two beak guns in every cycle and lobs cannon shells in the
// fourth. The parts' damage moves into its life every step. Destroyed, it
// scores, changes the music, unlocks the player's achievements, shows its
// victory text and, seven seconds later, fades into the ending scene. The
// drawing (IronChickenDraw.cpp) also moves it a little and places the parts.
#include "common/EnemyFlight.h"
#include "common/MountedGuns.h"
#include "code/MathFunctions.h"
#include "world/InstanceFunctions.h"

using namespace fwl;

namespace {

constexpr double kLife = 2000;
constexpr double kPoints = 3000;
constexpr double kStartY = -200;
constexpr double kStartSpeed = 6;
constexpr double kCruiseSpeed = 4;
constexpr double kSlowDown = 0.01;
constexpr double kCatchUp = 0.02;
constexpr double kCatchUpAhead = 800;  // pixels right of the view's left edge
constexpr double kSmokingBelow = 500;
constexpr double kVictoryDamage = 15000;
constexpr double kDriftBack = 0.01;
constexpr double kVictorySteps = 420;
constexpr double kFlashSteps = 4;

constexpr int kCycleEnd = 120;
constexpr double kShellCycle = 3;      // completed cycles before the shelling one
constexpr double kSeriesCycles = 5;    // a series ends after more than this many
constexpr double kShotSpeed = 10;
constexpr double kShotPush = 6;        // the view's pace, added to every shot and flame
constexpr double kShotParticles = 5;

constexpr mount::Point kOuterGun{-64, 21};   // from the head
constexpr mount::Point kInnerGun{8, 21};
constexpr mount::Point kFlameMouth{-5, -5};  // from the turret
constexpr double kFlameSpeed = 3;
constexpr double kFlameLow = 230, kFlameHigh = 250;
constexpr mount::Point kShellMouth{-25, -110};  // from the body
constexpr mount::Point kShellFlash{-30, -110};
constexpr double kShellLow = 100, kShellHigh = 130;
constexpr double kShellSlow = 6, kShellFast = 9;
constexpr mount::Point kExhaustLeft{-5, -80}, kExhaustRight{50, -80};  // from the head

// The achievements, and what decides them.
constexpr const char* kTopHat = "GOLD_TOP_HAT";
constexpr const char* kOnePlayerGold = "1P_GOLD";
constexpr const char* kOnePlayerSilver = "1P_SILVER";
constexpr const char* kOnePlayerBronze = "1P_BRONZE";
constexpr const char* kMoustache = "GOLD_MOUSTACHE";
constexpr const char* kTwoPlayerGold = "2P_GOLD";
constexpr const char* kTwoPlayerSilver = "2P_SILVER";
constexpr int32_t kAboveZeroWeapons[] = {global::superDisparo, global::triShoot, global::minas,
                                         global::cobete,       global::sbombas,  global::teslaRay};
constexpr int32_t kEqualToOneWeapons[] = {global::vortex, global::teslaDrone1, global::teslaDrone2};

double X(const Unit& me) { return me.Get(var::x); }
double Y(const Unit& me) { return me.Get(var::y); }

mount::Point PositionOf(const Value& part) {
    return {VarOf(part.Real(), var::x).Real(), VarOf(part.Real(), var::y).Real()};
}
mount::Point Offset(mount::Point at, mount::Point by) { return {at.x + by.x, at.y + by.y}; }

// A per-game flag that a game begun elsewhere than the first level never set
// counts as not raised.
double Flag(int32_t globalSlot) {
    const Cell flag = Global(globalSlot);
    return flag.IsNumber() ? flag.Real() : 0;
}

void TakePartDamage(const Unit& me) {
    for (const int32_t part : {slot::cabeza, slot::torreta}) {
        if (mount::CollectDamage(me, me[part])) me[slot::tocado] = 1;
    }
}

void BreatheFlame(const Unit& me) {
    if (me[slot::contadisparo] == 1) enemy::PlayEffect(me, sound::flama_SFX);
    const mount::Point mouth = Offset(PositionOf(me[slot::torreta]), kFlameMouth);
    const double flame = enemy::Spawn(mouth.x, mouth.y, object::Llama);
    SetVarOf(flame, var::speed, kFlameSpeed);
    SetVarOf(flame, var::hspeed, VarOf(flame, var::hspeed).Real() + kShotPush);
    SetVarOf(flame, var::direction, enemy::RandomRange(me, kFlameLow, kFlameHigh));
}

void Launch(double shot, double direction, double speed) {
    SetVarOf(shot, var::direction, direction);
    SetVarOf(shot, var::speed, speed);
    SetVarOf(shot, var::hspeed, VarOf(shot, var::hspeed).Real() + kShotPush);
}

// A beak shot from `muzzle` at the craft `target` (none: the shot keeps the
// heading its own Create gave it), with its flash and sparks.
void FireBeakGun(const Unit& me, int32_t flashSlot, mount::Point muzzle, std::optional<mount::Point> target) {
    me[flashSlot] = 1;
    me.Set(var::alarm, kFlashSteps, 0);
    const double shot = enemy::Spawn(muzzle.x, muzzle.y, object::Disparo2);
    const double direction =
        target ? point_direction_direct(static_cast<float>(muzzle.x), static_cast<float>(muzzle.y),
                                        static_cast<float>(target->x), static_cast<float>(target->y))
               : VarOf(shot, var::direction).Real();
    Launch(shot, direction, kShotSpeed);
    mount::BurstIn(me, slot::ParticulasSobre, muzzle.x, muzzle.y, mount::CraftType(slot::powerup), kShotParticles);
}

void LobShell(const Unit& me) {
    const mount::Point mouth = Offset({X(me), Y(me)}, kShellMouth);
    const double shell = enemy::Spawn(mouth.x, mouth.y, object::Canonazo);
    const double direction = enemy::RandomRange(me, kShellLow, kShellHigh);
    Launch(shell, direction, enemy::RandomRange(me, kShellSlow, kShellFast));
    mount::BurstIn(me, slot::ParticulasSobre, mouth.x, mouth.y, mount::CraftType(slot::simpleHumo), 3);
    const mount::Point flash = Offset({X(me), Y(me)}, kShellFlash);
    mount::BurstIn(me, slot::ParticulasSobre, flash.x, flash.y, mount::CraftType(slot::blendExplo), 1);
}

// The outer gun takes the nearer craft, the inner one always player 1.
void FireOuterGun(const Unit& me) {
    const mount::Point muzzle = Offset(PositionOf(me[slot::cabeza]), kOuterGun);
    FireBeakGun(me, slot::disparo1, muzzle, mount::NearerCraft(me));
    if (me[slot::disparo3] == 1) LobShell(me);
}

void FireInnerGun(const Unit& me) {
    const mount::Point muzzle = Offset(PositionOf(me[slot::cabeza]), kInnerGun);
    FireBeakGun(me, slot::disparo2, muzzle, mount::PlayerOnePosition());
}

void EndCycle(const Unit& me) {
    me[slot::contadisparo] = 0;
    me[slot::contacannon] += 1;
    me[slot::disparo3] = 0;
    me[slot::disparo4] = 0;
}

// Outer shots at 10, 20, ... 60, inner ones five steps later; 120 ends it.
void AttackCycle(const Unit& me) {
    const int32_t step = me[slot::contadisparo].Int();
    if (step == kCycleEnd) {
        EndCycle(me);
        return;
    }
    if (step < 10 || step > 65) return;
    if (step % 10 == 0) FireOuterGun(me);
    else if (step % 10 == 5) FireInnerGun(me);
}

// Flames in the first cycle of a series, shells in the fourth.
void Series(const Unit& me) {
    if (me[slot::contacannon] == kShellCycle) {
        me[slot::disparo3] = 1;
    } else if (me[slot::contacannon] > kSeriesCycles) {
        me[slot::contacannon] = 0;
        me[slot::disparo4] = 1;
    }
}

void Exhaust(const Unit& me) {
    const mount::Point head = PositionOf(me[slot::cabeza]);
    const Value smoke = mount::CraftType(slot::humoTrail);
    mount::BurstIn(me, slot::ParticulasSobre, head.x + kExhaustLeft.x, head.y + kExhaustLeft.y, smoke, 1);
    mount::BurstIn(me, slot::ParticulasSobre, head.x + kExhaustRight.x, head.y + kExhaustRight.y, smoke, 1);
}

// A spot over the body (x drawn before y) with one of the types.
void SmokeOver(const Unit& me, double dx, double dyLow, double dyHigh, std::initializer_list<int32_t> types) {
    const double px = X(me) + enemy::RandomRange(me, -dx, dx);
    const double py = Y(me) + enemy::RandomRange(me, dyLow, dyHigh);
    mount::BurstIn(me, slot::ParticulasSobre, px, py, mount::ChooseType(me, types), 1);
}

// Slows towards 4, and speeds up again whenever the view catches up with it.
void KeepPace(const Unit& me) {
    me[slot::contadisparo] += 1;
    if (me.Get(var::speed) > kCruiseSpeed) me.Set(var::speed, me.Get(var::speed).Real() - kSlowDown);
    if (me.Get(var::x) < me.Get(var::view_xview, 0).Real() + kCatchUpAhead && me[slot::vida] > 1) {
        me.Set(var::speed, me.Get(var::speed).Real() + kCatchUp);
    }
}

void Unlock(const Unit& me, const char* achievement) {
    if (me.Call(fn::dedov_get_achievement, achievement) > 0.5) return;
    me.Call(fn::dedov_set_achievement, achievement);
}

bool EveryWeaponRaised() {
    for (const int32_t weapon : kAboveZeroWeapons) {
        if (!(Global(weapon) > 0)) return false;
    }
    for (const int32_t weapon : kEqualToOneWeapons) {
        if (!(Global(weapon) == 1)) return false;
    }
    return true;
}

// The hat or moustache for a game without power-ups, then the one medal of
// the game's mode.
void UnlockAchievements(const Unit& me) {
    if (!(me.Call(fn::dedov_stats_ready) > 0.5)) return;
    const bool onePlayer = Global(global::jugadores) == 1;
    const bool noPowerUp = RealEquals(Flag(global::powerUp), 0);
    if (onePlayer) {
        if (noPowerUp) Unlock(me, kTopHat);
        if (RealEquals(Flag(global::continua1P), 0)) {
            Unlock(me, EveryWeaponRaised() ? kOnePlayerGold : kOnePlayerSilver);
        } else {
            Unlock(me, kOnePlayerBronze);
        }
        return;
    }
    if (noPowerUp) Unlock(me, kMoustache);
    Unlock(me, RealEquals(Flag(global::muerte2P), 0) ? kTwoPlayerGold : kTwoPlayerSilver);
}

void Victory(const Unit& me) {
    mount::PlayWreckExplosion(me);
    enemy::AddScore(me, kPoints);
    Global(global::musicaSiguiente) = sound::victoria_SND;
    Global(global::fadeMusicaIN) = "rapido";
    Global(global::fadeMusicaOUT) = "rapido";
    me.Set(var::alarm, kVictorySteps, 1);
    me[slot::victoria] = 1;
    me[slot::vida] -= kVictoryDamage;
    UnlockAchievements(me);
}

// The victory runs on the first destroyed step only. It is keyed to the
// victory text not having started, so that a single blow taking the life
// straight past the handled mark still ends the game.
void Destroyed(const Unit& me) {
    me[slot::contadisparo] = 0;
    me[slot::contacannon] = 0;
    me[slot::disparo3] = 0;
    me[slot::disparo4] = 0;
    if (me[slot::victoria] == 0) Victory(me);
    SmokeOver(me, 60, -100, 0, {slot::simpleExplo, slot::simpleHumo});
    me.Set(var::hspeed, me.Get(var::hspeed).Real() - kDriftBack);
}

}  // namespace

void fwl_Object_IronChicken_Create_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    enemy::StartTintedBody(me, kLife);
    enemy::TakeParallaxBase(me);
    Global(global::jefeID) = me.Id();
    me.Set(var::y, kStartY);
    me.Set(var::speed, kStartSpeed);
    me.Set(var::direction, 0);
    me[slot::rotacog] = 0;
    me[slot::cabeza] = enemy::Spawn(X(me), Y(me), object::IronHead);
    me[slot::torreta] = enemy::Spawn(X(me), Y(me), object::IronTorret);
    me[slot::disparo1] = 0;
    me[slot::disparo2] = 0;
    me[slot::disparo3] = 0;
    me[slot::disparo4] = 1;
    me[slot::contadisparo] = 0;
    me[slot::contacannon] = 0;
    me[slot::victoria] = 0;
}

void fwl_Object_IronChicken_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    TakePartDamage(me);
    if (me[slot::disparo4] == 1) BreatheFlame(me);
    AttackCycle(me);
    Series(me);
    Exhaust(me);
    if (me[slot::vida] < kSmokingBelow) {
        SmokeOver(me, 100, -50, 50,
                  {slot::balazo, slot::humoTrail, slot::minaLed, slot::mecha, slot::roce, slot::chispa2,
                   slot::simpleHumo});
    }
    if (me[slot::vida] > 0) KeepPace(me);
    else Destroyed(me);
    const double viewX = me.Get(var::view_xview, 0);
    if (me.Get(var::x) < viewX + me.Get(var::view_wview, 0).Real()) Global(global::jefeactivado) = 1;
    me.Run(fwl_Script_RebotaAltura);
    enemy::FollowParallax(me);
}

// The muzzle flashes end.
void fwl_Object_IronChicken_Alarm_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me[slot::disparo1] = 0;
    me[slot::disparo2] = 0;
}

// Seven seconds after the victory: the fade into the ending scene.
void fwl_Object_IronChicken_Alarm_1(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    const double fader = enemy::Spawn(me.Get(var::view_xview, 0), me.Get(var::view_yview, 0), object::MaderFader);
    SetSlotOf(fader, slot::fade, "in");
    SetSlotOf(fader, slot::nextroom, me.Get(var::room).Real() + 1);
    Global(global::musicaSiguiente) = sound::escenaFinal_SND;
    Global(global::fadeMusicaIN) = "rapido";
    Global(global::fadeMusicaOUT) = "rapido";
}
