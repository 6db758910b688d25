#include "world/RoomDrawEvents.h"

#include "graphics/Colour.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/Primitives.h"
#include "platform/PlatformWindow.h"
#include "world/BuiltinVariableServices.h"
#include "world/EventDispatch.h"
#include "world/EventFind.h"
#include "world/ObjectType.h"
#include "world/Room.h"
#include "world/RoomDraw.h"

namespace {

bool IsDrawn(const CLiveInstance* instance) {
    return instance->visible != 0 && instance->marked == 0 && instance->deactivated == 0;
}

// The instance's object is the one its index names (an instance whose object
// went has none and draws no handler).
FoundEventHandler DrawHandlerOf(const CLiveInstance* instance, int32_t sub) {
    if (instance->object == nullptr) return FoundEventHandler{nullptr, instance->object_index};
    return Event_FindForInstance(instance, ev_draw, sub);
}

// Calls each(instance) from the chain's last (deepest) instance to its first,
// taking the link before each call.
template <class Each>
void ForEachDeepestFirst(Each each) {
    if (Run_Room == nullptr) return;
    Run_Room->active.ForEachFromLast(each);
}

// An instance draws itself through its Draw handler, else its sprite is drawn
// when there is a device to draw on. Without a device and without handlers
// there is nothing to walk for.
void DrawInstances() {
    const bool drawsSprites = Graphics_Device() != nullptr;
    if (!drawsSprites && !Object_AnyHasOwnEvent(ev_draw, kDrawNormal)) return;
    ForEachDeepestFirst([drawsSprites](CLiveInstance* instance) {
        if (!IsDrawn(instance)) return;
        const FoundEventHandler found = DrawHandlerOf(instance, kDrawNormal);
        if (found.handler != nullptr) {
            Event_RunFoundOnInstance(instance, instance, found, ev_draw, kDrawNormal);
        } else if (drawsSprites) {
            Instance_DrawDefault(instance);
        }
    });
}

void DrawTheRoom() {
    Room_PerformDrawEvent(kDrawBegin);
    DrawInstances();
    Room_PerformDrawEvent(kDrawEnd);
}

// Without a room the picture is drawn once as if views were off (it holds no
// instances then).
void DrawViews() {
    if (Run_Room == nullptr || Run_Room->viewsEnabled == 0) {
        g_GraphicsVariables.viewCurrent = 0;
        DrawTheRoom();
        return;
    }
    for (int32_t v = 0; v < kRoomViewCount; ++v) {
        g_GraphicsVariables.viewCurrent = v;
        if (Run_Room->views[v].visible != 0) DrawTheRoom();
    }
}

}  // namespace

bool Room_PerformDrawEvent(int32_t sub) { return Room_PerformDrawEventClearing(sub, false); }

// A sub-event no object handles costs no walk of the instances.
bool Room_PerformDrawEventClearing(int32_t sub, bool clearFirst) {
    bool ran = false;
    if (!Object_AnyHasOwnEvent(ev_draw, sub)) return false;
    ForEachDeepestFirst([&](CLiveInstance* instance) {
        if (!IsDrawn(instance)) return;
        const FoundEventHandler found = DrawHandlerOf(instance, sub);
        if (found.handler == nullptr) return;
        if (clearFirst && !ran) Draw_Clear(Colour_ToARGB(Window_GetColour(), 0xFF));
        Event_RunFoundOnInstance(instance, instance, found, ev_draw, sub);
        ran = true;
    });
    return ran;
}

void Room_RaiseDrawEvents() {
    Room_PerformDrawEvent(kDrawPre);
    DrawViews();
    Room_PerformDrawEvent(kDrawPost);
    Room_PerformDrawEvent(kDrawGuiBegin);
    Room_PerformDrawEvent(kDrawGui);
    Room_PerformDrawEvent(kDrawGuiEnd);
    g_GraphicsVariables.viewCurrent = 0;
}
