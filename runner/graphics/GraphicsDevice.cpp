/*
 * Holds the device pointer without ever deleting it, and flushes pending drawing through the batch
 * and the state cache.
 */
#include "graphics/GraphicsDevice.h"

#include "code/Profiler.h"
#include "graphics/RenderStateCache.h"
#include "graphics/VertexBatch.h"

namespace {

IRenderDevice* g_Device = nullptr;

}  // namespace

IRenderDevice* Graphics_Device() { return g_Device; }

void Graphics_SetDevice(IRenderDevice* device) { g_Device = device; }

void GraphicsFlush() {
    const ProfiledSection profiled(kProfileMarker, kMarkerGraphicsFlush);
    // The batch must go first, or its vertices would be drawn under the waiting states.
    VertexBatch_DrawOpen();
    RenderStateCache_Apply();
}
