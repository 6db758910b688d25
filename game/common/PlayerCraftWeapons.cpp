// The weapons both crafts fire alike, by the player's levels: the tesla ray on
// the nearest target, the rockets, the drones' rays, the main gun with its
// super and triple shots, the air mines and bombs, the vortex shield and the
// drones' orbit. Shots and bombs come from the craft's rings.
#include "common/PlayerCraft.h"

#include "code/MathFunctions.h"
#include "code/RandomFunctions.h"
#include "world/InstanceFunctions.h"

namespace fwl::craft {

namespace {

// contaRayo runs from 0 to 30 and goes back to 0 on reaching 31, so a discharge can come at most
// once in 31 calls.
constexpr double kRayCycle = 30;
constexpr double kRayDamage = 4;
constexpr double kRocketDelay = 100;
// How far past the view's right edge a ray without a hit reaches. Keep it equal to kRayPastView in
// the drawing, which tells hits from misses by it.
constexpr double kRayOvershoot = 100;
constexpr double kRayScanStep = 25;
constexpr double kRayBurn = 0.1;
constexpr double kShotSpeed = 35;
constexpr double kGunCooldown = 4;
constexpr double kShotCost = 0.5;
// The side shots fly 40 degrees off the aim, while their sprites are turned by 45.
constexpr double kSpreadDirection = 40;
constexpr double kSpreadAngle = 45;
constexpr double kMineDelay = 4;
constexpr double kBombRelease = 30;
// The count has to pass 75, so a drop lasts 76 steps, with the bomb leaving on the way at
// kBombRelease.
constexpr double kBombCycle = 75;
constexpr double kBombSpeed = 8;
constexpr double kDroneStrength = 300;
constexpr double kOrbitRadius = 100;
constexpr double kOrbitStep = 4;
constexpr double kParkedX = -1000;

// These are the kinds LevelOf accepts, not positions in the levels array; HoldingOfKind does the
// mapping.
constexpr int kSuperShot = 1, kTripleShot = 2, kMines = 3, kVortex = 4, kRockets = 5, kSuperBombs = 6, kTeslaRay = 7;

// A drone: its flag's place among the levels, the craft's id and copy slots, its ray's end, its orbit offset.
struct Drone {
    int flagIndex;
    int32_t instanceSlot;
    int32_t copySlot;
    int32_t rayEndSlot;
    double orbitOffset;
};
// Places 7 and 8 are the same ones FirstDroneFlag and SecondDroneFlag read. The 180 puts the
// second drone across from the first.
constexpr Drone kDrones[] = {
    {7, slot::drone1, slot::teslaDrone1, slot::objetivoDrone1, 0},
    {8, slot::drone2, slot::teslaDrone2, slot::objetivoDrone2, 180},
};

double XOf(double instance) { return VarOf(instance, var::x); }
double YOf(double instance) { return VarOf(instance, var::y); }
bool ObjectExists(const Unit& me, int32_t object) { return instance_exists_direct(me.self, me.other, object); }
void Activate(const Unit& me, double instance) { me.Call(fn::instance_activate_object, instance); }
void Deactivate(const Unit& me, double instance) { me.Call(fn::instance_deactivate_object, instance); }
double CreateAt(double x, double y, int32_t object) {
    return instance_create_direct(static_cast<float>(x), static_cast<float>(y), object);
}
// Returns the global's cell itself, so `-=` and `=` on the result change the player's level.
Cell Level(const Player& player, int kind) { return Global(LevelOf(player, kind)); }

// Scans right from the drone in steps of 25 and burns the first enemy met.
void FireDroneRay(const Unit& me, const Drone& drone, double owner) {
    const double instance = me[drone.instanceSlot];
    // Set first as the result for a miss; a hit below replaces it. DrawDroneRay later draws as far
    // as this value.
    me[drone.rayEndSlot] = ViewX(me) + ViewW(me) + kRayOvershoot;
    if (ObjectExists(me, object::Enemigo)) {
        // With the drone at 100 and the view's right edge at 800, the probes fall at 100, 125 and
        // so on up to 775. A hit at 350 stores 350 as the ray's end.
        for (double px = XOf(instance); RealLess(px, ViewX(me) + ViewW(me)); px += kRayScanStep) {
            const double enemy = me.Call(fn::collision_point, px, YOf(instance), object::Enemigo, false, true);
            if (enemy != kNoone) {
                me[drone.rayEndSlot] = px;
                // Taken on each call that hits, so holding the ray on an enemy is what adds up the
                // damage.
                Hurt(enemy, kRayBurn);
                break;
            }
        }
    }
    BurstFront(me, owner, XOf(instance), YOf(instance), slot::plasmaDrone, 1);
}

void FireShot(const Unit& me, const Player& player, double x, double y, double direction, double angle) {
    const double shot = me[slot::disparos].At(me[slot::contaTabDis].Int());
    // Pooled shots wait deactivated, so the shot is woken before its variables are written.
    Activate(me, shot);
    SetVarOf(shot, var::x, x);
    SetVarOf(shot, var::y, y);
    SetVarOf(shot, var::speed, kShotSpeed);
    SetVarOf(shot, var::direction, direction);
    SetVarOf(shot, var::image_angle, angle);
    // FireMainGun has already charged this burst, so the flag reflects what is left: a super level
    // of 0.5 drops to 0 and that shot is a plain one.
    SetSlotOf(shot, slot::super, Level(player, kSuperShot) > 0 ? 1 : 0);
    SetSlotOf(shot, slot::vida, 1);
    // The next shot takes the next entry, so a side shot never overwrites the centre shot of its
    // own burst unless the ring is shorter than the burst.
    AdvancePoolIndex(me, slot::contaTabDis, slot::maxDisparos);
}

// The gun's sound by the levels after the burst, not restarted while it plays.
void PlayGunSound(const Unit& me, const Player& player) {
    const bool triple = Level(player, kTripleShot) > 0;
    int32_t sound = triple ? sound::platgun3_SFX : sound::platgun_SFX;
    // Four cases: neither level gives platgun, super alone platgun2, triple alone platgun3, and
    // both platgun4.
    if (Level(player, kSuperShot) > 0) sound = triple ? sound::platgun4_SFX : sound::platgun2_SFX;
    if (!(me.Call(fn::audio_is_playing, sound) > 0.5)) PlayEffect(me, sound);
}

void DropMine(const Unit& me, const Player& player, double x, double y) {
    PlayEffect(me, sound::whoop1_SFX);
    Level(player, kMines) -= 1;
    const double mine = CreateAt(x, y, object::AirMine);
    SetVarOf(mine, var::direction, random_direct(360));
    SetVarOf(mine, var::vspeed, random_range_direct(-3, 3));
    SetVarOf(mine, var::hspeed, random_range_direct(3, 8));
    // Starts the wait again, so the next mine needs five more counted steps.
    me[slot::contaMinas] = 0;
}

void ReleaseBomb(const Unit& me, const Player& player, double x, double y) {
    PlayEffect(me, sound::bombaway_SFX);
    // Charged before tipo is chosen below, which therefore depends on the stock left: from 2 the
    // level drops to 1 and tipo is 2, from 1 it drops to 0 and tipo is 1.
    Level(player, kSuperBombs) -= 1;
    const double bomb = me[slot::bombas].At(me[slot::contaTabBom].Int());
    Activate(me, bomb);
    SetVarOf(bomb, var::x, x);
    SetVarOf(bomb, var::y, y);
    SetVarOf(bomb, var::hspeed, kBombSpeed);
    SetSlotOf(bomb, slot::vida, 1);
    SetSlotOf(bomb, slot::tipo, Level(player, kSuperBombs) > 0 ? 2 : 1);
    AdvancePoolIndex(me, slot::contaTabBom, slot::maxBombas);
}

// A spent drone leaves a wreck and waits parked, ready for the next pickup.
void ParkDrone(const Unit& me, const Player& player, const Drone& drone, double instance) {
    // The craft's copy and the player's global flag are cleared together, so that both agree the
    // drone is gone.
    me[drone.copySlot] = 0;
    Global(player.levels[drone.flagIndex]) = 0;
    SetSlotOf(instance, slot::vida, kDroneStrength);
    // The wreck takes the drone's position, so it must be created before the drone is moved to
    // kParkedX.
    CreateAt(XOf(instance), YOf(instance), object::TeslaDroneDead);
    SetVarOf(instance, var::x, kParkedX);
    // Last, after strength and position are written, so that the drone is still active for those
    // changes.
    Deactivate(me, instance);
}

}  // namespace

bool FireHeld(const Unit& me, const Player& player) {
    return KeyHeld(me, Global(player.fire)) || me[slot::disparando] == 1;
}

// The nearest target anywhere in the room is chosen; it takes the discharge only inside the view.
void DischargeTeslaRay(const Unit& me, const Player& player) {
    // Only step 0 of the cycle can discharge. A level gained in mid-cycle waits until the counter
    // comes round.
    if (me[slot::contaRayo] == 0 && Level(player, kTeslaRay) > 0 && ObjectExists(me, object::Objetivos)) {
        me[slot::rayoAlfa] = 1;
        const double target = me.Call(fn::instance_nearest, me.Get(var::x), me.Get(var::y), object::Objetivos);
        me[slot::objetivoX] = XOf(target);
        me[slot::objetivoY] = YOf(target);
        const double viewX = ViewX(me);
        const double viewY = ViewY(me);
        // All four edges are exclusive: a target exactly on the border counts as outside.
        const bool inView = RealGreater(me[slot::objetivoX], viewX) &&
                            RealLess(me[slot::objetivoX], viewX + ViewW(me)) &&
                            RealGreater(me[slot::objetivoY], viewY) && RealLess(me[slot::objetivoY], viewY + ViewH(me));
        if (inView) {
            PlayEffect(me, sound::teslaray_SFX);
            Level(player, kTeslaRay) -= 1;
            Hurt(target, kRayDamage);
        } else {
            // Undoes the values set above, so DrawTeslaLightning neither builds nor draws a bolt.
            // No level is spent, but the next try still waits for a whole cycle.
            me[slot::objetivoX] = -1;
            me[slot::rayoAlfa] = 0;
        }
    }
    // Counts on every call, discharge or not; otherwise the counter would stay at 0 and the ray
    // would have no pause.
    me[slot::contaRayo] += 1;
    if (me[slot::contaRayo] > kRayCycle) me[slot::contaRayo] = 0;
}

void LaunchRocket(const Unit& me, const Player& player, double x, double y) {
    // Without rockets the counter stands still and keeps its value, so the wait resumes where it
    // stopped when new ones come.
    if (!(Level(player, kRockets) > 0)) return;
    me[slot::contaCobete] += 1;
    // The count must pass 100, so the rocket leaves on the 101st counted step.
    if (!(me[slot::contaCobete] > kRocketDelay)) return;
    Level(player, kRockets) -= 1;
    CreateAt(x, y, object::Cobete);
    me[slot::contaCobete] = 0;
    PlayEffect(me, sound::rocket1_SFX);
}

void FireDroneRays(const Unit& me, const Player& player, double owner) {
    const bool anyDrone = Global(FirstDroneFlag(player)) == 1 || Global(SecondDroneFlag(player)) == 1;
    // Asked once for both drones, so a second drone does not start the sound again over the first.
    if (anyDrone && !(me.Call(fn::audio_is_playing, sound::drone_SFX) > 0.5)) PlayEffect(me, sound::drone_SFX);
    for (const Drone& drone : kDrones) {
        if (Global(player.levels[drone.flagIndex]) == 1) FireDroneRay(me, drone, owner);
    }
}

void FireMainGun(const Unit& me, const Player& player, double muzzleX, double muzzleY, double sideDx) {
    if (me[slot::contaDisparo] != 0) {
        // After a burst the counter goes 1, 2, 3, 4, 5; at 5 it is set to -1, and the increment at
        // the end makes it 0, so the next call fires.
        if (me[slot::contaDisparo] > kGunCooldown) me[slot::contaDisparo] = -1;
    } else {
        // Both levels pay before anything reads them. The charge does not look at the level first,
        // so the tests ask for more than 0 rather than for non-zero.
        Level(player, kSuperShot) -= kShotCost;
        Level(player, kTripleShot) -= kShotCost;
        // The wobble of up to one degree is drawn once per burst, so the three shots keep their
        // fixed spread.
        const double aim = me[slot::anguloDeg].Real() + random_range_direct(-1, 1);
        FireShot(me, player, muzzleX, muzzleY, aim, aim);
        PlayGunSound(me, player);
        if (Level(player, kTripleShot) > 0) {
            for (double side : {1.0, -1.0}) {
                // With an aim of 10 the side shots fly at 50 and -30, and their sprites stand at
                // 55 and -35.
                FireShot(me, player, muzzleX + sideDx, muzzleY, aim + side * kSpreadDirection,
                         aim + side * kSpreadAngle);
            }
        }
    }
    me[slot::contaDisparo] += 1;
}

// The bomb button starts a drop and lays a mine every fifth step while mines last;
// a drop runs to its end on its own, the bomb leaving on its 30th step.
void DropMinesAndBombs(const Unit& me, const Player& player, const DropPoints& points) {
    if (KeyHeld(me, Global(player.bomb)) || me[slot::pulsabombas] == 1) {
        // The gamepad's press is used up here and must be set again by ReadGamepad; a held key is
        // read afresh each time.
        me[slot::pulsabombas] = 0;
        // A press during a running drop does not restart it.
        if (me[slot::bombeando] == 0) me[slot::bombeando] = 1;
        if (Level(player, kMines) > 0) {
            me[slot::contaMinas] += 1;
            if (me[slot::contaMinas] > kMineDelay) DropMine(me, player, points.mineX, points.mineY);
        }
    }
    if (me[slot::bombeando] != 1) return;
    me[slot::contAnimBomb] += 1;
    // Tested for equality so that one drop releases a single bomb, although the count runs on to
    // 76.
    if (me[slot::contAnimBomb] == kBombRelease) {
        ReleaseBomb(me, player, points.bombX, points.bombY);
    } else if (me[slot::contAnimBomb] > kBombCycle) {
        me[slot::bombeando] = 0;
        me[slot::contAnimBomb] = 0;
    }
}

void HoldVortex(const Unit& me, const Player& player, double x, double y) {
    // The level works as a flag here: exactly 1 means the shield is held.
    if (Level(player, kVortex) != 1) return;
    const double vortex = me[slot::teslaVortex];
    SetVarOf(vortex, var::x, x);
    SetVarOf(vortex, var::y, y);
    if (SlotOf(vortex, slot::vida) < 1) {
        me[slot::vortex] = 0;
        Level(player, kVortex) = 0;
        // The strength is refilled before ParkVortex deactivates the instance, so the next shield
        // starts full.
        SetSlotOf(vortex, slot::vida, kVortexStrength);
        ParkVortex(me, kParkedX);
    }
}

// The drones circle the craft, opposite each other, a full turn in 90 steps.
void OrbitDrones(const Unit& me, const Player& player) {
    me[slot::spin] -= kOrbitStep;
    for (const Drone& drone : kDrones) {
        if (Global(player.levels[drone.flagIndex]) != 1) continue;
        const double instance = me[drone.instanceSlot];
        // With spin at -90 the first drone hangs 100 below the craft, and the second, at 90, sits
        // 100 above it.
        const auto angle = static_cast<float>(me[slot::spin].Real() + drone.orbitOffset);
        SetVarOf(instance, var::x, me.Get(var::x).Real() + lengthdir_x_direct(kOrbitRadius, angle));
        SetVarOf(instance, var::y, me.Get(var::y).Real() + lengthdir_y_direct(kOrbitRadius, angle));
        // Checked after the move, so the wreck appears at the drone's current place on the orbit.
        if (SlotOf(instance, slot::vida) < 1) ParkDrone(me, player, drone, instance);
    }
}

}  // namespace fwl::craft
