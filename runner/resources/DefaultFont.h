// The built-in default font: the runner's debug font (face "debug", size 10)
// used whenever the current font index names no font. Made on first need; its
// glyphs lie on the debug font's texture, which the graphics side makes.
#pragma once

#include <cstdint>

class CFontFW;

// Where the debug font's texture id comes from (-1: none yet); installed by the world.
void Font_SetDefaultTextureSource(int32_t (*textureId)());
// Makes the default font if it does not exist; null when no texture can be had.
CFontFW* Font_CreateDefault();
// The default font, or null while there is none.
CFontFW* Font_Default();
void Font_DeleteDefault();
