// DeduRodi: player 2's craft. Its Create event fills the pools of shots and
// bombs, makes its vortex and drones and the icons of the weapons player 2
// brings into the level; in a one-player game alarm 0 removes it before its
// first step. The Step event drifts with the scroll, takes input, fires,
// smokes when damaged, dies, and follows player 1's parallax.
#include "DeduRodi.h"

#include "VoreVevazo.h"
#include "code/MathFunctions.h"
#include "code/RandomFunctions.h"
#include "world/InstanceFunctions.h"

#include <algorithm>

using namespace fwl;
using namespace fwl::craft;
using namespace fwl::player2;

namespace {

constexpr double kParked = -10000;
constexpr double kVortexParked = -5000;
constexpr double kDroneParked = -1000;
// Last index of the ring, not its size: FillRing counts down to 0 inclusive, so 29 makes 30 shots,
// and 5 below makes 6 bombs.
constexpr double kLastShot = 29;
constexpr double kLastBomb = 5;

constexpr double kPush = 0.5;
constexpr double kTopSpeed = 8;
// LimitSpeed takes this off after capping, so the pushes have to exceed it for the craft to gain
// speed: a key held from rest adds 0.5 - 0.2 = 0.3 per step.
constexpr double kFriction = 0.2;
constexpr double kStickReachFactor = 5;
constexpr double kFloor = 605;
constexpr double kRockReach = 44;
constexpr double kRockPush = 4;
constexpr double kRockDamage = 2;
constexpr double kRockTint = 10;
constexpr double kHeavySmoke = -50;
constexpr double kLightSmoke = -10;
// Must stay above kWreck. RunDeath sets vida to -150, which is below -145, so its one-time losses
// are not repeated on the next step.
constexpr double kLossHandled = -145;
constexpr double kWreck = -150;
constexpr double kWreckDrift = -4;
constexpr double kWreckDriftStep = 0.25;

// Icon kinds of the second HUD row, by the global that holds the weapon and
// whether holding means above 0 or exactly 1.
struct WeaponIcon {
    double kind;
    int32_t global;
    bool flag;
};
// With flag false a level of 2 still gives a single icon; with flag true only a value of exactly 1
// gives one.
constexpr WeaponIcon kWeaponIcons[] = {
    {9, global::superDisparo2, false}, {10, global::triShoot2, false}, {11, global::minas2, false},
    {12, global::vortex2, true},       {13, global::cobete2, false},   {14, global::sbombas2, false},
    {15, global::teslaRay2, false},
};
constexpr double kDroneIcon = 16;

// RunDeath zeroes these levels. A new weapon for player 2 has to be added here to be lost on
// death, and separately to kWeaponIcons to get an icon.
constexpr int32_t kWeaponLevels[] = {
    global::superDisparo2, global::triShoot2, global::minas2,       global::vortex2,      global::cobete2,
    global::sbombas2,      global::teslaRay2, global::teslaDrone12, global::teslaDrone22,
};

double CreateAt(double x, double y, int32_t object) {
    return instance_create_direct(static_cast<float>(x), static_cast<float>(y), object);
}

// A deactivated instance runs no events and is not drawn, so the caller must keep its id to be
// able to wake it later.
void Deactivate(const Unit& me, double instance) { me.Call(fn::instance_deactivate_object, instance); }

void FillRing(const Unit& me, int32_t tableSlot, int32_t lastSlot, double last, int32_t object) {
    me[lastSlot] = last;
    // Counts down, so the highest cell is written first and the instance in it is the first one
    // created.
    for (int32_t i = static_cast<int32_t>(last); i >= 0; --i) {
        const double instance = CreateAt(kParked, kParked, object);
        me[tableSlot].Element(i) = instance;
        Deactivate(me, instance);
    }
}

void CreateWeaponIcon(double kind) {
    const double icon = CreateAt(10000, 30, object::PowerUps);
    SetSlotOf(icon, slot::tipo, kind);
    SetVarOf(icon, var::mask_index, sprite::explo_SPR);
    SetSlotOf(icon, slot::inicial, -4);
}

void CreateWeaponIcons() {
    for (const WeaponIcon& icon : kWeaponIcons) {
        const Cell held = Global(icon.global);
        if (icon.flag ? held == 1 : held > 0) CreateWeaponIcon(icon.kind);
    }
    // Either drone, or both together, gives one shared icon.
    if (Global(global::teslaDrone12) == 1 || Global(global::teslaDrone22) == 1) CreateWeaponIcon(kDroneIcon);
}

bool PadHeld(const Unit& me, double button) {
    return me.Call(fn::gamepad_button_check, Global(global::port_num2), button) > 0.5;
}

void Push(const Unit& me, double direction, double amount) { me.Call(fn::motion_add, direction, amount); }

// The two directions exclude each other and the first wins: with left and right both held on the
// keyboard, the craft is pushed left only. Returns whether a push was made, which ReadPad uses to
// rule out the stick.
bool PushEither(const Unit& me, bool first, double firstDirection, bool second, double secondDirection) {
    if (first) Push(me, firstDirection, kPush);
    else if (second) Push(me, secondDirection, kPush);
    return first || second;
}

// Vertical and horizontal buttons are handled apart, so a diagonal gets two pushes of 0.5. The
// stick counts only when joystick2 is above 1 and neither pair pushed, so the two inputs never add
// up in one step.
void ReadPad(const Unit& me) {
    me[slot::analog] = 0;
    if (PushEither(me, PadHeld(me, gp_padu), 90, PadHeld(me, gp_padd), 270)) me[slot::analog] = 1;
    if (PushEither(me, PadHeld(me, gp_padr), 0, PadHeld(me, gp_padl), 180)) me[slot::analog] = 1;
    if (Global(global::joystick2) > 1 && me[slot::analog] == 0) {
        const Value port = Global(global::port_num2);
        const double v = me.Call(fn::gamepad_axis_value, port, gp_axislv);
        const double h = me.Call(fn::gamepad_axis_value, port, gp_axislh);
        // Room y grows downwards while angles run counter-clockwise, and point_direction allows
        // for that: a stick pushed up (h 0, v -1) gives 90, the same direction as the up button.
        me[slot::dirJoy] = point_direction_direct(0, 0, static_cast<float>(h), static_cast<float>(v));
        // The push grows with the tilt: h 0.6 and v 0.8 give a distance of 1, twice the push of a
        // direction button.
        me[slot::distJoy] =
            std::min(me[slot::distJoyMax].Real() * kStickReachFactor, me.Call(fn::point_distance, 0, 0, h, v).Real());
        Push(me, me[slot::dirJoy], me[slot::distJoy]);
    }
    // These lines only raise the flags; releasing a button does not lower them here.
    if (PadHeld(me, gp_face1) || PadHeld(me, gp_face3)) me[slot::disparando] = 1;
    if (PadHeld(me, gp_face2) || PadHeld(me, gp_face4)) me[slot::pulsabombas] = 1;
}

void ReadSteering(const Unit& me) {
    if (Global(global::joystick2) > 0) {
        ReadPad(me);
        return;
    }
    PushEither(me, KeyHeld(me, Global(global::teclaIzquierda2)), 180, KeyHeld(me, Global(global::teclaDerecha2)), 0);
    PushEither(me, KeyHeld(me, Global(global::teclaArriba2)), 90, KeyHeld(me, Global(global::teclaAbajo2)), 270);
}

void LimitSpeed(const Unit& me) {
    if (me.Get(var::speed) > kTopSpeed) me.Set(var::speed, kTopSpeed);
    const double speed = me.Get(var::speed);
    if (RealGreater(speed, 0)) me.Set(var::speed, std::max(0.0, speed - kFriction));
}

// Emits one particle of a type picked at random from player 1's type slots. Pass exactly ten slots
// or at least three: with a count other than ten only the first three are used, and more than ten
// would overrun the array.
void SmokeAround(const Unit& me, std::initializer_list<int32_t> typeSlots) {
    const double x = me.Get(var::x).Real() + random_range_direct(-30, 30);
    const double y = me.Get(var::y).Real() + random_range_direct(-40, 40);
    const double player1 = PlayerOne();
    double types[10] = {};
    int32_t count = 0;
    for (int32_t typeSlot : typeSlots) types[count++] = SlotOf(player1, typeSlot);
    double chosen = 0;
    if (count == 10) {
        chosen = ChooseOf({types[0], types[1], types[2], types[3], types[4], types[5], types[6], types[7], types[8],
                           types[9]});
    } else {
        chosen = ChooseOf({types[0], types[1], types[2]});
    }
    me.Call(fn::part_particles_create, SlotOf(player1, slot::ParticulasSobre), x, y, chosen, 1);
}

// Below -50 smoke appears on every step; from there up to just under -10, on about one step in
// five. Exactly -50 still counts as light smoke.
void SmokeWhenHurt(const Unit& me) {
    if (me[slot::vida] < kHeavySmoke) {
        SmokeAround(me, {slot::balazo, slot::humoTrail, slot::minaLed, slot::mecha, slot::roce, slot::chispa2,
                         slot::simpleHumo, slot::minaLed, slot::mecha, slot::chispa2});
    } else if (me[slot::vida] < kLightSmoke && RealGreater(random_direct(1), 0.8)) {
        SmokeAround(me, {slot::balazo, slot::humoTrail, slot::roce});
    }
}

// Moves only x and leaves y as it was. The move is made while the instance is still to be
// deactivated.
void ParkVortex(const Unit& me, double x) {
    const double vortex = me[slot::teslaVortex];
    SetVarOf(vortex, var::x, x);
    Deactivate(me, vortex);
}

// The first dying step loses every weapon; the wreck then drifts back under random explosions.
void RunDeath(const Unit& me) {
    if (me[slot::vida] > kLossHandled) {
        Global(global::muerte2P) = 1;
        for (int32_t level : kWeaponLevels) Global(level) = 0;
        me[slot::contaDis] = 0;
        me[slot::vortex] = 0;
        SetSlotOf(me[slot::teslaVortex], slot::vida, kVortexStrength);
        ParkVortex(me, kDroneParked);
    }
    // Set again on every dying step, so damage taken as a wreck does not pile up: 2 lost to rock
    // gives -152, and the next step restores -150.
    me[slot::vida] = kWreck;
    // LimitSpeed has already run in this step. At -4 friction gives -3.8, and -3.8 - 0.25 = -4.05
    // is held at -4, so the drift stays steady. Step still adds velocidad to x, so with the 6 set
    // in Create the wreck moves 2 to the right per step in the room.
    me.Set(var::hspeed, std::max(kWreckDrift, me.Get(var::hspeed).Real() - kWreckDriftStep));
    me.Set(var::vspeed, 0);
    // About one step in twenty, and only while the craft is to the right of ViewX, so no
    // explosions are made once it has drifted past that edge.
    if (RealGreater(random_direct(10), 9.5) && RealGreater(me.Get(var::x), ViewX(me))) {
        const double dy = random_range_direct(-50, 50);
        const double dx = random_range_direct(-50, 50);
        CreateAt(me.Get(var::x).Real() + dx, me.Get(var::y).Real() + dy, object::Explosion);
    }
    // The loop above has already cleared vortex2 on the first dying step, so this acts only if the
    // global is back at 1 afterwards.
    if (Global(global::vortex2) == 1) {
        Global(global::vortex2) = 0;
        ParkVortex(me, kVortexParked);
    }
}

// Cavern rock below pushes the craft up, rock above pushes it down; either way it hurts.
void TouchCavernRock(const Unit& me) {
    if (me[slot::fase] != "cavernas") return;
    const double x = me.Get(var::x), y = me.Get(var::y);
    // tile_layer_find returns -1 when there is no tile. Below is tested first, so in a gap with
    // rock on both sides the craft is pushed up.
    Value tile = me.Call(fn::tile_layer_find, kMainTiles, x, y + kRockReach);
    if (tile != -1) {
        me.Set(var::vspeed, -kRockPush);
    } else {
        tile = me.Call(fn::tile_layer_find, kMainTiles, x, y - kRockReach);
        if (tile != -1) me.Set(var::vspeed, kRockPush);
    }
    if (tile == -1) return;
    me[slot::tocado] = 1;
    me.Set(var::alarm, 3, kRockTint);
    // Charged on every step of contact, so ten steps against the rock cost 20.
    me[slot::vida] -= kRockDamage;
    const float direction = point_direction_direct(static_cast<float>(x), static_cast<float>(y),
                                                   static_cast<float>(me.Call(fn::tile_get_x, tile).Real()),
                                                   static_cast<float>(me.Call(fn::tile_get_y, tile).Real()));
    const double radians = degtorad_direct(direction);
    const double sparkX = x + 40 * cos_direct(radians) + random_range_direct(-6, 6);
    // The sine is subtracted because room y grows downwards: a tile straight above is at 90
    // degrees and puts the sparks about 40 above the craft.
    const double sparkY = y - 40 * me.Call(fn::sin, radians).Real() + random_range_direct(-6, 6);
    EmitFront(me, sparkX, sparkY, slot::chispa2, 4);
}

void FollowParallax(const Unit& me) {
    const double player1 = PlayerOne();
    // Must come before the slot read below, since player 1's craft may no longer exist.
    if (!Exists(me, player1)) return;
    if (SlotOf(player1, slot::vida) > kDeadAt) me.Run(fwl_Script_DesfaseY);
}

}  // namespace

namespace fwl::player2 {

double PlayerOne() { return Global(global::JugadorId); }

// Does nothing once player 1's craft is gone, because both the particle system and the type are
// read from its slots.
void EmitFront(const Unit& me, double x, double y, int32_t typeSlot, double count) {
    const double player1 = PlayerOne();
    if (!Exists(me, player1)) return;
    me.Call(fn::part_particles_create, SlotOf(player1, slot::ParticulasSobre), x, y, SlotOf(player1, typeSlot), count);
}

}  // namespace fwl::player2

void fwl_Object_DeduRodi_Create_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    for (int32_t origin : {slot::origenTeslaX, slot::origenTeslaY, slot::origenDisX, slot::origenDisY,
                           slot::origenRocketX, slot::origenRocketY}) {
        me[origin] = 0;
    }
    if (Global(global::jugadores) == 1) me.Set(var::alarm, 0, 1);
    const double player1 = PlayerOne();
    // Starts from player 1's height when that craft already exists, otherwise from this craft's
    // own, so the value depends on which of the two is created first.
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
    // The shift is relative to where the tiles are now, so running this event twice would move the
    // layer by 284.
    me.Call(fn::tile_layer_shift, kMainTiles, 0, 142);
    me[slot::nombre] = "DeduRodi";
    me[slot::vida] = kStartHealth;
    Global(global::Velocidad) = 6;
    // The craft keeps its own copy, and Step adds that copy to x; a later change to the global
    // does not reach it through this code.
    me[slot::velocidad] = Global(global::Velocidad);
    for (int32_t cleared : {slot::enllamas, slot::pulsabombas, slot::contaDis, slot::dirJoy, slot::distJoy}) {
        me[cleared] = 0;
    }
    me[slot::distJoyMax] = 75;
    me[slot::analog] = 0;
    me[slot::teslaVortex] = CreateAt(kVortexParked, kVortexParked, object::Vortex);
    Deactivate(me, me[slot::teslaVortex]);
    me[slot::spin] = 0;
    for (int32_t drone : {slot::drone1, slot::drone2}) {
        me[drone] = CreateAt(kDroneParked, kDroneParked, object::TeslaDrone);
        Deactivate(me, me[drone]);
    }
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
void fwl_Object_DeduRodi_Alarm_0(CLiveInstance* self, CLiveInstance* other) {
    instance_destroy_direct(self);
}

// Create sets this alarm to 1, so the global phase is copied a step after creation.
// TouchCavernRock tests the copy, so a phase change after that goes unnoticed unless the alarm is
// set again.
void fwl_Object_DeduRodi_Alarm_1(CLiveInstance* self, CLiveInstance* other) {
    Unit(self, other)[slot::fase] = Global(global::fase);
}

void fwl_Object_DeduRodi_Alarm_3(CLiveInstance* self, CLiveInstance* other) { Unit(self, other)[slot::tocado] = 0; }

void fwl_Object_DeduRodi_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    // The scroll is added to x directly and not to the speed, so the cap and friction in
    // LimitSpeed do not touch it. With velocidad 6 and a speed of 7.8 the craft gains 13.8 per
    // step flying right and loses 1.8 flying left.
    me.Set(var::x, me.Get(var::x).Real() + me[slot::velocidad].Real());
    if (IsAlive(me)) {
        SmokeWhenHurt(me);
        ReadSteering(me);
        player2::FireWeapons(me);
        player2::DropMinesAndBombs(me);
        player2::HoldVortex(me);
    }
    // Has to follow the steering, so that this step's pushes are capped too, and precede RunDeath,
    // which sets the wreck's final hspeed.
    LimitSpeed(me);
    // Asked again rather than remembered from above, so a change of health during the stages in
    // between counts in this same step.
    if (IsAlive(me)) me.Run(fwl_Script_MantenerEnPantalla);
    else RunDeath(me);
    // Runs for the wreck as well, after RunDeath has cleared the drone levels.
    player2::OrbitDrones(me);
    // Corrects the position only; vspeed is kept, so a craft still moving down is set back again
    // on the next step.
    if (me.Get(var::y) > kFloor) me.Set(var::y, kFloor);
    TouchCavernRock(me);
    EmitFront(me, me.Get(var::x).Real() - 45, me.Get(var::y).Real() + 29, slot::plasmaLily, 1);
    FollowParallax(me);
}
