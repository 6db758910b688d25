// What the input area needs of the world (the message pump of the built-ins
// that empty the queue, the room and window that mouse positions map through,
// the GUI layer that virtual keys lie in). Built into every program that links
// the runner (not archived).
#include "files/ServiceState.h"
#include "graphics/Display.h"
#include "input/InputFunctions.h"
#include "input/InputState.h"
#include "input/ViewTransform.h"
#include "input/VirtualKeyTable.h"
#include "platform/PlatformWindow.h"
#include "app/ProcessEntry.h"
#include "world/GuiLayer.h"
#include "world/Room.h"
#include "world/RoomDraw.h"

namespace {

// True once a quit message has stopped the game.
bool PumpGameMessages() {
    Game_PumpMessages();
    return !Run_IsRunning();
}

// Mouse positions arrive in the drawing area's pixels (the window's picture).
// The views were drawn onto the application surface, which the drawing area
// shows scaled (letter-boxed when its shape is kept), with their ports scaled
// onto that surface: a position maps through the surface's size and the ports'
// scale the last frame drew with. Before the first frame the room counts as
// drawn over the whole drawing area.
void FillViewMappingContext(ViewMappingContext* context) {
    int32_t width = 0;
    int32_t height = 0;
    Display_GetScreenSize(&width, &height);
    context->drawingWidth = context->surfaceWidth = context->clientWidth = width;
    context->drawingHeight = context->surfaceHeight = context->clientHeight = height;
    const RoomDrawScale drawn = RoomDraw_LastScale();
    if (drawn.surfaceWidth > 0 && drawn.surfaceHeight > 0) {
        context->surfaceWidth = drawn.surfaceWidth;
        context->surfaceHeight = drawn.surfaceHeight;
        context->scaleX = drawn.portScaleX;
        context->scaleY = drawn.portScaleY;
    }
    const AppSurfacePlace place = AppSurface_PlaceInWindow(width, height);
    context->surfaceX = static_cast<int32_t>(place.x);
    context->surfaceY = static_cast<int32_t>(place.y);
    context->guiWidth = Service_State().gui.width;
    context->guiHeight = Service_State().gui.height;
    if (Run_Room == nullptr) return;
    context->hasRoom = true;
    context->roomWidth = Run_Room->width;
    context->roomHeight = Run_Room->height;
    for (int32_t view = 0; view < kRoomViews; ++view) {
        context->viewVisible[view] = Run_Room->viewsEnabled != 0 && Run_Room->views[view].visible != 0;
        context->viewTarget[view] = Run_Room->views[view].surface_id;
    }
}

const bool g_wired = [] {
    g_InputPumpServices.pump = &PumpGameMessages;
    g_ViewMappingServices.fill = &FillViewMappingContext;
    // Virtual keys lie in the GUI layer: touches are hit-tested in its units.
    g_VirtualKeyServices.windowToGui = &GuiLayer_WindowToGui;
    return true;
}();

}  // namespace
