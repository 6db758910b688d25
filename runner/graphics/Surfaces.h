// Surfaces: off-screen images that game code draws into and then draws like a
// texture. Each is a render-target texture of the texture table plus a record
// found by an id that is never reused. Setting a surface as the target of slot
// 0 pushes the drawing setup (viewport, 2D view, custom projection, slots);
// resetting pops it. At most eight slot-0 targets nest.
#pragma once

#include <vector>

#include <cstdint>

#include "core/ContainerFormat.h"
#include "ds/SurfaceReadback.h"

inline constexpr int32_t kNoApplicationSurface = static_cast<int32_t>(0xFEEEDEAD);

struct CSurface {
    int32_t id = -1;
    int32_t texture = -1;
    int32_t width = 0;
    int32_t height = 0;
};

const CSurface* Surface_Find(int32_t id);
// Surface_Exists, Surface_GetWidth, Surface_GetHeight and Surface_ReadPixels
// (ds/SurfaceReadback.h) answer through these, installed by the graphics wiring.
// The application surface's id answers the size it was last made with (-1
// before it was ever made, 1 while a resize or a failed one left it without
// texture), also while no surface holds the id.
bool SurfaceMap_Exists(int32_t id);
int32_t SurfaceMap_GetWidth(int32_t id);
int32_t SurfaceMap_GetHeight(int32_t id);
// A new block of width x height pixels B, G, R, A read from the surface's top-left corner, or null.
uint8_t* SurfaceMap_ReadPixels(int32_t id, int32_t width, int32_t height);
// id < 0: a new surface with the next id; id >= 0: a new texture for that
// surface. The id, or -1 (a failed re-creation destroys the surface). A size
// beyond what the device's textures hold is refused with a message.
int32_t Surface_Create(int32_t width, int32_t height, int32_t id);
void Surface_Free(int32_t id, bool force);
bool Surface_Resize(int32_t id, int32_t width, int32_t height);
int32_t Surface_GetTexture(int32_t id);
bool Surface_SetTarget(int32_t slot, int32_t id);
// Pops a level: the slots and the custom projection come back, and the saved
// viewport and view, or, while the GUI pass runs, the GUI pass's own setup.
bool Surface_ResetTarget();
// Installed by the app's wiring: while the GUI pass runs, applies its setup
// (viewport over the window, the GUI projection) and answers true; else false.
struct SurfaceHooks {
    bool (*restoreGuiPass)();
};
void Surface_InstallHooks(const SurfaceHooks& hooks);
// Levels pushed by slot-0 sets and not yet reset.
int32_t Surface_StackDepth();
// The surface set on slot 0, or -1.
int32_t Surface_CurrentTarget();
void Surface_Draw(int32_t id, float x, float y);
void Surface_DrawExt(int32_t id, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                     float alpha);
void Surface_DrawStretched(int32_t id, float x, float y, float width, float height, uint32_t colour, float alpha);
void Surface_DrawPartExt(int32_t id, float left, float top, float width, float height, float x, float y, float xscale,
                         float yscale, uint32_t colour, float alpha);
void Surface_DrawGeneral(int32_t id, float left, float top, float width, float height, float x, float y, float xscale,
                         float yscale, float angle, const uint32_t colours[4], float alpha);
void Surface_DrawTiled(int32_t id, float x, float y, float xscale, float yscale, bool hTiled, bool vTiled,
                       float portLeft, float portTop, float portWidth, float portHeight, uint32_t colour, float alpha);
// The whole surface as a page entry on its own texture, for the entry drawers.
CTextureRegion Surface_WholeRegion(const CSurface& surface);
void Surface_FreeAll();
int32_t Surface_ApplicationSurface();
// The ids of every surface in the map's order (the debugger's surface list).
std::vector<int32_t> Surface_Ids();
void Surface_SetApplicationSurface(int32_t id);
// Forgets every surface and the id counter (a new device, tests).
void Surfaces_Reset();
