// Sprites placed straight into the sprite list for tests: each a bitmap sprite
// with a number of frames, no masks, and a box covering its whole frame.
#pragma once

#include "resources/Sprite.h"

#include <cstdint>
#include <initializer_list>
#include <string>

struct TestSpriteSlot {
    int32_t index;
    int32_t frames;
    int32_t width = 1;
    int32_t height = 1;
};

inline CSprite* PlaceTestSprite(const TestSpriteSlot& slot) {
    auto* sprite = new CSprite();
    sprite->frameCount = slot.frames;
    sprite->width = slot.width;
    sprite->height = slot.height;
    sprite->box = {0, 0, slot.width - 1, slot.height - 1};
    Sprite_SetSlot(slot.index, sprite, ("sprite" + std::to_string(slot.index)).c_str());
    return sprite;
}

// Replaces the whole list with these sprites; Sprite_FreeAll empties it again.
inline void PlaceTestSprites(std::initializer_list<TestSpriteSlot> slots) {
    Sprite_FreeAll();
    for (const TestSpriteSlot& slot : slots) PlaceTestSprite(slot);
}
