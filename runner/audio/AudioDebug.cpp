/*
 * Holds which audio debug overlay is on and which sync group it shows. Each switch replaces the
 * whole flag word, so turning one overlay on turns the other off.
 */
#include "audio/internal/AudioDebug.h"

#include "core/DebugOverlayFlags.h"

namespace {

// -1 means no group.
int32_t g_DebugSyncGroup = -1;

}  // namespace

void Audio_SetDebug(bool on) { g_DebugOverlayFlags = on ? kAudioSourceOverlay : 0; }

void Audio_SetSyncGroupDebug(int32_t group) {
    g_DebugOverlayFlags = group != -1 ? kAudioSyncOverlay : 0;
    g_DebugSyncGroup = group;
}

uint32_t Audio_DebugOverlayFlags() { return g_DebugOverlayFlags; }
void Audio_SetDebugOverlayFlags(uint32_t flags) { g_DebugOverlayFlags = flags; }
int32_t Audio_DebugSyncGroup() { return g_DebugSyncGroup; }
