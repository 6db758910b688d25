// Runner-wide values of the running game that game code reads and writes
// through built-in variables and the score, lives and health actions: the game
// information (score, lives, health and how the window caption shows them), the
// cursor sprite, the room transition kind, the asynchronous-event map and the
// argument-relative flag.
#pragma once

#include <cstdint>

extern int32_t g_Score;
extern int32_t g_Lives;
extern double g_Health;

// Whether the window caption shows each value, and the text put before it.
extern bool g_ShowScore;
extern bool g_ShowLives;
extern bool g_ShowHealth;
extern char* g_CaptionScore;  // owned (memory manager) or null
extern char* g_CaptionLives;
extern char* g_CaptionHealth;
// The window caption shows the game information; set by action_set_caption and
// by assigning show_score.
extern bool g_CaptionShowsGameInfo;

extern int32_t g_CursorSprite;
extern int32_t g_TransitionKind;

// The map id of the asynchronous event being delivered; -1 outside one.
extern int32_t g_AsyncLoad;

// Read by argument_relative; the script and action machinery sets it.
extern bool g_ArgumentRelative;

// The start values of a game pass: score 0, lives -1, health 100, show_score on
// and the other two off, the captions "Score: '", "Lives: " and "Health: ",
// cursor sprite -1, transition kind 0, the caption not showing the information.
void GameGlobals_SetDefaults();
// Frees the caption texts (end of a pass).
void GameGlobals_Free();

// A caption becomes a copy of the text (null clears it).
void GameGlobals_SetCaption(char** caption, const char* text);
