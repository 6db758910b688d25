// The audio engine's readers of the SOND and AUDO chunks. Both check every
// count, offset and length against their chunk: a damaged entry gives no
// record (or no data) and one console line, the others are read.
#pragma once

#include <cstdint>

#include "core/ContainerView.h"

// "Audio_Load()": the SOND reader; entries and their strings are references
// into `container`. False when the list itself does not fit its chunk
// (nothing is read).
bool Audio_Load(const ContainerView& container, const ContainerChunk& chunk);
// "Audio_WAVs()": binds every container sound of `group` to its entry of the
// AUDO chunk of `file` (the container, or an audio-group file), whose offsets
// count from the file's start. False when the list does not fit its chunk.
bool Audio_WAVs(const ContainerView& file, const ContainerChunk& chunk, int32_t group);
// The group whose sounds the game container itself carries.
inline constexpr int32_t kContainerAudioGroup = 0;
// The AUDO reader of the game container: its sound data is group 0's.
bool SoundData_LoadChunk(const ContainerView& container, const ContainerChunk& chunk);

// "Sound_Init()": the older sound path's SOND reader, used when the options
// leave the audio engine off; fills the legacy sound list. False when the list
// does not fit its chunk.
bool Sound_Init(const ContainerView& container, const ContainerChunk& chunk);
// "Wave_Init()": binds every legacy sound to the bytes of its AUDO entry.
bool Wave_Init(const ContainerView& container, const ContainerChunk& chunk);
