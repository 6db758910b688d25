// The headless graphics device: every call succeeds and nothing is drawn. The
// textures the loader makes come from NullTextures.cpp.
#include "platform/PlatformGraphics.h"

#include "platform/null/NullLayerNotice.h"
#include "platform/null/NullTextures.h"

namespace {
NullLayerNotice g_Notice("Null graphics layer: nothing is drawn (headless)\n");
}

void Display_ChangeMode(int32_t, int32_t, int32_t, int32_t) {}

bool GR_D3D_Init(int32_t, int32_t, uint32_t) {
    g_Notice.Announce();
    return true;
}

void Start_Frame() {}

void Graphics_Shutdown() {}

void Graphics_FreeTextures() { NullTextures_Reset(); }
