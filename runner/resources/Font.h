// Fonts: glyph tables sorted by character plus the texture the glyphs are cut
// from, and the font list that holds every font by a stable slot index.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/ContainerView.h"

struct CTextureRegion;

// A glyph record as the container stores it: eight 16-bit words.
struct FontGlyph {
    uint16_t character = 0;
    int16_t x = 0, y = 0;  // relative to the page entry's source rectangle
    int16_t width = 0, height = 0;
    int16_t advance = 0;  // pen move after the glyph
    int16_t offset = 0;   // added to the pen to place the glyph's left edge
    int16_t unused = 0;
};
static_assert(sizeof(FontGlyph) == 16);

// Where a font's glyphs are rasterised on demand (file fonts): a lookup
// brings the glyph into the font's texture and sets its x and y there.
class GlyphSource {
public:
    virtual ~GlyphSource() = default;
    virtual void Bring(FontGlyph& glyph) = 0;
};

// A texture a font owns (the one made from its coverage map), freed with the
// font; the graphics side that makes it supplies the owner.
class FontOwnedTexture {
public:
    virtual ~FontOwnedTexture() = default;
};

class CFontFW {
public:
    void Clear();
    // Fills the font from a FONT entry; false (font left empty) when the entry,
    // its glyph list or a glyph record does not lie inside the container, or
    // the glyphs are not in ascending character order.
    bool LoadFromEntry(const ContainerView& view, uint32_t entryOffset);

    const FontGlyph* GetGlyph(uint16_t character) const;
    // 0 for a character without a glyph.
    int32_t GetAdvance(uint16_t character) const;
    // Sum of the advances up to the terminating 0; 0 for a null line.
    int32_t LineWidth(const uint16_t* line) const;
    int32_t GetLineHeight() const { return lineHeight; }

    std::string faceName;
    int32_t size = 0;
    bool bold = false;
    bool italic = false;
    int32_t charset = 0;
    int32_t antialias = 0;
    int32_t first = 0;
    int32_t last = 0;
    int32_t sprite = -1;
    int32_t textureWidth = 0;
    int32_t textureHeight = 0;
    int32_t lineHeight = 0;
    int32_t ownTexture = -1;
    const CTextureRegion* pageEntry = nullptr;  // in the container, or null
    std::vector<FontGlyph> glyphs;              // sorted by character
    float xScale = 1.0f;
    float yScale = 1.0f;
    float texelMargin = 0.5f;
    std::unique_ptr<GlyphSource> glyphSource;  // file fonts only
    // An 8-bit map of textureWidth x textureHeight bytes: each glyph texel's
    // alpha. Nothing fills it yet; a font that has one gets its own texture
    // from it (Font_CreateTexture).
    std::vector<uint8_t> coverageMap;
    std::unique_ptr<FontOwnedTexture> coverageTexture;
};

// Bytes of a FONT entry before its glyph references, of a glyph record, and of
// the character table that ends the chunk body.
inline constexpr uint32_t kFontEntryHeadBytes = 44;
inline constexpr uint32_t kFontGlyphBytes = 16;
inline constexpr uint32_t kFontCharacterTableBytes = 512;

void Font_ResetList();
// Builds the list from the FONT chunk. False when the chunk is too short for
// its character table or its slot list; damaged entries leave their slot empty.
bool Font_LoadChunk(const ContainerView& view, const ContainerChunk& chunk);
bool Font_IsValid(int32_t index);
CFontFW* Font_Get(int32_t index);
int32_t Font_Count();
const char* Font_GetName(int32_t index);
int32_t Font_IndexOfName(const char* name);
bool Font_Delete(int32_t index);
// Character for byte code `code` from the chunk's character table; the code
// itself when there is no table.
uint16_t Font_TableCharacter(int32_t code);
void Font_Shutdown();

// Fonts made at run time. Appended fonts are named "__newfont" and their index;
// a replaced font keeps its slot's name.
int32_t Font_Append(CFontFW* font);
bool Font_ReplaceAt(int32_t index, CFontFW* font);

// Sprite fonts (SpriteFont.cpp): frame i of the sprite shows the i-th character.
// Proportional glyphs are as wide as their frame's content, else as the sprite.
int32_t Font_AddSprite(int32_t sprite, int32_t first, bool proportional, int32_t separation);
int32_t Font_AddSpriteExt(int32_t sprite, const char* characters, bool proportional, int32_t separation);
bool Font_ReplaceSprite(int32_t index, int32_t sprite, int32_t first, bool proportional, int32_t separation);
bool Font_ReplaceSpriteExt(int32_t index, int32_t sprite, const char* characters, bool proportional,
                           int32_t separation);

// Number of 16-bit units before the terminating 0.
int32_t Utf16Length(const uint16_t* text);
