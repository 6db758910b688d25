// Making container sounds playable: an OpenAL buffer decoded once (kind 103;
// at start-up on a worker, ahead of the sound's first use),
// the compressed bytes kept for streaming (kind 102), or a buffer made from a
// WAVE image through ALUT (uncompressed kinds).
#pragma once

#include <cstdint>

struct AudioSound;

// Builds the groups' sound lists, then prepares every container sound of group 0.
bool Audio_PrepareSounds();
// Prepares one record for `group` (nothing when audio is off or it has no
// data), decoding it at once: an audio group's loader.
void Audio_PrepareSound(AudioSound& sound, int32_t group);
