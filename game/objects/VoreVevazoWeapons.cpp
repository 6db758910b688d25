// VoreVevazo's weapons in its Step event: while fire is held the tesla ray,
// the rockets, the drones' hum and beams and the main gun (with its triple
// and super variants); then the air mines and bombs, the vortex shield, and
// the drones' orbit. Stocks are player 1's globals; shots and bombs come from
// the pools the Create event filled.
#include "VoreVevazo.h"

#include "code/MathFunctions.h"
#include "code/RandomFunctions.h"
#include "world/InstanceFunctions.h"

using namespace fwl;
using namespace fwl::craft;

namespace {

// The counter runs from 0 to 30 and restarts when it reaches 31, so the ray gets one chance to
// strike in every 31 steps of held fire.
constexpr double kRayCycle = 30;
constexpr double kRayDamage = 4;
constexpr double kRocketDelay = 100;
constexpr double kBeamOvershoot = 100;
// Distance between two collision tests along the beam; its visible end falls on one of these
// samples, not on the enemy's exact edge.
constexpr double kBeamStep = 25;
constexpr double kBeamDamage = 0.1;
constexpr double kShotSpeed = 35;
constexpr double kGunCooldown = 4;
constexpr double kShotCost = 0.5;
constexpr double kSpreadDirection = 40;
// The side shots are drawn 5 degrees further out than they fly: with an aim of 10 they head for 50
// and -30 but are turned to 55 and -35.
constexpr double kSpreadAngle = 45;
constexpr double kMineDelay = 4;
constexpr double kBombRelease = 30;
constexpr double kBombCycle = 75;
constexpr double kBombSpeed = 8;
constexpr double kDroneStrength = 300;
constexpr double kOrbitRadius = 100;
constexpr double kOrbitStep = 4;
// Spent drones and the spent vortex are moved here before they are deactivated.
constexpr double kParkedX = -1000;

// The drones: the flag global, the craft's id and copy slots, the beam's end, and the orbit offset.
struct Drone {
    int32_t flag;
    int32_t instanceSlot;
    int32_t copySlot;
    int32_t beamEndSlot;
    double orbitOffset;
};
constexpr Drone kDrones[] = {
    {global::teslaDrone11, slot::drone1, slot::teslaDrone1, slot::objetivoDrone1, 0},
    {global::teslaDrone21, slot::drone2, slot::teslaDrone2, slot::objetivoDrone2, 180},
};

double XOf(double instance) { return VarOf(instance, var::x); }
double YOf(double instance) { return VarOf(instance, var::y); }

// Only lowers the life, with no floor at zero; the step code in OrbitDrones and HoldVortex treats
// a life below 1 as used up.
void Hurt(double instance, double amount) {
    SetSlotOf(instance, slot::vida, SlotOf(instance, slot::vida).Real() - amount);
}

// Either the key or the slot is enough, so while disparando stays 1 the weapons keep firing
// without the key.
bool FireHeld(const Unit& me) { return KeyHeld(me, Global(global::teclaDisparo1)) || me[slot::disparando] == 1; }

bool ObjectExists(const Unit& me, int32_t object) { return instance_exists_direct(me.self, me.other, object); }

void Activate(const Unit& me, double instance) { me.Call(fn::instance_activate_object, instance); }
void Deactivate(const Unit& me, double instance) { me.Call(fn::instance_deactivate_object, instance); }

// The nearest target, when one shows inside the view, takes a discharge.
void DischargeTeslaRay(const Unit& me) {
    // The stock is tested only when the counter stands at 0, but the counter below moves on in any
    // case. A step 0 without stock or target is therefore a lost turn, not a postponed one.
    if (me[slot::contaRayo] == 0 && Global(global::teslaRay1) > 0 && ObjectExists(me, object::Objetivos)) {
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
            Global(global::teslaRay1) -= 1;
            Hurt(target, kRayDamage);
        } else {
            // A target out of view costs no charge: the end point goes back to -1, the value
            // FireWeapons uses for no target, and the ray is made invisible again.
            me[slot::objetivoX] = -1;
            me[slot::rayoAlfa] = 0;
        }
    }
    me[slot::contaRayo] += 1;
    if (me[slot::contaRayo] > kRayCycle) me[slot::contaRayo] = 0;
}

void LaunchRockets(const Unit& me) {
    if (!(Global(global::cobete1) > 0)) return;
    // Counts only while fire is held and rockets remain. The count is kept when fire is released,
    // and the launch comes on the 101st counted step.
    me[slot::contaCobete] += 1;
    if (!(me[slot::contaCobete] > kRocketDelay)) return;
    Global(global::cobete1) -= 1;
    instance_create_direct(static_cast<float>(me.Get(var::x).Real()), static_cast<float>(me.Get(var::y).Real()),
                           object::Cobete);
    me[slot::contaCobete] = 0;
    PlayEffect(me, sound::rocket1_SFX);
}

void HumDrones(const Unit& me) {
    const bool anyDrone = Global(global::teslaDrone11) == 1 || Global(global::teslaDrone21) == 1;
    // Called on every step of held fire, so the hum is started only when it is not already
    // playing; otherwise copies would pile up.
    if (anyDrone && !(me.Call(fn::audio_is_playing, sound::drone_SFX) > 0.5)) PlayEffect(me, sound::drone_SFX);
}

// The beam runs right along the drone's row and stops at the first enemy, which it hurts.
void FireDroneBeam(const Unit& me, const Drone& drone) {
    const double viewRight = ViewX(me) + ViewW(me);
    // Assume a miss first: the beam ends 100 pixels beyond the view's right edge unless the scan
    // below finds an enemy.
    me[drone.beamEndSlot] = viewRight + kBeamOvershoot;
    const double instance = me[drone.instanceSlot];
    if (ObjectExists(me, object::Enemigo)) {
        const double row = YOf(instance);
        // From a drone at x 500 the samples are 500, 525, 550 and so on; if the first one inside
        // an enemy's box is 575, the beam ends there. The hit costs 0.1 life per step and per
        // drone.
        for (double px = XOf(instance); RealLess(px, viewRight); px += kBeamStep) {
            const double enemy = me.Call(fn::collision_point, px, row, object::Enemigo, false, true);
            if (enemy != kNoone) {
                me[drone.beamEndSlot] = px;
                Hurt(enemy, kBeamDamage);
                break;
            }
        }
    }
    EmitParticles(me, slot::ParticulasSobre, XOf(instance), YOf(instance), me[slot::plasmaDrone], 1);
}

// Takes the next shot of the pool and sends it off from the muzzle.
void FireShot(const Unit& me, double direction, double angle) {
    const double shot = me[slot::disparos].At(me[slot::contaTabDis].Int());
    // Pooled shots are reused, so the instance is woken before its values are written, and
    // everything the last flight changed here is set anew, including the life of 1.
    Activate(me, shot);
    SetVarOf(shot, var::x, PartX(me, kPartMuzzle));
    SetVarOf(shot, var::y, PartY(me, kPartMuzzle));
    SetVarOf(shot, var::speed, kShotSpeed);
    SetVarOf(shot, var::direction, direction);
    SetVarOf(shot, var::image_angle, angle);
    SetSlotOf(shot, slot::super, Global(global::superDisparo1) > 0 ? 1 : 0);
    SetSlotOf(shot, slot::vida, 1);
    // Moves on only after the current entry has been used; the three shots of a triple round thus
    // take three different pool entries.
    AdvancePoolIndex(me, slot::contaTabDis, slot::maxDisparos);
}

void PlayGunSound(const Unit& me) {
    const bool triple = Global(global::triShoot1) > 0;
    // Plain fire uses platgun, super platgun2, triple platgun3 and both together platgun4. The
    // check below concerns just the chosen sound, so a change of variant is heard at once.
    int32_t sound = triple ? sound::platgun3_SFX : sound::platgun_SFX;
    if (Global(global::superDisparo1) > 0) sound = triple ? sound::platgun4_SFX : sound::platgun2_SFX;
    if (!(me.Call(fn::audio_is_playing, sound) > 0.5)) PlayEffect(me, sound);
}

void FireMainGun(const Unit& me) {
    if (me[slot::contaDisparo] != 0) {
        // Setting -1 lets the increment at the end bring the counter to 0. After a shot it runs 1,
        // 2, 3, 4, 5 and back to 0, so the gun fires on every sixth step of held fire.
        if (me[slot::contaDisparo] > kGunCooldown) me[slot::contaDisparo] = -1;
    } else {
        // Paid before the shots test the stocks: a triple stock of 1 drops to 0.5 and still
        // spreads, the next round drops it to 0 and fires a single shot.
        Global(global::superDisparo1) -= kShotCost;
        Global(global::triShoot1) -= kShotCost;
        const double jitter = random_range_direct(-1, 1);
        // One jitter of up to a degree either way is shared by the whole round, so the three shots
        // keep their spacing.
        const double aim = me[slot::anguloDeg].Real() + jitter;
        FireShot(me, aim, aim);
        PlayGunSound(me);
        if (Global(global::triShoot1) > 0) {
            for (double side : {1.0, -1.0}) FireShot(me, side * kSpreadDirection + aim, side * kSpreadAngle + aim);
        }
    }
    me[slot::contaDisparo] += 1;
}

void DropMine(const Unit& me) {
    PlayEffect(me, sound::whoop1_SFX);
    Global(global::minas1) -= 1;
    const double mine = instance_create_direct(static_cast<float>(me.Get(var::x).Real()),
                                               static_cast<float>(me.Get(var::y).Real()), object::AirMine);
    SetVarOf(mine, var::direction, random_direct(360));
    SetVarOf(mine, var::vspeed, random_range_direct(-3, 3));
    // Always rightward and at least as fast as the vertical speed, so a mine leaves at most 45
    // degrees above or below level.
    SetVarOf(mine, var::hspeed, random_range_direct(3, 8));
    me[slot::contaMinas] = 0;
}

void ReleaseBomb(const Unit& me) {
    PlayEffect(me, sound::bombaway_SFX);
    Global(global::sbombas1) -= 1;
    const double bomb = me[slot::bombas].At(me[slot::contaTabBom].Int());
    Activate(me, bomb);
    SetVarOf(bomb, var::x, PartX(me, kPartBombBay) + 10);
    SetVarOf(bomb, var::y, PartY(me, kPartBombBay) + 5);
    SetVarOf(bomb, var::hspeed, kBombSpeed);
    SetSlotOf(bomb, slot::vida, 1);
    // Judged by what is left after this bomb is paid for: a stock of 2 becomes 1 and gives tipo 2,
    // a stock of 1 becomes 0 and gives tipo 1.
    SetSlotOf(bomb, slot::tipo, Global(global::sbombas1) > 0 ? 2 : 1);
    AdvancePoolIndex(me, slot::contaTabBom, slot::maxBombas);
}

void ParkDrone(const Unit& me, const Drone& drone, double instance) {
    me[drone.copySlot] = 0;
    Global(drone.flag) = 0;
    // The life is refilled now, so the drone is ready for its next use. The wreck must be created
    // before x changes, and deactivating comes last, after all writes to the instance.
    SetSlotOf(instance, slot::vida, kDroneStrength);
    instance_create_direct(static_cast<float>(XOf(instance)), static_cast<float>(YOf(instance)),
                           object::TeslaDroneDead);
    SetVarOf(instance, var::x, kParkedX);
    Deactivate(me, instance);
}

}  // namespace

namespace fwl::craft {

void FireWeapons(const Unit& me) {
    // Cleared before the fire test, so a ray target lasts only for the step of its discharge and
    // none is left over when fire stops.
    me[slot::objetivoX] = -1;
    if (!FireHeld(me)) return;
    me[slot::disparando] = 1;
    DischargeTeslaRay(me);
    LaunchRockets(me);
    HumDrones(me);
    for (const Drone& drone : kDrones) {
        if (Global(drone.flag) == 1) FireDroneBeam(me, drone);
    }
    FireMainGun(me);
}

// Holding the bomb button starts a bomb cycle and drops a mine every fifth step while mines last.
void DropMinesAndBombs(const Unit& me) {
    if (KeyHeld(me, Global(global::teclaBomba1)) || me[slot::pulsabombas] == 1) {
        // A one-time request: it counts as a single step of holding the button and is used up
        // here.
        me[slot::pulsabombas] = 0;
        // A running cycle is not restarted by holding on; the cycle also finishes by itself once
        // the button is released.
        if (me[slot::bombeando] == 0) me[slot::bombeando] = 1;
        if (Global(global::minas1) > 0) {
            me[slot::contaMinas] += 1;
            if (me[slot::contaMinas] > kMineDelay) DropMine(me);
        }
    }
    if (me[slot::bombeando] == 1) {
        me[slot::contAnimBomb] += 1;
        // Tested for equality, so each cycle releases exactly one bomb, on its 30th step. The
        // cycle ends on the 76th, and a button still held starts the next one a step later,
        // putting bombs 76 steps apart.
        if (me[slot::contAnimBomb] == kBombRelease) ReleaseBomb(me);
        if (me[slot::contAnimBomb] > kBombCycle) {
            me[slot::bombeando] = 0;
            me[slot::contAnimBomb] = 0;
        }
    }
}

void HoldVortex(const Unit& me) {
    if (Global(global::vortex1) != 1) return;
    const double vortex = me[slot::teslaVortex];
    SetVarOf(vortex, var::x, PartX(me, kPartRayMuzzle));
    SetVarOf(vortex, var::y, PartY(me, kPartRayMuzzle));
    // Below 1 rather than at 0, so a leftover fraction of life also counts as spent. The strength
    // is restored before the vortex is parked, ready for the next one.
    if (SlotOf(vortex, slot::vida) < 1) {
        me[slot::vortex] = 0;
        Global(global::vortex1) = 0;
        SetSlotOf(vortex, slot::vida, kVortexStrength);
        SetVarOf(vortex, var::x, kParkedX);
        Deactivate(me, vortex);
    }
}

// The drones circle the craft, opposite each other; a spent drone leaves a wreck and is parked.
void OrbitDrones(const Unit& me) {
    // Turns on every call, even with no drone out; 4 degrees a step makes a full circle in 90
    // steps. With spin at -4 the drones stand at -4 and 176 degrees.
    me[slot::spin] -= kOrbitStep;
    for (const Drone& drone : kDrones) {
        if (Global(drone.flag) != 1) continue;
        const double instance = me[drone.instanceSlot];
        const auto angle = static_cast<float>(me[slot::spin].Real() + drone.orbitOffset);
        SetVarOf(instance, var::x, me.Get(var::x).Real() + lengthdir_x_direct(kOrbitRadius, angle));
        SetVarOf(instance, var::y, me.Get(var::y).Real() + lengthdir_y_direct(kOrbitRadius, angle));
        // Checked after the move, so the wreck appears at this step's place on the orbit. Parking
        // clears the flag, and later steps skip the drone.
        if (SlotOf(instance, slot::vida) < 1) ParkDrone(me, drone, instance);
    }
}

}  // namespace fwl::craft
