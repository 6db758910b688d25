#include "media/PlaceholderTone.h"

#include "media/NameHash.h"
#include "media/Voice.h"

#include <algorithm>
#include <cmath>

namespace media {

double PlaceholderTone_Hz(const std::string& name) {
    // Two octaves above A3, in semitone steps.
    const int semitone = static_cast<int>(NameHash(name) % 25);
    return 220.0 * std::pow(2.0, semitone / 12.0);
}

std::vector<float> PlaceholderTone_Render(const std::string& name, double seconds) {
    std::vector<float> mix(static_cast<size_t>(std::llround(seconds * kSampleRate)), 0.0f);
    Voice voice;
    voice.wave = Wave::Triangle;
    voice.level = 0.3;
    voice.startHz = voice.endHz = PlaceholderTone_Hz(name);
    voice.duration = seconds;
    // Short fades so that the tone starts and stops without a click.
    voice.attack = std::min(0.01, seconds / 4);
    voice.release = std::min(0.05, seconds / 4);
    Voice_Render(voice, mix);
    return mix;
}

}  // namespace media
