// The runner's main routine on the SDL window and OpenGL device: an empty room
// starts, its frames are drawn and presented, and everything is released.
#include "EmptyRoomRun.h"
#include "SdlTestSupport.h"

#include <string>
#include <vector>

#include "code/CompiledGame.h"
#include "core/MemoryManager.h"
#include "app/FrameLoop.h"
#include "app/ProcessEntry.h"
#include "graphics/Display.h"
#include "world/TestControls.h"

namespace {

int g_Frames = 0;
std::vector<uint32_t> g_Pixels;

// A frame of the main loop, then a scene of the test's own on the same device:
// a clear whose colour is read back from the last pixel of the back buffer.
int32_t FrameAndReadBack() {
    const int32_t speed = RunFrame();
    ++g_Frames;
    if (Start_Frame()) {
        ClearScreen(0xFF123456u, 1.0f, 0, kClearTarget);
        g_Pixels.push_back(Screen_GetPixel(1079, 719));
        End_Frame(false);
    }
    return speed;
}

TEST_F(SdlWindowTest, AnEmptyRoomRunsItsFramesOnTheRealDevice) {
    g_Frames = 0;
    g_Pixels.clear();
    const int status = RunEmptyRoomGame(30, &FrameAndReadBack);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(g_Frames, 30);
    EXPECT_EQ(FrameLoop_FramesRun(), 30);
    ASSERT_FALSE(g_Pixels.empty());
    EXPECT_EQ(g_Pixels.back(), 0xFF563412u) << "the last pixel of a 1080 x 720 back buffer";
    EXPECT_EQ(Graphics_Device(), nullptr) << "released at shutdown";
    EXPECT_FALSE(Window_Exists());
}

}  // namespace
