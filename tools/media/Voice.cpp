/*
 * Sets voice parameters from text and synthesizes voices into a shared mix. Voice_SetKey handles
 * the keys listed in kSingleKeys by one path and "vibrato" and "wave" by their own. Voice_Render
 * then steps through the samples: PitchSlide gives the pitch, the pitch moves a phase, WaveValue
 * turns the phase into a wave, and a low-pass filter and Voice_Gain shape it before it is added to
 * the mix.
 */
#include "media/Voice.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace media {

namespace {

constexpr double kTwoPi = 6.28318530717958647692;

constexpr std::array<std::pair<const char*, Wave>, 5> kWaveNames{{
    {"sine", Wave::Sine}, {"square", Wave::Square}, {"saw", Wave::Saw},
    {"triangle", Wave::Triangle}, {"noise", Wave::Noise}}};

// xorshift32: reproducible noise, so that a build makes the same file twice.
uint32_t NextNoise(uint32_t& state) {
    // A state of 0 would stay 0 through these steps, so the state must start from something else.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// Maps the 32-bit state to between -1 and 1; 2147483648 gives 0.
double NoiseValue(uint32_t& state) { return static_cast<double>(NextNoise(state)) / 2147483648.0 - 1.0; }

// Expects a phase from 0 up to but not including 1. The triangle goes from -1 at phase 0 through 1
// at 0.5 and back down, passing 0 at 0.25 and 0.75.
double WaveValue(Wave wave, double phase, double duty, double noise) {
    switch (wave) {
        case Wave::Sine: return std::sin(kTwoPi * phase);
        case Wave::Square: return phase < duty ? 1.0 : -1.0;
        case Wave::Saw: return 2.0 * phase - 1.0;
        case Wave::Triangle: return phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
        case Wave::Noise: return noise;
    }
    return 0.0;
}

// The pitch moves by a fixed ratio (or a fixed step) per sample.
struct PitchSlide {
    double hz, ratio = 1.0, step = 0.0;

    // count must be above 0, which Voice_Render ensures. From 220 to 880 Hz over 2 samples the
    // ratio is 2, so they sound at 220 and 440; the end pitch falls just after the last one. A
    // ratio can't work with a pitch of 0 or less, so that case moves in equal steps.
    PitchSlide(const Voice& voice, int64_t count) : hz(voice.startHz) {
        if (voice.exponentialSlide && voice.startHz > 0.0 && voice.endHz > 0.0) {
            ratio = std::pow(voice.endHz / voice.startHz, 1.0 / static_cast<double>(count));
        } else {
            step = (voice.endHz - voice.startHz) / static_cast<double>(count);
        }
    }
    void Advance() { hz = hz * ratio + step; }
};

struct KeyRange {
    const char* key;
    double Voice::*field;
    double low, high;
};

// A key with one numeric value needs just a row here: the member pointer tells Voice_SetKey which
// field to fill.
constexpr std::array<KeyRange, 7> kSingleKeys{{
    {"level", &Voice::level, 0.0, 4.0},
    {"attack", &Voice::attack, 0.0, 60.0},
    {"decay", &Voice::decay, 0.0, 60.0},
    {"sustain", &Voice::sustain, 0.0, 1.0},
    {"release", &Voice::release, 0.0, 60.0},
    {"duty", &Voice::duty, 0.01, 0.99},
    {"lowpass", &Voice::lowpassHz, 0.0, 20000.0},
}};

bool NumberAt(const TextLine& line, size_t index, double low, double high, double* out, std::string* error) {
    if (index >= line.words.size() || !ParamText_Number(line.words[index], low, high, out)) {
        *error = "\"" + line.words[0] + "\" expects a number from " + std::to_string(low) + " to " +
                 std::to_string(high);
        return false;
    }
    return true;
}

}  // namespace

bool Wave_FromName(const std::string& name, Wave* wave) {
    for (const auto& [word, value] : kWaveNames) {
        if (name == word) {
            *wave = value;
            return true;
        }
    }
    return false;
}

// There are three outcomes: true with `known` set means the key was applied, true with it cleared
// means the key isn't a voice's, and false means a bad value, with `error` filled in.
bool Voice_SetKey(Voice& voice, const TextLine& line, bool* known, std::string* error) {
    const std::string& key = line.words[0];
    *known = true;
    for (const KeyRange& range : kSingleKeys) {
        if (key != range.key) continue;
        if (line.words.size() != 2) {
            *error = "\"" + key + "\" takes one value";
            return false;
        }
        return NumberAt(line, 1, range.low, range.high, &(voice.*range.field), error);
    }
    if (key == "vibrato") {
        if (line.words.size() < 2 || line.words.size() > 3) {
            *error = "\"vibrato\" takes a rate in Hz and an optional depth";
            return false;
        }
        if (!NumberAt(line, 1, 0.0, 100.0, &voice.vibratoHz, error)) return false;
        // Lets "vibrato 8" be heard without a depth. A depth set earlier is kept, and one given on
        // this line replaces the default, even when it is 0.
        if (voice.vibratoDepth == 0.0) voice.vibratoDepth = 0.01;
        return line.words.size() == 2 || NumberAt(line, 2, 0.0, 1.0, &voice.vibratoDepth, error);
    }
    if (key == "wave") {
        if (line.words.size() != 2 || !Wave_FromName(line.words[1], &voice.wave)) {
            *error = "\"wave\" expects sine, square, saw, triangle or noise";
            return false;
        }
        return true;
    }
    *known = false;
    return true;
}

// Rises from 0 to 1 over the attack, falls to the sustain level over the decay, then holds. With
// attack 0.1, decay 0.1 and sustain 0.4, time 0.15 is halfway down and gives 0.7, times the level.
double Voice_Gain(const Voice& voice, double t) {
    if (t < 0.0 || t >= voice.duration) return 0.0;
    double gain;
    if (voice.attack > 0.0 && t < voice.attack) {
        gain = t / voice.attack;
    } else if (voice.decay > 0.0 && t < voice.attack + voice.decay) {
        const double fraction = (t - voice.attack) / voice.decay;
        gain = 1.0 + (voice.sustain - 1.0) * fraction;
    } else {
        gain = voice.sustain;
    }
    // The release sits inside the duration, so a voice never outlasts it.
    const double releaseStart = voice.duration - voice.release;
    // The fade multiplies whatever the envelope has reached, so a release may overlap the attack
    // or decay. With duration 0.2 and release 0.05, time 0.175 is halved.
    if (voice.release > 0.0 && t > releaseStart) gain *= (voice.duration - t) / voice.release;
    return gain * voice.level;
}

void Voice_Render(const Voice& voice, std::vector<float>& mix) {
    const auto first = static_cast<int64_t>(std::llround(voice.start * kSampleRate));
    const auto count = static_cast<int64_t>(std::llround(voice.duration * kSampleRate));
    const auto size = static_cast<int64_t>(mix.size());
    // Also keeps a count of 0 from reaching PitchSlide, which divides by it.
    if (first >= size || count <= 0) return;
    uint32_t noiseState = voice.seed == 0 ? 1u : voice.seed;
    double noise = NoiseValue(noiseState);
    double phase = 0.0;
    double filtered = 0.0;
    // Share of the distance to the new value that the filter covers per sample. At 1.0, used when
    // lowpass is 0, the wave passes unchanged.
    const double filterCoefficient =
        voice.lowpassHz > 0.0 ? 1.0 - std::exp(-kTwoPi * voice.lowpassHz / kSampleRate) : 1.0;
    PitchSlide slide(voice, count);
    // The slide is spread over the voice's full count, so being cut off by the end of the mix
    // doesn't change its pitch.
    for (int64_t i = 0; i < count && first + i < size; ++i, slide.Advance()) {
        const double t = static_cast<double>(i) / kSampleRate;
        double hz = slide.hz;
        if (voice.vibratoHz > 0.0) hz *= 1.0 + voice.vibratoDepth * std::sin(kTwoPi * voice.vibratoHz * t);
        // Adding up the phase, rather than computing it from the time, keeps the wave from jumping
        // when the pitch changes.
        phase += std::max(hz, 0.0) / kSampleRate;
        // Noise holds one value per period: its pitch colours it (low: rumble, high: hiss).
        if (phase >= 1.0) {
            // floor drops several whole periods at once when the pitch is above the sample rate.
            phase -= std::floor(phase);
            noise = NoiseValue(noiseState);
        }
        const double raw = WaveValue(voice.wave, phase, voice.duty, noise);
        filtered += filterCoefficient * (raw - filtered);
        // Samples before the start of the mix are skipped, but phase, noise and filter have still
        // moved on. Adding lets voices overlap; limiting the sum is left to the caller.
        if (first + i >= 0) mix[static_cast<size_t>(first + i)] += static_cast<float>(filtered * Voice_Gain(voice, t));
    }
}

}  // namespace media
