// The particle and effect built-ins and the ready-made effects.
#pragma once

#include <cstdint>

#include "code/BuiltinFunctions.h"

inline constexpr int32_t kParticleFunctionRowCount = 61;
extern const BuiltinRow kParticleFunctionRows[kParticleFunctionRowCount];

void InitParticleFunctions();

// What the effects ask of the current room and the frame timing (installed by the world).
struct EffectRoomHooks {
    double (*roomWidth)() = nullptr;
    double (*roomHeight)() = nullptr;
    double (*roomSpeed)() = nullptr;
    double (*framesPerSecond)() = nullptr;
};
extern EffectRoomHooks g_EffectRoomHooks;

// size: 0 small, 2 large, anything else medium; kind 0..11 (others do nothing).
void Effect_Create(bool below, int32_t kind, float x, float y, int32_t size, uint32_t colour);
void Effect_Clear();
int32_t Effect_SystemBelow();
int32_t Effect_SystemAbove();
int32_t Effect_TypeHandle(int32_t index);
