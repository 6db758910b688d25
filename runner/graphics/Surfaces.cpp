/*
 * Keeps the surfaces, each an id with a size and a target texture, and tracks which of them are
 * being drawn into. Creating, resizing and freeing go through one shared state, as do the target
 * slots, a stack of saved levels and the application surface's size. Setting slot 0 saves the
 * viewport, view and slots as a level, and Surface_ResetTarget pops that level and puts them back.
 * Target changes flush the pending batch first, so that earlier drawing lands in the old target.
 * The draw functions look the id up and pass its texture on; an unknown id draws nothing.
 */
#include "graphics/Surfaces.h"

#include <cmath>
#include <map>
#include <vector>

#include "code/RuntimeError.h"
#include "core/Console.h"
#include "core/HookCensus.h"
#include "core/MemoryManager.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/TextureRegionDraw.h"
#include "graphics/Textures.h"
#include "graphics/Transforms.h"

namespace {

SurfaceHooks g_SurfaceHooks;
HOOK_CENSUS_TABLE(g_SurfaceHooks, "graphics.SurfaceHooks", restoreGuiPass);

// Slot 0 is the main target and the only one that pushes a level; slots 1 to 3 are bound beside
// it.
constexpr int32_t kSlots = 4;
// Limit on nested slot 0 targets: with 8 levels saved, the next one is refused.
constexpr size_t kMaxDeviceLevels = 8;
// Pi / 180. Angles reach the surface calls in degrees and are passed on in radians.
constexpr float kDegreesToRadians = 0.017453292f;

// Everything a change of slot 0 overwrites. The five view values are kept in the order
// View_SetProjection takes them, and deviceTarget is the device's own handle, so the level can be
// restored without looking up a surface.
struct Level {
    int32_t viewport[4];
    float view[5];
    bool customProjection;
    int32_t slots[kSlots];
    DeviceTextureHandle deviceTarget;
};

struct SurfaceState {
    // A std::map keeps its elements in place, so a CSurface pointer stays valid while other
    // surfaces come and go, until its own entry is erased.
    std::map<int32_t, CSurface> surfaces;
    int32_t nextId = 0;
    int32_t slots[kSlots] = {-1, -1, -1, -1};
    std::vector<Level> stack;
    int32_t applicationSurface = kNoApplicationSurface;
    // What the application surface's id answers for its size, also while no
    // surface holds the id (before it is made, after a reset, during a resize).
    int32_t applicationWidth = -1;
    int32_t applicationHeight = -1;
};

SurfaceState g_Surfaces;

CSurface* Find(int32_t id) {
    auto at = g_Surfaces.surfaces.find(id);
    return at != g_Surfaces.surfaces.end() ? &at->second : nullptr;
}

// A surface that is a current target is reset first, so nothing draws into a freed texture.
void ReleaseTexture(CSurface& surface) {
    for (int32_t slot : g_Surfaces.slots) {
        if (slot == surface.id) {
            Surface_ResetTarget();
            break;
        }
    }
    Texture_Free(surface.texture);
    // The record itself stays in the map without a texture: Surface_Free erases it next, while
    // Surface_Resize has Surface_Create fill it again.
    surface.texture = -1;
}

void SetApplicationSize(int32_t width, int32_t height) {
    g_Surfaces.applicationWidth = width;
    g_Surfaces.applicationHeight = height;
}

}  // namespace

const CSurface* Surface_Find(int32_t id) { return Find(id); }

bool SurfaceMap_Exists(int32_t id) { return Find(id) != nullptr; }

// A negative id asks for a fresh one; any other id must already have a record, which is how
// Surface_Resize keeps the id. Returns the id, or -1 on failure, when the record is gone too.
int32_t Surface_Create(int32_t width, int32_t height, int32_t id) {
    if (id < 0) {
        while (Find(g_Surfaces.nextId) != nullptr) ++g_Surfaces.nextId;
        // The counter moves on even if the texture then fails: when id 2 cannot be made, the next
        // attempt gets 3.
        id = g_Surfaces.nextId++;
        g_Surfaces.surfaces[id] = CSurface{id, -1, 0, 0};
    }
    CSurface* surface = Find(id);
    if (surface == nullptr) return -1;
    const bool application = id == g_Surfaces.applicationSurface;
    const int32_t largest = Texture_MaxTargetEdge();
    if (Graphics_Device() != nullptr && (width > largest || height > largest)) {
        // Only a message; the creation is still tried, and the texture result below decides.
        g_NormalConsole->Output("Error creating surface: width or height exceeds maximum texture size of %d\n", largest);
    }
    // A width or height of zero or less skips the texture call and takes the failure path below.
    const int32_t texture = width > 0 && height > 0 ? Texture_Create(width, height, true) : -1;
    if (texture < 0 || Texture_GetHandle(texture) == nullptr) {
        // A texture index can exist without a device handle behind it, and then has to be given
        // back here.
        if (texture >= 0) Texture_Free(texture);
        g_Surfaces.surfaces.erase(id);
        // The application's id goes on answering a size of 1 by 1 rather than -1, even though its
        // record was just erased.
        if (application) SetApplicationSize(1, 1);
        return -1;
    }
    surface->texture = texture;
    surface->width = width;
    surface->height = height;
    if (application) SetApplicationSize(width, height);
    return id;
}

// The application surface is left alone unless force is set.
void Surface_Free(int32_t id, bool force) {
    if (!force && id == g_Surfaces.applicationSurface) return;
    CSurface* surface = Find(id);
    if (surface == nullptr) return;
    // Batched draws may still use this texture, so they go out before it is freed.
    GraphicsFlush();
    ReleaseTexture(*surface);
    g_Surfaces.surfaces.erase(id);
    if (id == g_Surfaces.applicationSurface) g_Surfaces.applicationSurface = kNoApplicationSurface;
}

// Keeps the id but not the picture, as the texture is released and a new one made. If the new size
// fails, the surface no longer exists.
bool Surface_Resize(int32_t id, int32_t width, int32_t height) {
    GraphicsFlush();
    CSurface* surface = Find(id);
    if (surface == nullptr) return false;
    // Has to precede Surface_Create, which overwrites the texture index and would lose the old
    // one.
    ReleaseTexture(*surface);
    surface->width = surface->height = 0;
    if (id == g_Surfaces.applicationSurface) SetApplicationSize(1, 1);
    return Surface_Create(width, height, id) >= 0;
}

int32_t SurfaceMap_GetWidth(int32_t id) {
    // Answered from the stored size before the map is consulted, so the application's id has a
    // size even without a record.
    if (id == g_Surfaces.applicationSurface) return g_Surfaces.applicationWidth;
    const CSurface* surface = Find(id);
    return surface != nullptr ? surface->width : -1;
}

int32_t SurfaceMap_GetHeight(int32_t id) {
    if (id == g_Surfaces.applicationSurface) return g_Surfaces.applicationHeight;
    const CSurface* surface = Find(id);
    return surface != nullptr ? surface->height : -1;
}

// Copies the top-left width by height pixels into a new block that the caller must free. Returns
// null without a device, surface or texture, for an empty or larger area than the surface, or when
// the device read fails.
uint8_t* SurfaceMap_ReadPixels(int32_t id, int32_t width, int32_t height) {
    IRenderDevice* device = Graphics_Device();
    const CSurface* surface = Find(id);
    if (device == nullptr || surface == nullptr || width <= 0 || height <= 0 || width > surface->width ||
        height > surface->height) {
        return nullptr;
    }
    const DeviceTexture* texture = Texture_GetHandle(surface->texture);
    if (texture == nullptr) return nullptr;
    // Drawing still waiting in the batch would otherwise be absent from the pixels read.
    GraphicsFlush();
    // Four bytes a pixel: 64 by 32 takes 8192 bytes.
    auto* block = static_cast<uint8_t*>(MM_ALLOC(static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 4, false));
    if (!device->ReadPixels(texture->handle, 0, 0, width, height, block)) {
        MemoryManager_FreeBlock(block);
        return nullptr;
    }
    return block;
}

int32_t Surface_GetTexture(int32_t id) {
    const CSurface* surface = Find(id);
    return surface != nullptr ? surface->texture : -1;
}

// Slots 1 to 3 only bind a texture, while slot 0 also saves the present state and sets up viewport
// and projection for the surface. False means the slot table and the stack are as they were.
bool Surface_SetTarget(int32_t slot, int32_t id) {
    IRenderDevice* device = Graphics_Device();
    if (slot < 0 || slot >= kSlots || device == nullptr) return false;
    GraphicsFlush();
    const CSurface* surface = Find(id);
    if (surface == nullptr) return false;
    // Setting slot 0 to its present surface pushes no level, so one Surface_ResetTarget undoes
    // both calls.
    if (g_Surfaces.slots[slot] == id) return true;
    const DeviceTexture* texture = Texture_GetHandle(surface->texture);
    if (texture == nullptr) return false;
    if (slot != 0) {
        // Bound beside slot 0's target, or refused where the device cannot.
        if (slot >= device->Caps().maxSimultaneousTargets || !device->SetRenderTargetSlot(slot, texture->handle)) {
            return false;
        }
        // Recorded only after the device accepted the binding, so the table doesn't claim a target
        // the device refused.
        g_Surfaces.slots[slot] = id;
        return true;
    }
    if (g_Surfaces.stack.size() >= kMaxDeviceLevels) {
        Code_Error_Display("surface stack is full - ensure surface_reset_target() is called for each surface_set_target().",
                           false);
        return false;
    }
    Level level{};
    Graphics_GetViewport(&level.viewport[0], &level.viewport[1], &level.viewport[2], &level.viewport[3]);
    View_GetView(level.view);
    // Fractions are dropped towards zero, so 10.7 comes back as 10 and -3.5 as -3 when the level
    // is restored.
    for (float& value : level.view) value = std::trunc(value);
    level.customProjection = Graphics_IsCustomProjection();
    for (int32_t i = 0; i < kSlots; ++i) level.slots[i] = g_Surfaces.slots[i];
    // Must be read before SetRenderTarget below replaces it.
    level.deviceTarget = device->RenderTarget();
    if (!device->SetRenderTarget(texture->handle)) return false;
    // Pushed only once the device has switched; a refused target leaves no level behind to pop.
    g_Surfaces.stack.push_back(level);
    Graphics_SetViewport(0, 0, surface->width, surface->height);
    // The view spans exactly the surface's size, so one unit matches one pixel of the viewport set
    // above.
    View_SetProjection(0, 0, static_cast<float>(surface->width), static_cast<float>(surface->height), 0);
    g_Surfaces.slots[0] = id;
    View_MarkCullBoundsDirty();
    return true;
}

namespace {

// Slot 1..3 of the device takes the surface's texture again (none for -1).
void RebindSlot(IRenderDevice& device, int32_t slot, int32_t id) {
    const CSurface* surface = id >= 0 ? Find(id) : nullptr;
    // A surface freed since the level was saved is no longer found, and the slot is cleared
    // instead of getting a stale handle.
    const DeviceTexture* texture = surface != nullptr ? Texture_GetHandle(surface->texture) : nullptr;
    device.SetRenderTargetSlot(slot, texture != nullptr ? texture->handle : kNoDeviceTexture);
}

}  // namespace

// Undoes the latest slot 0 change together with any changes made to slots 1 to 3 since. False when
// there is no device or no level to pop.
bool Surface_ResetTarget() {
    IRenderDevice* device = Graphics_Device();
    if (device == nullptr) return false;
    GraphicsFlush();
    if (g_Surfaces.stack.empty()) {
        g_Surfaces.slots[0] = -1;
        return false;
    }
    // A copy, because pop_back destroys the element that is still needed below.
    const Level level = g_Surfaces.stack.back();
    g_Surfaces.stack.pop_back();
    device->SetRenderTarget(level.deviceTarget);
    for (int32_t i = 0; i < kSlots; ++i) {
        // Slot 0 was restored by handle above; the others are rebound only where they differ. If
        // slot 1 was -1 when the level was saved and holds 7 now, it is bound to nothing again.
        if (i > 0 && g_Surfaces.slots[i] != level.slots[i]) RebindSlot(*device, i, level.slots[i]);
        g_Surfaces.slots[i] = level.slots[i];
    }
    Graphics_SetCustomProjection(level.customProjection);
    // Asked after target and slots are back. When the hook answers true, the saved viewport and
    // projection are not applied, so its own stay in force.
    const bool guiPass = g_SurfaceHooks.restoreGuiPass != nullptr && g_SurfaceHooks.restoreGuiPass();
    if (!guiPass) {
        Graphics_SetViewport(level.viewport[0], level.viewport[1], level.viewport[2], level.viewport[3]);
        View_SetProjection(level.view[0], level.view[1], level.view[2], level.view[3], level.view[4]);
    }
    View_MarkCullBoundsDirty();
    return true;
}

void Surface_InstallHooks(const SurfaceHooks& hooks) { g_SurfaceHooks = hooks; }

int32_t Surface_StackDepth() { return static_cast<int32_t>(g_Surfaces.stack.size()); }

int32_t Surface_CurrentTarget() { return g_Surfaces.slots[0]; }

void Surface_Draw(int32_t id, float x, float y) {
    if (const CSurface* surface = Find(id)) Texture_Draw(surface->texture, x, y);
}

void Surface_DrawExt(int32_t id, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                     float alpha) {
    if (const CSurface* surface = Find(id)) {
        Texture_DrawExt(surface->texture, 0, 0, x, y, xscale, yscale, angle * kDegreesToRadians, colour, alpha);
    }
}

void Surface_DrawStretched(int32_t id, float x, float y, float width, float height, uint32_t colour, float alpha) {
    const CSurface* surface = Find(id);
    // Written as !(width > 0) so that NaN is refused as well. The size tests keep the scale below
    // from dividing by zero.
    if (surface == nullptr || !(width > 0) || !(height > 0) || surface->width <= 0 || surface->height <= 0) return;
    // The wanted size becomes a scale: 320 wide from a surface 640 wide gives 0.5.
    Texture_DrawExt(surface->texture, 0, 0, x, y, width / surface->width, height / surface->height, 0, colour, alpha);
}

// Unlike Surfaces_Reset, this frees the textures and lets the id counter run on, so later surfaces
// get new ids.
void Surface_FreeAll() {
    while (!g_Surfaces.stack.empty()) Surface_ResetTarget();
    // Records are cleared after the loop, since erasing them here would break the walk;
    // ReleaseTexture changes slots and stack but not the map.
    for (auto& [id, surface] : g_Surfaces.surfaces) ReleaseTexture(surface);
    g_Surfaces.surfaces.clear();
    g_Surfaces.stack.shrink_to_fit();
    for (int32_t& slot : g_Surfaces.slots) slot = -1;
    g_Surfaces.applicationSurface = kNoApplicationSurface;
}

int32_t Surface_ApplicationSurface() { return g_Surfaces.applicationSurface; }

// A surface made for the application takes over its size variables.
void Surface_SetApplicationSurface(int32_t id) {
    g_Surfaces.applicationSurface = id;
    // An id without a record leaves the stored size as it was.
    if (const CSurface* surface = Find(id)) SetApplicationSize(surface->width, surface->height);
}

// Forgets all records and levels without freeing textures or calling the device, and numbering
// starts from 0 again.
void Surfaces_Reset() {
    g_Surfaces.surfaces.clear();
    g_Surfaces.stack.clear();
    g_Surfaces.stack.shrink_to_fit();
    for (int32_t& slot : g_Surfaces.slots) slot = -1;
    g_Surfaces.nextId = 0;
    g_Surfaces.applicationSurface = kNoApplicationSurface;
    SetApplicationSize(-1, -1);
}

void Surface_DrawPartExt(int32_t id, float left, float top, float width, float height, float x, float y, float xscale,
                         float yscale, uint32_t colour, float alpha) {
    if (const CSurface* surface = Find(id)) {
        Texture_DrawPartExt(surface->texture, left, top, width, height, x, y, xscale, yscale, 0, colour, alpha);
    }
}

CTextureRegion Surface_WholeRegion(const CSurface& surface) {
    // Region fields are 16 bits wide, so sizes and the texture index must not exceed 32767.
    const auto w = static_cast<int16_t>(surface.width), h = static_cast<int16_t>(surface.height);
    return CTextureRegion{0, 0, w, h, 0, 0, w, h, w, h, static_cast<int16_t>(surface.texture)};
}

void Surface_DrawGeneral(int32_t id, float left, float top, float width, float height, float x, float y, float xscale,
                         float yscale, float angle, const uint32_t colours[4], float alpha) {
    const CSurface* surface = Find(id);
    if (surface == nullptr) return;
    // The drawing call takes a region rather than a texture index, so the whole surface is
    // described as one, with no offset.
    const CTextureRegion whole = Surface_WholeRegion(*surface);
    TextureRegion_DrawGeneral(&whole, left, top, width, height, x, y, xscale, yscale, angle * kDegreesToRadians,
                              colours, alpha);
}

void Surface_DrawTiled(int32_t id, float x, float y, float xscale, float yscale, bool hTiled, bool vTiled,
                       float portLeft, float portTop, float portWidth, float portHeight, uint32_t colour, float alpha) {
    if (const CSurface* surface = Find(id)) {
        Texture_DrawTiled(surface->texture, 0, 0, x, y, xscale, yscale, hTiled, vTiled, portLeft, portTop, portWidth,
                          portHeight, colour, alpha);
    }
}

// A copy in ascending order, so the caller can free surfaces while walking it.
std::vector<int32_t> Surface_Ids() {
    std::vector<int32_t> ids;
    ids.reserve(g_Surfaces.surfaces.size());
    for (const auto& entry : g_Surfaces.surfaces) ids.push_back(entry.first);
    return ids;
}
