#include "world/RoomDraw.h"

#include <algorithm>
#include <cmath>

#include "graphics/Colour.h"
#include "graphics/Display.h"
#include "graphics/DrawState.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/RenderStateCache.h"
#include "graphics/Transforms.h"
#include "platform/PlatformWindow.h"
#include "resources/Sprite.h"
#include "world/BuiltinVariableServices.h"
#include "world/Collision.h"
#include "world/EventDispatch.h"
#include "world/LiveInstance.h"
#include "world/ObjectType.h"
#include "world/Room.h"
#include "world/RoomDrawEvents.h"
#include "world/SpriteDraw.h"

namespace {

constexpr int32_t kFirstInstanceId = 100000;
constexpr float kBackgroundDepth = 12000.0f;
constexpr float kEndDepth = -13000.0f;
constexpr float kLargestContentDepth = 11000.0f;

bool IsDrawn(const CLiveInstance* instance) {
    return instance->visible != 0 && instance->marked == 0 && instance->deactivated == 0;
}

void BackBufferSize(int32_t* width, int32_t* height) { Display_GetScreenSize(width, height); }

void ClearWithWindowColour() {
    ClearScreen(Colour_ToARGB(Window_GetColour(), 0xFF), 1.0f, 0, kClearTarget | kClearDepth | kClearStencil);
}

void DrawInstances() {
    CLiveInstance* previous = nullptr;
    for (CLiveInstance* instance = Run_Room->active.last; instance != nullptr; instance = previous) {
        previous = instance->chain_prev;
        if (!IsDrawn(instance)) continue;
        Graphics_SetDepth(std::min(instance->depth, kLargestContentDepth));
        if (instance->object != nullptr && instance->object->HasEvent(ev_draw, kDrawNormal)) {
            Event_RunOnInstance(instance, instance, ev_draw, kDrawNormal);
        } else {
            Instance_DrawDefault(instance);
        }
    }
}

void DrawTheRoom() {
    View_MarkCullBoundsDirty();
    const bool clears = Run_Room->showColour != 0;
    if (clears || Graphics_DrawingFlags().mode3D) {
        const uint32_t colour = clears ? Colour_ToARGB(Run_Room->colour, 0xFF) : 0;
        ClearScreen(colour, 1.0f, 0, kClearDepth | kClearStencil | (clears ? kClearTarget : 0));
    }
    Room_PerformDrawEvent(kDrawBegin);
    Graphics_SetDepth(kBackgroundDepth);
    DrawInstances();
    GraphicsFlush();
    Graphics_SetDepth(kEndDepth);
    Room_PerformDrawEvent(kDrawEnd);
}

void DrawViews(int32_t backWidth, int32_t backHeight) {
    if (Run_Room->viewsEnabled == 0) {
        g_GraphicsVariables.viewCurrent = 0;
        GraphicsFlush();
        Graphics_SetViewport(0, 0, backWidth, backHeight);
        View_SetProjection(0, 0, static_cast<float>(Run_Room->width), static_cast<float>(Run_Room->height), 0);
        DrawTheRoom();
        return;
    }
    if (Run_Room->clearBeforeViews != 0) ClearWithWindowColour();
    for (int32_t i = 0; i < kRoomViewCount; ++i) {
        g_GraphicsVariables.viewCurrent = i;
        const CRoomView& view = Run_Room->views[i];
        if (view.visible == 0) continue;
        Graphics_SetViewport(view.xport, view.yport, view.wport, view.hport);
        View_SetProjection(view.xview, view.yview, view.wview, view.hview, view.angle);
        DrawTheRoom();
    }
    GraphicsFlush();
}

CLiveInstance* FollowedInstance(int32_t followed) {
    if (followed >= kFirstInstanceId) {
        CLiveInstance* instance = Instance_FindById(followed);
        return instance != nullptr && instance->marked == 0 && instance->deactivated == 0 ? instance : nullptr;
    }
    CObjectType* object = Object_FindByIndex(followed);
    if (object == nullptr) return nullptr;
    for (auto* node = object->own_instances.First(); node != nullptr; node = node->next) {
        CLiveInstance* instance = node->item;
        if (instance != nullptr && instance->marked == 0 && instance->deactivated == 0) return instance;
    }
    return nullptr;
}

// One axis of a followed view: inside the border, then inside the room, then
// at most `speed` from where it was (a negative speed is no limit).
float FollowAxis(float start, float size, float position, int32_t border, int32_t speed, int32_t roomSize) {
    float v = start;
    if (2.0f * border >= size) {
        v = position - size / 2;
    } else if (v > position - border) {
        v = position - border;
    } else if (position + border > v + size) {
        v = position + border - size;
    }
    if (v < 0) v = 0;
    if (v + size > roomSize) v = roomSize - size;
    if (speed >= 0) v = std::clamp(v, start - speed, start + speed);
    return v;
}

void RunGuiPass(int32_t backWidth, int32_t backHeight) {
    Graphics_SetViewport(0, 0, backWidth, backHeight);
    View_SetProjection(0, 0, static_cast<float>(backWidth), static_cast<float>(backHeight), 0);
    Room_PerformDrawEvent(kDrawGuiBegin);
    Room_PerformDrawEvent(kDrawGui);
    Room_PerformDrawEvent(kDrawGuiEnd);
}

}  // namespace

void Views_Prepare(CRoomData* room) {
    if (room == nullptr || room->viewsEnabled == 0) return;
    for (CRoomView& view : room->views) {
        if (view.visible == 0 || view.object < 0) continue;
        CLiveInstance* instance = FollowedInstance(view.object);
        if (instance == nullptr) continue;
        if (instance->bbox_dirty != 0) Compute_BoundingBox(instance);
        const float ix = std::floor(instance->x);
        const float iy = std::floor(instance->y);
        view.xview = FollowAxis(view.xview, view.wview, ix, view.hborder, view.hspeed, room->width);
        view.yview = FollowAxis(view.yview, view.hview, iy, view.vborder, view.vspeed, room->height);
    }
}

void Instance_DrawDefault(CLiveInstance* instance) {
    CSprite* sprite = Sprite_Get(instance->sprite_index);
    if (sprite == nullptr) return;
    if (instance->image_xscale == 1.0f && instance->image_yscale == 1.0f && instance->image_angle == 0.0f &&
        instance->image_blend == 0xFFFFFF && instance->image_alpha == 1.0f) {
        SpriteDrawSimple(sprite, static_cast<int32_t>(instance->image_index), instance->x, instance->y);
    } else {
        SpriteDraw(sprite, static_cast<int32_t>(instance->image_index), instance->x, instance->y,
                   instance->image_xscale, instance->image_yscale, instance->image_angle, instance->image_blend,
                   instance->image_alpha);
    }
}

void DrawRoom() {
    int32_t backWidth = 0, backHeight = 0;
    BackBufferSize(&backWidth, &backHeight);
    Graphics_SetViewport(0, 0, backWidth, backHeight);
    View_SetProjection(0, 0, static_cast<float>(backWidth), static_cast<float>(backHeight), 0);
    Room_PerformDrawEvent(kDrawPre);
    if (Run_Room != nullptr) {
        Views_Prepare(Run_Room);
        DrawViews(backWidth, backHeight);
    }
    Graphics_SetViewport(0, 0, backWidth, backHeight);
    View_SetProjection(0, 0, static_cast<float>(backWidth), static_cast<float>(backHeight), 0);
    Room_PerformDrawEvent(kDrawPost);
    RunGuiPass(backWidth, backHeight);
    GraphicsFlush();
    g_GraphicsVariables.viewCurrent = 0;
}
