// The two questions the world asks about sprites before the sprite list exists:
// does a sprite exist, and how many frames does it have. Until sprites are loaded
// every index answers "no sprite"; tests install a query of their own.
#pragma once

#include <cstdint>

// The frame count of a sprite, or a negative value when there is no such sprite.
using SpriteFrameCountQuery = int32_t (*)(int32_t index);

bool Sprite_Exists(int32_t index);
// 0 for a sprite that does not exist.
int32_t Sprite_GetFrameCount(int32_t index);

// Replaces the query; null restores the built-in "no sprite" answer.
void Sprite_SetQueryForTests(SpriteFrameCountQuery query);
