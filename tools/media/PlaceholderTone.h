// The stand-in for a sound not made yet: a soft tone of the expected length,
// its pitch derived from the name.
#pragma once

#include <string>
#include <vector>

namespace media {

// The tone's pitch in Hz (220 to 880).
double PlaceholderTone_Hz(const std::string& name);

// round(seconds * kSampleRate) samples of the name's tone, faded in and out.
std::vector<float> PlaceholderTone_Render(const std::string& name, double seconds);

}  // namespace media
