// The runner's main routine: moves the '@'-named files of the working folder
// into folders, then runs passes. A pass parses the command line, starts the
// subsystems and the game, runs the main loop, shuts everything down and decides
// whether another pass follows (a game asked to run another game, or the
// command line named a game to return to).
#pragma once

#include "code/CompiledGame.h"

#include <cstdint>
#include <string>
#include <vector>

// Runs the runner with the process arguments (argv[0] is the executable) and the
// game's descriptor routine (null: the game carries no compiled code). Answers
// the process exit status: 0, or 1 when the game could not be started.
int Runner_Main(int argc, const char* const* argv, FillCompiledGameInfoFn fill);

// One frame of the main loop; answers the room speed it used. Until the frame
// loop is part of the runner no routine is set, and the main loop ends at once.
using RunnerFrameFn = int32_t (*)();
void Runner_SetFrameRoutine(RunnerFrameFn frame);

// The running flag: the main loop goes on while it is set.
bool Run_IsRunning();
void Run_SetRunning(bool running);
// The debugger-pause flag: the step does not run while it is set.
bool Run_IsPausedForDebugger();
void Run_SetPausedForDebugger(bool paused);

// This is the first pass of the process (qlg_player_restarted reads it).
bool Runner_IsFirstPass();
// This game was started by another game that it returns to when it ends: load
// failures end the game instead of the process.
bool Runner_IsChained();
// The exit status the process will end with; start-up failures set it.
int Runner_ExitStatus();
void Runner_SetExitStatus(int status);

// The game to run after this one, the game to return to after that (null or
// empty: none) and the save-area folder of the next game (null or empty: its
// own). The main loop ends after the current frame.
void Runner_RequestNextGame(const char* game, const char* returnTo, const char* saveFolder);
bool Runner_NextGameRequested();

// The game file path of the first load (the game a requested game returns to).
const char* Runner_CurrentGamePath();
void Runner_SetCurrentGamePath(const char* path);

// The command line the next pass parses, as tokens.
const std::vector<std::string>& Runner_CommandLineTokens();

// Handles the window's waiting messages; a quit message clears the running flag.
void Game_PumpMessages();
// Queues a quit message for the game window.
void PostQuitToWindow();
void Platform_StartUp();
void Platform_ShutDown();

// End of a pass: rebuilds the command line when another pass is to run.
void Runner_PrepareRestart();
// End of a pass: the game's settings go back to their start, so the next pass
// starts as the first did.
void Runner_ResetGameSettings();

// Moves each file of `folder` whose name uses '@' as a folder separator into
// those folders (created as needed): "levels@one@map.txt" becomes
// "levels/one/map.txt". Hidden, read-only and non-regular files are left alone,
// so are names with an empty, "." or ".." part, and a file is never moved over
// an existing one. Answers the number of files moved.
int32_t Runner_MoveAtNamedFiles(const char* folder);

// The touch points the window records and the copy each frame reads.
struct TouchPoint {
    int32_t x;
    int32_t y;
    int32_t state;
    int32_t id;
    int32_t time;
};
static_assert(sizeof(TouchPoint) == 20);
inline constexpr int32_t kTouchPointCount = 128;
extern TouchPoint g_TouchPoints[kTouchPointCount];
extern TouchPoint g_FrameTouchPoints[kTouchPointCount];
