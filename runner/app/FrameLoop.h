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
