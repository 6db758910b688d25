// VoreVevazo's health in its Step event: the no-damage flag, the smoke of a
// badly damaged craft, the couplings with the second craft (its bobbing, the
// towing of a dead player 1, the splash under it) and the death sequence that
// ends the game or leaves it to player 2.
#include "VoreVevazo.h"

#include "code/RandomFunctions.h"
#include "world/InstanceFunctions.h"

#include <algorithm>

using namespace fwl;
using namespace fwl::craft;

namespace {

constexpr double kNoDamageLost = -666;
constexpr double kTowSpeed = 5;
constexpr double kPlayerTwoBob = 0.4;
constexpr double kSplashDepthOfBoth = 1200;
constexpr double kGameOverDelay = 180;
constexpr double kGameOverTrack = 11;
constexpr double kDeathMarker = -99900120;
constexpr double kDriftBack = 0.21;
constexpr double kSlowestDrift = -4;
constexpr double kVortexGone = -1000;
constexpr double kVortexParked = -5000;

bool InWater(const Unit& me) { return me[slot::fase] == "mar" || me[slot::fase] == "jungla"; }

// Player 2 bobs in the opposite phase to player 1's own bobbing.
void BobPlayerTwo(const Unit& me, double player2) {
    if (!(SlotOf(player2, slot::vida) > kDeadAt)) return;
    const int32_t frame = me[slot::frameActual].Int();
    if (frame == kSinkFrame) {
        SetVarOf(player2, var::vspeed, VarOf(player2, var::vspeed).Real() - kPlayerTwoBob);
        SetSlotOf(player2, slot::vida, std::min(SlotOf(player2, slot::vida).Real() + 2.25, kFullHealth));
    } else if (frame == kRiseFrame) {
        SetVarOf(player2, var::vspeed, VarOf(player2, var::vspeed).Real() + kPlayerTwoBob);
        SetSlotOf(player2, slot::vida, SlotOf(player2, slot::vida).Real() - 2);
    }
}

// A dead player 1 is kept at player 2's height; fallen behind the view it goes back to the room's start.
void TowDeadCraft(const Unit& me, double player2) {
    if (RealLess(me.Get(var::x), ViewX(me))) me.Set(var::x, 0);
    const double y = me.Get(var::y);
    const double targetY = VarOf(player2, var::y);
    if (RealLess(y + kTowSpeed, targetY)) me.Set(var::y, y + kTowSpeed);
    else if (RealGreater(y - kTowSpeed, targetY)) me.Set(var::y, y - kTowSpeed);
    else me.Set(var::y, targetY);
}

// The game is lost for player 1: the game-over timer, the music, the weapons gone.
void LoseGame(const Unit& me, bool playerTwoPresent) {
    if (!playerTwoPresent) Global(global::continua1P) = 1;
    me.Set(var::alarm, kGameOverDelay, 2);
    Global(global::musicaSiguiente) = kGameOverTrack;
    Global(global::fadeMusicaIN) = "rapido";
    Global(global::fadeMusicaOUT) = "rapido";
    me[slot::vida] = kDeathMarker;
    ClearLevels(kPlayer1);
    me[slot::vortex] = 0;
    SetSlotOf(me[slot::teslaVortex], slot::vida, kVortexStrength);
    ParkVortex(me, kVortexGone);
}

}  // namespace

namespace fwl::craft {

void UpdateNoDamageFlag(const Unit& me) {
    if (me[slot::puntIni] > 0 && me[slot::vida] < kStartHealth) {
        Global(global::puntIni) = kNoDamageLost;
        me[slot::puntIni] = kNoDamageLost;
    }
}

void CoupleWithPlayerTwo(const Unit& me) {
    const double player2 = me[slot::deduRodi];
    BobPlayerTwo(me, player2);
    if (!IsAlive(me)) TowDeadCraft(me, player2);
    const double player2Y = VarOf(player2, var::y);
    if (RealGreater(player2Y + me.Get(var::y).Real(), kSplashDepthOfBoth) && InWater(me)) {
        EmitParticles(me, slot::ParticulasSobre, VarOf(player2, var::x).Real() + random_direct(40), player2Y + 30,
                      me[slot::splash], 10);
    }
}

void RunDeathSequence(const Unit& me) {
    if (me[slot::vida] > kDeathHandled) {
        Global(global::muerte2P) = 1;
        const bool playerTwoPresent = HasPlayerTwo(me);
        const bool playerTwoPlays = playerTwoPresent && SlotOf(me[slot::deduRodi], slot::vida) > kDeadAt;
        if (!playerTwoPlays) LoseGame(me, playerTwoPresent);
    }
    me.Set(var::hspeed, std::max(kSlowestDrift, me.Get(var::hspeed).Real() - kDriftBack));
    me.Set(var::vspeed, 0);
    if (RealGreater(random_direct(10), 9.5) && RealGreater(me.Get(var::x), ViewX(me))) {
        const double x = me.Get(var::x).Real() + random_range_direct(-50, 50);
        const double y = me.Get(var::y).Real() + random_range_direct(-50, 50);
        instance_create_direct(static_cast<float>(x), static_cast<float>(y), object::Explosion);
    }
    if (Global(global::vortex1) == 1) {
        Global(global::vortex1) = 0;
        ParkVortex(me, kVortexParked);
    }
}

}  // namespace fwl::craft
