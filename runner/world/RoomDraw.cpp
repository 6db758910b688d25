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
#include "resources/Background.h"
#include "resources/Sprite.h"
#include "world/BackgroundDraw.h"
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
constexpr float kForegroundDepth = -12000.0f;
constexpr float kEndDepth = -13000.0f;
constexpr float kLargestContentDepth = 11000.0f;

bool IsDrawn(const CLiveInstance* instance) {
    return instance->visible != 0 && instance->marked == 0 && instance->deactivated == 0;
}

void BackBufferSize(int32_t* width, int32_t* height) { Display_GetScreenSize(width, height); }

void ClearWithWindowColour() {
    ClearScreen(Colour_ToARGB(Window_GetColour(), 0xFF), 1.0f, 0, kClearTarget | kClearDepth | kClearStencil);
}

void DrawInstance(CLiveInstance* instance) {
    if (instance->object != nullptr && instance->object->HasEvent(ev_draw, kDrawNormal)) {
        Event_RunOnInstance(instance, instance, ev_draw, kDrawNormal);
    } else {
        Instance_DrawDefault(instance);
    }
}

// A tile touching the view bounds (inclusive, whatever the signs of its scales).
void DrawTile(const CRoomTile& tile, const int32_t bounds[4]) {
    CBackdrop* background = Background_Get(tile.background);
    if (background == nullptr) return;
    float x1 = tile.x, x2 = tile.x + tile.width * tile.xscale;
    float y1 = tile.y, y2 = tile.y + tile.height * tile.yscale;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (x2 < bounds[0] || x1 > bounds[2] || y2 < bounds[1] || y1 > bounds[3]) return;
    Backdrop_DrawPart(background, static_cast<float>(tile.left), static_cast<float>(tile.top),
                      static_cast<float>(tile.width), static_cast<float>(tile.height), tile.x, tile.y, tile.xscale,
                      tile.yscale, tile.blend, tile.alpha);
}

// Instances and tiles from the greatest depth to the smallest; at equal depths
// the instance comes first.
void DrawDepthOrdered(const int32_t bounds[4]) {
    CLiveInstance* instance = Run_Room->active.last;
    int32_t tile = 0;
    for (;;) {
        while (instance != nullptr && !IsDrawn(instance)) instance = instance->chain_prev;
        while (tile < Run_Room->tileCount && Run_Room->tiles[tile].visible == 0) ++tile;
        const bool haveTile = tile < Run_Room->tileCount;
        if (instance == nullptr && !haveTile) break;
        if (haveTile && (instance == nullptr || Run_Room->tiles[tile].depth > instance->depth)) {
            Graphics_SetDepth(std::min(Run_Room->tiles[tile].depth, kLargestContentDepth));
            DrawTile(Run_Room->tiles[tile], bounds);
            ++tile;
            continue;
        }
        CLiveInstance* next = instance->chain_prev;
        Graphics_SetDepth(std::min(instance->depth, kLargestContentDepth));
        DrawInstance(instance);
        instance = next;
    }
    GraphicsFlush();
}

void DrawBackdrops(bool foregrounds, const int32_t bounds[4]) {
    for (const CRoomBackdrop& slot : Run_Room->backgrounds) {
        if (slot.visible == 0 || (slot.foreground != 0) != foregrounds) continue;
        CBackdrop* background = Background_Get(slot.index);
        if (background == nullptr) continue;
        Backdrop_DrawTiled(background, slot.x, slot.y, slot.xscale, slot.yscale, slot.htiled != 0, slot.vtiled != 0,
                           static_cast<float>(bounds[0]), static_cast<float>(bounds[1]),
                           static_cast<float>(bounds[2] - bounds[0]), static_cast<float>(bounds[3] - bounds[1]),
                           slot.blend, slot.alpha);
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
    int32_t bounds[4];
    View_GetBounds(&bounds[0], &bounds[1], &bounds[2], &bounds[3]);
    Graphics_SetDepth(kBackgroundDepth);
    DrawBackdrops(false, bounds);
    DrawDepthOrdered(bounds);
    Graphics_SetDepth(kForegroundDepth);
    DrawBackdrops(true, bounds);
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
        Run_Room->SortTiles();
        DrawViews(backWidth, backHeight);
    }
    Graphics_SetViewport(0, 0, backWidth, backHeight);
    View_SetProjection(0, 0, static_cast<float>(backWidth), static_cast<float>(backHeight), 0);
    Room_PerformDrawEvent(kDrawPost);
    RunGuiPass(backWidth, backHeight);
    GraphicsFlush();
    g_GraphicsVariables.viewCurrent = 0;
}
