// The graphics wiring: what the display installs into the window layer below
// it, and what the data structures read of surfaces and vertex buffers. Built
// into every program that links the runner (not archived).
#include "ds/BufferVertexSource.h"
#include "ds/SurfaceReadback.h"
#include "graphics/Display.h"
#include "graphics/Surfaces.h"
#include "graphics/VertexBuffers.h"
#include "platform/PlatformWindow.h"

namespace {

const bool g_wired = [] {
    Window_SetDialogPreparation(&Display_PrepareForDialog);
    Surface_InstallReadback({&SurfaceMap_Exists, &SurfaceMap_GetWidth, &SurfaceMap_GetHeight, &SurfaceMap_ReadPixels});
    Buffer_SetVertexBufferLookup(&VertexBuffer_ViewForBuffers);
    return true;
}();

}  // namespace
