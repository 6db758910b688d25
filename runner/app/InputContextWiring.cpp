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

namespace {

// True once a quit message has stopped the game.
bool PumpGameMessages() {
    Game_PumpMessages();
    return !Run_IsRunning();
}

// Until the room drawing hands over its surface and scale, the room is drawn
// over the whole client area.
void FillViewMappingContext(ViewMappingContext* context) {
    int32_t width = 0;
    int32_t height = 0;
    Display_GetScreenSize(&width, &height);
    context->drawingWidth = context->surfaceWidth = context->clientWidth = width;
    context->drawingHeight = context->surfaceHeight = context->clientHeight = height;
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
