/*
 * Rasterises a character range with FreeType and packs it into one RGBA atlas. It works in two
 * passes: each glyph's bitmap is first copied out and measured, then cells are placed, which
 * settles the atlas height before the pixels are allocated and drawn. All cells share the font's
 * line height, and glyphs sit on a common baseline inside them. Records come out in ascending
 * character order, as the font chunk writer requires.
 */
#include "packer/FontRender.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <memory>

namespace packer {

namespace {

constexpr uint32_t kAtlasWidth = 512;
constexpr int32_t kGap = 1;

struct LibraryCloser {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceCloser {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};

struct RenderedGlyph {
    FontGlyphRecord record;
    int32_t top = 0;  // bitmap rows above the baseline
    uint32_t rows = 0, columns = 0;
    std::vector<uint8_t> coverage;
};

int32_t Clamp16(long value) { return static_cast<int32_t>(std::clamp<long>(value, -32768, 32767)); }

}  // namespace

bool Font_RenderAtlas(const std::string& path, int32_t pixelSize, int32_t first, int32_t last, FontAtlas* atlas,
                      std::string* error) {
    // The upper limit matches the 16-bit `character` field of the glyph record.
    if (pixelSize < 1 || pixelSize > 512 || first < 0 || last < first || last > 0xFFFF) {
        *error = path + ": expected a size of 1 to 512 and characters first <= last";
        return false;
    }
    FT_Library rawLibrary = nullptr;
    if (FT_Init_FreeType(&rawLibrary) != 0) {
        *error = "FreeType cannot be started";
        return false;
    }
    std::unique_ptr<FT_LibraryRec_, LibraryCloser> library(rawLibrary);
    FT_Face rawFace = nullptr;
    if (FT_New_Face(library.get(), path.c_str(), 0, &rawFace) != 0) {
        *error = path + ": not a font file FreeType can read";
        return false;
    }
    // Declared after `library` so that it is destroyed first: a face has to be released before the
    // library that owns it.
    std::unique_ptr<FT_FaceRec_, FaceCloser> face(rawFace);
    FT_Set_Pixel_Sizes(face.get(), 0, static_cast<FT_UInt>(pixelSize));
    // FreeType metrics are in 1/64 pixel; adding 63 before the shift rounds up, so 784 (12.25
    // pixels) becomes 13.
    const int32_t ascender = static_cast<int32_t>((face->size->metrics.ascender + 63) >> 6);
    const int32_t lineHeight = static_cast<int32_t>((face->size->metrics.height + 63) >> 6);

    std::vector<RenderedGlyph> glyphs;
    for (int32_t c = first; c <= last; ++c) {
        // A character that fails to load gets no record; the rest stay in ascending order.
        if (FT_Load_Char(face.get(), static_cast<FT_ULong>(c), FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot slot = face->glyph;
        RenderedGlyph glyph;
        glyph.record.character = static_cast<uint16_t>(c);
        glyph.record.advance = static_cast<int16_t>(Clamp16(slot->advance.x >> 6));
        glyph.record.offset = static_cast<int16_t>(Clamp16(slot->bitmap_left));
        glyph.top = slot->bitmap_top;
        glyph.rows = slot->bitmap.rows;
        glyph.columns = slot->bitmap.width;
        glyph.coverage.resize(size_t{glyph.rows} * glyph.columns);
        for (uint32_t y = 0; y < glyph.rows; ++y) {
            // The slot is reused by the next load, so the coverage must be copied now. Rows are
            // stepped by `pitch`, which can exceed the width through padding.
            const uint8_t* row = slot->bitmap.buffer + static_cast<ptrdiff_t>(y) * slot->bitmap.pitch;
            std::copy(row, row + glyph.columns, glyph.coverage.begin() + static_cast<ptrdiff_t>(y * glyph.columns));
        }
        // A glyph without pixels, such as a space, still gets a cell one pixel wide.
        glyph.record.width = static_cast<int16_t>(std::max<uint32_t>(glyph.columns, 1));
        glyph.record.height = static_cast<int16_t>(lineHeight);
        glyphs.push_back(std::move(glyph));
    }

    // Cells of one line height, left to right in rows of the atlas width.
    int32_t x = kGap, y = kGap;
    for (RenderedGlyph& glyph : glyphs) {
        // The right-hand gap must fit as well: a glyph 10 wide still goes at x = 501 (501 + 10 + 1
        // = 512), but at 502 it wraps to the next row.
        if (x + glyph.record.width + kGap > static_cast<int32_t>(kAtlasWidth)) {
            x = kGap;
            y += lineHeight + kGap;
        }
        glyph.record.x = static_cast<int16_t>(x);
        glyph.record.y = static_cast<int16_t>(y);
        x += glyph.record.width + kGap;
    }
    atlas->width = kAtlasWidth;
    atlas->height = static_cast<uint32_t>(y + lineHeight + kGap);
    atlas->rgba.assign(size_t{atlas->width} * atlas->height * 4, 0);
    atlas->glyphs.clear();
    for (const RenderedGlyph& glyph : glyphs) {
        // The baseline lies `ascender` rows below the cell's top. With y = 1, ascender 15 and a
        // bitmap reaching 12 rows above the baseline, drawing starts at row 4.
        const int32_t top = glyph.record.y + ascender - glyph.top;
        for (uint32_t row = 0; row < glyph.rows; ++row) {
            const int32_t py = top + static_cast<int32_t>(row);
            // Rows outside the cell are cut off, so a tall glyph cannot spill into the cells above
            // or below.
            if (py < glyph.record.y || py >= glyph.record.y + lineHeight) continue;
            for (uint32_t column = 0; column < glyph.columns; ++column) {
                uint8_t* pixel = &atlas->rgba[(size_t(py) * atlas->width + size_t(glyph.record.x) + column) * 4];
                pixel[0] = pixel[1] = pixel[2] = 255;
                pixel[3] = glyph.coverage[size_t{row} * glyph.columns + column];
            }
        }
        atlas->glyphs.push_back(glyph.record);
    }
    return true;
}

}  // namespace packer
