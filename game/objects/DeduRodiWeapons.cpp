// DeduRodi's weapons in its Step event: while fire is on the tesla ray, the
// rockets, the drones' rays and the main gun; then the bomb button (mines and
// the start of a bomb drop), the drop itself, the vortex, and the drones'
// orbit. Stocks are player 2's globals; shots and bombs come from the rings
// the Create event filled, muzzles from the previous Draw.
#include "DeduRodi.h"

#include "VoreVevazo.h"
#include "code/MathFunctions.h"
#include "code/RandomFunctions.h"
#include "world/InstanceFunctions.h"

using namespace fwl;
using namespace fwl::craft;
using namespace fwl::player2;

namespace {

// The counter runs from 0 to 30 and the ray may discharge at 0, so with fire held the chances come
// 31 steps apart.
constexpr double kRayCycle = 30;
constexpr double kRayDamage = 4;
constexpr double kRocketDelay = 100;
// Must equal kBeamPastView in DeduRodiDraw.cpp, which recognises a miss by this distance.
constexpr double kBeamOvershoot = 100;
constexpr double kBeamStep = 25;
constexpr double kBeamDamage = 0.1;
constexpr double kShotSpeed = 35;
constexpr double kGunCooldown = 4;
// Taken per volley, not per shot, so one unit of stock feeds two volleys.
constexpr double kShotCost = 0.5;
constexpr double kSpreadDirection = 40;
constexpr double kSpreadAngle = 45;
constexpr double kSideShotOffset = 3;
constexpr double kGunAnimationStep = 0.5;
constexpr double kGunAnimationLast = 3;
constexpr double kMineDelay = 4;
constexpr double kBombRelease = 30;
constexpr double kBombCycle = 75;
constexpr double kBombSpeed = 8;
constexpr double kDropBehind = 10;
constexpr double kVortexBeside = 5;
constexpr double kDroneStrength = 300;
constexpr double kOrbitRadius = 100;
constexpr double kOrbitStep = 4;
constexpr double kParkedX = -1000;

// Ties together what belongs to one drone: the global that says it is owned, the slot with its
// instance, a slot cleared when it is parked, and the slot through which FireDroneRays hands the
// ray's end to Draw.
struct Drone {
    int32_t flag;
    int32_t instanceSlot;
    int32_t copySlot;
    int32_t beamEndSlot;
    double orbitOffset;
};
constexpr Drone kDrones[] = {
    {global::teslaDrone12, slot::drone1, slot::teslaDrone1, slot::objetivoDrone1, 0},
    {global::teslaDrone22, slot::drone2, slot::teslaDrone2, slot::objetivoDrone2, 180},
};

double XOf(double instance) { return VarOf(instance, var::x); }
double YOf(double instance) { return VarOf(instance, var::y); }

// An instance whose vida is not a number is left alone. Life may fall below zero here; this
// function does not act on it.
void Hurt(double instance, double amount) {
    const Value life = SlotOf(instance, slot::vida);
    if (life.IsNumber()) SetSlotOf(instance, slot::vida, life.Real() - amount);
}

bool ObjectExists(const Unit& me, int32_t object) { return instance_exists_direct(me.self, me.other, object); }
void Activate(const Unit& me, double instance) { me.Call(fn::instance_activate_object, instance); }
void Deactivate(const Unit& me, double instance) { me.Call(fn::instance_deactivate_object, instance); }
double CreateAt(double x, double y, int32_t object) {
    return instance_create_direct(static_cast<float>(x), static_cast<float>(y), object);
}

// A disparando of 1 counts as fire without the key. FireWeapons sets it too, and Draw clears it
// again.
bool FireOn(const Unit& me) { return KeyHeld(me, Global(global::teclaDisparo2)) || me[slot::disparando] == 1; }

// Runs 0.5, 1 and so on up to 3; the next step would give 3.5 and goes back to 0, so the cycle
// takes seven steps.
void AnimateGun(const Unit& me) {
    me[slot::contaDis] += kGunAnimationStep;
    if (me[slot::contaDis] > kGunAnimationLast) me[slot::contaDis] = 0;
}

// The nearest target anywhere in the room is chosen; it takes the discharge only inside the view.
void DischargeTeslaRay(const Unit& me) {
    if (me[slot::contaRayo] == 0 && Global(global::teslaRay2) > 0 && ObjectExists(me, object::Objetivos)) {
        // Set before the view test and taken back below if the target turns out to be outside.
        me[slot::rayoAlfa] = 1;
        const double target = me.Call(fn::instance_nearest, me.Get(var::x), me.Get(var::y), object::Objetivos);
        me[slot::objetivoX] = XOf(target);
        me[slot::objetivoY] = YOf(target);
        const double viewX = ViewX(me);
        const double viewY = ViewY(me);
        const bool inView = RealGreater(me[slot::objetivoX], viewX) &&
                            RealLess(me[slot::objetivoX], viewX + ViewW(me)) &&
                            RealGreater(me[slot::objetivoY], viewY) && RealLess(me[slot::objetivoY], viewY + ViewH(me));
        if (inView) {
            PlayEffect(me, sound::teslaray_SFX);
            // The charge is spent inside the view test, so a nearest target beyond the edge costs
            // nothing, but it still uses up this turn of the cycle.
            Global(global::teslaRay2) -= 1;
            Hurt(target, kRayDamage);
        } else {
            // -1 keeps BuildStrands from running, and alpha 0 keeps DrawStrands from showing an
            // old bolt.
            me[slot::objetivoX] = -1;
            me[slot::rayoAlfa] = 0;
        }
    }
    me[slot::contaRayo] += 1;
    if (me[slot::contaRayo] > kRayCycle) me[slot::contaRayo] = 0;
}

// The count advances while fire is on and rockets remain, and it is kept when fire stops. The test
// is "greater than 100", so a launch comes on the 101st counted step.
void LaunchRockets(const Unit& me) {
    if (!(Global(global::cobete2) > 0)) return;
    me[slot::contaCobete] += 1;
    if (!(me[slot::contaCobete] > kRocketDelay)) return;
    Global(global::cobete2) -= 1;
    CreateAt(me[slot::origenRocketX], me[slot::origenRocketY], object::Cobete);
    me[slot::contaCobete] = 0;
    PlayEffect(me, sound::rocket1_SFX);
}

// Each owned drone's ray runs right along its row and burns the first enemy met.
void FireDroneRays(const Unit& me) {
    const bool anyDrone = Global(global::teslaDrone12) == 1 || Global(global::teslaDrone22) == 1;
    // Started again once it has ended, so holding fire does not stack copies of the sound.
    if (anyDrone && !(me.Call(fn::audio_is_playing, sound::drone_SFX) > 0.5)) PlayEffect(me, sound::drone_SFX);
    for (const Drone& drone : kDrones) {
        if (Global(drone.flag) != 1) continue;
        const double instance = me[drone.instanceSlot];
        // The miss value, written first; a hit below shortens it.
        me[drone.beamEndSlot] = ViewX(me) + ViewW(me) + kBeamOvershoot;
        if (ObjectExists(me, object::Enemigo)) {
            // Probes every 25 pixels from the drone to the view's right edge, so the end of the
            // ray is a multiple of 25 from the drone. The break leaves enemies further along
            // unhurt.
            for (double px = XOf(instance); RealLess(px, ViewX(me) + ViewW(me)); px += kBeamStep) {
                const double enemy = me.Call(fn::collision_point, px, YOf(instance), object::Enemigo, false, true);
                if (enemy != kNoone) {
                    me[drone.beamEndSlot] = px;
                    Hurt(enemy, kBeamDamage);
                    break;
                }
            }
        }
        EmitFront(me, XOf(instance), YOf(instance), slot::plasmaDrone, 1);
    }
}

// Takes the next shot from the ring instead of creating one, so whatever the last use left behind
// must be overwritten here: place, speed, direction, angle, super and vida. Advancing the index at
// the end gives the next call in the same volley a different shot.
void FireShot(const Unit& me, double x, double direction, double angle) {
    const double shot = me[slot::disparos].At(me[slot::contaTabDis].Int());
    Activate(me, shot);
    SetVarOf(shot, var::x, x);
    SetVarOf(shot, var::y, me[slot::origenDisY].Real());
    SetVarOf(shot, var::speed, kShotSpeed);
    SetVarOf(shot, var::direction, direction);
    SetVarOf(shot, var::image_angle, angle);
    SetSlotOf(shot, slot::super, Global(global::superDisparo2) > 0 ? 1 : 0);
    SetSlotOf(shot, slot::vida, 1);
    AdvancePoolIndex(me, slot::contaTabDis, slot::maxDisparos);
}

// FireMainGun calls this after paying, so the sound follows the stock that is left, as the shot's
// super flag does.
void PlayGunSound(const Unit& me) {
    const bool triple = Global(global::triShoot2) > 0;
    int32_t sound = triple ? sound::platgun3_SFX : sound::platgun_SFX;
    if (Global(global::superDisparo2) > 0) sound = triple ? sound::platgun4_SFX : sound::platgun2_SFX;
    if (!(me.Call(fn::audio_is_playing, sound) > 0.5)) PlayEffect(me, sound);
}

void FireMainGun(const Unit& me) {
    if (me[slot::contaDisparo] != 0) {
        // -1 because the shared increment below brings it to 0. A shot leaves at 0, the counter
        // climbs to 5 and returns to 0, so volleys come six steps apart.
        if (me[slot::contaDisparo] > kGunCooldown) me[slot::contaDisparo] = -1;
    } else {
        // Both stocks are charged before they are tested: a triShoot2 of 1 drops to 0.5 and still
        // gives side shots, and the next volley drops it to 0 and fires one shot.
        Global(global::superDisparo2) -= kShotCost;
        Global(global::triShoot2) -= kShotCost;
        const double aim = me[slot::anguloDeg].Real() + random_range_direct(-1, 1);
        const double muzzleX = me[slot::origenDisX];
        FireShot(me, muzzleX, aim, aim);
        PlayGunSound(me);
        if (Global(global::triShoot2) > 0) {
            // With aim 0 the side shots fly at 40 and -40 degrees, with their sprites turned to 45
            // and -45. The random degree in aim is shared, so the spread keeps its shape.
            for (double side : {1.0, -1.0}) {
                FireShot(me, muzzleX + kSideShotOffset, aim + side * kSpreadDirection, aim + side * kSpreadAngle);
            }
        }
    }
    me[slot::contaDisparo] += 1;
}

void DropMine(const Unit& me) {
    PlayEffect(me, sound::whoop1_SFX);
    Global(global::minas2) -= 1;
    const double mine = CreateAt(me.Get(var::x).Real() - kDropBehind, me.Get(var::y), object::AirMine);
    SetVarOf(mine, var::direction, random_direct(360));
    SetVarOf(mine, var::vspeed, random_range_direct(-3, 3));
    SetVarOf(mine, var::hspeed, random_range_direct(3, 8));
    // Restarts the count, so the next mine needs five more steps with the button.
    me[slot::contaMinas] = 0;
}

void ReleaseBomb(const Unit& me) {
    PlayEffect(me, sound::bombaway_SFX);
    Global(global::sbombas2) -= 1;
    const double bomb = me[slot::bombas].At(me[slot::contaTabBom].Int());
    Activate(me, bomb);
    SetVarOf(bomb, var::x, me.Get(var::x).Real() - kDropBehind);
    SetVarOf(bomb, var::y, me.Get(var::y).Real());
    SetVarOf(bomb, var::hspeed, kBombSpeed);
    SetSlotOf(bomb, slot::vida, 1);
    // Read after the decrement: a stock of 2 leaves 1 and gives tipo 2, a stock of 1 leaves 0 and
    // gives tipo 1.
    SetSlotOf(bomb, slot::tipo, Global(global::sbombas2) > 0 ? 2 : 1);
    AdvancePoolIndex(me, slot::contaTabBom, slot::maxBombas);
}

// Clearing the flag takes the drone out of the orbit, the firing and the ray drawing. The wreck is
// created before x changes, since it takes the drone's position, and life is refilled so that the
// drone comes back whole. Deactivation comes last, after the writes.
void ParkDrone(const Unit& me, const Drone& drone, double instance) {
    me[drone.copySlot] = 0;
    Global(drone.flag) = 0;
    SetSlotOf(instance, slot::vida, kDroneStrength);
    CreateAt(XOf(instance), YOf(instance), object::TeslaDroneDead);
    SetVarOf(instance, var::x, kParkedX);
    Deactivate(me, instance);
}

}  // namespace

namespace fwl::player2 {

void FireWeapons(const Unit& me) {
    // Done before the fire test, so that Draw does not rebuild the bolt from an old target when
    // fire has stopped.
    me[slot::objetivoX] = -1;
    if (!FireOn(me)) {
        me[slot::contaDis] = 0;
        return;
    }
    me[slot::disparando] = 1;
    AnimateGun(me);
    DischargeTeslaRay(me);
    LaunchRockets(me);
    FireDroneRays(me);
    FireMainGun(me);
}

// The bomb button starts a drop and lays a mine every fifth step while mines last;
// a drop runs to its end on its own, the bomb leaving on its 30th step.
void DropMinesAndBombs(const Unit& me) {
    if (KeyHeld(me, Global(global::teclaBomba2)) || me[slot::pulsabombas] == 1) {
        me[slot::pulsabombas] = 0;
        // Holding the button during a drop does not restart it, though the mine count below goes
        // on.
        if (me[slot::bombeando] == 0) me[slot::bombeando] = 1;
        if (Global(global::minas2) > 0) {
            me[slot::contaMinas] += 1;
            if (me[slot::contaMinas] > kMineDelay) DropMine(me);
        }
    }
    if (me[slot::bombeando] != 1) return;
    me[slot::contAnimBomb] += 1;
    if (me[slot::contAnimBomb] == kBombRelease) {
        // The drop lasts past the release and closes on its 76th step; until then no second bomb
        // can start.
        ReleaseBomb(me);
    } else if (me[slot::contAnimBomb] > kBombCycle) {
        me[slot::bombeando] = 0;
        me[slot::contAnimBomb] = 0;
    }
}

void HoldVortex(const Unit& me) {
    if (Global(global::vortex2) != 1) return;
    const double vortex = me[slot::teslaVortex];
    SetVarOf(vortex, var::x, me[slot::origenTeslaX].Real() + kVortexBeside);
    SetVarOf(vortex, var::y, me[slot::origenTeslaY].Real());
    // A spent vortex is refilled before it is parked, so it is at full strength when it is next
    // activated.
    if (SlotOf(vortex, slot::vida) < 1) {
        me[slot::vortex] = 0;
        Global(global::vortex2) = 0;
        SetSlotOf(vortex, slot::vida, kVortexStrength);
        SetVarOf(vortex, var::x, kParkedX);
        Deactivate(me, vortex);
    }
}

// The drones circle the craft opposite each other; a spent drone leaves a wreck and is parked.
void OrbitDrones(const Unit& me) {
    // Four degrees a step makes a full turn in 90 steps, clockwise on screen. At spin -4 the
    // drones stand at -4 and 176 degrees, 100 pixels from the craft.
    me[slot::spin] -= kOrbitStep;
    for (const Drone& drone : kDrones) {
        if (Global(drone.flag) != 1) continue;
        const double instance = me[drone.instanceSlot];
        const auto angle = static_cast<float>(me[slot::spin].Real() + drone.orbitOffset);
        SetVarOf(instance, var::x, me.Get(var::x).Real() + lengthdir_x_direct(kOrbitRadius, angle));
        SetVarOf(instance, var::y, me.Get(var::y).Real() + lengthdir_y_direct(kOrbitRadius, angle));
        // Tested after the move, so the wreck appears at the drone's current place on the orbit.
        if (SlotOf(instance, slot::vida) < 1) ParkDrone(me, drone, instance);
    }
}

}  // namespace fwl::player2
