// The state of the run that the game model reads and the process entry drives:
// whether the main loop goes on, the debugger's pause, the pass, the exit
// status, the game requested to run next and the touch points of the window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct NextGameRequest {
    std::string game;
    std::string returnTo;
    std::string saveFolder;
};

struct RunState {
    bool running = false;
    bool pausedForDebugger = false;
    bool firstPass = true;
    bool chained = false;
    int exitStatus = 0;
    std::optional<NextGameRequest> nextGame;
    std::optional<std::string> currentGamePath;
};

// The one record of the process (the process entry resets and drives it).
RunState& Run_State();

// The running flag: the main loop goes on while it is set.
bool Run_IsRunning();
void Run_SetRunning(bool running);
// The debugger-pause flag: the step does not run while it is set.
bool Run_IsPausedForDebugger();
void Run_SetPausedForDebugger(bool paused);

// Handles the window's waiting messages; a quit message clears the running flag.
void Game_PumpMessages();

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
