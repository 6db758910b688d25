#include "graphics/GraphicsDevice.h"

#include "graphics/RenderStateCache.h"

namespace {

IRenderDevice* g_Device = nullptr;
void (*g_DrawOpenBatch)() = nullptr;

}  // namespace

IRenderDevice* Graphics_Device() { return g_Device; }

void Graphics_SetDevice(IRenderDevice* device) { g_Device = device; }

void GraphicsFlush() {
    if (g_DrawOpenBatch != nullptr) g_DrawOpenBatch();
    RenderStateCache_Apply();
}

void GraphicsFlush_SetBatchDrawer(void (*drawOpenBatch)()) { g_DrawOpenBatch = drawOpenBatch; }
