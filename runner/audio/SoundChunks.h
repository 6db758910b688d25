// The audio engine's readers of the SOND and AUDO chunks. Both check every
// count, offset and length against their chunk: a damaged entry gives no
// record (or no data) and one console line, the others are read.
#pragma once

#include <cstdint>
#include <span>

// "Audio_Load()": the SOND reader. `body` lies inside `container`, whose
// offsets the entries and their strings count from. False when the list itself
// does not fit its chunk (nothing is read).
bool Audio_Load(std::span<const uint8_t> body, std::span<const uint8_t> container);
// "Audio_WAVs()": binds every container sound of `group` to its entry of the
// AUDO `body`, whose offsets count from the start of `base` (the container, or
// an audio-group file). False when the list itself does not fit its chunk.
bool Audio_WAVs(std::span<const uint8_t> body, std::span<const uint8_t> base, int32_t group);
