// The empty room of 1080 x 720 (the sdl tests' container) run through the
// runner's main routine.
#pragma once

#include <string>

#include "app/FrameLoop.h"
#include "app/ProcessEntry.h"
#include "code/CompiledGame.h"
#include "world/TestControls.h"

// Runs the empty room's container through the runner's main routine on the
// virtual clock for `frames` frames, each through `frame` (then the normal
// frame routine again); answers the exit status.
inline int RunEmptyRoomGame(int64_t frames, RunnerFrameFn frame) {
    TestControls controls;
    controls.frameLimit = frames;
    controls.virtualClock = true;
    TestControls_Set(controls);
    Runner_SetFrameRoutine(frame);
    std::string program = "trv2";
    std::string game = "-game";
    std::string path = TRV2_EMPTY_ROOM_CONTAINER;
    char* argv[] = {program.data(), game.data(), path.data(), nullptr};
    const int status = Runner_Main(3, argv, [](CompiledGameInfo* out) { *out = CompiledGameInfo{}; });
    Runner_SetFrameRoutine(&RunFrame);
    TestControls_Forget();
    return status;
}
