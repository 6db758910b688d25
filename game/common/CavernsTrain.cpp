/*
 * Runs a locomotive and four cars as one body, with `me` as the locomotive throughout. MakeCars
 * stores the cars' ids in the slots named by kCars; the later passes walk that table and look each
 * id up afresh, so a car that is gone is simply skipped. The cars take their x and wheel angle
 * from the locomotive but keep their own height and vertical speed. StartCounters has to run
 * before the step and draw functions, which add to its slots. The slot `tile` is shared by every
 * floor probe and holds only the latest answer.
 */
#include "common/CavernsTrain.h"

#include <array>

#include "common/MountedGuns.h"
#include "world/InstanceFunctions.h"
#include "world/InstanceLifecycle.h"
#include "world/LiveInstance.h"

namespace fwl::train {

namespace {

// A car of the train: the slot holding its id, its object and how far behind
// the locomotive's origin it runs.
struct Car {
    int32_t slot;
    int32_t object;
    double behind;
};
// The order matters: kLooks is matched to it by index, and DropMine takes entry 0 as the cargo
// car. With the locomotive at x 1000 the cars stand at 900, 840, 780 and 705.
constexpr std::array<Car, 4> kCars{{
    {slot::vagon1, object::Carga, 100},
    {slot::vagon2, object::Vagon, 160},
    {slot::vagon3, object::Vagon, 220},
    {slot::vagon4, object::Cola, 295},
}};

// Below the origin, the point that must find the floor.
constexpr double kProbeBelow = 65;
constexpr double kProbeAhead = 25;  // the locomotive's own probe
constexpr double kFall = 0.4;
constexpr double kHop = -3;

constexpr double kChimneyX = -100, kChimneyY = -70;
constexpr double kDustSpread = 50, kDustBelow = 60, kDustDepth = 20;

constexpr double kParkedX = -10000;
constexpr double kMineWaitLow = 50, kMineWaitHigh = 150;

constexpr double kWheelNotch = 10;
// The angle runs 0, 10, 20, 30, 40; the next notch gives 50, which is past 45, and becomes 0
// again.
constexpr double kWheelLast = 45;  // a notch past this starts the turn over
constexpr double kBigWheels = 1.4;
constexpr std::array<double, 3> kWheelThickness{0, 2, 4};
constexpr double kBeamLow = 0.2, kBeamHigh = 0.6;

// The sprites of a car around its origin.
struct CarLook {
    int32_t body;
    bool coupling;  // the bar ahead of it, toward the car in front
    // Horizontal offsets from the car's origin; the heights are the same for every car.
    double rearWheelX, frontWheelX, plateX;
    bool tailLight;
};
constexpr double kCouplingX = -70, kCouplingY = -20;
constexpr double kWheelY = 35;
constexpr double kPlateY = -20;
constexpr double kTailLightX = -10, kTailLightY = 20;
constexpr CarLook kCargoLook{sprite::carga_SPR, true, -40, 20, -4, false};
constexpr CarLook kWagonLook{sprite::vagon1_SPR, true, -40, 20, -4, false};
constexpr CarLook kTailLook{sprite::cola_SPR, false, -25, 35, 11, true};
// One look for each entry of kCars, in the same order; both wagons share one.
constexpr std::array<const CarLook*, 4> kLooks{&kCargoLook, &kWagonLook, &kWagonLook, &kTailLook};

// The car's instance while it exists (deactivated or not).
CLiveInstance* CarOf(const Unit& me, const Car& car) {
    const Cell held = me[car.slot];
    if (!held.IsNumber()) return nullptr;
    const double id = held.Real();
    // Written as a negated range so that NaN is refused too, and so that the cast to int32_t below
    // always fits.
    if (!(id >= kFirstInstanceId && id < 2147483647.0)) return nullptr;
    CLiveInstance* instance = Instance_FindById(static_cast<int32_t>(id));
    // An instance already marked counts as gone, so nothing moves it, draws it or takes damage
    // from it.
    return instance != nullptr && instance->marked == 0 ? instance : nullptr;
}

// Dust thrown up under a body of the train.
void WheelDust(const Unit& me, double x, double y) {
    // The dust appears up to 50 pixels to either side and 60 to 80 below the body's origin.
    const double px = x + enemy::RandomRange(me, -kDustSpread, kDustSpread);
    const double py = y + kDustBelow + enemy::Random(me, kDustDepth);
    mount::BurstIn(me, slot::ParticulasSobre, px, py, mount::CraftType(slot::humoTrail), 1);
}

// The floor rule: pushed up while the probe is in a tile, falling otherwise.
// The probe's answer is kept in `tile`.
double NextVerticalSpeed(const Unit& me, double probeX, double probeY, double vspeed) {
    me[slot::tile] = me.Call(fn::tile_layer_find, kFloorDepth, probeX, probeY);
    // -1 means no tile was found. A hop sets the speed to -3 whatever it was, and each call in the
    // air adds 0.4, so the body starts down again on the eighth call, at 0.2.
    return me[slot::tile] == -1 ? vspeed + kFall : kHop;
}

// A car's life serves as a damage counter: only a value below zero counts. A car at -3 takes a
// locomotive from 100 to 97 and goes back to 0, without which the same hit would be charged again
// every step.
void TakeCarDamage(const Unit& me, double car) {
    const Value damage = SlotOf(car, slot::vida);
    if (!(damage < 0)) return;
    me[slot::vida] += damage;
    SetSlotOf(car, slot::vida, 0);
    me[slot::tocado] = 1;
}

// The frame number -1 stands for the drawing instance's current frame; one scale serves both axes.
void Draw(const Unit& me, int32_t sprite, double x, double y, double scale, double angle, double colour,
          const Value& alpha) {
    me.CallNamed("draw_sprite_ext", sprite, -1, x, y, scale, scale, angle, colour, alpha);
}

void DrawWheel(const Unit& me, int32_t sprite, double x, double y, double scale, double colour) {
    // Angles grow counterclockwise, so the minus sign makes the wheels roll to the right.
    const double angle = -me[slot::rotawheel].Real();
    // Three copies, 0, 2 and 4 pixels along, give the wheel its thickness.
    for (double thickness : kWheelThickness) Draw(me, sprite, x + thickness, y, scale, angle, colour, 1);
}

// A light beam added onto what lies behind it, at a new random strength.
void DrawBeam(const Unit& me, int32_t sprite, double x, double y, double xscale, double colour) {
    me.CallNamed("draw_set_blend_mode", bm_add);
    const Value alpha = enemy::RandomRange(me, kBeamLow, kBeamHigh);
    me.CallNamed("draw_sprite_ext", sprite, -1, x, y, xscale, 1, 0, colour, alpha);
    // The blend mode stays set for whatever is drawn next, so it must go back to normal here.
    me.CallNamed("draw_set_blend_mode", bm_normal);
}

// Later sprites cover earlier ones: one wheel lies behind the body, the other in front of it, and
// the plate goes over the beam.
void DrawLocomotive(const Unit& me, double colour) {
    const double x = me.Get(var::x);
    const double y = me.Get(var::y);
    DrawWheel(me, sprite::rueda2_SPR, x - 60, y + 30, kBigWheels, colour);
    Draw(me, sprite::cabeza_SPR, x, y, 1, 0, colour, 1);
    DrawWheel(me, sprite::rueda_SPR, x - 10, y + 30, kBigWheels, colour);
    DrawBeam(me, sprite::luz2mole_SPR, x, y, 2, colour);
    Draw(me, sprite::chapa2_SPR, x - 49, y - 17, 1, 0, colour, 1);
}

// The position comes from the car, but the wheel angle comes from the locomotive's slot, so all
// wheels turn together.
void DrawCar(const Unit& me, const CarLook& look, const CLiveInstance& car, double colour) {
    const double x = car.x;
    const double y = car.y;
    if (look.coupling) Draw(me, sprite::vagon0_SPR, x + kCouplingX, y + kCouplingY, 1, 0, colour, 1);
    DrawWheel(me, sprite::rueda2_SPR, x + look.rearWheelX, y + kWheelY, 1, colour);
    Draw(me, look.body, x, y, 1, 0, colour, 1);
    DrawWheel(me, sprite::rueda_SPR, x + look.frontWheelX, y + kWheelY, 1, colour);
    Draw(me, sprite::chapa_SPR, x + look.plateX, y + kPlateY, 1, 0, colour, 1);
    if (look.tailLight) DrawBeam(me, sprite::luz1mole_SPR, x + kTailLightX, y + kTailLightY, 1, colour);
}

}  // namespace

// Meant to run once for a train: a second call would overwrite the ids, and the first four cars
// would no longer be pulled.
void MakeCars(const Unit& me) {
    const double x = me.Get(var::x);
    const double y = me.Get(var::y);
    for (const Car& car : kCars) me[car.slot] = enemy::Spawn(x, y, car.object);
}

void StartCounters(const Unit& me) {
    me[slot::contaDisparo] = 0;
    // With a wait of 0, the first DropMine call on a living train already fires, as the counter is
    // then 1.
    me[slot::objetivo] = 0;
    me[slot::iniciado] = 0;
    me[slot::rotawheel] = 0;
    me[slot::tile] = -1;
}

void ShiftOnFirstStep(const Unit& me) {
    if (me[slot::iniciado] != 0) return;
    me[slot::iniciado] = 1;
    // Only the locomotive is shifted; the cars follow at the next PullCars, which works out their
    // x from it.
    me.Set(var::x, me.Get(var::x).Real() + kFirstStepShift);
}

void Smoke(const Unit& me) {
    const double x = me.Get(var::x);
    const double y = me.Get(var::y);
    mount::BurstIn(me, slot::ParticulasBajo, x + kChimneyX, y + kChimneyY, mount::CraftType(slot::humaco), 1);
    WheelDust(me, x, y);
    for (const Car& car : kCars) {
        if (const CLiveInstance* instance = CarOf(me, car)) WheelDust(me, instance->x, instance->y);
    }
}

void PullCars(const Unit& me) {
    if (me.self->marked != 0) return;  // a train that has left pulls nothing any more
    const double x = me.Get(var::x);
    for (const Car& car : kCars) {
        CLiveInstance* instance = CarOf(me, car);
        if (instance == nullptr) continue;
        const double id = instance->id;
        // The x is set before the probe, which reads it back and so tests the floor under the
        // car's new place. Unlike the locomotive's, this probe looks straight down.
        SetVarOf(id, var::x, x - car.behind);
        const double vspeed = NextVerticalSpeed(me, VarOf(id, var::x), VarOf(id, var::y).Real() + kProbeBelow,
                                                VarOf(id, var::vspeed));
        SetVarOf(id, var::vspeed, vspeed);
        TakeCarDamage(me, id);
    }
}

bool DropMine(const Unit& me) {
    me[slot::contaDisparo] += 1;
    // The counter must exceed the wait: with a wait of 80 the mine falls on the 81st call. A train
    // without life keeps counting but drops nothing.
    if (!(me[slot::contaDisparo] > me[slot::objetivo].Real()) || !(me[slot::vida] > 0)) return false;
    me[slot::contaDisparo] = 0;
    if (const CLiveInstance* cargo = CarOf(me, kCars[0])) enemy::Spawn(cargo->x, cargo->y, object::Mina1);
    me[slot::objetivo] = enemy::RandomRange(me, kMineWaitLow, kMineWaitHigh);
    return true;
}

void ParkCars(const Unit& me) {
    for (const Car& car : kCars) {
        CLiveInstance* instance = CarOf(me, car);
        if (instance == nullptr) continue;
        const double id = instance->id;
        // The ids stay in the slots after parking; PullCars returns early for a marked locomotive
        // and so leaves the parked cars alone.
        SetVarOf(id, var::x, kParkedX);
        me.Call(fn::instance_deactivate_object, id);
    }
}

void RideFloor(const Unit& me) {
    const double x = me.Get(var::x);
    const double y = me.Get(var::y);
    // Probing 25 pixels ahead lets the locomotive hop before its origin reaches a rise. This
    // overwrites `tile`, so after PullCars the slot changes from the last car's answer to the
    // locomotive's.
    me.Set(var::vspeed, NextVerticalSpeed(me, x + kProbeAhead, y + kProbeBelow, me.Get(var::vspeed)));
}

void DrawTrain(const Unit& me) {
    // Fetched once for the whole draw, so the locomotive and all cars show the same tint.
    const double colour = enemy::TakeHitTint(me);
    me[slot::rotawheel] += kWheelNotch;
    if (me[slot::rotawheel] > kWheelLast) me[slot::rotawheel] = 0;
    DrawLocomotive(me, colour);
    for (size_t i = 0; i < kCars.size(); ++i) {
        if (const CLiveInstance* car = CarOf(me, kCars[i])) DrawCar(me, *kLooks[i], *car, colour);
    }
}

}  // namespace fwl::train
