#include <algorithm>

#include "graphics/Display.h"
#include "platform/PlatformWindow.h"
#include "world/Room.h"
#include "world/RoomDraw.h"

namespace {

constexpr int32_t kSmallestRoomScreen = 8;

// Set while the screen has a size of a room's own rather than the window's.
bool g_ScreenSizedForRoom = false;

void RoomScreenSize(const CRoomData& room, int32_t* width, int32_t* height) {
    if (room.viewsEnabled == 0) {
        *width = room.width;
        *height = room.height;
        return;
    }
    int32_t right = kSmallestRoomScreen, bottom = kSmallestRoomScreen;
    for (const CRoomView& view : room.views) {
        if (view.visible == 0) continue;
        right = std::max(right, view.xport + view.wport);
        bottom = std::max(bottom, view.yport + view.hport);
    }
    *width = right;
    *height = bottom;
}

}  // namespace

void Graphics_SizeWindowForRoom() {
    // Without a window there is no back buffer to fit.
    if (Run_Room == nullptr || !Window_Exists()) return;
    int32_t width = 0, height = 0;
    RoomScreenSize(*Run_Room, &width, &height);
    width = std::min(width, Display_GetWidth());
    height = std::min(height, Display_GetHeight());
    if (width != Window_GetBaseWidth() || height != Window_GetBaseHeight()) {
        Display_SetScreenSize(width, height);
        g_ScreenSizedForRoom = true;
    } else if (g_ScreenSizedForRoom) {
        // A room of the window's size after one of another size: the window's size again.
        Display_SetScreenSize(width, height);
        g_ScreenSizedForRoom = false;
    }
}

void RoomWindowSize_Reset() { g_ScreenSizedForRoom = false; }
