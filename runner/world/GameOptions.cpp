/*
 * Keeps the game's options and constants and translates option codes and ini keys into usable
 * values. The constant texts are owned by the arrays in g_GameOptions, while g_ConstantTexts lists
 * the same pointers for the constant table, so both are built and emptied together. Changes to the
 * strictness flags reach the code's error state only through Options_ApplyToRunner.
 */
#include "world/GameOptions.h"

#include "code/ErrorState.h"
#include "code/VariableOptions.h"
#include "core/MemoryManager.h"
#include "core/TaggedValue.h"
#include "world/CommandLine.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

GameOptionsState g_GameOptions;

namespace {

// The constants as handed to the constant table; rebuilt when the chunk is read.
std::vector<GameConstantText> g_ConstantTexts;

void FreeConstants() {
    GameOptionsState& options = g_GameOptions;
    // constantCount must match the arrays, as it alone bounds this loop; with no constants it is 0
    // and the null arrays are not indexed.
    for (int32_t i = 0; i < options.constantCount; ++i) {
        MemoryManager_FreeBlock(options.constantNames[i]);
        MemoryManager_FreeBlock(options.constantValues[i]);
    }
    MemoryManager_FreeBlock(options.constantNames);
    MemoryManager_FreeBlock(options.constantValues);
    options.constantNames = nullptr;
    options.constantValues = nullptr;
    options.constantCount = 0;
    // These entries borrow the pointers just freed, so they may not outlive them.
    g_ConstantTexts.clear();
    g_ConstantTexts.shrink_to_fit();
}

// The leading decimal integer of a text; 0 when it has none, clamped to 32 bits.
int32_t DecimalValue(const char* text) {
    if (text == nullptr) return 0;
    errno = 0;
    const long long value = std::strtoll(text, nullptr, 10);
    // Clamping keeps the narrowing cast in range: "3000000000" gives 2147483647, and "12abc" gives
    // 12 because parsing stops at the first non-digit.
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

}  // namespace

void Options_SetDefaults() {
    // Must come before the assignment, which would overwrite the only owning pointers.
    FreeConstants();
    g_GameOptions = GameOptionsState{};
    Code_ShowErrorDialogs = !g_CommandLine.noErrors;
    Options_ApplyToRunner();
}

void Options_SetConstants(std::span<const GameConstantText> constants) {
    // The old texts are freed before the new ones are copied, so the caller must not pass the span
    // from Options_Constants back in.
    FreeConstants();
    if (constants.empty()) return;
    GameOptionsState& options = g_GameOptions;
    const auto count = static_cast<uint32_t>(constants.size());
    const uint32_t bytes = static_cast<uint32_t>(sizeof(char*) * count);
    options.constantNames = static_cast<char**>(MM_ALLOC(bytes, true));
    options.constantValues = static_cast<char**>(MM_ALLOC(bytes, true));
    options.constantCount = static_cast<int32_t>(count);
    g_ConstantTexts.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        char* name = VM_CopyString(constants[i].name);
        char* value = VM_CopyString(constants[i].valueText);
        options.constantNames[i] = name;
        options.constantValues[i] = value;
        g_ConstantTexts[i] = {name, value};
        // A nameless constant keeps its slot, so indices still match the input, but strcmp must
        // not see the null.
        if (name == nullptr) continue;
        // If the name occurs twice, the later value wins.
        if (std::strcmp(name, "VersionMajor") == 0) options.versionMajor = DecimalValue(value);
        if (std::strcmp(name, "VersionMinor") == 0) options.versionMinor = DecimalValue(value);
    }
}

void Options_ApplyToRunner() {
    Code_EveryErrorFatal = g_GameOptions.Has(kOptionEveryErrorFatal);
    g_UnsetVariablesAreErrors = g_GameOptions.Has(kOptionUnsetVariablesAreErrors);
    // Whether a game made for the full screen keeps its full-screen picture in
    // a window was told to the display by the container's first pass, before
    // the device was made (Form_PreScan).
}

void Options_Free() { FreeConstants(); }

std::span<const GameConstantText> Options_Constants() { return g_ConstantTexts; }

int32_t Options_ColourDepthBits(int32_t code) {
    switch (code) {
        case 1: return 16;
        case 2: return 32;
        default: return 0;
    }
}

bool Options_Resolution(int32_t code, int32_t* width, int32_t* height) {
    static constexpr int32_t kSizes[][2] = {{320, 240}, {640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}};
    // Codes count from 1, so 4 picks kSizes[3], 1024 by 768. On any other code the outputs stay
    // untouched.
    if (code < 1 || code > 6) return false;
    *width = kSizes[code - 1][0];
    *height = kSizes[code - 1][1];
    return true;
}

int32_t Options_FrequencyHz(int32_t code) {
    static constexpr int32_t kRates[] = {60, 70, 85, 100, 120};
    // Code 3 gives 85; codes outside 1 to 5 give 0.
    return code >= 1 && code <= 5 ? kRates[code - 1] : 0;
}

OptionsIniSettings Options_ReadIni(const IOptionsIniSource& ini) {
    static constexpr char kSection[] = "DEFAULT";
    OptionsIniSettings settings;
    int32_t value = 0;
    // A missing key counts as on; `value` is looked at only after a successful find, so a result
    // left from an earlier key cannot leak in.
    const auto onUnlessZero = [&](const char* key) { return !ini.FindInteger(kSection, key, &value) || value != 0; };
    settings.orientLandscape = onUnlessZero("OrientLandscape");
    settings.orientPortrait = onUnlessZero("OrientPortrait");
    settings.orientLandscapeFlipped = onUnlessZero("OrientLandscapeFlipped");
    settings.orientPortraitFlipped = onUnlessZero("OrientPortraitFlipped");
    // Unlike the orientations, a missing key means off here.
    settings.debug = ini.FindInteger(kSection, "Debug", &value) && value != 0;
    // Left without a value when the key is missing, so the caller can tell that from an explicit
    // 0.
    if (ini.FindInteger(kSection, "Trace", &value)) settings.trace = value != 0;
    return settings;
}
