/*
 * Defines the one overlay word that its header declares extern.
 */
#include "core/DebugOverlayFlags.h"

uint32_t g_DebugOverlayFlags = 0;
