// Explosion: a one-shot burst where its creator puts it: two to eight rounds
// of fire, glow and smoke particles in the front system, each with a piece of
// debris, and one of four explosion sounds at a random pitch.
#include "code/RandomFunctions.h"
#include "layer/GameLayer.h"
#include "world/InstanceFunctions.h"

using namespace fwl;

namespace {

constexpr double kFewestRounds = 2;
constexpr double kMostRounds = 8;
constexpr double kDebrisOffsetX = 100;
constexpr double kEffectPriority = 10;
constexpr double kLowestPitch = 0.7;
constexpr double kHighestPitch = 1.3;

void Burst(const Unit& me, double player1, double x, double y) {
    const Value system = SlotOf(player1, slot::ParticulasSobre);
    for (int32_t type : {slot::simpleExplo, slot::blendExplo, slot::simpleHumo}) {
        me.Call(fn::part_particles_create, system, x, y, SlotOf(player1, type), 1);
    }
}

void Boom(const Unit& me) {
    const Value sound =
        me.CallNamed("choose", sound::explo1_SFX, sound::explo2_SFX, sound::explo3_SFX, sound::explo4_SFX);
    const Value voice = me.Call(fn::audio_play_sound, sound, kEffectPriority, false);
    me.Call(fn::audio_sound_gain, voice, Global(global::volSonido), 0);
    me.Call(fn::audio_sound_pitch, voice, random_range_direct(kLowestPitch, kHighestPitch));
}

}  // namespace

void fwl_Object_Explosion_Create_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    const int rounds = me.Call(fn::round, random_range_direct(kFewestRounds, kMostRounds)).Int();
    const double x = me.Get(var::x), y = me.Get(var::y);
    const double player1 = Global(global::JugadorId);
    for (int round = 0; round < rounds; ++round) {
        Burst(me, player1, x, y);
        instance_create_direct(static_cast<float>(x + kDebrisOffsetX), static_cast<float>(y), object::Escombro);
    }
    Boom(me);
    // All of its work is done: an idle instance per explosion would only pile
    // up until the room ends.
    instance_destroy_direct(self);
}
