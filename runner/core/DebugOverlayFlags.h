// The process-wide debug-overlay word: which developer views are drawn over
// the game. 0 at start; the command line, the options file, the menu of the
// overlay and the debug built-ins change it.
#pragma once

#include <cstdint>

inline constexpr uint32_t kOverlayPanel = 1;
inline constexpr uint32_t kOverlayFrameStats = 2;
inline constexpr uint32_t kOverlayMenu = 8;
inline constexpr uint32_t kOverlayAudioVoices = 16;
inline constexpr uint32_t kOverlayAudioSync = 32;

extern uint32_t g_DebugOverlayFlags;
