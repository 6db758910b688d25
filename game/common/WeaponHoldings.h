// The players' weapon holdings: the nine globals of each player (in the order
// of the crafts' own copies, instance slots superDisparo .. teslaDrone2) and
// the eight weapon kinds a pickup grants and a status-bar icon stands for.
#pragma once

#include <array>
#include <cstdint>

#include "layer/GameLayer.h"

namespace fwl::holdings {

inline constexpr int kKinds = 8;
inline constexpr int kHoldings = 9;
inline constexpr int kVortexKind = 4;
inline constexpr int kDroneKind = 8;
// Player 2's icons carry their kind plus this.
inline constexpr int kPlayer2KindOffset = 8;

// A player's nine globals, in the order of the crafts' copies.
using Holdings = std::array<int32_t, kHoldings>;
inline constexpr Holdings kPlayer1 = {global::superDisparo1, global::triShoot1,    global::minas1,
                                      global::vortex1,       global::cobete1,      global::sbombas1,
                                      global::teslaRay1,     global::teslaDrone11, global::teslaDrone21};
inline constexpr Holdings kPlayer2 = {global::superDisparo2, global::triShoot2,    global::minas2,
                                      global::vortex2,       global::cobete2,      global::sbombas2,
                                      global::teslaRay2,     global::teslaDrone12, global::teslaDrone22};
// The crafts' own copies of the nine, in the same order.
inline constexpr std::array<int32_t, kHoldings> kCraftCopies = {
    slot::superDisparo, slot::triShoot, slot::minas,       slot::vortex,     slot::cobete,
    slot::sbombas,      slot::teslaRay, slot::teslaDrone1, slot::teslaDrone2};

// Counted kinds (all but the vortex and the drones): a pickup grants `grant`
// when the holding is below `below`.
struct CountedKind {
    int kind;
    double below;
    double grant;
};
inline constexpr std::array<CountedKind, 6> kCounted = {{
    {1, 100, 999}, {2, 100, 999}, {3, 5, 50}, {5, 25, 200}, {6, 15, 100}, {7, 100, 500},
}};

// The holding of kind k (1..8) among a player's nine: kinds 1..7 map one to
// one; kind 8 is the first drone flag (the second follows it).
inline constexpr int HoldingOfKind(int kind) { return kind - 1; }

}  // namespace fwl::holdings
