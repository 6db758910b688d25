/*
 * Builds one shared font from the built-in glyph table and keeps it until it is deleted. The
 * texture source must be installed first: while it is absent or answers with a negative id,
 * creation returns null and stores nothing, so a later call tries again.
 */
#include "resources/DefaultFont.h"

#include <algorithm>
#include <memory>

#include "core/ContainerFormat.h"
#include "core/DebugFontImage.h"
#include "core/HookCensus.h"
#include "resources/Font.h"

namespace {

int32_t (*g_TextureSource)() = nullptr;
HOOK_CENSUS_TABLE(g_TextureSource, "resources.DefaultFontTextureSource", textureId);
std::unique_ptr<CFontFW> g_Default;
CTextureRegion g_Page{};

constexpr int32_t kDefaultSize = 10;
constexpr int32_t kDefaultAntialias = 3;

void FillFromTable(CFontFW& font) {
    font.faceName = "debug";
    font.size = kDefaultSize;
    font.antialias = kDefaultAntialias;
    font.first = kDebugFontFirst;
    font.last = kDebugFontLast;
    font.textureWidth = kDebugFontTextureWidth;
    font.textureHeight = kDebugFontTextureHeight;
    font.texelMargin = 0.5f;
    int32_t character = kDebugFontFirst;
    for (const DebugFontGlyph& entry : DebugFont_Table()) {
        FontGlyph glyph;
        // The table holds no character codes; they follow from the position, counting up from
        // kDebugFontFirst.
        glyph.character = static_cast<uint16_t>(character++);
        glyph.x = entry.u;
        glyph.y = entry.v;
        glyph.width = entry.width;
        glyph.height = entry.height;
        glyph.advance = entry.width;
        font.glyphs.push_back(glyph);
        // The line is as high as the tallest glyph.
        font.lineHeight = std::max<int32_t>(font.lineHeight, entry.height);
    }
}

}  // namespace

void Font_SetDefaultTextureSource(int32_t (*textureId)()) { g_TextureSource = textureId; }

CFontFW* Font_CreateDefault() {
    if (g_Default != nullptr) return g_Default.get();
    const int32_t texture = g_TextureSource != nullptr ? g_TextureSource() : -1;
    if (texture < 0) return nullptr;
    const auto w = static_cast<int16_t>(kDebugFontTextureWidth), h = static_cast<int16_t>(kDebugFontTextureHeight);
    // Kept at file level because the font holds a pointer to it.
    g_Page = CTextureRegion{0, 0, w, h, 0, 0, w, h, w, h, static_cast<int16_t>(texture)};
    g_Default = std::make_unique<CFontFW>();
    FillFromTable(*g_Default);
    g_Default->pageEntry = &g_Page;
    return g_Default.get();
}

CFontFW* Font_Default() { return g_Default.get(); }

// Pointers handed out earlier become invalid; the next creation asks for the texture id afresh.
void Font_DeleteDefault() { g_Default.reset(); }
