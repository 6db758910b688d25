// Eight light slots and the ambient colour. The definitions are kept where the
// shader layer reads them for its built-in light uniforms, and are sent to the
// device for the default programs' lighting whenever a light is defined or
// enabled and when the ambient colour is set.
#pragma once

#include <cstdint>

inline constexpr int32_t kLightCount = 8;

// Game colour with a top byte (red in the low byte).
void Light_SetAmbient(uint32_t colour);
// Index 0..7 (false, nothing changed, outside it). The direction points the way
// the light shines; a point light reaches `range` units.
bool Light_DefineDirection(int32_t index, float dx, float dy, float dz, uint32_t colour);
bool Light_DefinePoint(int32_t index, float x, float y, float z, float range, uint32_t colour);
bool Light_Enable(int32_t index, bool on);
void Light_SetLightingEnabled(bool on);
bool Light_LightingEnabled();
// Every light off and black, the ambient colour all ones, lighting off.
void Lights_Reset();
