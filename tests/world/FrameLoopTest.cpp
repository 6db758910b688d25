// The frame loop: entering the main loop, frames on the virtual clock, the
// frame limit ending the game through the end-of-game request, and the room
// requests carried out at the end of a frame. Frames end on the real display
// over the recording device, so a presented frame is a Present call.
#include "StepTestSupport.h"

#include "code/BuiltinVariableTable.h"
#include "world/BuiltinVariables.h"
#include "app/FrameLoop.h"
#include "app/internal/GameStart.h"
#include "app/ProcessEntry.h"
#include "world/RoomList.h"
#include "world/RoomTransition.h"
#include "world/VariableAccess.h"
#include "graphics/Display.h"
#include "graphics/GraphicsDevice.h"
#include "platform/PlatformWindow.h"
#include "support/ScriptedWindowSystem.h"
#include "core/Timer.h"
#include "world/TestControls.h"

#include <array>

#include <string>
#include <vector>

using namespace steptest;

namespace {

using Lines = std::vector<std::string>;

class FrameLoopTest : public StepWorldTest {
protected:
    void SetUp() override {
        StepWorldTest::SetUp();
        TestControls controls;
        controls.virtualClock = true;
        TestControls_Set(controls);
        WindowDisplayState_Reset();
        ASSERT_TRUE(Window_Create(320, 240));
        ASSERT_TRUE(GR_D3D_Init(320, 240, 0));
        Device().ClearCalls();
        g_ResizeCountdown = 0;
        g_FramePacing = true;
        room.speed = 30;
        Run_SetRunning(true);
        Run_SetPausedForDebugger(false);
        logger = AddObject(0);
    }

    void TearDown() override {
        Run_SetRunning(false);
        Run_SetPausedForDebugger(false);
        // What a game start made: the live rooms, the room list, the services.
        RoomArray_SetLength(0);
        Room_Shutdown();
        Graphics_Shutdown();
        Window_Destroy();
        WindowDisplayState_Reset();
        TestControls_Forget();
        StepWorldTest::TearDown();
    }

    void SetFrameLimit(int64_t frames) {
        TestControls controls = TestControls_Get();
        controls.frameLimit = frames;
        TestControls_Set(controls);
    }

    static RecordingDevice& Device() { return *static_cast<RecordingDevice*>(Display_State().device); }
    static size_t Presents() { return Device().CallsOf(DeviceCallKind::Present).size(); }
    static size_t DeviceResets() { return Device().CallsOf(DeviceCallKind::Reset).size(); }

    ScriptedWindowSystem system;

    // Frames until the running flag clears (at most `most`).
    static int RunUntilStopped(int most) {
        int frames = 0;
        while (Run_IsRunning() && frames < most) {
            RunFrame();
            ++frames;
        }
        return frames;
    }

    CObjectType* logger = nullptr;
    CapturingConsole quiet{g_NormalConsole};
};

TEST_F(FrameLoopTest, EnteringTheMainLoopAnnouncesItAndStartsTheClocks) {
    CapturingConsole console(g_NormalConsole);
    g_FrameStatistics.fps = 17;
    FrameClock_Wait(123456);
    EnterMainLoop();
    EXPECT_EQ(console.text,
              "**********************************.\n"
              "Entering main loop.\n"
              "**********************************.\n");
    EXPECT_EQ(g_FrameStatistics.fps, 0);
    EXPECT_EQ(FrameClock_Now(), 0);  // the virtual clock starts with the loop
    EXPECT_EQ(FrameLoop_Clock().frameStart, 0);
    EXPECT_EQ(FrameLoop_FramesRun(), 0);
}

TEST_F(FrameLoopTest, TheFrameLimitEndsTheGameThroughTheEndOfGameRequest) {
    Handle(logger, ev_step, 0);
    BuildLists();
    Place(1, 0);
    SetFrameLimit(3);
    EnterMainLoop();
    EXPECT_EQ(RunUntilStopped(10), 3);
    EXPECT_FALSE(Run_IsRunning());
    EXPECT_EQ(New_Room, kNewRoomEndGame);
    EXPECT_EQ(TakeTrace(), (Lines{"1 Step", "1 Step", "1 Step"}));
    // Each frame on the virtual clock is exactly one frame at the room speed.
    EXPECT_EQ(FrameClock_Now(), 3 * 33333);
    EXPECT_EQ(g_FrameStatistics.deltaTimeMicroseconds, 33333);
    EXPECT_EQ(Presents(), 3u);
}

TEST_F(FrameLoopTest, AFrameAnswersTheRoomSpeedItUsed) {
    BuildLists();
    EnterMainLoop();
    room.speed = 0;
    EXPECT_EQ(RunFrame(), 1);
    EXPECT_EQ(room.speed, 1);  // written back
    EXPECT_EQ(FrameClock_Now(), 1000000);
    room.speed = 50;
    EXPECT_EQ(RunFrame(), 50);
    Run_Room = nullptr;
    EXPECT_EQ(RunFrame(), 60);
    EXPECT_EQ(FrameClock_Now(), 1000000 + 20000 + 16666);
}

TEST_F(FrameLoopTest, FramesPerSecondAreCountedOnTheFrameClock) {
    BuildLists();
    room.speed = 10;
    EnterMainLoop();
    // Frames are counted by their planned starts: the loop's first frame is
    // planned at 100,000, so the first second holds nine.
    for (int frame = 0; frame < 9; ++frame) RunFrame();
    EXPECT_EQ(g_FrameStatistics.fps, 0);
    RunFrame();
    EXPECT_EQ(g_FrameStatistics.fps, 9);
    for (int frame = 0; frame < 10; ++frame) RunFrame();
    EXPECT_EQ(g_FrameStatistics.fps, 10);
}

TEST_F(FrameLoopTest, ARoomIndexRequestIsCarriedOutAfterTheFrameWithoutPresenting) {
    Handle(logger, ev_step, 0, kUnitLogAndAct);
    BuildLists();
    Place(1, 0);
    Action() = [](CLiveInstance*, CLiveInstance*) { New_Room = 2; };
    Room_Reset();
    for (int32_t index = 0; index < 3; ++index) ASSERT_EQ(Room_Add(), index);
    EnterMainLoop();
    RunFrame();
    EXPECT_EQ(Room_CurrentIndex(), 2) << "the room transitions entered room 2";
    EXPECT_EQ(Run_Room, RoomArray_Get(2));
    EXPECT_EQ(New_Room, kNewRoomNone);
    EXPECT_EQ(Presents(), 0u);
    EXPECT_TRUE(Run_IsRunning());

    Action() = nullptr;
    g_DrawEventEnabled = false;
    RunFrame();
    EXPECT_EQ(Presents(), 0u);
}

TEST_F(FrameLoopTest, ARequestForARoomThatDoesNotExistIsDroppedWithAMessage) {
    BuildLists();
    EnterMainLoop();
    CapturingConsole errors(g_ErrorConsole);
    New_Room = 4;
    RunFrame();
    EXPECT_EQ(New_Room, kNewRoomNone);
    EXPECT_NE(errors.text.find("Room change to 4"), std::string::npos) << errors.text;
    EXPECT_TRUE(Run_IsRunning());
}

TEST_F(FrameLoopTest, TheEndAndAbortRequestsStopTheLoop) {
    for (int32_t request : {kNewRoomEndGame, kNewRoomAbort}) {
        SCOPED_TRACE(request);
        Run_SetRunning(true);
        EnterMainLoop();
        New_Room = request;
        EXPECT_EQ(RunFrame(), 60);
        EXPECT_FALSE(Run_IsRunning());
    }
}

// The restart leaves the running room and starts again in the first room of
// the room order, whose live copy then times the frames.
TEST_F(FrameLoopTest, ARestartEndsAndStartsTheGameInTheSameFrame) {
    BuildLists();
    Room_Reset();
    ASSERT_EQ(Room_Add(), 0);
    Room_Get(0)->speed = 20;
    const std::array<int32_t, 1> order = {0};
    ASSERT_TRUE(Room_LoadOrder(order));
    EnterMainLoop();
    CapturingConsole console(g_NormalConsole);
    New_Room = kNewRoomRestart;
    EXPECT_EQ(RunFrame(), 20);
    EXPECT_NE(console.text.find("StartGame()"), std::string::npos) << console.text;
    EXPECT_EQ(New_Room, kNewRoomNone);  // not restarted again in the next frame
    EXPECT_EQ(Presents(), 1u);  // presented before the restart
    ASSERT_NE(Run_Room, nullptr);
    EXPECT_NE(Run_Room, &room);
    EXPECT_EQ(Run_Room, RoomArray_Get(0));
    EXPECT_EQ(Room_CurrentIndex(), 0);
    console.text.clear();
    const int64_t before = FrameClock_Now();
    RunFrame();
    EXPECT_EQ(console.text.find("StartGame()"), std::string::npos);
    EXPECT_EQ(FrameClock_Now() - before, 50000);  // one frame at the new room's speed
    EXPECT_TRUE(Run_IsRunning());
}

// room_speed written by game code is the live room's speed: the frame that
// follows is timed by it and the frame answers it.
TEST_F(FrameLoopTest, ARoomSpeedSetByGameCodeTimesTheFollowingFrames) {
    Variable_BuiltIn_RegisterAll();
    const int32_t roomSpeed = Variable_BuiltInFind("room_speed");
    ASSERT_GE(roomSpeed, 0);
    Handle(logger, ev_step, 0, kUnitLogAndAct);
    BuildLists();
    Place(1, 0);
    Action() = [roomSpeed](CLiveInstance* self, CLiveInstance*) {
        CTaggedValue speed = TaggedValue_Real(10);
        EXPECT_TRUE(Variable_SetOnInstance(self, roomSpeed, kNoIndex, &speed));
    };
    EnterMainLoop();
    EXPECT_EQ(RunFrame(), 10);
    EXPECT_EQ(FrameClock_Now(), 33333);  // this frame was timed before the step
    EXPECT_EQ(room.speed, 10);
    EXPECT_EQ(g_CurrentRoom.speed, 30);  // the stand-in is not the room
    RunFrame();
    EXPECT_EQ(FrameClock_Now(), 33333 + 100000);
    Variable_Shutdown();
}

TEST_F(FrameLoopTest, APausedGameWaitsAndCountsButRunsNoStep) {
    Handle(logger, ev_step, 0);
    BuildLists();
    Place(1, 0);
    SetFrameLimit(2);
    EnterMainLoop();
    Run_SetPausedForDebugger(true);
    EXPECT_EQ(RunUntilStopped(10), 2);
    EXPECT_TRUE(TakeTrace().empty());
    EXPECT_EQ(Presents(), 0u);
    EXPECT_EQ(FrameLoop_FramesRun(), 2);
    EXPECT_EQ(FrameClock_Now(), 2 * 33333);
}

TEST_F(FrameLoopTest, AStoppedGameRunsNoStep) {
    Handle(logger, ev_step, 0);
    BuildLists();
    Place(1, 0);
    EnterMainLoop();
    Run_SetRunning(false);
    EXPECT_EQ(RunFrame(), 60);
    EXPECT_TRUE(TakeTrace().empty());
    EXPECT_EQ(FrameLoop_FramesRun(), 0);
}

TEST_F(FrameLoopTest, WithoutPacingTheFrameDoesNotWait) {
    BuildLists();
    EnterMainLoop();
    g_FramePacing = false;
    RunFrame();
    RunFrame();
    EXPECT_EQ(FrameClock_Now(), 0);
}

// The loop's first frame has no frame before it to keep pace with: on the
// real clock it is drawn at once, and the frame after it waits its whole
// budget, as from the first frame's start.
TEST_F(FrameLoopTest, OnTheRealClockTheFirstFrameIsDrawnAtOnceAndTheSecondKeepsThePace) {
    TestControls_Set(TestControls{});
    Handle(logger, ev_step, 0);
    BuildLists();
    Place(1, 0);
    room.speed = 4;  // a budget of 250 ms
    EnterMainLoop();
    const int64_t entered = Timer_GetMicroseconds();
    RunFrame();
    const int64_t firstDone = Timer_GetMicroseconds() - entered;
    EXPECT_EQ(TakeTrace(), (Lines{"1 Step"}));
    EXPECT_EQ(Presents(), 1u);
    RunFrame();
    const int64_t secondDone = Timer_GetMicroseconds() - entered;
    EXPECT_LT(firstDone, 125000) << "the first frame waited for its budget";
    EXPECT_GE(secondDone, 240000) << "the second frame did not keep the room speed";
    EXPECT_EQ(FrameLoop_FramesRun(), 2);
}

TEST_F(FrameLoopTest, TheResizeCountdownChecksTheDisplayThenRestoresTheDevice) {
    BuildLists();
    EnterMainLoop();
    g_WindowDisplay.wantedWidth = 400;
    g_WindowDisplay.wantedHeight = 300;
    g_ResizeCountdown = 3;
    for (int check = 0; check < 2; ++check) {
        system.width = 0;
        RunFrame();
        EXPECT_EQ(system.width, 400) << "the window size is checked while the countdown runs";
    }
    EXPECT_EQ(DeviceResets(), 0u);
    RunFrame();
    EXPECT_EQ(DeviceResets(), 1u);
    EXPECT_EQ(g_ResizeCountdown, 0);
    system.width = 0;
    RunFrame();
    EXPECT_EQ(system.width, 0) << "no check once the countdown ended";
    EXPECT_EQ(DeviceResets(), 1u);
}

}  // namespace
