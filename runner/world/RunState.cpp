/*
 * Keeps the one record of the run and the accessors through which other code reads and changes it.
 * The running flag also falls here, when the window's message pump reports a quit. The next game
 * and the current path are optional values, so "never set" stays distinct from an empty text.
 */
#include "world/RunState.h"

#include "platform/PlatformWindow.h"

TouchPoint g_TouchPoints[kTouchPointCount];
TouchPoint g_FrameTouchPoints[kTouchPointCount];

RunState& Run_State() {
    static RunState state;
    return state;
}

bool Run_IsRunning() { return Run_State().running; }
void Run_SetRunning(bool running) { Run_State().running = running; }
bool Run_IsPausedForDebugger() { return Run_State().pausedForDebugger; }
void Run_SetPausedForDebugger(bool paused) { Run_State().pausedForDebugger = paused; }

bool Runner_IsFirstPass() { return Run_State().firstPass; }
bool Runner_IsChained() { return Run_State().chained; }
int Runner_ExitStatus() { return Run_State().exitStatus; }
void Runner_SetExitStatus(int status) { Run_State().exitStatus = status; }

void Runner_RequestNextGame(const char* game, const char* returnTo, const char* saveFolder) {
    // Null arguments become empty texts, so the request counts as made even without a game name.
    Run_State().nextGame = NextGameRequest{game != nullptr ? game : "", returnTo != nullptr ? returnTo : "",
                                           saveFolder != nullptr ? saveFolder : ""};
}

bool Runner_NextGameRequested() { return Run_State().nextGame.has_value(); }

const char* Runner_CurrentGamePath() {
    const auto& path = Run_State().currentGamePath;
    // The pointer is good only until the path is set again.
    return path ? path->c_str() : nullptr;
}

void Runner_SetCurrentGamePath(const char* path) {
    if (path != nullptr) Run_State().currentGamePath = path;
}

void Game_PumpMessages() {
    if (Window_PumpMessages()) Run_State().running = false;
}
