// The options chunk: its check and its reader, in the old form or the new.
#include "load/internal/GameOptionsChunk.h"

#include "load/FormLinks.h"
#include "world/CommandLine.h"
#include "world/GameHeader.h"
#include "world/GameOptions.h"

#include <type_traits>
#include <vector>

namespace {

// The constants begin right after the fixed words, so the index of the first constant word is also
// the number of fixed words.
constexpr uint32_t kOldFormWords = kOldOptionsWordFirstConstant;
constexpr uint32_t kNewFormWords = kOptionsWordFirstConstant;

// Describes one form of the chunk, so that the check and the reader find the count and the
// constants by the same numbers.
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
    // The field's own type decides the conversion: for a signed 32-bit field 0xFFFFFFFF becomes
    // -1, and for a bool field 2 becomes true.
    options.*Field = static_cast<FieldType>(word);
}

// The options both forms carry: where each form keeps the word, and its field.
struct SharedOptionWord {
    uint32_t newFormWord;
    uint32_t oldFormWord;
    // A plain function pointer to one StoreWord instance, which lets a single table hold fields of
    // different types.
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

// The top bit of the first word tells the forms apart: 0x80000000 is negative as a signed number
// and means the new form, 0x7FFFFFFF the old one.
bool IsNewForm(uint32_t firstWord) { return static_cast<int32_t>(firstWord) < 0; }

// Reads words by index without a range test, so the chunk must have passed Options_CheckChunk. For
// a refused form version that check covers only the marker and the version word, and RefusedForm
// reads no further than those.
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
    // Depends on the header's version, so the header must have been read before the options.
    if (g_GameHeader.version < kOptionStored0x800000FromVersion) mask &= ~kOptionStored0x800000;
    return mask;
}

// The flags an options chunk gives, from the flags held before it.
uint32_t NewFormFlags(const OptionWords& words, uint32_t held) {
    const uint32_t mask = FlagsReadMask();
    // Bits outside the mask come from the held flags, bits inside it from the chunk. With held
    // 1100, mask 0110 and word 0011 the result is 1000 | 0010 = 1010.
    return (held & ~mask) | (words.Word(kOptionsWordFlags) & mask);
}

// The old form keeps a whole word for each flag. The result starts from the one held bit that this
// form does not store, so a flag whose word is zero ends up cleared even if it was held before.
uint32_t OldFormFlags(const OptionWords& words, uint32_t held) {
    uint32_t flags = held & kOptionNotRead0x80000;
    for (const OldOptionsFlagWord& entry : kOldOptionsFlagWords) {
        if (words.Flag(entry.word)) flags |= entry.flag;
    }
    if (g_GameHeader.version >= kOptionStored0x800000FromVersion) {
        if (words.Flag(kOldOptionsWordStored0x800000)) flags |= kOptionStored0x800000;
    } else {
        // An older header version does not store this bit, so the held one is kept, just as the
        // mask does for the new form.
        flags |= held & kOptionStored0x800000;
    }
    return flags;
}

bool RefusedForm(const OptionWords& words) {
    // The marker is tested first because in the old form the second word read here does not hold a
    // form version.
    return IsNewForm(words.Word(kOptionsWordMarker)) && words.Word(kOptionsWordFormVersion) != kOptionsNewFormVersion;
}

// Works out the flags without storing them, so the question about the full-screen picture gets the
// same answer as the load itself.
uint32_t FlagsOf(const OptionWords& words, uint32_t held) {
    return IsNewForm(words.Word(kOptionsWordMarker)) ? NewFormFlags(words, held) : OldFormFlags(words, held);
}

void ReadSharedOptions(const OptionWords& words, const FormLayout& form) {
    for (const SharedOptionWord& option : kSharedOptionWords) {
        option.store(g_GameOptions, words.Word(form.newForm ? option.newFormWord : option.oldFormWord));
    }
}

// The constants' texts stay in the container; the options keep copies.
void ReadConstants(const OptionWords& words, const FormLayout& form) {
    const uint32_t count = words.Word(form.countWord);
    std::vector<GameConstantText> constants(count);
    for (uint32_t i = 0; i < count; ++i) {
        // With a first constant word of 16 and pairs of two words, constant 3 has its name at word
        // 22 and its value at word 23.
        const uint32_t pair = form.firstConstantWord + i * kOptionsConstantPairWords;
        constants[i] = {words.View().String(words.Word(pair)), words.View().String(words.Word(pair + 1))};
    }
    Options_SetConstants(constants);
}

}  // namespace

// The marker selects the form, the form gives the fixed size, and only then are the count and the
// constants read. A chunk that passes can be read by Options_LoadChunk without further range
// tests.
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
    // Cannot drop below zero: the fixed words were found to fit, and their number equals the index
    // of the first constant word.
    const uint64_t wordsLeft = check.chunk.length / kWordBytes - form.firstConstantWord;
    // Multiplied in 64 bits, because a count of 0x80000000 times two would be 0 in 32 bits and
    // would pass.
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

bool Options_LoadChunk(const ContainerView& view, const ContainerChunk& chunk) {
    const OptionWords words(view, chunk);
    // Refused before anything is stored, so the options keep the values they had.
    if (RefusedForm(words)) return false;
    const bool newForm = IsNewForm(words.Word(kOptionsWordMarker));
    g_GameOptions.flags = FlagsOf(words, g_GameOptions.flags);
    const FormLayout& form = newForm ? kNewForm : kOldForm;
    ReadSharedOptions(words, form);
    ReadConstants(words, form);
    // Comes after the flags are stored, so the command line wins over the container.
    if (g_CommandLine.inAWindow) g_GameOptions.flags &= ~kOptionFullScreen;
    if (g_FormLinks.setWindowColour != nullptr) g_FormLinks.setWindowColour(g_GameOptions.windowColour);
    // Runs last, when the flags, the shared options and the constants are all in place.
    Options_ApplyToRunner();
    return true;
}

// Foretells the full-screen bit that Options_LoadChunk would leave, without changing the options.
// A refused chunk and a forced window both answer false; a bit the chunk does not store is taken
// from the flags held now.
bool Options_ChunkKeepsFullScreenPicture(const ContainerView& view, const ContainerChunk& chunk) {
    const OptionWords words(view, chunk);
    if (RefusedForm(words) || g_CommandLine.inAWindow) return false;
    return (FlagsOf(words, g_GameOptions.flags) & kOptionFullScreen) != 0;
}
