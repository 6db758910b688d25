// PNG writing: 32-bit pixels R, G, B, A (rows top first) encoded as an 8-bit
// RGBA PNG, in memory or into a file that is replaced only when complete.
#pragma once

#include <cstdint>
#include <vector>

// False (out emptied) for an empty image or one the encoder refuses.
bool Png_Encode(const uint8_t* pixels, int32_t width, int32_t height, std::vector<uint8_t>* out);
// Writes the PNG to a file beside `path`, then renames it over `path`; on any
// failure the old file at `path` stays as it was. `path` is a full path the
// caller has already resolved.
bool write_png_file(const char* path, const uint8_t* pixels, int32_t width, int32_t height);
