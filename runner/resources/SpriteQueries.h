// The two questions the world asks most about sprites: does a sprite exist, and
// how many frames does it have.
#pragma once

#include <cstdint>

bool Sprite_Exists(int32_t index);
// 0 for a sprite that does not exist.
int32_t Sprite_GetFrameCount(int32_t index);
