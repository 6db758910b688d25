/*
 * Holds the draw state the drawers share and packs game colours into device words; the depth
 * setter consults the 3D mode, so the mode has to be switched on before a depth is set.
 */
#include "graphics/DrawState.h"

#include <algorithm>
#include <cmath>

#include "graphics/GraphicsDevice.h"
#include "graphics/RenderStateCache.h"

DrawState g_DrawState;

namespace {

// Red and blue trade places: 0x0000FF with alpha 255 becomes 0xFFFF0000.
uint32_t Pack(uint32_t colour, uint32_t alphaByte) {
    return (alphaByte << 24) | ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}

}  // namespace

void DrawState_Reset() { g_DrawState = DrawState{}; }

void Graphics_SetDepth(float depth) {
    g_DrawState.depth = Graphics_DrawingFlags().mode3D ? std::clamp(depth, -16000.0f, 16000.0f) : 0.0f;
}

bool Graphics_Set3DMode(bool on) {
    DrawingFlags& flags = Graphics_DrawingFlags();
    if (flags.mode3D == on) return true;
    // Flushed before the flag changes, so vertices already batched are drawn under the old mode.
    GraphicsFlush();
    flags.mode3D = on;
    Graphics_SetPerspectiveFlag(on);
    Graphics_SetHidden(on);
    return true;
}

bool Graphics_Is3DMode() { return Graphics_DrawingFlags().mode3D; }

uint32_t Colour_PackARGB(uint32_t colour, double alpha) {
    // NaN is caught first because clamping would let it through to the integer cast. An alpha of
    // 0.5 gives 127.5, hence 127 here and 128 in the rounded version.
    const double scaled = std::isnan(alpha) ? 0.0 : std::trunc(alpha * 255.0);
    return Pack(colour, static_cast<uint32_t>(std::clamp(scaled, 0.0, 255.0)));
}

uint32_t Colour_PackARGBRounded(uint32_t colour, double alpha) {
    const double scaled = std::isnan(alpha) ? 0.0 : std::clamp(alpha * 255.0, 0.0, 255.0);
    return Pack(colour, static_cast<uint32_t>(std::nearbyint(scaled)));
}

