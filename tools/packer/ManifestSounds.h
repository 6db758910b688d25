// The manifest's sounds and audio groups:
//   "sounds": [{"name", "file", "kind" (103), "volume" (1.0), "group" (0)} or null, ...]
//   "audio_groups": ["name", ...] (absent: no AGRP chunk; [] an empty one)
// Each sound's file (Ogg Vorbis or WAVE) becomes its sound data entry, in order.
#pragma once

#include "packer/JsonFields.h"
#include "packer/Manifest.h"

#include <string>

namespace packer {

bool Manifest_ReadSounds(JsonFields& root, const std::string& baseDir, Manifest* manifest);

}  // namespace packer
