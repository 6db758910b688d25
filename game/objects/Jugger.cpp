// Jugger: the boss of the sea level, a submarine carrying four machine guns
// and two turrets. It surfaces ahead of the scrolling view and drifts back
// through it at 5 pixels a step while its guns fire; left 600 pixels behind,
// it dives, races ahead under water at 7.5 launching a rocket every 21 steps,
// and surfaces again 1600 pixels ahead. Shots hit the hull directly and the
// turrets pass their damage on. Dead, it explodes once, silences its guns
// and sinks; off screen it ends the level, taking its guns with it. Its Draw
// event assembles the mirrored hull from seven sprites.
#include "common/EnemyFlight.h"
#include "common/LevelBoss.h"
#include "common/MountedGuns.h"
#include "world/InstanceFunctions.h"

using namespace fwl;

namespace {

constexpr double kLife = 2000;
constexpr double kSmokingBelow = 300;
constexpr double kStartShift = 500;
constexpr double kSinkPull = 0.01;

// Heights from the sea reference (background_y[4]).
constexpr int32_t kSeaLayer = 4;
constexpr double kStartDepth = 585, kSurfaceDepth = 705, kDiveDepth = 1100, kBubbleDepth = 875;

constexpr double kSurfacedSpeed = 5;
constexpr double kDiveHspeed = 7.5, kDiveVspeed = -0.2;
constexpr double kDiveBehind = 600;    // pixels left of the view's left edge
constexpr double kSurfaceAhead = 1600;  // pixels right of the view's left edge

constexpr double kCoreTurn = 10, kCoreLast = 359;
constexpr double kStepsBetweenRockets = 20;  // a rocket once the count passes this

// The fin's tween (row 0): from 0 to 2 degrees first, then between -2 and 2.
constexpr double kFinKind = 2, kFinSteps = 30, kFinTarget = 1;
constexpr double kFinSwing = 2;

enum class Gun { kMachine, kTurret };
struct Mount {
    int32_t slot;
    Gun gun;
    double depthOffset;
    double dx, dy;
};
// In the order the guns are made and placed.
constexpr Mount kMounts[] = {
    {slot::machin1, Gun::kMachine, -1, 272, 52}, {slot::machin2, Gun::kMachine, 1, 302, 52},
    {slot::cannon1, Gun::kTurret, 0, 294, 20},   {slot::machin3, Gun::kMachine, -1, -372, 103},
    {slot::machin4, Gun::kMachine, 1, -347, 103}, {slot::cannon2, Gun::kTurret, 0, -352, 70},
};
// The order in which the guns are allowed or silenced.
constexpr int32_t kPermitOrder[] = {slot::machin1, slot::machin2, slot::machin3,
                                    slot::machin4, slot::cannon1, slot::cannon2};
constexpr int32_t kMachineGuns[] = {slot::machin1, slot::machin2, slot::machin3, slot::machin4};
constexpr int32_t kTurrets[] = {slot::cannon1, slot::cannon2};
constexpr double kFrozenTurretLife = 1000;  // a turret fires only at life 0

double X(const Unit& me) { return me.Get(var::x); }
double Y(const Unit& me) { return me.Get(var::y); }
double SeaLevel(const Unit& me) { return me.Get(var::background_y, kSeaLayer); }
double ViewLeft(const Unit& me) { return me.Get(var::view_xview, 0); }

void PlaceGuns(const Unit& me) {
    for (const Mount& mount : kMounts) mount::PlaceGun(me[mount.slot], X(me) + mount.dx, Y(me) + mount.dy);
}

void PermitGuns(const Unit& me, double permit) {
    for (const int32_t gun : kPermitOrder) mount::SetGunSlot(me[gun], slot::permiso, permit);
}

double MakeGun(const Unit& me, const Mount& mount) {
    if (mount.gun == Gun::kMachine) return mount::MakeGun(me, object::Machingun, mount.depthOffset);
    return enemy::Spawn(X(me), Y(me), object::Torreta);  // a turret keeps its own depth
}

void RaiseBossFlag(const Unit& me) {
    if (RealLess(X(me), ViewLeft(me) + me.Get(var::view_wview, 0).Real())) Global(global::jefeactivado) = 1;
}

void DamageParticle(const Unit& me) {
    const double px = X(me) + enemy::RandomRange(me, -150, 200);
    const double py = Y(me) + enemy::RandomRange(me, -100, 100);
    const Value type = mount::ChooseType(me, {slot::balazo, slot::humoTrail, slot::minaLed, slot::mecha, slot::roce,
                                              slot::chispa2, slot::simpleHumo});
    mount::BurstIn(me, slot::ParticulasSobre, px, py, type, 1);
}

// Every dying step: fire and smoke, and the wreck sinks ever faster. The first
// also blows up the hull, silences the machine guns and freezes the turrets.
void Dying(const Unit& me) {
    const double px = X(me) + enemy::RandomRange(me, -50, 150);
    const double py = Y(me) + enemy::RandomRange(me, -100, 0);
    mount::BurstIn(me, slot::ParticulasSobre, px, py, mount::ChooseType(me, {slot::simpleExplo, slot::simpleHumo}), 1);
    me.Set(var::vspeed, me.Get(var::vspeed).Real() + kSinkPull);
    if (!enemy::StartsDying(me)) return;
    enemy::BlowUpHull(me);
    for (const int32_t gun : kMachineGuns) mount::SetGunSlot(me[gun], slot::permiso, 0);
    for (const int32_t turret : kTurrets) mount::SetGunSlot(me[turret], slot::vida, kFrozenTurretLife);
}

void LifeBands(const Unit& me) {
    if (me[slot::vida] >= 1) {
        if (me[slot::vida] < kSmokingBelow) DamageParticle(me);
        return;
    }
    Dying(me);
}

void TurnCore(const Unit& me) {
    me[slot::rotaNucleo] += kCoreTurn;
    if (me[slot::rotaNucleo] > kCoreLast) me[slot::rotaNucleo] = 0;
}

void SwingFin(const Unit& me) {
    boss::RunTweens(me, [&me](double target, const Value& value) {
        if (RealEquals(target, kFinTarget)) me[slot::rotaAleta1] = value;
    });
    if (!(me[slot::tweens].At(0, boss::kTweenState) == -1)) return;
    me[slot::switchAleta1] = -me[slot::switchAleta1].Real();
    if (me[slot::switchAleta1] > 0) {
        me[slot::tweens].SetRow(0, {1, kFinKind, kFinSwing, -2 * kFinSwing, kFinSteps, kFinTarget});
    } else {
        me[slot::tweens].SetRow(0, {1, kFinKind, -kFinSwing, 2 * kFinSwing, kFinSteps, kFinTarget});
    }
}

void LaunchRocket(const Unit& me) {
    enemy::Burst(me, X(me) - 25, Y(me) - 75, slot::roce, 50);
    for (int i = 0; i < 20; ++i) {
        const double px = X(me) - 40 + enemy::Random(me, 40);
        const double py = Y(me) - 100 + enemy::Random(me, 40);
        enemy::Burst(me, px, py, slot::humoTrail, 1);
    }
    const double rocket = enemy::Spawn(X(me) + 50, Y(me), object::Rocket);
    SetVarOf(rocket, var::depth, me.Get(var::depth).Real() + 1);
    SetVarOf(rocket, var::direction, 45);
    SetVarOf(rocket, var::speed, enemy::RandomRange(me, 6, 10));
}

// Bubbles and rockets under water; bow wave and foam on the surface.
void WaterEffects(const Unit& me) {
    if (me[slot::sumergido] == 1) {
        for (int i = 0; i < 5; ++i) {
            const double px = X(me) + enemy::RandomRange(me, -100, 220);
            const double py = SeaLevel(me) + kBubbleDepth + enemy::Random(me, 10);
            enemy::Burst(me, px, py, slot::splash, 1);
        }
        me[slot::contadorCobete] += 1;
        if (me[slot::contadorCobete] > kStepsBetweenRockets) {
            LaunchRocket(me);
            me[slot::contadorCobete] = 0;
        }
        return;
    }
    enemy::Burst(me, X(me) + enemy::RandomRange(me, 380, 440), Y(me) + 180, slot::splash, 10);
    for (int i = 0; i < 5; ++i) {
        const double px = X(me) + enemy::RandomRange(me, -400, 400);
        const double py = Y(me) + 170 + enemy::Random(me, 10);
        enemy::Burst(me, px, py, slot::splash, 1);
    }
}

void Dive(const Unit& me) {
    me[slot::sumergido] = 1;
    me.Set(var::hspeed, kDiveHspeed);
    me.Set(var::vspeed, kDiveVspeed);
    me.Set(var::y, SeaLevel(me) + kDiveDepth);
    PermitGuns(me, 0);
}

void Surface(const Unit& me) {
    me[slot::sumergido] = 0;
    me.Set(var::y, SeaLevel(me) + kSurfaceDepth);
    me.Set(var::direction, 0);
    me.Set(var::speed, kSurfacedSpeed);
    PermitGuns(me, 1);
}

void KeepWithTheView(const Unit& me) {
    const double left = ViewLeft(me);
    if (RealLess(X(me), left - kDiveBehind)) Dive(me);
    else if (RealGreater(X(me), left + kSurfaceAhead)) Surface(me);
}

// The turrets' damage moves into the hull, while it lives.
void RelayTurretDamage(const Unit& me) {
    if (!(me[slot::vida] > 0)) return;
    for (const int32_t turret : kTurrets) {
        if (mount::CollectDamage(me, me[turret])) me[slot::tocado] = 1;
    }
}

struct Part {
    int32_t sprite;
    double dx, dy;
    double xscale;
    double angleSign;  // of rotaAleta1; 0: the part does not turn with the fin
    bool onlySubmerged;
};
// Back to front. The core turns by rotaNucleo on its own.
constexpr int32_t kCore = sprite::juggerNucleo_SPR;
constexpr Part kParts[] = {
    {sprite::juggerNucleo_SPR, 85, 120, 1, 0, false},  {sprite::juggerAleta3_SPR, -385, 162, -1, -1, false},
    {sprite::juggerAleta3_SPR, -425, 162, -1, -1, false}, {sprite::juggerAleta1_SPR, -150, -30, -1, 1, false},
    {sprite::juggerBase_SPR, 0, 0, -1, 0, false},       {sprite::juggerTapa_SPR, -40, -76, -1, 0, true},
    {sprite::juggerAleta2_SPR, 55, 40, -1, -1, false},  {sprite::juggerCapa_SPR, -9, 67, -1, 0, false},
};

double PartAngle(const Unit& me, const Part& part) {
    if (part.sprite == kCore) return -me[slot::rotaNucleo].Real();
    return part.angleSign * me[slot::rotaAleta1].Real();
}

}  // namespace

void fwl_Object_Jugger_Create_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    enemy::StartTintedBody(me, kLife);
    enemy::TakeParallaxBase(me);
    me[slot::rotaNucleo] = 0;
    me[slot::contadorCobete] = 0;
    Global(global::jefeID) = me.Id();
    for (const Mount& mount : kMounts) me[mount.slot] = MakeGun(me, mount);
    me[slot::rotaAleta1] = 0;
    me[slot::switchAleta1] = 1;
    me[slot::tweens].SetRow(0, {1, kFinKind, 0, kFinSwing, kFinSteps, kFinTarget});
    me.Set(var::x, X(me) + kStartShift);
    me.Set(var::y, SeaLevel(me) + kStartDepth);
    me.Set(var::direction, 0);
    me.Set(var::speed, kSurfacedSpeed);
    me[slot::sumergido] = 0;
    PlaceGuns(me);
}

void fwl_Object_Jugger_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    RaiseBossFlag(me);
    // Gone for good, the rest of this step still plays out on the destroyed hull.
    if (me.Run(fwl_Script_EnPantalla360) == 0 && me[slot::vida] < 1) boss::EndTheLevel(me);
    LifeBands(me);
    TurnCore(me);
    SwingFin(me);
    WaterEffects(me);
    KeepWithTheView(me);
    RelayTurretDamage(me);
    enemy::FollowParallax(me);
}

void fwl_Object_Jugger_Step_2(CLiveInstance* self, CLiveInstance* other) { PlaceGuns(Unit(self, other)); }

void fwl_Object_Jugger_Destroy_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    for (const Mount& mount : kMounts) mount::RemoveGun(me, me[mount.slot]);
}

void fwl_Object_Jugger_Draw_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    const double colour = enemy::TakeHitTint(me);
    const bool submerged = me[slot::sumergido] == 1;
    for (const Part& part : kParts) {
        if (part.onlySubmerged && !submerged) continue;
        me.CallNamed("draw_sprite_ext", part.sprite, -1, X(me) + part.dx, Y(me) + part.dy, part.xscale, 1,
                     PartAngle(me, part), colour, 1);
    }
}
