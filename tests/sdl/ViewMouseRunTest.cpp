// The mouse through a view on the SDL window and OpenGL device: the room
// drawing scales the views' ports to fill the application surface, so a mouse
// position maps to the room point drawn under it, whatever the ports' own size.
#include "EmptyRoomRun.h"
#include "SdlTestSupport.h"

#include <SDL.h>

#include "input/ViewTransform.h"
#include "platform/WindowSystem.h"
#include "world/Room.h"

namespace {

struct ViewCase {
    const char* what;
    float viewX, viewY;
    int32_t portW, portH;  // the port inside the 1080 x 720 window's picture
    int32_t mouseX, mouseY;
    int32_t roomX, roomY;  // the room point drawn under the mouse
};
constexpr ViewCase kCases[] = {
    {"port of the window's size", 0, 0, 1080, 720, 540, 360, 540, 360},
    {"port of half the window's size, scaled up", 0, 0, 540, 360, 540, 360, 540, 360},
    {"port of half the size, view moved", 100, 50, 540, 360, 270, 540, 370, 590},
    {"port of twice the size, scaled down", 0, 0, 2160, 1440, 810, 180, 810, 180},
};

const ViewCase* s_case = nullptr;
int32_t s_frames = 0;
int32_t s_roomX = -1, s_roomY = -1;

void GiveTheRoomItsView(const ViewCase& c) {
    Run_Room->viewsEnabled = 1;
    CRoomView& view = Run_Room->views[0];
    view.visible = 1;
    view.xview = c.viewX;
    view.yview = c.viewY;
    view.wview = 1080;
    view.hview = 720;
    view.xport = view.yport = 0;
    view.wport = c.portW;
    view.hport = c.portH;
    view.object = -1;
}

int32_t ViewMouseFrame() {
    if (s_frames == 1) GiveTheRoomItsView(*s_case);
    if (s_frames == 3) {
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(Platform_WindowSystem().NativeHandle()));
        motion.motion.x = s_case->mouseX;
        motion.motion.y = s_case->mouseY;
        SDL_PushEvent(&motion);
    }
    const int32_t speed = RunFrame();
    if (++s_frames == 5) {
        s_roomX = Input_MouseRoomX(0);
        s_roomY = Input_MouseRoomY(0);
    }
    return speed;
}

TEST_F(SdlWindowTest, TheMouseLandsOnTheRoomPointItsViewDrewUnderIt) {
    for (const ViewCase& c : kCases) {
        SCOPED_TRACE(c.what);
        s_case = &c;
        s_frames = 0;
        s_roomX = s_roomY = -1;
        ASSERT_EQ(RunEmptyRoomGame(6, &ViewMouseFrame), 0);
        EXPECT_EQ(s_roomX, c.roomX);
        EXPECT_EQ(s_roomY, c.roomY);
    }
}

}  // namespace
