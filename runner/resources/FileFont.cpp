/*
 * Makes fonts from font files with FreeType, drawing glyphs onto a texture page only when they are
 * needed. MakeFileFont reads the file, opens the face, records the metrics of the mapped
 * characters and then gives the font a GlyphCache as its glyph source. A glyph at (-1, -1) is not
 * on the page; Bring gives it a cell, evicting an older glyph if the cell is taken, and uploads
 * its pixels. A failure on the way still yields a font, but one without glyphs.
 */
#include "resources/FileFont.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/Console.h"
#include "core/GameFiles.h"
#include "core/MemoryManager.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/Textures.h"
#include "resources/Font.h"
#include "resources/FreetypeLibrary.h"

namespace {

constexpr int32_t kPadding = 2;
constexpr int32_t kFirstPageEdge = 512;
constexpr int32_t kCellsWanted = 20;
// Unused texels are white too, so filtering at a glyph's rim fades its alpha without darkening its
// colour.
constexpr uint32_t kClearTexel = 0x00FFFFFFu;  // white, no alpha
constexpr uint16_t kSpace = 32;

// Zero or less means the edge is computed.
int32_t g_pageEdgeForTests = 0;

// 26.6 fixed point rounded up to whole pixels.
int32_t Ceil64(FT_Pos value) { return static_cast<int32_t>((value + 63) >> 6); }

// The FreeType library, made once; faces keep it alive until the last is gone.
struct Library {
    FT_Library handle = nullptr;
    Library() {
        std::string why;
        if (FreetypeLibrary_Get(&why) == nullptr) {
            g_NormalConsole->Output("Error while initialising FreeType: %s\n",
                                    why.c_str());
            return;
        }
        const FT_Error error = FreeType().FT_Init_FreeType(&handle);
        if (error != 0) {
            // A null handle is how MakeFileFont learns that FreeType cannot be used.
            handle = nullptr;
            g_NormalConsole->Output("Error while initialising FreeType %d\n", error);
        }
    }
    ~Library() {
        if (handle != nullptr) FreeType().FT_Done_FreeType(handle);
    }
};

std::shared_ptr<Library> SharedLibrary() {
    // A failed start is kept as well: the handle stays null and later fonts are refused without
    // another attempt.
    static std::shared_ptr<Library> library = std::make_shared<Library>();
    return library;
}

// A place on the page and the glyph now in it. The pointer leads into the font's glyph list, so
// that list must not grow or be reordered once cells are in use.
struct Cell {
    int32_t x, y;
    FontGlyph* glyph = nullptr;
};

// The face, its file bytes and the cache page. Cells are handed out in a ring:
// the one assigned longest ago is reused first.
class GlyphCache final : public GlyphSource {
public:
    GlyphCache(std::shared_ptr<Library> library, std::vector<uint8_t> bytes)
        : m_library(std::move(library)), m_bytes(std::move(bytes)) {}
    ~GlyphCache() override {
        if (m_texture >= 0) Texture_Free(m_texture);
        // The face goes before the members do, while its file bytes and the library still exist.
        if (m_face != nullptr) FreeType().FT_Done_Face(m_face);
    }
    GlyphCache(const GlyphCache&) = delete;
    GlyphCache& operator=(const GlyphCache&) = delete;

    // False (after its message) when the face cannot be used.
    bool Open(const char* fileName, int32_t size) {
        // FreeType reads from these bytes for as long as the face is open and does not copy them,
        // which is why the cache owns them.
        FT_Error error = FreeType().FT_New_Memory_Face(m_library->handle, m_bytes.data(),
                                                       static_cast<FT_Long>(m_bytes.size()), 0, &m_face);
        if (error != 0) {
            m_face = nullptr;
            g_NormalConsole->Output("FreeType :: error = %08x(%d) :: Unable to open font file %s\n", error, error,
                                    fileName);
            return false;
        }
        // The size is in 1/64 points, so 12 is passed as 768. Zero width means the same as the
        // height, and zero resolution means 72 dpi, where a point is a pixel.
        error = FreeType().FT_Set_Char_Size(m_face, 0, static_cast<FT_F26Dot6>(size) * 64, 0, 0);
        if (error != 0) {
            g_NormalConsole->Output("FreeType :: error = %08x(%d) :: Unable to set font pixel size\n", error, error);
            return false;
        }
        // The glyph table and Rasterise look characters up by Unicode value, so a face without
        // such a map is refused.
        error = FreeType().FT_Select_Charmap(m_face, FT_ENCODING_UNICODE);
        if (error != 0) {
            g_NormalConsole->Output("FreeType :: error = %08x(%d) :: Unable to select unicode font character map\n",
                                    error, error);
            return false;
        }
        return true;
    }

    FT_Face Face() const { return m_face; }
    int32_t Texture() const { return m_texture; }

    // The page and its cells; at least one cell, each as large as the largest glyph.
    void Init(int32_t edge) {
        const FT_Size_Metrics& metrics = m_face->size->metrics;
        m_cellWidth = std::max(Ceil64(metrics.max_advance), 1);
        m_cellHeight = std::max(Ceil64(metrics.height), 1);
        // Enlarged if need be so that one cell with padding on both sides fits, even when the font
        // is larger than the requested page.
        edge = std::max({edge, m_cellWidth + 2 * kPadding, m_cellHeight + 2 * kPadding});
        m_texture = Texture_Create(edge, edge, false);
        std::vector<uint32_t> clear(static_cast<size_t>(edge) * edge, kClearTexel);
        Upload(0, 0, edge, edge, clear.data());
        // With cells of 30 x 36 on a 512 page, columns start at 2, 34, 66 and so on: 15 columns by
        // 13 rows, 195 cells. The gap stops filtering from picking up a neighbouring glyph.
        for (int32_t y = kPadding; y + m_cellHeight <= edge - kPadding; y += m_cellHeight + kPadding) {
            for (int32_t x = kPadding; x + m_cellWidth <= edge - kPadding; x += m_cellWidth + kPadding) {
                m_cells.push_back(Cell{x, y});
            }
        }
        if (m_cells.empty()) m_cells.push_back(Cell{0, 0});
    }

    void Bring(FontGlyph& glyph) override {
        // Glyphs already on the page, and those without area, take no cell.
        if (glyph.x != -1 || glyph.y != -1 || glyph.width <= 0 || glyph.height <= 0 || m_face == nullptr) return;
        Cell& cell = m_cells[m_next];
        // The remainder needs at least one cell, so Init must have run before the first Bring.
        m_next = (m_next + 1) % m_cells.size();
        if (cell.glyph != nullptr) {
            // Quads already queued may still sample the cell.
            GraphicsFlush();
            // Marks the evicted glyph as absent, so the next Bring for it draws it again in
            // another cell.
            cell.glyph->x = -1;
            cell.glyph->y = -1;
        }
        cell.glyph = &glyph;
        glyph.x = static_cast<int16_t>(cell.x);
        glyph.y = static_cast<int16_t>(cell.y);
        Rasterise(glyph, cell);
    }

private:
    void Upload(int32_t x, int32_t y, int32_t width, int32_t height, const uint32_t* texels) {
        IRenderDevice* device = Graphics_Device();
        const DeviceTexture* texture = Texture_GetHandle(m_texture);
        if (device == nullptr || texture == nullptr) return;
        device->UpdateTexture(texture->handle, x, y, width, height, texels, width * 4);
    }

    // The glyph's coverage as the alpha of white texels, clipped to its cell.
    void Rasterise(const FontGlyph& glyph, const Cell& cell) {
        // The buffer covers the whole cell, so the upload also wipes whatever the previous glyph
        // left. If FreeType cannot load or render the glyph, the cell is simply blank.
        std::vector<uint32_t> texels(static_cast<size_t>(m_cellWidth) * m_cellHeight, kClearTexel);
        const FT_UInt index = FreeType().FT_Get_Char_Index(m_face, glyph.character);
        if (FreeType().FT_Load_Glyph(m_face, index, FT_LOAD_DEFAULT) == 0 &&
            FreeType().FT_Render_Glyph(m_face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
            const FT_Bitmap& bitmap = m_face->glyph->bitmap;
            // Moves the glyph down to its place in the line: an ascender of 14 pixels and a top
            // bearing of 10 give row 4. The left bearing is not drawn in; it is kept in the
            // glyph's offset.
            const int32_t top = Ceil64(m_face->size->metrics.ascender - m_face->glyph->metrics.horiBearingY);
            for (int32_t row = 0; row < static_cast<int32_t>(bitmap.rows); ++row) {
                const int32_t y = top + row;
                if (y < 0 || y >= m_cellHeight) continue;
                // Rows are stepped by the pitch because they can be longer than the bitmap is
                // wide.
                const uint8_t* source = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
                const int32_t columns = std::min(static_cast<int32_t>(bitmap.width), m_cellWidth);
                for (int32_t x = 0; x < columns; ++x) {
                    // A coverage of 128 becomes 0x80FFFFFF.
                    texels[static_cast<size_t>(y) * m_cellWidth + x] = kClearTexel | Coverage(bitmap, source, x) << 24;
                }
            }
        }
        Upload(cell.x, cell.y, m_cellWidth, m_cellHeight, texels.data());
    }

    // Brings the bitmap's pixel formats to the range 0 to 255; formats not listed count as empty.
    static uint32_t Coverage(const FT_Bitmap& bitmap, const uint8_t* row, int32_t x) {
        switch (bitmap.pixel_mode) {
            // Eight pixels to a byte, the leftmost in the highest bit.
            case FT_PIXEL_MODE_MONO: return (row[x / 8] >> (7 - x % 8)) & 1 ? 255u : 0u;
            case FT_PIXEL_MODE_GRAY:
            case FT_PIXEL_MODE_LCD:
            case FT_PIXEL_MODE_LCD_V: return row[x];
            // Four pixels to a byte; the levels 0 to 3 become 0, 85, 170 and 255.
            case FT_PIXEL_MODE_GRAY2: return ((row[x / 4] >> (6 - 2 * (x % 4))) & 3) * 255u / 3;
            // Two pixels to a byte, the left one in the high half. Pixel 5 is the low half of byte
            // 2, and a level of 1 becomes 17.
            case FT_PIXEL_MODE_GRAY4: return ((row[x / 2] >> (4 - 4 * (x % 2))) & 15) * 255u / 15;
            default: return 0;
        }
    }

    std::shared_ptr<Library> m_library;
    std::vector<uint8_t> m_bytes;
    FT_Face m_face = nullptr;
    int32_t m_texture = -1;
    int32_t m_cellWidth = 1, m_cellHeight = 1;
    std::vector<Cell> m_cells;
    size_t m_next = 0;
};

std::vector<uint8_t> ReadFontFile(const char* name) {
    int32_t size = 0;
    uint8_t* data = nullptr;
    if (SavePathFileExists(name)) data = SavePathLoadFile(name, &size);
    else if (ReadPathFileExists(name)) data = ReadPathLoadFile(name, &size);
    std::vector<uint8_t> bytes;
    if (data != nullptr && size > 0) bytes.assign(data, data + size);
    // Freed even when the size is 0, since the bytes have been copied by now.
    if (data != nullptr) MemoryManager_FreeBlock(data);
    return bytes;
}

// Glyph records of every mapped character, sorted, with the space first made from the face.
void MakeGlyphTable(CFontFW& font, FT_Face face) {
    FontGlyph space;
    space.character = kSpace;
    // If the face has no loadable space, the record is still added, with its default advance.
    if (FreeType().FT_Load_Char(face, kSpace, FT_LOAD_DEFAULT) == 0) {
        space.advance = static_cast<int16_t>(Ceil64(face->glyph->advance.x));
    }
    font.glyphs.push_back(space);
    const FT_Pos ascender = face->size->metrics.ascender;
    FT_UInt index = 0;
    const FreetypeLibrary& ft = FreeType();
    for (FT_ULong code = ft.FT_Get_First_Char(face, &index); index != 0;
         code = ft.FT_Get_Next_Char(face, code, &index)) {
        // Codes above 0xFFFF do not fit the 16-bit character field, and the space already has its
        // record. A glyph that fails to load is left out.
        if (code > 0xFFFF || code == kSpace || ft.FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) continue;
        const FT_Glyph_Metrics& m = face->glyph->metrics;
        FontGlyph glyph;
        glyph.character = static_cast<uint16_t>(code);
        // Not on the page yet; this is the state Bring looks for.
        glyph.x = -1;
        glyph.y = -1;
        glyph.width = static_cast<int16_t>(Ceil64(m.width));
        // Measured from the top of the line, not of the glyph, to match the row at which Rasterise
        // starts. With an ascender of 14, a bearing of 10 and a height of 13 this is 17.
        glyph.height = static_cast<int16_t>(Ceil64(ascender - m.horiBearingY + m.height));
        glyph.advance = static_cast<int16_t>(Ceil64(m.horiAdvance));
        glyph.offset = static_cast<int16_t>(Ceil64(m.horiBearingX));
        font.glyphs.push_back(glyph);
    }
    // The space was added first, so any mapped character below 32 would otherwise come after it.
    std::stable_sort(font.glyphs.begin(), font.glyphs.end(),
                     [](const FontGlyph& a, const FontGlyph& b) { return a.character < b.character; });
    font.lineHeight = Ceil64(face->size->metrics.height);
}

// The page edge: doubled from 512 until about twenty cells fit.
int32_t PageEdge(FT_Face face, int32_t lineHeight) {
    if (g_pageEdgeForTests > 0) return g_pageEdgeForTests;
    // An estimate by area. An advance of 100 and a line height of 120 give 104 x 124 = 12896, and
    // 512 x 512 holds 20 of those, so 512 stays. With 110 and 130 only 17 fit and the edge becomes
    // 1024.
    const int64_t cellArea = int64_t{Ceil64(face->size->metrics.max_advance) + 2 * kPadding} * (lineHeight + 2 * kPadding);
    int32_t edge = kFirstPageEdge;
    while (edge < kTextureMaxSize && int64_t{edge} * edge / std::max<int64_t>(cellArea, 1) < kCellsWanted) edge *= 2;
    return edge;
}

CFontFW* MakeFileFont(const char* fileName, int32_t size, bool bold, bool italic, int32_t first, int32_t last) {
    auto* font = new CFontFW();
    font->faceName = fileName != nullptr ? fileName : "";
    font->size = size;
    font->bold = bold;
    font->italic = italic;
    // The requested range is held to 0 to 255.
    font->first = std::max(first, 0);
    font->last = std::min(last, 255);
    font->antialias = 3;
    std::vector<uint8_t> bytes = fileName != nullptr ? ReadFontFile(fileName) : std::vector<uint8_t>{};
    if (bytes.empty()) {
        g_NormalConsole->Output("FreeType :: unable to find font file %s\n", font->faceName.c_str());
        return font;
    }
    std::shared_ptr<Library> library = SharedLibrary();
    if (library->handle == nullptr) return font;
    auto cache = std::make_unique<GlyphCache>(std::move(library), std::move(bytes));
    // Leaving here destroys the cache, which closes the face if it was opened; no texture exists
    // yet.
    if (!cache->Open(font->faceName.c_str(), size)) return font;
    // Must come before the page is made, because the page size depends on the line height set
    // here.
    MakeGlyphTable(*font, cache->Face());
    cache->Init(PageEdge(cache->Face(), font->lineHeight));
    font->ownTexture = cache->Texture();
    font->texelMargin = 0;
    // Moved last, after the face and texture id have been read from it. From here the font keeps
    // the face, its bytes and the page alive.
    font->glyphSource = std::move(cache);
    return font;
}

}  // namespace

int32_t Font_Add(const char* fileName, int32_t size, bool bold, bool italic, int32_t first, int32_t last) {
    return Font_Append(MakeFileFont(fileName, size, bold, italic, first, last));
}

bool Font_Replace(int32_t index, const char* fileName, int32_t size, bool bold, bool italic, int32_t first,
                  int32_t last) {
    // Checked before anything is loaded, so a bad index reads no file and makes no font.
    if (index < 0 || index >= Font_Count()) return false;
    return Font_ReplaceAt(index, MakeFileFont(fileName, size, bold, italic, first, last));
}

// Affects only fonts made afterwards. Init still enlarges an edge too small for one cell.
void FileFont_SetPageEdgeForTests(int32_t edge) { g_pageEdgeForTests = edge; }
