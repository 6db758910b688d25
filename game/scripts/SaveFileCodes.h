// The save file "trv2.dat": its layout and the fixed values of its scramble,
// shared by the writer and the reader. One number per line, 160 lines.
#pragma once

#include <array>

#include "layer/GameSlots.h"

namespace fwl::save {

inline constexpr const char* kFileName = "\\trv2.dat";

inline constexpr int kLineCount = 160;
inline constexpr int kScoreRows = 10;
inline constexpr int kNameLength = 12;

// Flag codes of lines 1 to 3.
inline constexpr double kOn = 731;
inline constexpr double kOff = 419;
// Volumes: volume x multiplier + addend + K.
inline constexpr double kVolumeMultiplier = 1000;
inline constexpr double kMusicAddend = 2713;
inline constexpr double kSoundAddend = 4157;
// Scores: score + multiplier x K2 (small, so that scores keep their digits in
// the six significant digits of the file's numbers).
inline constexpr double kScoreMultiplier = 7;

// The random keys and the filler: round(random_range(low, high)).
struct KeyRange {
    double low, high;
};
inline constexpr KeyRange kSettingsKey{10, 99};
inline constexpr KeyRange kTableKey{20, 90};
inline constexpr KeyRange kFiller{100, 999};

// The 13 key lines in file order, each with its own addend.
struct KeyLine {
    int global;
    double addend;
};
inline constexpr std::array<KeyLine, 13> kKeyLines = {{
    {global::teclaPausa, 311},       {global::teclaArriba1, 577},    {global::teclaAbajo1, 823},
    {global::teclaIzquierda1, 1061}, {global::teclaDerecha1, 1307},  {global::teclaDisparo1, 1543},
    {global::teclaBomba1, 1789},     {global::teclaArriba2, 2039},   {global::teclaAbajo2, 2281},
    {global::teclaIzquierda2, 2531}, {global::teclaDerecha2, 2777},  {global::teclaDisparo2, 3019},
    {global::teclaBomba2, 3271},
}};

// The three flags of lines 1 to 3, in file order.
inline constexpr std::array<int, 3> kFlagLines = {global::idioma, global::switchControles, global::controles};

}  // namespace fwl::save
