// What the boss-down runs' pilots share: the view's scroll, the bombs' flight
// and each player's keys (the defaults the start screen sets). Each level whose
// boss needs a pilot of its own has it in a file of its own.
#pragma once

#include "PilotedLevelRun.h"

namespace boss_down {

using namespace piloted_run;

inline constexpr float kScroll = 6;      // the view's pixels a step
inline constexpr float kBombSpeed = 8;   // a bomb leaves at 8 pixels a step
inline constexpr float kBombGravity = 0.15f;

// A craft's keys: up, down, left, right, fire, bomb.
struct CraftKeys {
    int32_t up, down, left, right, fire, bomb;
};
inline constexpr CraftKeys kPlayerOneKeys{kUp, kDown, kLeft, kRight, kFireKey, kBombKey};
inline constexpr CraftKeys kPlayerTwoKeys{82, 70, 68, 71, 81, 87};  // R F D G, Q and W

// The direction keys that hold a craft's course: `across` and `upDown` -1, 0 or 1.
inline void PushDirectionKeys(const CraftKeys& k, int32_t across, int32_t upDown, std::vector<int32_t>* keys) {
    if (across < 0) keys->push_back(k.left);
    if (across > 0) keys->push_back(k.right);
    if (upDown < 0) keys->push_back(k.up);
    if (upDown > 0) keys->push_back(k.down);
}

// The city's and the final stage's pilots, and those of a two-player game over
// the sea's submarine and the jungle's walker.
std::vector<int32_t> CityPilot();
std::vector<int32_t> FinalPilot();
std::vector<int32_t> SeaPilot();
std::vector<int32_t> WalkerPairPilot();

}  // namespace boss_down
