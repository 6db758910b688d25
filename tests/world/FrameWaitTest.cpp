// The wait between frames keeps the window answering: with the shipped wiring
// the timer's wait empties the window's message queue, and a quit that arrives
// meanwhile stops the main loop.
#include <gtest/gtest.h>

#include "core/Timer.h"
#include "support/ScriptedWindowSystem.h"
#include "world/RunState.h"

namespace {

TEST(FrameWait, TheWaitEmptiesTheWindowsMessagesAndAQuitStopsTheLoop) {
    ScriptedWindowSystem system;
    Run_SetRunning(true);
    Timer_Wait(1500);
    EXPECT_GT(system.pumps, 0) << "the queue is emptied while waiting";
    EXPECT_TRUE(Run_IsRunning());
    system.quitWaiting = true;
    Timer_Wait(1500);
    EXPECT_FALSE(Run_IsRunning()) << "a quit that came during the wait stops the loop";
}

}  // namespace
