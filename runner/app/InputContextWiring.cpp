// What the input area needs of the world (the message pump of the built-ins
// that empty the queue, the room and window that mouse positions map through,
// the GUI layer that virtual keys lie in)
// and what saved games read of the input state. Built into every program that links the runner (not archived).
#include <algorithm>
#include <iterator>
#include <vector>

#include "files/ServiceState.h"
#include "graphics/Display.h"
#include "input/InputFunctions.h"
#include "input/InputState.h"
#include "input/VirtualKeyTable.h"
#include "input/ViewTransform.h"
#include "platform/PlatformWindow.h"
#include "app/ProcessEntry.h"
#include "world/GuiLayer.h"
#include "world/SavedGame.h"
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

std::vector<SavedVirtualKey> CollectVirtualKeys() {
    std::vector<SavedVirtualKey> keys(static_cast<size_t>(VirtualKey_Count()));
    for (int32_t i = 0; i < VirtualKey_Count(); ++i) {
        const VirtualKeyRecord& r = *VirtualKey_Get(i);
        SavedVirtualKey& key = keys[static_cast<size_t>(i)];
        key.flags = static_cast<int16_t>(r.flagsAndIndex & 0xFFFFu);
        key.index = static_cast<int16_t>(r.flagsAndIndex >> 16);
        const int32_t words[10] = {r.x, r.y, r.right, r.bottom, r.w, r.h, r.u, r.v, r.key, r.button};
        std::copy(std::begin(words), std::end(words), key.words);
    }
    return keys;
}

// A snapshot with more keys than the table holds was not written by this
// runner: the table stays as it is.
void RestoreVirtualKeys(const std::vector<SavedVirtualKey>& keys) {
    if (keys.size() > static_cast<size_t>(kVirtualKeyRecords)) return;
    VirtualKeyRecord records[kVirtualKeyRecords] = {};
    for (size_t i = 0; i < keys.size(); ++i) {
        const SavedVirtualKey& key = keys[i];
        const int32_t* w = key.words;
        records[i] = VirtualKeyRecord{(static_cast<uint32_t>(static_cast<uint16_t>(key.index)) << 16) |
                                          static_cast<uint16_t>(key.flags),
                                      w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9]};
    }
    VirtualKey_Restore(records, static_cast<int32_t>(keys.size()));
}

const bool g_wired = [] {
    g_SavedGameHooks.collectVirtualKeys = &CollectVirtualKeys;
    g_SavedGameHooks.restoreVirtualKeys = &RestoreVirtualKeys;
    g_InputPumpServices.pump = &PumpGameMessages;
    g_ViewMappingServices.fill = &FillViewMappingContext;
    // Virtual keys lie in the GUI layer: touches are hit-tested in its units.
    g_VirtualKeyServices.windowToGui = &GuiLayer_WindowToGui;
    return true;
}();

}  // namespace
