// Ogg Vorbis files from mono samples at kSampleRate, encoded with libvorbisenc.
// Only the tool's executable links the encoder: libvorbis and the runner's
// Tremor decoder export the same symbol names and cannot share a program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace media {

// The encoded stream in memory. False (with `error`) when the encoder refuses.
bool Ogg_EncodeMono(const std::vector<float>& samples, std::vector<uint8_t>* out, std::string* error);

// Encodes and writes to `path` through a temporary file beside it, so a failed
// run never leaves half a file behind.
bool Ogg_WriteMono(const std::string& path, const std::vector<float>& samples, std::string* error);


}  // namespace media
