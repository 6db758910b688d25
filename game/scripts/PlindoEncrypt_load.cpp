// PlindoEncrypt_load(): reads working_directory + "\trv2.dat" back into the
// settings, the keys and the local score table. A missing file changes
// nothing. The whole file is read and checked before any global changes: a
// short or damaged file keeps every setting as it stands (the defaults at
// start-up) and says so on the console, so a broken file never leaves a mix of
// loaded and damaged values.
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "SaveFileCodes.h"
#include "core/Console.h"

using namespace fwl;

namespace {

using Lines = std::array<double, save::kLineCount>;

// One line of the file as a number: digits with optional blanks around them,
// nothing else.
bool ParseNumber(const char* text, double* out) {
    while (*text == ' ' || *text == '\t') ++text;
    if (*text == '\0' || *text == '\r' || *text == '\n') return false;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text, &end);
    if (end == text || errno == ERANGE || !std::isfinite(value)) return false;
    for (; *end != '\0'; ++end) {
        if (*end != ' ' && *end != '\t' && *end != '\r' && *end != '\n') return false;
    }
    *out = value;
    return true;
}

bool ReadLines(const Unit& me, const Value& file, Lines* lines) {
    for (double& line : *lines) {
        if (!ParseNumber(me.Call(fn::file_text_readln, file).Text(), &line)) return false;
    }
    return true;
}

bool IsWhole(double value) { return value == std::floor(value); }
bool InKeyRange(double value, save::KeyRange range) {
    return IsWhole(value) && value >= range.low && value <= range.high;
}
bool IsVolume(double value) { return RealGreaterOrEqual(value, 0) && RealLessOrEqual(value, 1); }
bool IsKeyCode(double value) { return IsWhole(value) && value >= 0 && value <= 255; }
bool IsCharacterCode(double value) { return IsWhole(value) && value >= 0 && value <= 0x10FFFF; }

// Everything the file holds, unscrambled.
struct SavedSettings {
    std::array<double, 3> flags;
    double musicVolume, soundVolume;
    std::array<double, 13> keys;
    struct Row {
        std::array<double, save::kNameLength> characters;
        double filler, score;
    };
    std::array<Row, save::kScoreRows> rows;
};

// Unscrambles the lines; false when a value lies outside what a save holds.
bool Decode(const Lines& lines, SavedSettings* out) {
    size_t at = 0;
    for (double& flag : out->flags) flag = RealEquals(lines[at++], save::kOn) ? 1 : 0;
    const double key = lines[at++];
    if (!InKeyRange(key, save::kSettingsKey)) return false;
    out->musicVolume = (lines[at++] - save::kMusicAddend - key) / save::kVolumeMultiplier;
    out->soundVolume = (lines[at++] - save::kSoundAddend - key) / save::kVolumeMultiplier;
    if (!IsVolume(out->musicVolume) || !IsVolume(out->soundVolume)) return false;
    for (size_t k = 0; k < out->keys.size(); ++k) {
        out->keys[k] = lines[at++] - save::kKeyLines[k].addend - key;
        if (!IsKeyCode(out->keys[k])) return false;
    }
    const double tableKey = lines[at++];
    if (!InKeyRange(tableKey, save::kTableKey)) return false;
    for (SavedSettings::Row& row : out->rows) {
        for (double& character : row.characters) {
            character = lines[at++] - tableKey;
            if (!IsCharacterCode(character)) return false;
        }
        row.filler = lines[at++];
        if (!InKeyRange(row.filler, save::kFiller)) return false;
        row.score = lines[at++] - save::kScoreMultiplier * tableKey;
    }
    return true;
}

void Apply(const Unit& me, const SavedSettings& saved) {
    for (size_t i = 0; i < saved.flags.size(); ++i) Global(save::kFlagLines[i]) = saved.flags[i];
    Global(global::volMusica) = saved.musicVolume;
    Global(global::volSonido) = saved.soundVolume;
    for (size_t k = 0; k < saved.keys.size(); ++k) Global(save::kKeyLines[k].global) = saved.keys[k];
    Cell table = Global(global::puntuaciones);
    for (int i = 0; i < save::kScoreRows; ++i) {
        const SavedSettings::Row& row = saved.rows[static_cast<size_t>(i)];
        Value name("");
        for (double character : row.characters) {
            if (character != 0) name = Concat(name, me.Call(fn::string, me.Call(fn::chr, character)));
        }
        me[slot::nada] = row.filler;
        table.Element(i, 0) = name;
        table.Element(i, 1) = row.score;
    }
}

}  // namespace

CTaggedValue* fwl_Script_PlindoEncrypt_load(CLiveInstance* self, CLiveInstance* other, CTaggedValue* result, int argc,
                              CTaggedValue** argv) {
    const Unit me(self, other);
    const Value path = Concat(me.Get(var::working_directory), save::kFileName);
    const Value file = me.Call(fn::file_text_open_read, path);
    if (file == -1) return result;
    Lines lines{};
    SavedSettings saved{};
    const bool intact = ReadLines(me, file, &lines) && Decode(lines, &saved);
    me.Call(fn::file_text_close, file);
    if (!intact) {
        g_NormalConsole->Output("trv2.dat is damaged or incomplete: the default settings are kept\n");
        return result;
    }
    Apply(me, saved);
    return result;
}
