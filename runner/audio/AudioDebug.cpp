#include "audio/AudioDebug.h"

namespace {

uint32_t g_OverlayFlags = 0;
int32_t g_DebugSyncGroup = -1;

}  // namespace

void Audio_SetDebug(bool on) { g_OverlayFlags = on ? kAudioSourceOverlay : 0; }

void Audio_SetSyncGroupDebug(int32_t group) {
    g_OverlayFlags = group != -1 ? kAudioSyncOverlay : 0;
    g_DebugSyncGroup = group;
}

uint32_t Audio_DebugOverlayFlags() { return g_OverlayFlags; }
void Audio_SetDebugOverlayFlags(uint32_t flags) { g_OverlayFlags = flags; }
int32_t Audio_DebugSyncGroup() { return g_DebugSyncGroup; }
