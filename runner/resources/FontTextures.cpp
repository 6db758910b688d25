/*
 * Gives fonts that carry a coverage map a graphics texture tied to the font's lifetime. The
 * texture's id is held by an owner object whose destructor frees it; ownTexture merely repeats
 * that id, so the two are set and cleared together.
 */
#include "resources/FontTextures.h"

#include <memory>

#include "graphics/Textures.h"
#include "resources/Font.h"

namespace {

// Not copyable, since two owners of one id would free it twice.
class CoverageTexture final : public FontOwnedTexture {
public:
    explicit CoverageTexture(int32_t id) : m_id(id) {}
    ~CoverageTexture() override { Texture_Free(m_id); }
    CoverageTexture(const CoverageTexture&) = delete;
    CoverageTexture& operator=(const CoverageTexture&) = delete;

private:
    int32_t m_id;
};

// The sizes are tested for being positive before the casts, and the product is taken in size_t so
// that large sizes do not overflow int32_t.
bool HasFullCoverageMap(const CFontFW& font) {
    return font.textureWidth > 0 && font.textureHeight > 0 &&
           font.coverageMap.size() >= static_cast<size_t>(font.textureWidth) * static_cast<size_t>(font.textureHeight);
}

}  // namespace

void Font_FreeTexture(CFontFW& font) {
    if (font.coverageTexture == nullptr) return;
    font.coverageTexture.reset();
    font.ownTexture = -1;
}

void Font_CreateTexture(CFontFW& font) {
    // Freed first, so a font that fails a test below ends up with no texture instead of an
    // outdated one.
    Font_FreeTexture(font);
    // A map shorter than the texture would be read past its end: no texture.
    if (font.sprite >= 0 || font.faceName.empty() || !HasFullCoverageMap(font)) return;
    const int32_t id = Texture_CreateFromAlphaMap(font.textureWidth, font.textureHeight, font.coverageMap.data());
    if (id < 0) return;
    font.ownTexture = id;
    font.coverageTexture = std::make_unique<CoverageTexture>(id);
}

void Font_InitTextures() {
    for (int32_t i = 0; i < Font_Count(); ++i) {
        if (CFontFW* font = Font_Get(i)) Font_CreateTexture(*font);
    }
}

void Font_FreeTextures() {
    for (int32_t i = 0; i < Font_Count(); ++i) {
        if (CFontFW* font = Font_Get(i)) Font_FreeTexture(*font);
    }
}
