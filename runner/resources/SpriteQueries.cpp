/*
 * Answers by sprite index, so callers need neither the CSprite class nor a null check.
 */
#include "resources/SpriteQueries.h"

#include "resources/Sprite.h"

bool Sprite_Exists(int32_t index) { return Sprite_IsValid(index); }

int32_t Sprite_GetFrameCount(int32_t index) {
    const CSprite* sprite = Sprite_Get(index);
    return sprite != nullptr && sprite->frameCount > 0 ? sprite->frameCount : 0;
}
