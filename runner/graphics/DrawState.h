// What every two-dimensional drawer reads: the draw colour and alpha, the
// drawing depth written into every vertex, and the corner-id flag (corners
// told apart by the lowest red and blue bits of their colour).
#pragma once

#include <cstdint>

struct DrawState {
    uint32_t colour = 0xFF000000;  // device colour of untextured drawing, the draw alpha on top
    uint32_t alphaByte = 255;      // the draw alpha, 0..255
    float depth = 0.0f;
    bool cornerIds = false;
    // Added to points, lines, rectangles and ellipses: with the projection's
    // half-pixel shift a rectangle covers its last row and column.
    float offsetX = 1.0f, offsetY = 1.0f;
};

// Read by every quad a drawer writes: the accessor is inline so that reading
// the depth or the alpha costs no call.
extern DrawState g_DrawState;
inline DrawState& Draw_State() { return g_DrawState; }
void DrawState_Reset();
// In 3D mode the depth clamped to -16000..16000; otherwise 0.
void Graphics_SetDepth(float depth);
// Switches the 3D mode: a change draws the pending batch, then the mode, the
// perspective flag and hidden-surface removal all follow `on`. Always true.
bool Graphics_Set3DMode(bool on);
bool Graphics_Is3DMode();

// Game colour and alpha (0..1) as a device word; the alpha byte truncated after clamping.
uint32_t Colour_PackARGB(uint32_t colour, double alpha);
// The same with the alpha byte rounded to nearest (halves to even).
uint32_t Colour_PackARGBRounded(uint32_t colour, double alpha);
// The four corner words (top-left, top-right, bottom-right, bottom-left) of
// one colour, marked when the corner-id flag is set.
// Inline: every quad drawn asks for its corners' colours.
inline void Colour_CornerWords(uint32_t word, bool cornerIds, uint32_t out[4]) {
    if (!cornerIds) {
        out[0] = out[1] = out[2] = out[3] = word;
        return;
    }
    out[0] = word & ~0x10001u;
    out[1] = (word & ~0x10000u) | 1u;
    out[2] = (word & ~1u) | 0x10000u;
    out[3] = word | 0x10001u;
}
