// The game's options: the OPTN chunk of the container (display and window
// behaviour, the audio path, error strictness, the game's constants), their
// defaults, and the "DEFAULT" section of "options.ini" beside the game file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "code/Constants.h"
#include "core/ContainerView.h"

struct GameOptionsState {
    uint32_t flags = kOptionDefaultFlags;  // the flag bits of the new form (kOption*)
    uint32_t value4 = kOptionDefaultValue4;
    uint32_t windowColour = kOptionDefaultWindowColour;
    int32_t colourDepthCode = 0;
    int32_t resolutionCode = 0;
    int32_t frequencyCode = 0;
    uint32_t value9 = 0;
    uint32_t value10 = 0;
    uint32_t reference13 = 0;
    bool value14 = false;
    int32_t versionMajor = 0;
    int32_t versionMinor = 0;
    // The game's constants: name and value texts (owned; an entry is null when
    // the chunk gave no reference).
    int32_t constantCount = 0;
    char** constantNames = nullptr;
    char** constantValues = nullptr;

    bool Has(uint32_t flag) const { return (flags & flag) != 0; }
};

extern GameOptionsState g_GameOptions;

// Every option back to its default (the constants are freed); error dialogs on,
// errors not all fatal, unset variables read as 0. "-noerrors" keeps the
// dialogs off.
void Options_SetDefaults();
// Replaces the game's constants with copies of these texts (a null text stays
// null) and takes VersionMajor and VersionMinor from them.
void Options_SetConstants(std::span<const GameConstantText> constants);
// Hands the error strictness of the options to the code's error state.
void Options_ApplyToRunner();
// Frees the constants (shutdown).
void Options_Free();

// The game's constants as name and value texts, for the constant table.
std::span<const GameConstantText> Options_Constants();

// Display mode codes of the options: 0 when the code leaves the value unchanged.
int32_t Options_ColourDepthBits(int32_t code);
bool Options_Resolution(int32_t code, int32_t* width, int32_t* height);
int32_t Options_FrequencyHz(int32_t code);

// What "options.ini" is asked: the integer value of a key of a section.
class IOptionsIniSource {
public:
    virtual ~IOptionsIniSource() = default;
    // False when the section has no such key.
    virtual bool FindInteger(const char* section, const char* key, int32_t* value) const = 0;
};

// The settings of the "DEFAULT" section. The orientations are handed together
// to the orientation lock; debug turns on debug mode as "-debug" does; trace,
// when present, sets the trace flag whatever "-trace" said.
struct OptionsIniSettings {
    bool orientLandscape = true;
    bool orientPortrait = true;
    bool orientLandscapeFlipped = true;
    bool orientPortraitFlipped = true;
    bool debug = false;
    std::optional<bool> trace;
};

OptionsIniSettings Options_ReadIni(const IOptionsIniSource& ini);
