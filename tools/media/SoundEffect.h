// Sound effects from a small parameter file: the effect's length and gain,
// then one block per voice, each opened by "voice <wave>" and followed by the
// voice's keys, one per line:
//
//   length 0.4             seconds (the file's exact length)
//   gain 0.8               the whole mix (default 1)
//   voice square
//     pitch 660 990        start and end pitch in Hz (one value: steady)
//     slide linear         linear or exp (default)
//     start 0.05           seconds into the effect (default 0)
//     duration 0.2         seconds (default: to the end)
//     attack 0.01  decay 0.1  sustain 0.4  release 0.05  level 0.5
//     vibrato 8 0.02       rate in Hz and depth as a fraction of the pitch
//     duty 0.25  lowpass 3000  seed 7
#pragma once

#include "media/Voice.h"

#include <string>
#include <vector>

namespace media {

struct SoundEffect {
    double length = 0.0;
    double gain = 1.0;
    std::vector<Voice> voices;
};

// Parses the parameter file's lines; `path` names the file in errors.
bool SoundEffect_Parse(const std::vector<TextLine>& lines, const std::string& path, SoundEffect* effect,
                       std::string* error);

// The effect's samples at kSampleRate, exactly round(length * rate) of them,
// limited to [-1, 1].
std::vector<float> SoundEffect_Render(const SoundEffect& effect);

// Scales by `gain` and clamps every sample to [-1, 1].
void Mix_Finish(std::vector<float>& samples, double gain);

}  // namespace media
