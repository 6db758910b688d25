#include "graphics/GraphicsDevice.h"

#include "code/Profiler.h"
#include "graphics/RenderStateCache.h"

namespace {

IRenderDevice* g_Device = nullptr;
void (*g_DrawOpenBatch)() = nullptr;

}  // namespace

IRenderDevice* Graphics_Device() { return g_Device; }

void Graphics_SetDevice(IRenderDevice* device) { g_Device = device; }

void GraphicsFlush() {
    const ProfiledSection profiled(kProfileMarker, kMarkerGraphicsFlush);
    if (g_DrawOpenBatch != nullptr) g_DrawOpenBatch();
    RenderStateCache_Apply();
}

void GraphicsFlush_SetBatchDrawer(void (*drawOpenBatch)()) { g_DrawOpenBatch = drawOpenBatch; }
