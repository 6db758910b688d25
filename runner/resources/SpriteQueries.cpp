#include "resources/SpriteQueries.h"

namespace {

int32_t NoSprite(int32_t) { return -1; }

SpriteFrameCountQuery g_FrameCountQuery = NoSprite;

}  // namespace

bool Sprite_Exists(int32_t index) { return g_FrameCountQuery(index) >= 0; }

int32_t Sprite_GetFrameCount(int32_t index) {
    const int32_t frames = g_FrameCountQuery(index);
    return frames > 0 ? frames : 0;
}

void Sprite_SetQueryForTests(SpriteFrameCountQuery query) { g_FrameCountQuery = query != nullptr ? query : NoSprite; }
