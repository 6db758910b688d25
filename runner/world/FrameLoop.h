// The frame loop. Run_Start calls EnterMainLoop once per game start; the main
// loop then calls RunFrame once per iteration while the running flag is set.
// A frame paces itself to the room speed, counts the frames of each second,
// runs the step between the graphics begin-frame and end-frame calls, and
// finally carries out the room change that the game requested during the frame.
#pragma once

#include <cstdint>

#include "world/FrameTiming.h"

// Sets the clocks up and announces the main loop.
void EnterMainLoop();
// Runs one frame; answers the room speed it used (60 without a current room or
// once the game has stopped).
int32_t RunFrame();

// Subsystems the frame calls that join the runner on their own; a null entry
// is an absent subsystem.
struct FrameLoopServices {
    // The window side's display size check while the resize countdown runs,
    // and the device restore when it ends.
    void (*checkDisplaySize)() = nullptr;
    void (*restoreDevice)() = nullptr;
    void (*drawVirtualKeys)() = nullptr;
    // Ends the graphics frame; `present` shows it.
    void (*endFrame)(bool present) = nullptr;
    void (*debugUpdate)() = nullptr;
    // Saved games: carry out the queued game load.
    void (*loadQueuedGame)() = nullptr;
};
extern FrameLoopServices g_FrameLoopServices;

// Frames wait for their time while this is set (the debugger link clears it
// while connected).
extern bool g_FramePacing;
// g_ResizeCountdown (platform/WindowState.h), written by the window side when
// the window size changed: from 2 up the display size is checked each frame, at
// 1 the device is restored.
#include "platform/WindowState.h"

// The system clock in seconds, stored at each frame for the date built-ins.
int64_t FrameLoop_WallClock();
// Frames run since EnterMainLoop.
int64_t FrameLoop_FramesRun();
// The frame pacing and counting state.
const FrameClock& FrameLoop_Clock();
