/*
 * Turns the save file's text into numbers and undoes the arithmetic the writer applied to them.
 * The load calls ParseNumber once per line, then hands the full array to Decode, which walks it
 * with one running index in the order the writer emitted it. Each random key is read and
 * range-checked before the values that depend on it. After a failure the settings may be partly
 * filled, so the caller must drop them.
 */
#include "SaveFileDecode.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "layer/GameValue.h"

namespace fwl::save {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsWhole(double value) { return value == std::floor(value); }
bool InKeyRange(double value, KeyRange range) { return IsWhole(value) && value >= range.low && value <= range.high; }
bool IsVolume(double value) { return RealGreaterOrEqual(value, 0) && RealLessOrEqual(value, 1); }
bool IsKeyCode(double value) { return IsWhole(value) && value >= 0 && value <= 255; }
bool IsCharacterCode(double value) { return IsWhole(value) && value >= 0 && value <= 0x10FFFF; }

}  // namespace

bool ParseNumber(std::string_view line, double* out) {
    size_t start = 0;
    while (start < line.size() && IsBlank(line[start])) ++start;
    size_t end = start;
    while (end < line.size() && !IsBlank(line[end])) ++end;
    for (size_t rest = end; rest < line.size(); ++rest) {
        if (!IsBlank(line[rest])) return false;
    }
    if (end == start) return false;
    const std::string number(line.substr(start, end - start));
    char* stop = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
    // refuse a good line. The finite test is needed too, because strtod accepts words such as
    // "inf" and "nan".
    errno = 0;
    const double value = std::strtod(number.c_str(), &stop);
    if (stop != number.c_str() + number.size() || errno == ERANGE || !std::isfinite(value)) return false;
    *out = value;
    return true;
}

bool Decode(const std::array<double, kLineCount>& lines, SavedSettings* out) {
    size_t at = 0;
    for (double& flag : out->flags) flag = RealEquals(lines[at++], kOn) ? 1 : 0;
    const double key = lines[at++];
    if (!InKeyRange(key, kSettingsKey)) return false;
    // With key 42, a music volume of 0.5 is stored as 500 + 2713 + 42 = 3255 and comes back as 500
    // / 1000.
    out->musicVolume = (lines[at++] - kMusicAddend - key) / kVolumeMultiplier;
    out->soundVolume = (lines[at++] - kSoundAddend - key) / kVolumeMultiplier;
    if (!IsVolume(out->musicVolume) || !IsVolume(out->soundVolume)) return false;
    for (size_t k = 0; k < out->keys.size(); ++k) {
        out->keys[k] = lines[at++] - kKeyLines[k].addend - key;
        if (!IsKeyCode(out->keys[k])) return false;
    }
    const double tableKey = lines[at++];
    if (!InKeyRange(tableKey, kTableKey)) return false;
    for (SavedSettings::Row& row : out->rows) {
        for (double& character : row.characters) {
            character = lines[at++] - tableKey;
            if (!IsCharacterCode(character)) return false;
        }
        row.filler = lines[at++];
        if (!InKeyRange(row.filler, kFiller)) return false;
        row.score = lines[at++] - kScoreMultiplier * tableKey;
    }
    return true;
}

}  // namespace fwl::save
