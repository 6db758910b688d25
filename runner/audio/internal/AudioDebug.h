// The audio debug switches: the overlay flags word as the audio built-ins set
// it (16 the source overlay, 32 the sync-group overlay) and the sync group the
// overlay watches. The overlays themselves are drawn by the debug overlay,
// which reads this word.
#pragma once

#include <cstdint>

#include "core/DebugOverlayFlags.h"

inline constexpr uint32_t kAudioSourceOverlay = kOverlayAudioVoices;
inline constexpr uint32_t kAudioSyncOverlay = kOverlayAudioSync;

// audio_debug: the whole word becomes 16 when on, else 0.
void Audio_SetDebug(bool on);
// audio_sync_group_debug: the whole word becomes 32 unless the group is -1 (0).
void Audio_SetSyncGroupDebug(int32_t group);
uint32_t Audio_DebugOverlayFlags();
void Audio_SetDebugOverlayFlags(uint32_t flags);
int32_t Audio_DebugSyncGroup();
