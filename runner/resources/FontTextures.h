// The textures fonts own: a font with a coverage map gets a texture of white
// texels with the map as alpha. Chunk fonts draw from their texture-page
// entry and file fonts from their glyph cache; neither is touched here.
#pragma once

class CFontFW;

// Makes the font's texture from its coverage map again (the old one freed);
// nothing for a sprite font, a font without a face name or without a map.
void Font_CreateTexture(CFontFW& font);
// Frees the texture made from the coverage map.
void Font_FreeTexture(CFontFW& font);
// The same for every font of the list (device start and shutdown).
void Font_InitTextures();
void Font_FreeTextures();
