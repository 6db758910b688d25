// One synthesized voice: an oscillator (sine, square, saw, triangle or noise)
// with a pitch slide, vibrato, a one-pole low-pass filter and an envelope
// (attack, decay to a sustain level, release at the end of its duration).
// Sound effects are a few voices; every note of a score is one.
#pragma once

#include "media/ParamText.h"

#include <cstdint>
#include <string>
#include <vector>

namespace media {

inline constexpr int kSampleRate = 44100;

enum class Wave { Sine, Square, Saw, Triangle, Noise };

struct Voice {
    Wave wave = Wave::Sine;
    double level = 0.5;                       // peak gain
    double startHz = 440.0, endHz = 440.0;    // pitch at the start and at the end of the duration
    bool exponentialSlide = true;             // slide by equal ratios (false: by equal steps in Hz)
    double start = 0.0;                       // seconds from the start of the mix
    double duration = 0.0;                    // seconds the voice sounds (release included)
    double attack = 0.005, decay = 0.0, sustain = 1.0, release = 0.02;
    double vibratoHz = 0.0, vibratoDepth = 0.0;  // depth as a fraction of the pitch
    double duty = 0.5;                        // high part of a square's period
    double lowpassHz = 0.0;                   // 0: no filter
    uint32_t seed = 1;                        // the noise's generator: the same seed, the same noise
};

// "sine", "square", "saw", "triangle", "noise". False for another word.
bool Wave_FromName(const std::string& name, Wave* wave);

// Sets one voice key from the words after it (level, attack, decay, sustain,
// release, duty, lowpass, vibrato <Hz> [<depth>], wave <name>). False, with
// `error` set, for a bad value; `known` false when the key is none of these.
bool Voice_SetKey(Voice& voice, const TextLine& line, bool* known, std::string* error);

// The envelope's gain at `t` seconds into the voice (0 outside it).
double Voice_Gain(const Voice& voice, double t);

// Adds the voice into `mix` (samples at kSampleRate) from its start; samples
// past the end of `mix` are dropped.
void Voice_Render(const Voice& voice, std::vector<float>& mix);

}  // namespace media
