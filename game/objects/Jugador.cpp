// Jugador: the player side's parent. Its one event decides every contact of a
// player-side instance (self) with an enemy-side one (other) by their tags:
// damage to both, contact score, the craft's burning flag, sparks, the hit
// flashes, and the weapon a craft collects from a floating pickup.
#include <cmath>

#include "common/WeaponHoldings.h"
#include "code/MathFunctions.h"
#include "code/RandomFunctions.h"
#include "layer/GameLayer.h"
#include "world/InstanceLifecycle.h"

using namespace fwl;

namespace {

constexpr double kFlashSteps = 20;
constexpr int kFlashAlarm = 3;
constexpr double kSparkReach = 40;
constexpr double kSparkJitter = 6;
constexpr double kVortexRefill = 1000;
constexpr double kEffectPriority = 10;
// In the caverns the crafts pass this stretch without contact damage.
constexpr double kCavernsSafeFrom = 18000;
constexpr double kCavernsSafeTo = 40000;

// What a crash into an enemy-side tag costs both sides.
struct Crash {
    const char* tag;
    double selfLoss;
    double otherLoss;
};
constexpr Crash kCrashes[] = {
    {"Disparo1", 15, 1}, {"Llama", 5, 1}, {"Rocket", 75, 1}, {"Mina", 75, 5}, {"Canonazo", 75, 5},
};
constexpr Crash kEnemyBody = {"enemigo", 5, 1};

bool TagIs(const Unit& instance, const char* tag) { return instance[slot::nombre].Is(tag); }
bool IsCraft(const Unit& instance) { return TagIs(instance, "VoreVevazo") || TagIs(instance, "DeduRodi"); }
bool IsDrone(const Unit& instance) { return TagIs(instance, "TeslaDrone"); }

void Lose(const Unit& instance, double amount) { instance[slot::vida] -= amount; }

void PlayEffect(const Unit& me, int32_t sound) {
    const Value voice = me.Call(fn::audio_play_sound, sound, kEffectPriority, false);
    me.Call(fn::audio_sound_gain, voice, Global(global::volSonido), 0);
}

// One spark 40 pixels from self towards other, jittered, in player 1's front system.
void SparkTowards(const Unit& me, const Unit& enemy) {
    const double x = me.Get(var::x), y = me.Get(var::y);
    const double direction = point_direction_direct(static_cast<float>(x), static_cast<float>(y),
                                                    static_cast<float>(enemy.Get(var::x).Real()),
                                                    static_cast<float>(enemy.Get(var::y).Real()));
    const double radians = degtorad_direct(direction);
    const double sparkX = x + cos_direct(radians) * kSparkReach + random_range_direct(-kSparkJitter, kSparkJitter);
    const double sparkY =
        y - me.Call(fn::sin, radians).Real() * kSparkReach + random_range_direct(-kSparkJitter, kSparkJitter);
    const double player1 = Global(global::JugadorId);
    me.Call(fn::part_particles_create, SlotOf(player1, slot::ParticulasSobre), sparkX, sparkY,
            SlotOf(player1, slot::chispa2), 1);
}

bool InCavernsSafeStretch(const Unit& me) {
    const double x = me.Get(var::x);
    return Global(global::fase).Is("cavernas") && RealGreaterOrEqual(x, kCavernsSafeFrom) &&
           RealLessOrEqual(x, kCavernsSafeTo);
}

// Tries to grant kind k; false when the player already has enough of it.
bool Grant(const Unit& me, const holdings::Holdings& player, int kind) {
    if (kind == holdings::kVortexKind) {
        Cell vortex = Global(player[holdings::HoldingOfKind(kind)]);
        if (vortex == 0) {
            PlayEffect(me, sound::shield_SFX);
            vortex = 1;
        } else if (me[slot::teslaVortex] >= kFirstInstanceId) {
            // Only the craft's own vortex: an unset id (0) would name every
            // instance of object 0 instead.
            SetSlotOf(me[slot::teslaVortex], slot::vida, kVortexRefill);
        }
        return true;
    }
    if (kind == holdings::kDroneKind) {
        for (int drone = 0; drone < 2; ++drone) {
            Cell flag = Global(player[holdings::HoldingOfKind(kind) + drone]);
            if (flag == 0) {
                flag = 1;
                return true;
            }
        }
        return false;
    }
    for (const holdings::CountedKind& counted : holdings::kCounted) {
        if (counted.kind != kind) continue;
        Cell holding = Global(player[holdings::HoldingOfKind(kind)]);
        if (!(holding < counted.below)) return false;
        holding = counted.grant;
        return true;
    }
    return false;
}

// A craft touching a floating pickup takes a random weapon it may still take.
void Collect(const Unit& me, const Unit& pickup) {
    Global(global::powerUp) = 1;
    if (IsDrone(me) || pickup[slot::tipo] >= 0) return;
    const bool player2 = TagIs(me, "DeduRodi");
    const holdings::Holdings& player = player2 ? holdings::kPlayer2 : holdings::kPlayer1;
    int kind = 0;
    do {
        kind = me.Call(fn::floor, random_range_direct(1, holdings::kKinds + 1)).Int();
    } while (!Grant(me, player, kind));
    PlayEffect(me, sound::bonus_SFX);
    pickup[slot::tipo] = player2 ? kind + holdings::kPlayer2KindOffset : kind;
    pickup[slot::posXrel] = pickup.Get(var::x).Real() - me.Get(var::view_xview, 0).Real();
    pickup.Set(var::speed, 0);
    pickup.Set(var::mask_index, sprite::explo_SPR);
    for (int k = 0; k < holdings::kHoldings; ++k) me[holdings::kCraftCopies[k]] = Global(player[k]);
}

void CraftOrDroneContact(const Unit& me, const Unit& enemy) {
    if (IsCraft(me)) me.Set(var::score, me.Get(var::score).Real() + 1);
    for (const Crash& crash : kCrashes) {
        if (!TagIs(enemy, crash.tag)) continue;
        Lose(me, crash.selfLoss);
        Lose(enemy, crash.otherLoss);
        if (TagIs(enemy, "Llama")) me[slot::enllamas] = 1;
        return;
    }
    if (TagIs(enemy, "PowerUp")) {
        Collect(me, enemy);
        return;
    }
    if (TagIs(enemy, kEnemyBody.tag)) {
        if (!InCavernsSafeStretch(me)) Lose(me, kEnemyBody.selfLoss);
        Lose(enemy, kEnemyBody.otherLoss);
        SparkTowards(me, enemy);
    }
}

// A player weapon spends one life point per step on a shootable enemy.
void WeaponContact(const Unit& me, const Unit& enemy) {
    if (!(TagIs(me, "Disparo") || TagIs(me, "Bomba") || TagIs(me, "Cobete"))) return;
    if (!(TagIs(enemy, "enemigo") || TagIs(enemy, "Mina") || TagIs(enemy, "Rocket"))) return;
    Lose(me, 1);
    double damage = 50;
    if (TagIs(me, "Disparo")) damage = me[slot::super] == 1 ? 2 : 1;
    Lose(enemy, damage);
}

}  // namespace

void fwl_Object_Jugador_Collision_53(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    const Unit enemy(other, self);
    enemy[slot::tocado] = 1;
    if (IsCraft(me) || IsDrone(me)) {
        CraftOrDroneContact(me, enemy);
    } else {
        WeaponContact(me, enemy);
    }
    me[slot::tocado] = 1;
    me.Set(var::alarm, kFlashSteps, kFlashAlarm);
}
