#include "app/FrameLoop.h"

#include "audio/SoundHardware.h"
#include "code/Profiler.h"
#include "core/Console.h"
#include "core/Timer.h"
#include "graphics/FrameStats.h"
#include "graphics/Display.h"
#include "platform/PlatformGraphics.h"
#include "world/BuiltinVariableServices.h"
#include "app/internal/DialogPanelLink.h"
#include "app/internal/EndSignals.h"
#include "app/internal/GameStart.h"
#include "debugger/DebuggerLink.h"
#include "app/ProcessEntry.h"
#include "world/Room.h"
#include "world/RoomList.h"
#include "world/RoomTransition.h"
#include "world/Step.h"
#include "world/TestControls.h"

#include <ctime>


namespace {

constexpr char kMainLoopRule[] = "**********************************.\n";

FrameClock g_Clock;
int64_t g_WallClock = 0;
int64_t g_FramesRun = 0;

// The current room's speed, a speed below 1 written back as 1; 60 without a room.
int32_t RoomSpeed() {
    if (Run_Room == nullptr) return kSpeedWithoutRoom;
    Run_Room->speed = FrameTiming_EffectiveSpeed(Run_Room->speed);
    return Run_Room->speed;
}

void CountDownResize() {
    if (g_ResizeCountdown >= 2) {
        Display_RestoreWindowSize();
        --g_ResizeCountdown;
    } else if (g_ResizeCountdown == 1) {
        Graphics_RestoreDevice();
        g_ResizeCountdown = 0;
    }
}

// The test controls' frame limit ends the game the way the game itself would.
bool FrameLimitReached() {
    const int64_t limit = TestControls_Get().frameLimit;
    return limit > 0 && g_FramesRun >= limit;
}

// The room requests check the index; one that comes another way and names no
// room is dropped, since it would otherwise end every later step early.
void CarryOutRoomRequest(int32_t room) {
    if (Room_IsValid(room)) {
        ChangeRoom(room);
        return;
    }
    g_ErrorConsole->Output("Room change to %d is not carried out: no such room\n", room);
    New_Room = kNewRoomNone;
}

// Saved games are applied by the step's queue; a load request that reaches the
// frame another way (a restored room request) names nothing to load.
void LoadQueuedGame() {
    g_ErrorConsole->Output("The queued game load is not carried out: no game is queued\n");
    New_Room = kNewRoomNone;
}

// Carries out the new-room request; false when the game stopped.
bool ActOnRoomRequest() {
    switch (New_Room) {
        case kNewRoomNone:
            return true;
        case kNewRoomEndGame:
        case kNewRoomAbort:
            Run_SetRunning(false);
            return false;
        case kNewRoomRestart:
            // Taken first, so a restart that enters no room is not repeated every frame.
            New_Room = kNewRoomNone;
            EndGame();
            StartGame();
            return true;
        case kNewRoomLoadGame:
            LoadQueuedGame();
            return true;
        default:
            if (New_Room >= 0) CarryOutRoomRequest(New_Room);
            return true;
    }
}

// The test control's slow frame: its work and its presentation are held.
void MakeSlowWhenAsked() {
    const int64_t slowFrame = TestControls_Get().slowFrame;
    if (slowFrame == 0 || slowFrame != g_FramesRun) return;
    Thread_Sleep(static_cast<uint32_t>(kSlowFrameStallMicroseconds / 1000));
    Display_HoldNextPresent(kSlowFrameStallMicroseconds);
}

// The step and the drawing of one frame; false when the game stopped.
bool RunStepAndDraw() {
    CountDownResize();
    Start_Frame();
    if (g_ProfilingNow) g_Profiler.BeginStep();
    GameStep();
    if (g_ProfilingNow) g_Profiler.EndStep();
    MakeSlowWhenAsked();
    DialogPanelLink_DrawOverGame();
    End_Frame(g_DrawEventEnabled && New_Room < 0);
    if (Runner_NextGameRequested()) New_Room = kNewRoomAbort;
    if (FrameLimitReached()) New_Room = kNewRoomEndGame;
    // A signal ends the game as game_end does, at the end of a whole frame.
    if (EndSignals_TakeEndRequest()) RequestGameEnd();
    return ActOnRoomRequest();
}

}  // namespace

void EnterMainLoop() {
    if (TestControls_Get().virtualClock) FrameClock_ResetVirtual();
    const int64_t now = FrameClock_Now();
    FrameClock_Start(g_Clock, now);
    g_FrameStatistics.fps = 0;
    g_FramesRun = 0;
    Game_PumpMessages();
    g_NormalConsole->Output("%s", kMainLoopRule);
    g_NormalConsole->Output("Entering main loop.\n");
    g_NormalConsole->Output("%s", kMainLoopRule);
    Step_ResetClock(now);
}

namespace {

// Under the virtual clock a frame lasts exactly one frame at the room speed,
// so the measured frame rate never depends on the machine.
void FixFrameTimeToVirtualClock(int32_t speed) {
    FrameStats_SetVirtualSpeed(TestControls_Get().virtualClock ? speed : 0);
}

int32_t ProfiledFrame() {
    const int64_t now = FrameClock_Now();
    FrameTiming_FollowClock(g_Clock, now);
    const int32_t speed = RoomSpeed();
    FixFrameTimeToVirtualClock(speed);
    g_WallClock = static_cast<int64_t>(std::time(nullptr));
    const int64_t wait = FrameTiming_Wait(now, g_Clock.frameStart, speed,
                                          static_cast<int64_t>(g_Profiler.PublishedOverhead()));
    if (g_FramePacing) {
        const ProfiledSection profiled(kProfileMarker, kMarkerRoomSpeedSync);
        if (g_FramesRun == 0) {
            FrameClock_SkipWait(wait);
        } else {
            FrameClock_Wait(wait);
        }
    }
    // The message pump inside the wait may have stopped the game.
    if (!Run_IsRunning()) return kSpeedWithoutRoom;

    FrameTiming_CountFrame(g_Clock, now, wait);
    g_FrameStatistics.fps = g_Clock.fps;
    ++g_FramesRun;
    SoundTick();
    if (!Run_IsPausedForDebugger()) {
        if (!RunStepAndDraw()) return kSpeedWithoutRoom;
    } else if (FrameLimitReached() || EndSignals_TakeEndRequest()) {
        // Held by the debugger, the game still ends on a signal: the end of the pass runs Game End.
        Run_SetRunning(false);
        return kSpeedWithoutRoom;
    }
    Debug_Update();
    return RoomSpeed();
}

}  // namespace

int32_t RunFrame() {
    g_Profiler.BeginFrame();
    const int32_t speed = ProfiledFrame();
    g_Profiler.Stop();
    return speed;
}

int64_t FrameLoop_WallClock() { return g_WallClock; }

int64_t FrameLoop_FramesRun() { return g_FramesRun; }

const FrameClock& FrameLoop_Clock() { return g_Clock; }
