// Releasing the textures: the texture table's rows and device textures, and
// the loader's stand-in ids.
#include "platform/PlatformGraphics.h"

#include "graphics/Textures.h"
#include "platform/null/NullTextures.h"

void Graphics_FreeTextures() {
    Texture_FreeAll();
    NullTextures_Reset();
}
