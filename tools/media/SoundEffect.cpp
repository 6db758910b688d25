/*
 * Parses an effect's parameter lines into voices and mixes them into samples. SoundEffect_Parse
 * feeds the lines in order to an EffectParser, where "voice" opens a block and later voice keys
 * change the newest one; Finish then checks for what is missing and fills in open durations.
 * SoundEffect_Render adds the voices into one silent buffer and applies the gain and the limit
 * last, by Mix_Finish.
 */
#include "media/SoundEffect.h"

#include <algorithm>
#include <cmath>

namespace media {

namespace {

// Bounds the length, and with it the size of the buffer that SoundEffect_Render allocates.
constexpr double kMaxSeconds = 600.0;

struct EffectParser {
    const std::string& path;
    SoundEffect* effect;
    std::string* error;
    bool lengthSeen = false;
    // Runs parallel to effect->voices, one flag per voice, so both must grow together. Finish uses
    // it to tell a given duration from a default one.
    std::vector<bool> durationSet;

    // The result is false in any case, so a caller can report and stop with one "return
    // Fail(...)".
    bool Fail(const TextLine& line, const std::string& message) {
        *error = ParamText_Where(path, line.number, message);
        return false;
    }

    // Counts the values after the key. The subtraction needs at least one word in the line, which
    // ParamText_SplitLines ensures by dropping empty lines.
    bool Values(const TextLine& line, size_t low, size_t high) {
        const size_t count = line.words.size() - 1;
        return count >= low && count <= high;
    }

    bool Number(const TextLine& line, size_t index, double low, double high, double* out) {
        if (ParamText_Number(line.words[index], low, high, out)) return true;
        return Fail(line, "\"" + line.words[0] + "\": \"" + line.words[index] + "\" is not a number from " +
                              std::to_string(low) + " to " + std::to_string(high));
    }

    // The effect's own keys are tested first, so "length" and "gain" work even after a voice block
    // has begun. Other keys go to the latest voice and are an error before the first one.
    bool EffectKey(const TextLine& line) {
        const std::string& key = line.words[0];
        if (key == "length") {
            if (!Values(line, 1, 1)) return Fail(line, "\"length\" takes one value in seconds");
            lengthSeen = true;
            return Number(line, 1, 0.001, kMaxSeconds, &effect->length);
        }
        if (key == "gain") {
            if (!Values(line, 1, 1)) return Fail(line, "\"gain\" takes one value");
            return Number(line, 1, 0.0, 8.0, &effect->gain);
        }
        if (key == "voice") {
            Voice voice;
            // The multiplier is odd, so different voice positions get different seeds even after
            // 32-bit wraparound, and noise voices don't repeat one another. The first voice gets
            // 2654435761, the second 1013904226. A "seed" line replaces it.
            voice.seed = static_cast<uint32_t>(effect->voices.size() + 1) * 2654435761u;
            if (!Values(line, 1, 1) || !Wave_FromName(line.words[1], &voice.wave)) {
                return Fail(line, "\"voice\" expects sine, square, saw, triangle or noise");
            }
            effect->voices.push_back(voice);
            durationSet.push_back(false);
            return true;
        }
        if (effect->voices.empty()) return Fail(line, "unknown key \"" + key + "\" (a voice's keys follow \"voice\")");
        return VoiceKey(line, effect->voices.back());
    }

    bool VoiceKey(const TextLine& line, Voice& voice) {
        const std::string& key = line.words[0];
        if (key == "pitch") {
            if (!Values(line, 1, 2)) return Fail(line, "\"pitch\" takes a start and an optional end in Hz");
            if (!Number(line, 1, 1.0, 30000.0, &voice.startHz)) return false;
            // The end follows the start first, so "pitch 660" holds steady, while "pitch 660 990"
            // overwrites the end with 990.
            voice.endHz = voice.startHz;
            return line.words.size() == 2 || Number(line, 2, 1.0, 30000.0, &voice.endHz);
        }
        if (key == "slide") {
            if (!Values(line, 1, 1) || (line.words[1] != "linear" && line.words[1] != "exp")) {
                return Fail(line, "\"slide\" expects linear or exp");
            }
            voice.exponentialSlide = line.words[1] == "exp";
            return true;
        }
        if (key == "start") {
            if (!Values(line, 1, 1)) return Fail(line, "\"start\" takes one value in seconds");
            return Number(line, 1, 0.0, kMaxSeconds, &voice.start);
        }
        if (key == "duration") {
            if (!Values(line, 1, 1)) return Fail(line, "\"duration\" takes one value in seconds");
            durationSet.back() = true;
            return Number(line, 1, 0.001, kMaxSeconds, &voice.duration);
        }
        if (key == "seed") {
            double seed = 0;
            if (!Values(line, 1, 1)) return Fail(line, "\"seed\" takes one whole number");
            // Zero is refused because the noise generator could never leave it; the upper bound is
            // the largest value that fits the cast.
            if (!Number(line, 1, 1, 4294967295.0, &seed)) return false;
            voice.seed = static_cast<uint32_t>(seed);
            return true;
        }
        // Voice_SetKey returns true for a key it doesn't know, so both its result and this flag
        // must be checked.
        bool known = false;
        std::string reason;
        if (!Voice_SetKey(voice, line, &known, &reason)) return Fail(line, reason);
        if (!known) return Fail(line, "unknown key \"" + key + "\"");
        return true;
    }

    // Has to run after the last line, since "length" and a voice's "start" may come later than the
    // "voice" line they affect.
    bool Finish() {
        if (!lengthSeen) {
            *error = path + ": no \"length\" line (the effect's length in seconds)";
            return false;
        }
        if (effect->voices.empty()) {
            *error = path + ": no \"voice\" block";
            return false;
        }
        for (size_t i = 0; i < effect->voices.size(); ++i) {
            Voice& voice = effect->voices[i];
            // With length 0.4 and start 0.05 the voice lasts 0.35 seconds. A start beyond the
            // length gives 0, which Voice_Render skips.
            if (!durationSet[i]) voice.duration = std::max(0.0, effect->length - voice.start);
        }
        return true;
    }
};

}  // namespace

// The effect is reset at the start, so nothing from an earlier parse remains. After a failure it
// may hold the part read so far.
bool SoundEffect_Parse(const std::vector<TextLine>& lines, const std::string& path, SoundEffect* effect,
                       std::string* error) {
    *effect = SoundEffect{};
    // The braces fill the members in the order they are declared, so moving a field means changing
    // this line too.
    EffectParser parser{path, effect, error, false, {}};
    for (const TextLine& line : lines) {
        if (!parser.EffectKey(line)) return false;
    }
    return parser.Finish();
}

// The gain comes before the clamp, so a loud mix can be brought back into range unclipped: a sum
// of 1.6 at gain 0.5 becomes 0.8.
void Mix_Finish(std::vector<float>& samples, double gain) {
    for (float& sample : samples) sample = static_cast<float>(std::clamp(sample * gain, -1.0, 1.0));
}

std::vector<float> SoundEffect_Render(const SoundEffect& effect) {
    std::vector<float> mix(static_cast<size_t>(std::llround(effect.length * kSampleRate)), 0.0f);
    for (const Voice& voice : effect.voices) Voice_Render(voice, mix);
    Mix_Finish(mix, effect.gain);
    return mix;
}

}  // namespace media
