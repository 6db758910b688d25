/*
 * Gives flying and dying enemies their shared tools: picking a target craft, testing the view's
 * edges, scattering smoke and playing a hull's explosion once. Targeting rests on PlayerOneY from
 * the common pattern, and smoke goes through Burst, so both come to nothing without a player-1
 * craft. The death helpers share the instance's life, which also stores whether the explosion has
 * been played.
 */
#include "common/EnemyFlight.h"

#include "world/InstanceFunctions.h"

namespace fwl::enemy {

namespace {

// Taken off the life to mark a death as handled: a life of -3 becomes -10003, which StartsDying
// then answers with false.
constexpr double kDeathHandled = 10000;

}  // namespace

std::optional<double> NearerCraft(const Unit& me) {
    if (!PlayerOneY()) return std::nullopt;
    const Value one = Global(global::JugadorId);
    const Value two = SlotOf(one, slot::deduRodi);
    const Value toTwo = me.Call(fn::distance_to_object, two);
    const Value toOne = me.Call(fn::distance_to_object, one);
    // The strict comparison gives a tie to player one.
    return toTwo < toOne.Real() ? two.Real() : one.Real();
}

bool FarOutsideView(const Unit& me, double margin) {
    const double x = me.Get(var::x);
    const double y = me.Get(var::y);
    const double viewX = me.Get(var::view_xview, 0);
    const double viewY = me.Get(var::view_yview, 0);
    return RealLess(x, viewX - margin) || RealLess(y, viewY - margin) ||
           RealGreater(y, viewY + me.Get(var::view_hview, 0).Real() + margin) ||
           RealGreater(x, viewX + me.Get(var::view_wview, 0).Real() + margin);
}

bool InView(const Unit& me) { return me.Run(fwl_Script_EnPantalla360) > 0.5; }

void SmokeAround(const Unit& me, std::span<const int32_t> types, double dx, double dyLow, double dyHigh) {
    const double x = me.Get(var::x).Real() + RandomRange(me, -dx, dx);
    const double y = me.Get(var::y).Real() + RandomRange(me, dyLow, dyHigh);
    // The draw is cut down to a whole index: with seven types, 6.9 gives 6. The clamp below keeps
    // the index inside the list should the draw ever equal its size.
    const auto pick = static_cast<size_t>(Random(me, static_cast<double>(types.size())));
    Burst(me, x, y, types[pick < types.size() ? pick : types.size() - 1], 1);
}

// True for a healthy hull as well, so this answers only whether the death was handled, not whether
// the life is spent.
bool StartsDying(const Unit& me) { return me[slot::vida] > -kDeathHandled; }

void BlowUpHull(const Unit& me) {
    const Value voice = me.Call(fn::audio_play_sound, sound::bigexplo_SFX, kEffectPriority, false);
    me.Call(fn::audio_sound_pitch, voice, RandomRange(me, 0.7, 1.3));
    if (me[slot::vida].IsNumber()) me[slot::vida] -= kDeathHandled;
}

double Spawn(double x, double y, int32_t objectIndex) {
    return instance_create_direct(static_cast<float>(x), static_cast<float>(y), objectIndex);
}

double Random(const Unit& me, double bound) { return me.CallNamed("random", bound).Real(); }
double RandomRange(const Unit& me, double low, double high) {
    return me.CallNamed("random_range", low, high).Real();
}

}  // namespace fwl::enemy
