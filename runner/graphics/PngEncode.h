// PNG writing: 32-bit pixels R, G, B, A (rows top first) encoded as an 8-bit
// RGBA PNG, in memory or into a file that is replaced only when complete.
#pragma once

#include <cstdint>
#include <vector>

// False (out emptied) for an empty image or one the encoder refuses.
bool Png_Encode(const uint8_t* pixels, int32_t width, int32_t height, std::vector<uint8_t>* out);
// Replaces the file at `path` with the PNG (FileReplacement.h); on any failure
// the old file at `path` stays as it was. `path` is a full path whose
// folder exists; nothing is printed.
bool Png_WriteFile(const char* path, const uint8_t* pixels, int32_t width, int32_t height);
// The game's saves: `name` is resolved by the save rules and its missing
// folders are made, then the file is written as by Png_WriteFile. A refused
// name gives false silently; a file that cannot be put in place prints the file
// and the reason and gives false; a failed encoding stage prints its
// "[write_png_file] ..." line and gives false.
bool write_png_file(const char* name, const uint8_t* pixels, int32_t width, int32_t height);
