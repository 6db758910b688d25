// The built-in functions of instances, rooms and the game (the "Game.." family),
// and the native-argument entries through which compiled game code creates,
// destroys and tests instances and ends the game.
#pragma once

#include <cstdint>

struct CLiveInstance;
struct CTaggedValue;

// instance_sprite and the sprite actions: a sprite that does not exist is
// reported and leaves the instance as it was.
void SetInstanceSprite(CLiveInstance* instance, int32_t sprite);

// Registers the family's built-ins in their fixed order.
void InitMotionFunctions();

// Native-argument entries (no argument checks).
int32_t instance_create_direct(float x, float y, int32_t objectIndex);  // the new id, -1 when none
void instance_destroy_direct(CLiveInstance* instance);
bool instance_exists_direct(CLiveInstance* self, CLiveInstance* other, int32_t value);
void game_end_direct();
