/*
 * Connects a carrier with the guns it owns and gives both their aiming and particle helpers. A
 * carrier makes a gun, keeps the returned id, and then passes that id back to place it, collect
 * its damage, write its slots and finally remove it. Damage travels through the gun's `vida`,
 * which drops below 0 when hit and is emptied into the carrier's. Values that do not hold an
 * instance id are ignored by the gun functions, and the particle helpers depend on the player-1
 * craft.
 */
#include "common/MountedGuns.h"

#include "world/InstanceFunctions.h"
#include "world/InstanceLifecycle.h"

namespace fwl::mount {

namespace {

constexpr double kWreckPitchLow = 0.7;
constexpr double kWreckPitchHigh = 1.3;

// An instance id (not an object index or a keyword) held in a value.
bool HoldsInstanceId(const ValueView& held) {
    if (!held.IsNumber()) return false;
    const double id = held.Real();
    return id >= kFirstInstanceId && id < 2147483647.0;
}

Point PositionOf(double id) { return {VarOf(id, var::x).Real(), VarOf(id, var::y).Real()}; }

}  // namespace

std::optional<Point> PlayerOnePosition() {
    if (!enemy::PlayerOneY()) return std::nullopt;
    return PositionOf(Global(global::JugadorId).Real());
}

std::optional<Point> NearerCraft(const Unit& me) {
    if (!enemy::PlayerOneY()) return std::nullopt;
    const double playerOne = Global(global::JugadorId).Real();
    const Value playerTwo = SlotOf(playerOne, slot::deduRodi);
    const Value d1 = me.Call(fn::distance_to_object, playerOne);
    // The id check comes first, so a slot without an instance id never reaches the distance call
    // and player one is chosen. Equal distances also go to player one.
    if (HoldsInstanceId(playerTwo) && me.Call(fn::distance_to_object, playerTwo) < d1.Real()) {
        return PositionOf(playerTwo.Real());
    }
    return PositionOf(playerOne);
}

bool InsideViewHorizontally(const Unit& me) {
    const double left = me.Get(var::view_xview, 0);
    const Value x = me.Get(var::x);
    // Both edges are excluded: for a view from 0 to 640, neither x = 0 nor x = 640 arms the gun.
    return x > left && x < left + me.Get(var::view_wview, 0).Real();
}

double MakeGun(const Unit& me, int32_t object, double depthOffset) {
    const double gun = instance_create_direct(static_cast<float>(me.Get(var::x).Real()),
                                              static_cast<float>(me.Get(var::y).Real()), object);
    // Greater depths are drawn further back, so a negative offset puts the gun in front of its
    // carrier and a positive one behind.
    SetVarOf(gun, var::depth, me.Get(var::depth).Real() + depthOffset);
    return gun;
}

void PlaceGun(const Value& gun, double x, double y) {
    if (!HoldsInstanceId(gun)) return;
    SetVarOf(gun.Real(), var::x, x);
    SetVarOf(gun.Real(), var::y, y);
}

bool CollectDamage(const Unit& me, const Value& gun) {
    if (!HoldsInstanceId(gun)) return false;
    const Value damage = SlotOf(gun.Real(), slot::vida);
    // Only a number below 0 is damage; a gun whose life is zero or positive is left alone.
    if (!damage.IsNumber() || !(damage < 0)) return false;
    // The damage is negative, so adding it lowers the carrier's life: 40 with a gun at -3 gives
    // 37.
    me[slot::vida] += damage.Real();
    // Without this reset the same damage would be taken again on the next call.
    SetSlotOf(gun.Real(), slot::vida, 0);
    return true;
}

void SetGunSlot(const Value& gun, int32_t slot, double value) {
    if (HoldsInstanceId(gun)) SetSlotOf(gun.Real(), slot, value);
}

void RemoveGun(const Unit& me, const Value& gun) {
    if (!HoldsInstanceId(gun)) return;
    // With runs the function as the gun, so `held.self` is the gun's instance and not the
    // carrier's.
    With(me, gun.Real(), [](const Unit& held) { instance_destroy_direct(held.self); });
}

Value CraftType(int32_t particleTypeSlot) {
    if (!enemy::PlayerOneY()) return Value();
    return SlotOf(Global(global::JugadorId).Real(), particleTypeSlot);
}

// `systemSlot` is a slot of the craft, but `type` is already a particle type's value, as CraftType
// and ChooseType return it.
void BurstIn(const Unit& me, int32_t systemSlot, double x, double y, const Value& type, double count) {
    if (!enemy::PlayerOneY()) return;
    me.Call(fn::part_particles_create, SlotOf(Global(global::JugadorId).Real(), systemSlot), x, y, type, count);
}

// choose() receives its candidates as separate arguments, so each supported list length has its
// own call: 2, 4 or 7. Another length takes the first type without a draw, and the list must hold
// at least one slot. A new length needs its own case to be random.
Value ChooseType(const Unit& me, std::initializer_list<int32_t> particleTypeSlots) {
    const int32_t* slots = particleTypeSlots.begin();
    switch (particleTypeSlots.size()) {
    case 2:
        return me.CallNamed("choose", CraftType(slots[0]), CraftType(slots[1]));
    case 4:
        return me.CallNamed("choose", CraftType(slots[0]), CraftType(slots[1]), CraftType(slots[2]),
                            CraftType(slots[3]));
    case 7:
        return me.CallNamed("choose", CraftType(slots[0]), CraftType(slots[1]), CraftType(slots[2]),
                            CraftType(slots[3]), CraftType(slots[4]), CraftType(slots[5]), CraftType(slots[6]));
    default:
        return CraftType(slots[0]);
    }
}

void PlayWreckExplosion(const Unit& me) {
    const Value voice = me.Call(fn::audio_play_sound, sound::bigexplo_SFX, enemy::kEffectPriority, false);
    // The pitch is set on the voice just started, so it varies this one explosion and not the
    // sound itself.
    me.Call(fn::audio_sound_pitch, voice, me.CallNamed("random_range", kWreckPitchLow, kWreckPitchHigh));
}

}  // namespace fwl::mount
