// DeduRodi: player 2's craft. Its Create event fills the rings of shots and
// bombs, makes its vortex and drones and the icons of the weapons player 2
// brings into the level; in a one-player game alarm 0 removes it before its
// first step. The Step event drifts with the scroll, takes input, fires with
// player 2's levels, smokes when damaged, dies, and follows player 1's
// parallax. What it shares with player 1's craft is in PlayerCraft.h.
#include "common/PlayerCraft.h"

#include "code/MathFunctions.h"
#include "code/RandomFunctions.h"
#include "world/InstanceFunctions.h"

#include <algorithm>
#include <cmath>

using namespace fwl;
using namespace fwl::craft;

namespace {

constexpr double kParked = -10000;
constexpr double kVortexParked = -5000;
constexpr double kDroneParked = -1000;
constexpr double kLastShot = 29;
constexpr double kLastBomb = 5;
constexpr double kTileShift = 142;
constexpr double kIconX = 10000;
constexpr double kIconY = 30;
constexpr double kIconStart = -4;

constexpr double kFloor = 605;
constexpr double kRockReach = 44;
constexpr double kRockPush = 4;
constexpr double kRockDamage = 2;
constexpr double kRockTint = 10;
constexpr double kRockSparkReach = 40;
constexpr double kLossHandled = -145;
constexpr double kWreck = -150;
constexpr double kWreckSlowest = -4;
constexpr double kWreckSlowing = 0.25;
constexpr double kExhaustDx = -45;
constexpr double kExhaustDy = 29;

// Muzzles the Draw writes: the side shots leave a little right of the gun, the
// vortex sits beside the tesla gun, mines and bombs leave behind the craft.
constexpr double kSideShotDx = 3;
constexpr double kVortexDx = 5;
constexpr double kDropDx = -10;
constexpr double kGunAnimationStep = 0.5;
constexpr double kGunAnimationLast = 3;

// Icon kinds of the second HUD row, by the global that holds the weapon and
// whether holding means above 0 or exactly 1.
struct WeaponIcon {
    double kind;
    int32_t global;
    bool flag;
};
constexpr WeaponIcon kWeaponIcons[] = {
    {9, global::superDisparo2, false}, {10, global::triShoot2, false}, {11, global::minas2, false},
    {12, global::vortex2, true},       {13, global::cobete2, false},   {14, global::sbombas2, false},
    {15, global::teslaRay2, false},
};
constexpr double kDroneIcon = 16;

double PlayerOne() { return Global(global::JugadorId); }

double CreateAt(double x, double y, int32_t object) {
    return instance_create_direct(static_cast<float>(x), static_cast<float>(y), object);
}

double CreateParked(const Unit& me, double at, int32_t object) {
    const double instance = CreateAt(at, at, object);
    me.Call(fn::instance_deactivate_object, instance);
    return instance;
}

// Filled from the last cell down, so the last cell's shot is the first made.
void FillRing(const Unit& me, int32_t tableSlot, int32_t lastSlot, double last, int32_t object) {
    me[lastSlot] = last;
    for (int32_t i = static_cast<int32_t>(last); i >= 0; --i) me[tableSlot].Element(i) = CreateParked(me, kParked, object);
}

void CreateWeaponIcon(double kind) {
    const double icon = CreateAt(kIconX, kIconY, object::PowerUps);
    SetSlotOf(icon, slot::tipo, kind);
    SetVarOf(icon, var::mask_index, sprite::explo_SPR);
    SetSlotOf(icon, slot::inicial, kIconStart);
}

void CreateWeaponIcons() {
    for (const WeaponIcon& icon : kWeaponIcons) {
        const Cell held = Global(icon.global);
        if (icon.flag ? held == 1 : held > 0) CreateWeaponIcon(icon.kind);
    }
    if (Global(global::teslaDrone12) == 1 || Global(global::teslaDrone22) == 1) CreateWeaponIcon(kDroneIcon);
}

void ReadSteering(const Unit& me) {
    if (Global(global::joystick2) > 0) ReadGamepad(me, kPlayer2);
    else ReadKeyboard(me, kPlayer2);
}

void AnimateGun(const Unit& me) {
    me[slot::contaDis] += kGunAnimationStep;
    if (me[slot::contaDis] > kGunAnimationLast) me[slot::contaDis] = 0;
}

void FireWeapons(const Unit& me) {
    me[slot::objetivoX] = -1;
    if (!FireHeld(me, kPlayer2)) {
        me[slot::contaDis] = 0;
        return;
    }
    me[slot::disparando] = 1;
    AnimateGun(me);
    DischargeTeslaRay(me, kPlayer2);
    LaunchRocket(me, kPlayer2, me[slot::origenRocketX], me[slot::origenRocketY]);
    FireDroneRays(me, kPlayer2, PlayerOne());
    FireMainGun(me, kPlayer2, me[slot::origenDisX], me[slot::origenDisY], kSideShotDx);
}

void UseBombsAndVortex(const Unit& me) {
    const double dropX = me.Get(var::x).Real() + kDropDx, dropY = me.Get(var::y);
    DropMinesAndBombs(me, kPlayer2, {dropX, dropY, dropX, dropY});
    HoldVortex(me, kPlayer2, me[slot::origenTeslaX].Real() + kVortexDx, me[slot::origenTeslaY]);
}

// The first dying step loses every weapon; the wreck then drifts back under random explosions.
void RunDeath(const Unit& me) {
    if (me[slot::vida] > kLossHandled) {
        Global(global::muerte2P) = 1;
        ClearLevels(kPlayer2);
        me[slot::contaDis] = 0;
        me[slot::vortex] = 0;
        SetSlotOf(me[slot::teslaVortex], slot::vida, kVortexStrength);
        ParkVortex(me, kDroneParked);
    }
    me[slot::vida] = kWreck;
    me.Set(var::hspeed, std::max(kWreckSlowest, me.Get(var::hspeed).Real() - kWreckSlowing));
    me.Set(var::vspeed, 0);
    if (RealGreater(random_direct(10), 9.5) && RealGreater(me.Get(var::x), ViewX(me))) {
        const double dy = random_range_direct(-50, 50);
        const double dx = random_range_direct(-50, 50);
        CreateAt(me.Get(var::x).Real() + dx, me.Get(var::y).Real() + dy, object::Explosion);
    }
    if (Global(global::vortex2) == 1) {
        Global(global::vortex2) = 0;
        ParkVortex(me, kVortexParked);
    }
}

// Cavern rock below pushes the craft up, rock above pushes it down; either way it hurts.
void TouchCavernRock(const Unit& me) {
    if (me[slot::fase] != "cavernas") return;
    const double x = me.Get(var::x), y = me.Get(var::y);
    Value tile = me.Call(fn::tile_layer_find, kMainTiles, x, y + kRockReach);
    if (tile != -1) {
        me.Set(var::vspeed, -kRockPush);
    } else {
        tile = me.Call(fn::tile_layer_find, kMainTiles, x, y - kRockReach);
        if (tile != -1) me.Set(var::vspeed, kRockPush);
    }
    if (tile == -1) return;
    me[slot::tocado] = 1;
    me.Set(var::alarm, kRockTint, 3);
    me[slot::vida] -= kRockDamage;
    const float direction = point_direction_direct(static_cast<float>(x), static_cast<float>(y),
                                                   static_cast<float>(me.Call(fn::tile_get_x, tile).Real()),
                                                   static_cast<float>(me.Call(fn::tile_get_y, tile).Real()));
    const double radians = degtorad_direct(direction);
    const double sparkX = x + kRockSparkReach * std::cos(radians) + random_range_direct(-6, 6);
    const double sparkY = y - kRockSparkReach * std::sin(radians) + random_range_direct(-6, 6);
    BurstFront(me, PlayerOne(), sparkX, sparkY, slot::chispa2, 4);
}

// While player 1 is alive this craft moves against its vertical movement too.
void FollowParallax(const Unit& me) {
    const double player1 = PlayerOne();
    if (!Exists(me, player1)) return;
    if (SlotOf(player1, slot::vida) > kDeadAt) me.Run(fwl_Script_DesfaseY);
}

}  // namespace

void fwl_Object_DeduRodi_Create_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    for (int32_t origin : {slot::origenTeslaX, slot::origenTeslaY, slot::origenDisX, slot::origenDisY,
                           slot::origenRocketX, slot::origenRocketY}) {
        me[origin] = 0;
    }
    if (Global(global::jugadores) == 1) me.Set(var::alarm, 1, 0);
    const double player1 = PlayerOne();
    me[slot::desfaseY] = Exists(me, player1) ? VarOf(player1, var::y).Real() : me.Get(var::y).Real();
    FillRing(me, slot::disparos, slot::maxDisparos, kLastShot, object::Disparo);
    me[slot::contaTabDis] = 0;
    me[slot::contaDisparo] = 0;
    FillRing(me, slot::bombas, slot::maxBombas, kLastBomb, object::Bomba);
    me[slot::contaTabBom] = 0;
    Global(global::JugadorId2) = me.Id();
    CreateWeaponIcons();
    for (int32_t counter : {slot::disparando, slot::bombeando, slot::contAnimBomb, slot::contaMinas, slot::contaCobete}) {
        me[counter] = 0;
    }
    me.Call(fn::tile_layer_shift, kMainTiles, 0, kTileShift);
    me[slot::nombre] = "DeduRodi";
    me[slot::vida] = kStartHealth;
    Global(global::Velocidad) = 6;
    me[slot::velocidad] = Global(global::Velocidad);
    for (int32_t cleared : {slot::enllamas, slot::pulsabombas, slot::contaDis, slot::dirJoy, slot::distJoy}) {
        me[cleared] = 0;
    }
    me[slot::distJoyMax] = 75;
    me[slot::analog] = 0;
    me[slot::teslaVortex] = CreateParked(me, kVortexParked, object::Vortex);
    me[slot::spin] = 0;
    me[slot::drone1] = CreateParked(me, kDroneParked, object::TeslaDrone);
    me[slot::drone2] = CreateParked(me, kDroneParked, object::TeslaDrone);
    me[slot::objetivoDrone1] = -1;
    me[slot::objetivoDrone2] = -1;
    me.Set(var::image_speed, 0.25);
    me[slot::objetivoX] = -1;
    me[slot::objetivoY] = 0;
    for (int32_t table : {slot::rayoTabla1, slot::rayoTabla2, slot::rayoTabla3}) me[table].Element(0) = 0;
    me[slot::rayoAlfa] = 1;
    me[slot::contaRayo] = 0;
    me[slot::fase] = "";
    me.Set(var::alarm, 1, 1);
    me.Run(fwl_Script_IniciaActor);
}

// One-player game: the second craft is not needed.
void fwl_Object_DeduRodi_Alarm_0(CLiveInstance* self, CLiveInstance* other) { instance_destroy_direct(self); }

void fwl_Object_DeduRodi_Alarm_1(CLiveInstance* self, CLiveInstance* other) {
    Unit(self, other)[slot::fase] = Global(global::fase);
}

void fwl_Object_DeduRodi_Alarm_3(CLiveInstance* self, CLiveInstance* other) { Unit(self, other)[slot::tocado] = 0; }

void fwl_Object_DeduRodi_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me.Set(var::x, me.Get(var::x).Real() + me[slot::velocidad].Real());
    if (IsAlive(me)) {
        SmokeWhenDamaged(me, PlayerOne());
        ReadSteering(me);
        FireWeapons(me);
        UseBombsAndVortex(me);
    }
    ApplySpeedLaw(me);
    if (IsAlive(me)) me.Run(fwl_Script_MantenerEnPantalla);
    else RunDeath(me);
    OrbitDrones(me, kPlayer2);
    if (me.Get(var::y) > kFloor) me.Set(var::y, kFloor);
    TouchCavernRock(me);
    BurstFront(me, PlayerOne(), me.Get(var::x).Real() + kExhaustDx, me.Get(var::y).Real() + kExhaustDy,
               slot::plasmaLily, 1);
    FollowParallax(me);
}
