#include "world/GameOptions.h"

#include "code/ErrorState.h"
#include "code/VariableOptions.h"
#include "core/MemoryManager.h"
#include "core/TaggedValue.h"
#include "load/FormLinks.h"
#include "world/GameHeader.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

GameOptionsState g_GameOptions;

namespace {

// The constants as handed to the constant table; rebuilt when the chunk is read.
std::vector<GameConstantText> g_ConstantTexts;

constexpr uint32_t kOldFormWords = kOldOptionsWordFirstConstant;
constexpr uint32_t kNewFormWords = kOptionsWordFirstConstant;

struct FormLayout {
    bool newForm;
    uint32_t fixedWords;
    uint32_t countWord;
    uint32_t firstConstantWord;
};

constexpr FormLayout kNewForm = {true, kNewFormWords, kOptionsWordConstantCount, kOptionsWordFirstConstant};
constexpr FormLayout kOldForm = {false, kOldFormWords, kOldOptionsWordConstantCount, kOldOptionsWordFirstConstant};

// Stores a word in a field of the options: as it is, as a signed number, or as
// a flag (non-zero).
template <auto Field>
void StoreWord(GameOptionsState& options, uint32_t word) {
    using FieldType = std::remove_reference_t<decltype(options.*Field)>;
    options.*Field = static_cast<FieldType>(word);
}

// The options both forms carry: where each form keeps the word, and its field.
struct SharedOptionWord {
    uint32_t newFormWord;
    uint32_t oldFormWord;
    void (*store)(GameOptionsState& options, uint32_t word);
};

constexpr SharedOptionWord kSharedOptionWords[] = {
    {kOptionsWordValue4, kOldOptionsWordValue4, StoreWord<&GameOptionsState::value4>},
    {kOptionsWordWindowColour, kOldOptionsWordWindowColour, StoreWord<&GameOptionsState::windowColour>},
    {kOptionsWordColourDepth, kOldOptionsWordColourDepth, StoreWord<&GameOptionsState::colourDepthCode>},
    {kOptionsWordResolution, kOldOptionsWordResolution, StoreWord<&GameOptionsState::resolutionCode>},
    {kOptionsWordFrequency, kOldOptionsWordFrequency, StoreWord<&GameOptionsState::frequencyCode>},
    {kOptionsWordValue9, kOldOptionsWordValue9, StoreWord<&GameOptionsState::value9>},
    {kOptionsWordValue10, kOldOptionsWordValue10, StoreWord<&GameOptionsState::value10>},
    {kOptionsWordReference13, kOldOptionsWordReference13, StoreWord<&GameOptionsState::reference13>},
    {kOptionsWordValue14, kOldOptionsWordValue14, StoreWord<&GameOptionsState::value14>},
};

bool IsNewForm(uint32_t firstWord) { return static_cast<int32_t>(firstWord) < 0; }

class OptionWords {
public:
    OptionWords(const ContainerView& view, const ContainerChunk& chunk) : m_view(view), m_body(chunk.bodyOffset) {}
    uint32_t Word(uint32_t index) const { return m_view.WordUnchecked(m_body + uint64_t{index} * kWordBytes); }
    bool Flag(uint32_t index) const { return Word(index) != 0; }
    const ContainerView& View() const { return m_view; }

private:
    const ContainerView& m_view;
    uint32_t m_body;
};

// The flag bits of this header version's options; the others keep their value.
uint32_t FlagsReadMask() {
    uint32_t mask = kOptionFlagsRead;
    if (g_GameHeader.version < kOptionStored0x800000FromVersion) mask &= ~kOptionStored0x800000;
    return mask;
}

void ReadNewFormFlags(const OptionWords& words) {
    const uint32_t mask = FlagsReadMask();
    g_GameOptions.flags = (g_GameOptions.flags & ~mask) | (words.Word(kOptionsWordFlags) & mask);
}

void ReadOldFormFlags(const OptionWords& words) {
    GameOptionsState& options = g_GameOptions;
    uint32_t flags = options.flags & kOptionNotRead0x80000;
    for (const OldOptionsFlagWord& entry : kOldOptionsFlagWords) {
        if (words.Flag(entry.word)) flags |= entry.flag;
    }
    if (g_GameHeader.version >= kOptionStored0x800000FromVersion) {
        if (words.Flag(kOldOptionsWordStored0x800000)) flags |= kOptionStored0x800000;
    } else {
        flags |= options.flags & kOptionStored0x800000;
    }
    options.flags = flags;
}

void ReadSharedOptions(const OptionWords& words, const FormLayout& form) {
    for (const SharedOptionWord& option : kSharedOptionWords) {
        option.store(g_GameOptions, words.Word(form.newForm ? option.newFormWord : option.oldFormWord));
    }
}

void FreeConstants() {
    GameOptionsState& options = g_GameOptions;
    for (int32_t i = 0; i < options.constantCount; ++i) {
        MemoryManager_FreeBlock(options.constantNames[i]);
        MemoryManager_FreeBlock(options.constantValues[i]);
    }
    MemoryManager_FreeBlock(options.constantNames);
    MemoryManager_FreeBlock(options.constantValues);
    options.constantNames = nullptr;
    options.constantValues = nullptr;
    options.constantCount = 0;
    g_ConstantTexts.clear();
    g_ConstantTexts.shrink_to_fit();
}

// The leading decimal integer of a text; 0 when it has none, clamped to 32 bits.
int32_t DecimalValue(const char* text) {
    if (text == nullptr) return 0;
    errno = 0;
    const long long value = std::strtoll(text, nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

void ReadConstants(const OptionWords& words, const FormLayout& form) {
    FreeConstants();
    GameOptionsState& options = g_GameOptions;
    const uint32_t count = words.Word(form.countWord);
    if (count == 0) return;
    const uint32_t bytes = static_cast<uint32_t>(sizeof(char*) * count);
    options.constantNames = static_cast<char**>(MM_ALLOC(bytes, true));
    options.constantValues = static_cast<char**>(MM_ALLOC(bytes, true));
    options.constantCount = static_cast<int32_t>(count);
    g_ConstantTexts.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t pair = form.firstConstantWord + i * kOptionsConstantPairWords;
        char* name = VM_CopyString(words.View().String(words.Word(pair)));
        char* value = VM_CopyString(words.View().String(words.Word(pair + 1)));
        options.constantNames[i] = name;
        options.constantValues[i] = value;
        g_ConstantTexts[i] = {name, value};
        if (name == nullptr) continue;
        if (std::strcmp(name, "VersionMajor") == 0) options.versionMajor = DecimalValue(value);
        if (std::strcmp(name, "VersionMinor") == 0) options.versionMinor = DecimalValue(value);
    }
}

// What the runner's other parts take from the options.
void ApplyToRunner() {
    Code_EveryErrorFatal = g_GameOptions.Has(kOptionEveryErrorFatal);
    g_UnsetVariablesAreErrors = g_GameOptions.Has(kOptionUnsetVariablesAreErrors);
}

}  // namespace

void Options_SetDefaults() {
    FreeConstants();
    g_GameOptions = GameOptionsState{};
    Code_ShowErrorDialogs = !g_FormLinks.noErrors;
    ApplyToRunner();
}

bool Options_CheckChunk(const ChunkCheck& check) {
    if (!check.HasWords(1, "the options' first word")) return false;
    FormLayout form = kOldForm;
    if (IsNewForm(check.BodyWord(kOptionsWordMarker))) {
        if (!check.HasWords(kOptionsWordFormVersion + 1, "the options' form version")) return false;
        // A chunk of another form version is refused by the reader without reading on.
        if (check.BodyWord(kOptionsWordFormVersion) != kOptionsNewFormVersion) return true;
        form = kNewForm;
    }
    if (!check.HasWords(form.fixedWords, "the options of this form")) return false;
    const uint32_t referenceWord = form.newForm ? kOptionsWordReference13 : kOldOptionsWordReference13;
    if (!check.InsideReference(check.BodyWord(referenceWord), "the stored reference")) return false;
    const uint32_t count = check.BodyWord(form.countWord);
    const uint64_t wordsLeft = check.chunk.length / kWordBytes - form.firstConstantWord;
    if (uint64_t{count} * kOptionsConstantPairWords > wordsLeft) {
        return check.Fail("the options count %u constants, more than the %llu bytes left hold.", count,
                          static_cast<unsigned long long>(check.chunk.length - form.firstConstantWord * kWordBytes));
    }
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t pair = form.firstConstantWord + i * kOptionsConstantPairWords;
        if (!check.StringReference(check.BodyWord(pair), true, "a constant's name") ||
            !check.StringReference(check.BodyWord(pair + 1), true, "a constant's value")) {
            return false;
        }
    }
    return true;
}

bool ReadOptionsChunk(const ContainerView& view, const ContainerChunk& chunk) {
    const OptionWords words(view, chunk);
    const bool newForm = IsNewForm(words.Word(kOptionsWordMarker));
    if (newForm && words.Word(kOptionsWordFormVersion) != kOptionsNewFormVersion) return false;
    if (newForm) {
        ReadNewFormFlags(words);
    } else {
        ReadOldFormFlags(words);
    }
    const FormLayout& form = newForm ? kNewForm : kOldForm;
    ReadSharedOptions(words, form);
    ReadConstants(words, form);
    if (g_FormLinks.inAWindow) g_GameOptions.flags &= ~kOptionFullScreen;
    if (g_FormLinks.setWindowColour != nullptr) g_FormLinks.setWindowColour(g_GameOptions.windowColour);
    ApplyToRunner();
    return true;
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
    if (code < 1 || code > 6) return false;
    *width = kSizes[code - 1][0];
    *height = kSizes[code - 1][1];
    return true;
}

int32_t Options_FrequencyHz(int32_t code) {
    static constexpr int32_t kRates[] = {60, 70, 85, 100, 120};
    return code >= 1 && code <= 5 ? kRates[code - 1] : 0;
}

OptionsIniSettings Options_ReadIni(const IOptionsIniSource& ini) {
    static constexpr char kSection[] = "DEFAULT";
    OptionsIniSettings settings;
    int32_t value = 0;
    const auto onUnlessZero = [&](const char* key) { return !ini.FindInteger(kSection, key, &value) || value != 0; };
    settings.orientLandscape = onUnlessZero("OrientLandscape");
    settings.orientPortrait = onUnlessZero("OrientPortrait");
    settings.orientLandscapeFlipped = onUnlessZero("OrientLandscapeFlipped");
    settings.orientPortraitFlipped = onUnlessZero("OrientPortraitFlipped");
    settings.debug = ini.FindInteger(kSection, "Debug", &value) && value != 0;
    if (ini.FindInteger(kSection, "Trace", &value)) settings.trace = value != 0;
    return settings;
}
