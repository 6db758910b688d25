// Reading the save file's 160 lines back into settings: each line must be one
// number, and every value must lie where a save puts it. Nothing here touches
// the game's globals, so a damaged file can be refused as a whole.
#pragma once

#include <array>
#include <string_view>

#include "SaveFileCodes.h"

namespace fwl::save {

struct SavedSettings {
    std::array<double, 3> flags;  // 1 or 0, in the order of kFlagLines
    double musicVolume, soundVolume;
    std::array<double, 13> keys;  // in the order of kKeyLines
    struct Row {
        std::array<double, kNameLength> characters;  // character codes; 0 ends the name
        double filler, score;
    };
    std::array<Row, kScoreRows> rows;
};

// One line of the file as a number: digits with blanks or a line end around
// them, nothing else.
bool ParseNumber(std::string_view line, double* out);

// Unscrambles the file's numbers; false when a value lies outside what a save
// holds (a key out of its range, a volume outside 0..1, a key code outside
// 0..255, a character code that is no character, a filler out of its range).
bool Decode(const std::array<double, kLineCount>& lines, SavedSettings* out);

}  // namespace fwl::save
