// The playback game: two rooms, "first" and "second", each with one Player.
// The Player's step goes to the second room when Enter was pressed in the
// frame and moves right by 4 while Right is held; it writes a trace line (the
// prefix below) when Enter is pressed, when Right is released and at the game
// end, and the second room's creation code writes one with the frame number.
#pragma once

#include "code/CompiledGame.h"

inline constexpr const char* kPlaybackTracePrefix = "playback: ";

extern const ScriptTableEntry g_PlaybackUnitTable[];
extern const int32_t g_PlaybackUnitTableCount;

void PlaybackGame_FillCompiledGameInfo(CompiledGameInfo* out);
