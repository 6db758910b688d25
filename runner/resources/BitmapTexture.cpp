/*
 * Hands a valid bitmap's words to the texture maker as raw bytes; a null or invalid bitmap gives
 * -1.
 */
#include "resources/internal/BitmapTexture.h"

#include "graphics/Textures.h"
#include "resources/Bitmap32.h"

int32_t Texture_CreateFromBitmap(const CBitmap32* bitmap) {
    if (bitmap == nullptr || !bitmap->IsValid()) return -1;
    return Texture_CreateFromPixels(bitmap->Width(), bitmap->Height(),
                                    reinterpret_cast<const uint8_t*>(bitmap->Words().data()));
}
