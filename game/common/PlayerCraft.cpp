// The crafts' shared queries, steering, speed law and damage smoke.
#include "common/PlayerCraft.h"

#include "code/MathFunctions.h"
#include "code/RandomFunctions.h"
#include "world/InstanceFunctions.h"

#include <algorithm>

namespace fwl::craft {

namespace {

// A held direction adds 0.5 and ApplySpeedLaw takes kFriction (0.2) back, so one push from rest
// followed by one call leaves 0.3. The push must stay above the friction or the craft could not
// start moving.
constexpr double kPush = 0.5;
constexpr double kTopSpeed = 8;
constexpr double kFriction = 0.2;
constexpr double kStickReachFactor = 5;
constexpr double kHeavySmoke = -50;
constexpr double kLightSmoke = -10;

// Script calls hand back their truth value as a number, so more than 0.5 counts as held.
bool PadHeld(const Unit& me, const Player& player, double button) {
    return me.Call(fn::gamepad_button_check, Global(player.port), button) > 0.5;
}

void Push(const Unit& me, double direction, double amount) { me.Call(fn::motion_add, direction, amount); }

// One of two opposite pushes, the first winning; true when either was made.
bool PushEither(const Unit& me, bool first, double firstDirection, bool second, double secondDirection) {
    // With both sides held only the first is pushed: up and down together move the craft up.
    if (first) Push(me, firstDirection, kPush);
    else if (second) Push(me, secondDirection, kPush);
    return first || second;
}

// The caller must know that the owner exists, since the system and the types are read from it. A
// slot listed twice has twice the chance of being picked.
void EmitSmoke(const Unit& me, double owner, std::initializer_list<int32_t> typeSlots) {
    const double x = me.Get(var::x).Real() + random_range_direct(-30, 30);
    const double y = me.Get(var::y).Real() + random_range_direct(-40, 40);
    constexpr int32_t kMost = 10;
    Value made[kMost];
    CTaggedValue* argv[kMost];
    int32_t argc = 0;
    for (int32_t typeSlot : typeSlots) {
        // Entries past the tenth would be ignored; the heavy smoke list fills all ten places.
        if (argc == kMost) break;
        made[argc] = SlotOf(owner, typeSlot);
        // argv points into `made`, so the values must stay in place until choose_direct has
        // returned.
        argv[argc] = made[argc].Raw();
        ++argc;
    }
    Value type;
    choose_direct(type.Raw(), argc, argv);
    me.Call(fn::part_particles_create, SlotOf(owner, slot::ParticulasSobre), x, y, type, 1);
}

}  // namespace

// Life runs on below zero: a craft at 0 or at -89 still counts as alive, and at exactly -90 it
// does not.
bool IsAlive(const Unit& me) { return me[slot::vida] > kDeadAt; }

bool Exists(const Unit& me, double instance) {
    // The range is checked before the cast because casting a double outside int32 is undefined.
    // NaN fails both comparisons, so the negated test turns it away too.
    if (!(instance > -2147483648.0 && instance < 2147483647.0)) return false;
    return instance_exists_direct(me.self, me.other, static_cast<int32_t>(instance));
}

double ViewX(const Unit& me) { return me.Get(var::view_xview, 0); }
double ViewY(const Unit& me) { return me.Get(var::view_yview, 0); }
double ViewW(const Unit& me) { return me.Get(var::view_wview, 0); }
double ViewH(const Unit& me) { return me.Get(var::view_hview, 0); }

void PlayEffect(const Unit& me, int32_t sound) {
    const Value voice = me.Call(fn::audio_play_sound, sound, 10, false);
    // The gain is set on the voice just started, not on the sound, so other playbacks keep their
    // volume; the 0 makes it take effect at once.
    me.Call(fn::audio_sound_gain, voice, Global(global::volSonido), 0);
}

void EmitParticles(const Unit& me, int32_t systemSlot, double x, double y, const ValueView& type, double count) {
    me.Call(fn::part_particles_create, me[systemSlot], x, y, type, count);
}

void BurstFront(const Unit& me, double owner, double x, double y, int32_t typeSlot, double count) {
    // Both the system and the type are read from the owner's slots, so this test has to come
    // before the call.
    if (!Exists(me, owner)) return;
    me.Call(fn::part_particles_create, SlotOf(owner, slot::ParticulasSobre), x, y, SlotOf(owner, typeSlot), count);
}

double ChooseOf(std::initializer_list<double> values) {
    constexpr int32_t kMost = 16;
    Value made[kMost];
    CTaggedValue* argv[kMost];
    int32_t argc = 0;
    for (double value : values) {
        // Values past the sixteenth are ignored. Repeating a value in the list raises its chance.
        if (argc == kMost) break;
        made[argc] = Value(value);
        argv[argc] = made[argc].Raw();
        ++argc;
    }
    Value chosen;
    choose_direct(chosen.Raw(), argc, argv);
    return chosen.Real();
}

bool KeyHeld(const Unit& me, const ValueView& key) { return me.CallNamed("keyboard_check", key) > 0.5; }

void AdvancePoolIndex(const Unit& me, int32_t indexSlot, int32_t lastIndexSlot) {
    me[indexSlot] += 1;
    // The limit is the last valid index, not the size: with a last index of 9 the pool has ten
    // entries, and 9 goes to 10 and then back to 0.
    if (me[indexSlot] > me[lastIndexSlot].Real()) me[indexSlot] = 0;
}

void Hurt(double instance, double amount) {
    const Value life = SlotOf(instance, slot::vida);
    // There is no floor at 0, so life can go negative, which the crafts' health limits count on.
    // An instance whose life is not a number is left as it is.
    if (life.IsNumber()) SetSlotOf(instance, slot::vida, life.Real() - amount);
}

void ParkVortex(const Unit& me, double x) {
    const double vortex = me[slot::teslaVortex];
    SetVarOf(vortex, var::x, x);
    me.Call(fn::instance_deactivate_object, vortex);
}

void ClearLevels(const Player& player) {
    for (int32_t level : player.levels) Global(level) = 0;
}

void ReadGamepad(const Unit& me, const Player& player) {
    // analog records whether the d-pad pushed in this call. It is cleared first, because a 1 left
    // from an earlier call would keep the stick shut out.
    me[slot::analog] = 0;
    // The vertical and horizontal pairs are separate, so a diagonal makes two pushes of 0.5,
    // together about 0.71 long.
    if (PushEither(me, PadHeld(me, player, gp_padu), 90, PadHeld(me, player, gp_padd), 270)) me[slot::analog] = 1;
    if (PushEither(me, PadHeld(me, player, gp_padr), 0, PadHeld(me, player, gp_padl), 180)) me[slot::analog] = 1;
    if (Global(player.joystick) > 1 && me[slot::analog] == 0) {
        const Value port = Global(player.port);
        const double h = me.Call(fn::gamepad_axis_value, port, gp_axislh);
        const double v = me.Call(fn::gamepad_axis_value, port, gp_axislv);
        me[slot::dirJoy] = point_direction_direct(0, 0, static_cast<float>(h), static_cast<float>(v));
        // The push is the stick's deflection, capped. Were distJoyMax 0.1, the cap would be 0.5,
        // and a stick fully right (h 1, v 0) would push 0.5 in direction 0 instead of 1.
        me[slot::distJoy] =
            std::min(me[slot::distJoyMax].Real() * kStickReachFactor, me.Call(fn::point_distance, 0, 0, h, v).Real());
        Push(me, me[slot::dirJoy], me[slot::distJoy]);
    }
    // These flags are only set here. DropMinesAndBombs clears pulsabombas and DrawDroneRays clears
    // disparando, so a held button has to set them again.
    if (PadHeld(me, player, gp_face1) || PadHeld(me, player, gp_face3)) me[slot::disparando] = 1;
    if (PadHeld(me, player, gp_face2) || PadHeld(me, player, gp_face4)) me[slot::pulsabombas] = 1;
}

void ReadKeyboard(const Unit& me, const Player& player) {
    PushEither(me, KeyHeld(me, Global(player.left)), 180, KeyHeld(me, Global(player.right)), 0);
    PushEither(me, KeyHeld(me, Global(player.up)), 90, KeyHeld(me, Global(player.down)), 270);
}

void ApplySpeedLaw(const Unit& me) {
    // The cap comes before the friction: 9.2 becomes 8 and then 7.8, so 7.8 is the most this
    // leaves behind.
    if (me.Get(var::speed) > kTopSpeed) me.Set(var::speed, kTopSpeed);
    const double speed = me.Get(var::speed);
    // The floor at 0 matters because a negative speed would move the craft backwards: 0.1 ends at
    // 0, not at -0.1.
    if (RealGreater(speed, 0)) me.Set(var::speed, std::max(0.0, speed - kFriction));
}

void SmokeWhenDamaged(const Unit& me, double owner) {
    if (!Exists(me, owner)) return;
    if (me[slot::vida] < kHeavySmoke) {
        EmitSmoke(me, owner,
                  {slot::balazo, slot::humoTrail, slot::minaLed, slot::mecha, slot::roce, slot::chispa2,
                   slot::simpleHumo, slot::minaLed, slot::mecha, slot::chispa2});
    } else if (me[slot::vida] < kLightSmoke && RealGreater(random_direct(1), 0.8)) {
        EmitSmoke(me, owner, {slot::balazo, slot::humoTrail, slot::roce});
    }
}

}  // namespace fwl::craft
