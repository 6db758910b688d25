// Units that the game does not define yet are generated empty; the generator
// lists them in empty-units.txt. Tests that need such a unit's work skip or
// relax their checks while it stands there.
#pragma once

#include <fstream>
#include <string>

inline bool UnitIsStillEmpty(const std::string& unit) {
    std::ifstream in(std::string(TRV2_GAME_GENERATED_DIR) + "/empty-units.txt");
    for (std::string line; std::getline(in, line);) {
        if (line == unit) return true;
    }
    return false;
}
