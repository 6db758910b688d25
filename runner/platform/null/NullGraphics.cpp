// The texture table's stand-in keeps no textures: releasing them forgets the ids.
#include "platform/PlatformGraphics.h"

#include "platform/null/NullTextures.h"

void Graphics_FreeTextures() { NullTextures_Reset(); }
