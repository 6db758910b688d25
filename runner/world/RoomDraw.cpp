#include "world/RoomDraw.h"

#include <algorithm>
#include <cmath>

#include "code/Profiler.h"
#include "code/RuntimeError.h"
#include "graphics/Colour.h"
#include "graphics/Display.h"
#include "graphics/DrawState.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/ParticleSystems.h"
#include "graphics/PixelReadback.h"
#include "graphics/RenderStateCache.h"
#include "graphics/Shaders.h"
#include "graphics/Surfaces.h"
#include "graphics/Textures.h"
#include "graphics/Transforms.h"
#include "world/GuiLayer.h"
#include "input/ViewTransform.h"
#include "platform/PlatformWindow.h"
#include "resources/Background.h"
#include "resources/Sprite.h"
#include "resources/BackgroundDraw.h"
#include "world/BuiltinVariableServices.h"
#include "world/Collision.h"
#include "world/EventDispatch.h"
#include "world/EventFind.h"
#include "world/GameGlobals.h"
#include "world/LiveInstance.h"
#include "world/ObjectType.h"
#include "world/ParticleLink.h"
#include "world/Room.h"
#include "world/RoomDrawEvents.h"
#include "world/SkeletonDraw.h"
#include "resources/SpriteDraw.h"
#include "world/Step.h"

namespace {

constexpr int32_t kFirstInstanceId = 100000;
constexpr float kBackgroundDepth = 12000.0f;
constexpr float kForegroundDepth = -12000.0f;
constexpr float kEndDepth = -13000.0f;
constexpr float kLargestContentDepth = 11000.0f;

struct AppSurfaceState {
    bool enabled = true;
    bool drawAutomatically = true;
    int32_t width = -1;  // -1: the back buffer's size when first made
    int32_t height = -1;
    float portScaleX = 1.0f;
    float portScaleY = 1.0f;
    // What the last frame's views were drawn onto, for mouse positions.
    RoomDrawScale lastDrawn;
};

AppSurfaceState g_AppSurface;

constexpr const char* kUnbalancedStackMessage =
    "Unbalanced surface stack. You MUST use surface_reset_target() for each set.";

bool IsDrawn(const CLiveInstance* instance) {
    return instance->visible != 0 && instance->marked == 0 && instance->deactivated == 0;
}

void BackBufferSize(int32_t* width, int32_t* height) { Display_GetScreenSize(width, height); }

void ClearWithWindowColour() {
    ClearScreen(Colour_ToARGB(Window_GetColour(), 0xFF), 1.0f, 0, kClearTarget | kClearDepth | kClearStencil);
}

// Whether an object draws its instances with its own Draw handler, asked of
// the object once for a run of its instances while the handlers stay as they are.
class DrawHandlerQuery {
public:
    bool HasDrawHandler(const CObjectType* object) {
        if (object != m_object || Event_HandlerChanges() != m_changes) {
            m_object = object;
            m_changes = Event_HandlerChanges();
            m_hasHandler = object != nullptr && object->HasEvent(ev_draw, kDrawNormal);
        }
        return m_hasHandler;
    }

private:
    const CObjectType* m_object = nullptr;
    uint64_t m_changes = 0;
    bool m_hasHandler = false;
};

void DrawInstance(CLiveInstance* instance, DrawHandlerQuery& query, FrameRounding rounding) {
    if (query.HasDrawHandler(instance->object)) {
        Event_RunOnInstance(instance, instance, ev_draw, kDrawNormal);
    } else {
        Instance_DrawDefault(instance, rounding);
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

// What a draw reads of a record: the walks' first 128 bytes, and the image
// fields just after them.
void PrefetchDrawn(const CLiveInstance* instance) {
    InstanceChain::Prefetch(instance);
    __builtin_prefetch(reinterpret_cast<const char*>(instance) + 128);
}

// Steps a walk from the chain's last instance to its first. When the chain's
// recorded order is current, each step asks for the record kChainReadAhead
// steps further on, so its memory is there when the walk comes to it; else
// for the next record. A hint only: a chain changed by a draw handler gets
// useless requests, never wrong reads.
class BackwardReadAhead {
public:
    explicit BackwardReadAhead(const InstanceChain& chain)
        : m_chain(chain),
          m_known(chain.readAheadVersion == chain.version &&
                  chain.readAhead.size() == static_cast<size_t>(chain.count)),
          m_remaining(m_known ? chain.readAhead.size() : 0) {}

    CLiveInstance* Back(const CLiveInstance* instance) {
        CLiveInstance* previous = instance->chain_prev;
        if (!m_known) {
            if (previous != nullptr) PrefetchDrawn(previous);
            return previous;
        }
        if (m_remaining > kChainReadAhead && m_remaining - 1 - kChainReadAhead < m_chain.readAhead.size()) {
            PrefetchDrawn(m_chain.readAhead[m_remaining - 1 - kChainReadAhead]);
        }
        if (m_remaining > 0) --m_remaining;
        return previous;
    }

private:
    const InstanceChain& m_chain;
    bool m_known;
    size_t m_remaining;
};

// Instances, particle systems and tiles from the greatest depth to the
// smallest; at equal depths the instance comes first, then the systems, then
// the tile. A plain instance's frame is its image index rounded down where
// tiles or systems are merged in, truncated where instances are drawn alone.
void DrawDepthOrdered(const int32_t bounds[4]) {
    CLiveInstance* instance = Run_Room->active.last;
    BackwardReadAhead walk(Run_Room->active);
    int32_t tile = 0;
    float systemDepth = ParticleSystem_HighestDepth();
    const bool merged = Run_Room->tileCount > 0 || systemDepth > kNoParticleDepth;
    const FrameRounding rounding = merged ? FrameRounding::Floor : FrameRounding::Truncate;
    DrawHandlerQuery drawHandlers;
    for (;;) {
        while (instance != nullptr && !IsDrawn(instance)) instance = walk.Back(instance);
        while (tile < Run_Room->tileCount && Run_Room->tiles[tile].visible == 0) ++tile;
        const bool haveTile = tile < Run_Room->tileCount;
        if (instance == nullptr && !haveTile) break;
        if (haveTile && (instance == nullptr || Run_Room->tiles[tile].depth > instance->depth)) {
            ParticleLink_DrawDownToAndAt(&systemDepth, Run_Room->tiles[tile].depth);
            Graphics_SetDepth(std::min(Run_Room->tiles[tile].depth, kLargestContentDepth));
            DrawTile(Run_Room->tiles[tile], bounds);
            ++tile;
            continue;
        }
        CLiveInstance* next = walk.Back(instance);
        ParticleLink_DrawDownTo(&systemDepth, instance->depth);
        Graphics_SetDepth(std::min(instance->depth, kLargestContentDepth));
        DrawInstance(instance, drawHandlers, rounding);
        instance = next;
    }
    ParticleLink_DrawDownTo(&systemDepth, kNoParticleDepth);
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
    const ProfiledSection profiled(kProfileMarker, kMarkerDrawTheRoom);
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

void DrawViews(int32_t targetWidth, int32_t targetHeight) {
    if (Run_Room->viewsEnabled == 0) {
        g_GraphicsVariables.viewCurrent = 0;
        GraphicsFlush();
        Graphics_SetViewport(0, 0, targetWidth, targetHeight);
        View_SetProjection(0, 0, static_cast<float>(Run_Room->width), static_cast<float>(Run_Room->height), 0);
        DrawTheRoom();
        return;
    }
    if (Run_Room->clearBeforeViews != 0) ClearWithWindowColour();
    for (int32_t i = 0; i < kRoomViewCount; ++i) {
        g_GraphicsVariables.viewCurrent = i;
        const CRoomView& view = Run_Room->views[i];
        if (view.visible == 0) continue;
        const bool ownSurface = view.surface_id != -1 && Surface_Exists(view.surface_id);
        bool pushed = false;
        if (ownSurface) {
            GraphicsFlush();
            const int32_t levels = Surface_StackDepth();
            pushed = Surface_SetTarget(0, view.surface_id) && Surface_StackDepth() > levels;
            Graphics_SetViewport(0, 0, Surface_GetWidth(view.surface_id), Surface_GetHeight(view.surface_id));
        } else {
            Graphics_SetViewport(static_cast<int32_t>(view.xport * g_AppSurface.portScaleX),
                                 static_cast<int32_t>(view.yport * g_AppSurface.portScaleY),
                                 static_cast<int32_t>(view.wport * g_AppSurface.portScaleX),
                                 static_cast<int32_t>(view.hport * g_AppSurface.portScaleY));
        }
        View_SetProjection(view.xview, view.yview, view.wview, view.hview, view.angle);
        DrawTheRoom();
        // Only a set that pushed a level is undone: a view drawing into the
        // surface that is the target already leaves that target set.
        if (pushed) Surface_ResetTarget();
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

// The room's views as the mouse mapping sees them: every frame the room's
// views are cleared and each visible one recorded again.
void RecordViewTransforms(const CRoomData* room) {
    for (int32_t i = 0; i < kRoomViewCount; ++i) ViewTransform_Clear(i);
    if (room == nullptr || room->viewsEnabled == 0) return;
    for (int32_t i = 0; i < kRoomViewCount; ++i) {
        const CRoomView& view = room->views[i];
        if (view.visible == 0) continue;
        ViewTransform_Set(i, static_cast<float>(view.xport), static_cast<float>(view.yport),
                          static_cast<float>(view.wport), static_cast<float>(view.hport), view.xview, view.yview,
                          view.wview, view.hview, view.angle, view.surface_id);
    }
}

// Ports are scaled so that the union of the visible views' ports fills the target.
void ComputePortScale(int32_t targetWidth, int32_t targetHeight) {
    g_AppSurface.portScaleX = g_AppSurface.portScaleY = 1.0f;
    RecordViewTransforms(Run_Room);
    if (Run_Room == nullptr || Run_Room->viewsEnabled == 0) return;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool any = false;
    for (const CRoomView& view : Run_Room->views) {
        if (view.visible == 0) continue;
        left = any ? std::min(left, view.xport) : view.xport;
        top = any ? std::min(top, view.yport) : view.yport;
        right = any ? std::max(right, view.xport + view.wport) : view.xport + view.wport;
        bottom = any ? std::max(bottom, view.yport + view.hport) : view.yport + view.hport;
        any = true;
    }
    if (!any || right <= left || bottom <= top) return;
    g_AppSurface.portScaleX = static_cast<float>(targetWidth) / static_cast<float>(right - left);
    g_AppSurface.portScaleY = static_cast<float>(targetHeight) / static_cast<float>(bottom - top);
}

// Makes the application surface when it is enabled and missing; its id, or -1.
int32_t PrepareAppSurface(int32_t backWidth, int32_t backHeight) {
    int32_t id = Surface_ApplicationSurface();
    if (!g_AppSurface.enabled) {
        if (Surface_Exists(id)) Surface_Free(id, true);
        Surface_SetApplicationSurface(kNoApplicationSurface);
        return -1;
    }
    if (g_AppSurface.width <= 0 || g_AppSurface.height <= 0) {
        g_AppSurface.width = backWidth;
        g_AppSurface.height = backHeight;
    }
    if (!Surface_Exists(id) || Surface_GetWidth(id) != g_AppSurface.width ||
        Surface_GetHeight(id) != g_AppSurface.height) {
        if (Surface_Exists(id)) Surface_Free(id, true);
        id = Surface_Create(g_AppSurface.width, g_AppSurface.height, -1);
        Surface_SetApplicationSurface(id >= 0 ? id : kNoApplicationSurface);
    }
    return id;
}

void SetGuiProjection(int32_t backWidth, int32_t backHeight) {
    const GuiLayerArea area = GuiLayer_Area(backWidth, backHeight);
    View_SetProjection(area.x, area.y, area.width, area.height, 0);
}

// The part of a width x height area that a sw x sh picture fills with its
// shape kept, centred; the whole area for a picture without a size.
void FitKeepingAspect(float sw, float sh, float width, float height, float* dx, float* dy, float* drawnWidth,
                      float* drawnHeight) {
    *dx = 0;
    *dy = 0;
    *drawnWidth = width;
    *drawnHeight = height;
    if (sw <= 0 || sh <= 0) return;
    const float r = sw / sh;
    if (height > width / r) {
        *drawnHeight = sh / sw * width;
        *dy = (height - *drawnHeight) / 2;
    } else if (width / r > height) {
        *drawnWidth = height * r;
        *dx = (width - *drawnWidth) / 2;
    }
}

// A copy at the surface's own size onto whole pixels, with no shader and every
// colour channel written, is the same as a block copy of its pixels.
bool CopiedPixelForPixel(float x, float y, float width, float height, float sw, float sh) {
    return width == sw && height == sh && x == std::floor(x) && y == std::floor(y) && Shader_Current() == nullptr &&
           Shader_Requested() == nullptr && RenderStateCache_GetState(kStateColourWriteEnable) == 0xF;
}

// While the GUI events run: the back buffer's size their projection covers.
struct GuiPass {
    bool running = false;
    int32_t backWidth = 0;
    int32_t backHeight = 0;
};
GuiPass g_GuiPass;

void RunGuiPass(int32_t backWidth, int32_t backHeight) {
    Graphics_SetViewport(0, 0, backWidth, backHeight);
    SetGuiProjection(backWidth, backHeight);
    g_GuiPass = GuiPass{true, backWidth, backHeight};
    Room_PerformDrawEvent(kDrawGuiBegin);
    Room_PerformDrawEvent(kDrawGui);
    Room_PerformDrawEvent(kDrawGuiEnd);
    g_GuiPass = GuiPass{};
}

// The cursor sprite at the mouse, in window pixels whatever the GUI size,
// its frame advancing with the steps; never culled.
void DrawCursorSprite(int32_t backWidth, int32_t backHeight) {
    CSprite* cursor = Sprite_Get(g_CursorSprite);
    if (cursor == nullptr) return;
    Matrix4 view = Matrix_Identity();
    view.m[12] = -static_cast<float>(backWidth) * 0.5f;
    view.m[13] = -static_cast<float>(backHeight) * 0.5f;
    view.m[14] = 16000.0f;
    Graphics_SetMatrix(kMatrixView, view.m);
    const Matrix4 projection =
        Matrix_Ortho(static_cast<float>(backWidth), -static_cast<float>(backHeight), 1.0f, 32000.0f);
    Graphics_SetMatrix(kMatrixProjection, projection.m);
    const bool custom = Graphics_IsCustomProjection();
    Graphics_SetCustomProjection(true);
    SpriteDraw(cursor, Step_Counter(), static_cast<float>(Window_MouseX()), static_cast<float>(Window_MouseY()), 1.0f,
               1.0f, 0.0f, 0xFFFFFF, 1.0f);
    Graphics_SetCustomProjection(custom);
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

void Instance_DrawDefault(CLiveInstance* instance, FrameRounding rounding) {
    CSprite* sprite = Sprite_Get(instance->sprite_index);
    if (sprite == nullptr) return;
    // Only a skeleton sprite reads the instance's skeleton state.
    const SkeletonDrawSource skeleton =
        sprite->kind == kSpriteKindSkeleton ? Instance_SkeletonDrawSource(instance) : SkeletonDrawSource{};
    if (instance->image_xscale == 1.0f && instance->image_yscale == 1.0f && instance->image_angle == 0.0f &&
        instance->image_blend == 0xFFFFFF && instance->image_alpha == 1.0f) {
        const auto frame = static_cast<int32_t>(rounding == FrameRounding::Floor ? std::floor(instance->image_index)
                                                                                  : instance->image_index);
        SpriteDrawSimple(sprite, frame, instance->x, instance->y, skeleton);
    } else {
        SpriteDraw(sprite, static_cast<int32_t>(instance->image_index), instance->x, instance->y,
                   instance->image_xscale, instance->image_yscale, instance->image_angle, instance->image_blend,
                   instance->image_alpha, skeleton);
    }
}

void AppSurface_DrawToWindow(int32_t id, float x, float y, float width, float height, bool keepAspect) {
    GraphicsFlush();
    if (!Surface_Exists(id)) return;
    const auto sw = static_cast<float>(Surface_GetWidth(id));
    const auto sh = static_cast<float>(Surface_GetHeight(id));
    // The copy is opaque and unaffected by the game's states.
    RenderState_SetDirect(static_cast<uint32_t>(DeviceRenderState::CullMode), DeviceValue::kCullNone);
    RenderState_SetDirect(static_cast<uint32_t>(DeviceRenderState::ZEnable), 0);
    RenderState_SetDirect(static_cast<uint32_t>(DeviceRenderState::Lighting), 0);
    RenderState_SetDirect(static_cast<uint32_t>(DeviceRenderState::FogEnable), 0);
    RenderState_SetDirect(static_cast<uint32_t>(DeviceRenderState::AlphaBlendEnable), 0);
    RenderState_SetDirect(static_cast<uint32_t>(DeviceRenderState::AlphaTestEnable), 0);
    RenderState_SetDirect(static_cast<uint32_t>(DeviceRenderState::StencilEnable), 0);
    float drawnWidth = width, drawnHeight = height, dx = 0, dy = 0;
    if (keepAspect) FitKeepingAspect(sw, sh, width, height, &dx, &dy, &drawnWidth, &drawnHeight);
    const DeviceTexture* texture = Texture_GetHandle(Surface_GetTexture(id));
    if (texture != nullptr && CopiedPixelForPixel(x + dx, y + dy, drawnWidth, drawnHeight, sw, sh)) {
        Texture_CopyRegion(kNoDeviceTexture, static_cast<int32_t>(x + dx), static_cast<int32_t>(y + dy), texture->handle,
                           0, 0, static_cast<int32_t>(sw), static_cast<int32_t>(sh));
    } else {
        Surface_DrawStretched(id, x + dx, y + dy, drawnWidth, drawnHeight, 0xFFFFFF, 1.0f);
    }
    GraphicsFlush();
    RenderStateCache_ApplyAll();
}

AppSurfacePlace AppSurface_PlaceInWindow(int32_t windowWidth, int32_t windowHeight) {
    AppSurfacePlace place{0, 0, static_cast<float>(windowWidth), static_cast<float>(windowHeight)};
    if (!g_AppSurface.enabled || (Display_State().flags & kDisplayFlagKeepAspect) == 0) return place;
    const int32_t id = Surface_ApplicationSurface();
    const bool made = Surface_Exists(id);
    const auto sw = static_cast<float>(made ? Surface_GetWidth(id) : g_AppSurface.width);
    const auto sh = static_cast<float>(made ? Surface_GetHeight(id) : g_AppSurface.height);
    FitKeepingAspect(sw, sh, place.width, place.height, &place.x, &place.y, &place.width, &place.height);
    return place;
}

void AppSurface_SetEnabled(bool on) { g_AppSurface.enabled = on; }

RoomDrawScale RoomDraw_LastScale() { return g_AppSurface.lastDrawn; }

void AppSurface_SetSize(int32_t width, int32_t height) {
    g_AppSurface.width = width;
    g_AppSurface.height = height;
}

void AppSurface_Reset() { g_AppSurface = AppSurfaceState{}; }

void DrawRoom() {
    const ProfiledSection profiled(kProfileMarker, kMarkerDrawRoom);
    int32_t backWidth = 0, backHeight = 0;
    BackBufferSize(&backWidth, &backHeight);
    const int32_t appSurface = PrepareAppSurface(backWidth, backHeight);
    const bool inUse = appSurface >= 0;
    Graphics_SetViewport(0, 0, backWidth, backHeight);
    View_SetProjection(0, 0, static_cast<float>(backWidth), static_cast<float>(backHeight), 0);
    g_AppSurface.portScaleX = g_AppSurface.portScaleY = 1.0f;
    // The window shows the application surface over what the window held
    // before: where the surface does not cover it (the bars beside a surface
    // of another shape) the window colour shows, cleared before the first
    // Pre-Draw handler draws, else just before Post-Draw.
    const bool clearFirst = inUse && Run_Room != nullptr && Run_Room->clearDisplay != 0;
    const bool clearOwed = !Room_PerformDrawEventClearing(kDrawPre, clearFirst) && clearFirst;
    if (inUse) Surface_SetTarget(0, appSurface);
    const int32_t targetWidth = inUse ? g_AppSurface.width : backWidth;
    const int32_t targetHeight = inUse ? g_AppSurface.height : backHeight;
    if (Run_Room != nullptr) {
        Views_Prepare(Run_Room);
        ComputePortScale(targetWidth, targetHeight);
        g_AppSurface.lastDrawn =
            RoomDrawScale{targetWidth, targetHeight, g_AppSurface.portScaleX, g_AppSurface.portScaleY};
        Run_Room->SortTiles();
        DrawViews(targetWidth, targetHeight);
    }
    if (inUse) Surface_ResetTarget();
    if (Surface_StackDepth() > 0) {
        Code_Error_Display(kUnbalancedStackMessage, false);
        return;
    }
    // Post-Draw and the copy into the window are two-dimensional: the 3D flag
    // alone is put aside (no flush, no state change) until the GUI pass.
    DrawingFlags& flags = Graphics_DrawingFlags();
    const bool was3D = flags.mode3D;
    flags.mode3D = false;
    const float portScaleX = g_AppSurface.portScaleX, portScaleY = g_AppSurface.portScaleY;
    Graphics_SetViewport(0, 0, backWidth, backHeight);
    View_SetProjection(0, 0, static_cast<float>(backWidth), static_cast<float>(backHeight), 0);
    g_AppSurface.portScaleX = g_AppSurface.portScaleY = 1.0f;
    if (clearOwed) ClearWithWindowColour();
    Room_PerformDrawEvent(kDrawPost);
    g_AppSurface.portScaleX = portScaleX;
    g_AppSurface.portScaleY = portScaleY;
    if (inUse && g_AppSurface.drawAutomatically) {
        AppSurface_DrawToWindow(appSurface, 0, 0, static_cast<float>(backWidth), static_cast<float>(backHeight),
                                (Display_State().flags & kDisplayFlagKeepAspect) != 0);
    }
    flags.mode3D = was3D;
    const bool perspective = flags.perspective;
    Graphics_Set3DMode(false);
    Graphics_SetDepth(0);
    RunGuiPass(backWidth, backHeight);
    DrawCursorSprite(backWidth, backHeight);
    GraphicsFlush();
    Graphics_Set3DMode(was3D);
    Graphics_SetPerspectiveFlag(perspective);
    g_GraphicsVariables.viewCurrent = 0;
}

bool RoomDraw_GuiPassRunning() { return g_GuiPass.running; }

bool RoomDraw_RestoreGuiPass() {
    if (!g_GuiPass.running) return false;
    Graphics_SetViewport(0, 0, g_GuiPass.backWidth, g_GuiPass.backHeight);
    SetGuiProjection(g_GuiPass.backWidth, g_GuiPass.backHeight);
    return true;
}

void RoomDraw_GuiLayerChanged() {
    if (g_GuiPass.running) SetGuiProjection(g_GuiPass.backWidth, g_GuiPass.backHeight);
}
