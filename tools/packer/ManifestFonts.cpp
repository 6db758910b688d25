/*
 * Turns the manifest's background and font entries into records of the game description. A
 * background only refers to a texture region that already exists, while a font makes its own: the
 * glyphs are rendered into an atlas, which is appended as a page with a region. Both public
 * functions pass a per-entry reader to Json_ReadResourceArray, and a reader reports a bad value
 * through its JsonFields and returns false. Background regions are checked against the regions
 * already in the game, so those have to be read first.
 */
#include "packer/ManifestFonts.h"

#include "packer/FontRender.h"
#include "graphics/PngEncode.h"

namespace packer {

namespace {

// An absolute name, or a name with an empty base, comes back as it stands; "game" and "a.ttf" give
// "game/a.ttf".
std::string JoinPath(const std::string& base, const std::string& name) {
    if (name.empty() || name[0] == '/' || base.empty()) return name;
    return base + "/" + name;
}

bool ReadBackground(JsonFields& fields, const GameDescription& game, BackgroundRecord* background) {
    std::string name;
    if (!fields.Check({"name", "transparent", "smooth", "preload", "region"}) || !fields.String("name", &name))
        return false;
    if (name.empty()) return fields.Fail(fields.PathOf("name"), "expected the background's name");
    background->name = name;
    if (!fields.Bool("transparent", &background->transparent) || !fields.Bool("smooth", &background->smooth) ||
        !fields.Bool("preload", &background->preload) || !fields.I32("region", &background->region))
        return false;
    // With 4 regions in the game, -1 and 0 to 3 pass and 4 fails.
    if (background->region < -1 || background->region >= static_cast<int32_t>(game.textureRegions.size()))
        return fields.Fail(fields.PathOf("region"), "expected a texture region index or -1");
    return true;
}

// The atlas becomes a page of its own and one region covering it; -1 when the
// atlas cannot be encoded.
int32_t AddAtlasPage(const FontAtlas& atlas, GameDescription* game) {
    TexturePage page;
    // Encoding comes before either list is touched, so a failure leaves pages and regions as they
    // were.
    if (!Png_Encode(atlas.rgba.data(), static_cast<int32_t>(atlas.width), static_cast<int32_t>(atlas.height),
                    &page.image)) {
        return -1;
    }
    game->texturePages.push_back(std::move(page));
    CTextureRegion region{};
    region.sourceWidth = region.targetWidth = region.boundingWidth = static_cast<int16_t>(atlas.width);
    region.sourceHeight = region.targetHeight = region.boundingHeight = static_cast<int16_t>(atlas.height);
    // The page is already in the list, so its index is the size less one: a third page gets 2.
    region.page = static_cast<int16_t>(game->texturePages.size() - 1);
    game->textureRegions.push_back(region);
    return static_cast<int32_t>(game->textureRegions.size() - 1);
}

bool ReadFont(JsonFields& fields, const std::string& baseDir, Manifest* manifest, FontRecord* font) {
    std::string name, file;
    int32_t first = 32, last = 127;
    if (!fields.Check({"name", "file", "size", "first", "last", "bold", "italic"}) ||
        !fields.String("name", &name) || !fields.String("file", &file) || !fields.I32("size", &font->size) ||
        !fields.I32("first", &first) || !fields.I32("last", &last) || !fields.Bool("bold", &font->bold) ||
        !fields.Bool("italic", &font->italic))
        return false;
    if (name.empty()) return fields.Fail(fields.PathOf("name"), "expected the font's name");
    if (file.empty()) return fields.Fail(fields.PathOf("file"), "expected a TrueType file");
    // The default range 32 to 127 passes, and so does a single character with first equal to last.
    // The upper limit also keeps first within the uint16_t it is cast to below.
    if (first < 0 || first > 0xFFFF || last < first || last > 0xFFFF)
        return fields.Fail(fields.PathOf("last"), "expected characters 0 <= first <= last <= 65535");
    const std::string path = JoinPath(baseDir, file);
    FontAtlas atlas;
    std::string reason;
    if (!Font_RenderAtlas(path, font->size, first, last, &atlas, &reason)) return fields.Fail(fields.PathOf("file"), reason);
    manifest->inputFiles.push_back(path);
    font->name = name;
    font->face = name;
    font->first = static_cast<uint16_t>(first);
    font->last = last;
    font->glyphs = atlas.glyphs;
    // Appending leaves the indices of earlier pages and regions valid, so records that already
    // hold one need no change.
    font->region = AddAtlasPage(atlas, &manifest->game);
    if (font->region < 0) return fields.Fail(fields.PathOf("file"), "the font's atlas cannot be encoded as a PNG image");
    return true;
}

}  // namespace

bool Manifest_ReadBackgrounds(JsonFields& root, GameDescription* game) {
    return Json_ReadResourceArray(root, "backgrounds", &game->backgrounds,
                                  [&](JsonFields& fields, BackgroundRecord* b) { return ReadBackground(fields, *game, b); });
}

bool Manifest_ReadFonts(JsonFields& root, const std::string& baseDir, Manifest* manifest) {
    return Json_ReadResourceArray(root, "fonts", &manifest->game.fonts, [&](JsonFields& fields, FontRecord* font) {
        return ReadFont(fields, baseDir, manifest, font);
    });
}

}  // namespace packer
