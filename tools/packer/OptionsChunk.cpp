/*
 * Lays out the game options as a flat run of words and writes them to the chunk in one of two
 * forms. Each form first fills a WordBody by word index, sized for the fixed words plus the
 * constants, and then writes it front to back. The order of the Set calls is therefore free; only
 * the indices decide the layout. The old form is checked for flags it cannot hold before anything
 * is written.
 */
#include "packer/OptionsChunk.h"

#include <cstdio>

namespace packer {

namespace {

// A body of words, some of which refer to strings.
class WordBody {
public:
    // Both vectors have one slot per word. A word that is not set is written as 0, so gaps in the
    // layout need no code. Set and SetText do not check the index, so the count must cover every
    // word used.
    explicit WordBody(size_t count) : m_values(count, 0), m_texts(count) {}
    void Set(uint32_t word, uint32_t value) { m_values[word] = value; }
    void SetText(uint32_t word, const OptionalText& text) { m_texts[word] = text; }
    void Write(ChunkOut& out) const {
        for (size_t i = 0; i < m_values.size(); ++i) {
            // A text takes precedence over the number in the same slot.
            if (m_texts[i]) out.StringRef(*m_texts[i]);
            else out.U32(m_values[i]);
        }
    }

private:
    std::vector<uint32_t> m_values;
    std::vector<OptionalText> m_texts;
};

// Constant i has its name at firstWord + i * kOptionsConstantPairWords and its value in the word
// after it. The body must have been sized by BodyWords with the same first word.
void PutConstants(WordBody& body, uint32_t firstWord, const std::vector<ConstantPair>& constants) {
    for (size_t i = 0; i < constants.size(); ++i) {
        uint32_t at = firstWord + static_cast<uint32_t>(i) * kOptionsConstantPairWords;
        body.SetText(at, constants[i].name);
        body.SetText(at + 1, constants[i].value);
    }
}

size_t BodyWords(uint32_t firstConstantWord, const OptionsFields& options) {
    return firstConstantWord + options.constants.size() * kOptionsConstantPairWords;
}

// The flags go out unchanged in one word, so this form has no flag check.
void WriteNewForm(ChunkOut& out, const OptionsFields& options) {
    WordBody body(BodyWords(kOptionsWordFirstConstant, options));
    body.Set(kOptionsWordMarker, kOptionsNewFormMarker);
    body.Set(kOptionsWordFormVersion, options.formVersion);
    body.Set(kOptionsWordFlags, options.flags);
    body.Set(kOptionsWordValue4, options.value4);
    body.Set(kOptionsWordWindowColour, options.windowColour);
    body.Set(kOptionsWordColourDepth, options.colourDepth);
    body.Set(kOptionsWordResolution, options.resolution);
    body.Set(kOptionsWordFrequency, options.frequency);
    body.Set(kOptionsWordValue9, options.value9);
    body.Set(kOptionsWordValue10, options.value10);
    body.Set(kOptionsWordReference13, options.reference13);
    body.Set(kOptionsWordValue14, options.value14);
    body.Set(kOptionsWordConstantCount, static_cast<uint32_t>(options.constants.size()));
    PutConstants(body, kOptionsWordFirstConstant, options.constants);
    body.Write(out);
}

void WriteOldForm(ChunkOut& out, const OptionsFields& options) {
    // Keeps the flags that have no old-form word. If the form held 0x7, flags of 0xF would leave
    // 0x8 and fail with that value in the message.
    uint32_t unheld = options.flags & ~OldOptionsFormFlags();
    if (unheld != 0) {
        char message[96];
        std::snprintf(message, sizeof message, "the old options form has no word for the flags 0x%X", unheld);
        out.Fail(message);
        return;
    }
    WordBody body(BodyWords(kOldOptionsWordFirstConstant, options));
    // Each flag in the table becomes a word of its own, 1 when set and 0 when not.
    for (const OldOptionsFlagWord& flagWord : kOldOptionsFlagWords)
        body.Set(flagWord.word, (options.flags & flagWord.flag) != 0 ? 1 : 0);
    // This flag is not taken from the table loop, so it is set by hand here and added by hand in
    // OldOptionsFormFlags. The two places must agree.
    body.Set(kOldOptionsWordStored0x800000, (options.flags & kOptionStored0x800000) != 0 ? 1 : 0);
    body.Set(kOldOptionsWordValue4, options.value4);
    body.Set(kOldOptionsWordWindowColour, options.windowColour);
    body.Set(kOldOptionsWordColourDepth, options.colourDepth);
    body.Set(kOldOptionsWordResolution, options.resolution);
    body.Set(kOldOptionsWordFrequency, options.frequency);
    body.Set(kOldOptionsWordValue9, options.value9);
    body.Set(kOldOptionsWordValue10, options.value10);
    body.Set(kOldOptionsWordReference13, options.reference13);
    body.Set(kOldOptionsWordValue14, options.value14);
    body.Set(kOldOptionsWordConstantCount, static_cast<uint32_t>(options.constants.size()));
    PutConstants(body, kOldOptionsWordFirstConstant, options.constants);
    body.Write(out);
}

}  // namespace

// Built from the same table that WriteOldForm walks, so a flag added there is accepted and written
// together.
uint32_t OldOptionsFormFlags() {
    uint32_t flags = kOptionStored0x800000;
    for (const OldOptionsFlagWord& flagWord : kOldOptionsFlagWords) flags |= flagWord.flag;
    return flags;
}

void WriteOptionsChunk(ChunkOut& out, const OptionsFields& options) {
    if (options.form == OptionsForm::New) WriteNewForm(out, options);
    else WriteOldForm(out, options);
}

}  // namespace packer
