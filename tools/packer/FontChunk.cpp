/*
 * Writes the font entries with their glyph records, then the 256-entry character table shared by
 * all fonts. Region indices become references through `regionLabels`, so the caller must supply
 * labels in texture-region order. Inconsistent fonts are reported through `out.Fail`, not by a
 * return value.
 */
#include "packer/FontChunk.h"

#include <string>

#include "packer/ChunkLists.h"

namespace packer {

namespace {

void WriteGlyph(ChunkOut& out, const FontGlyphRecord& glyph) {
    out.U16(glyph.character);
    for (int16_t word : {glyph.x, glyph.y, glyph.width, glyph.height, glyph.advance, glyph.offset}) {
        out.U16(static_cast<uint16_t>(word));
    }
    // A closing zero word brings the record to eight 16-bit words, 16 bytes.
    out.U16(0);
}

void WriteFont(ChunkOut& out, const FontRecord& font, const std::vector<Label>& regionLabels) {
    out.OptionalStringRef(font.name);
    out.OptionalStringRef(font.face);
    out.I32(font.size);
    out.Flag(font.bold);
    out.Flag(font.italic);
    // Three fields share one word: first 32, charset 1 and antialias 1 give 0x01010020.
    out.U32(uint32_t{font.first} | (uint32_t{font.charset} << 16) | (uint32_t{font.antialias} << 24));
    out.I32(font.last);
    if (font.region < 0) {
        out.U32(0);
    } else if (static_cast<size_t>(font.region) < regionLabels.size()) {
        out.Ref(regionLabels[static_cast<size_t>(font.region)]);
    } else {
        out.Fail("a font names texture region " + std::to_string(font.region) + ", which does not exist");
    }
    out.F32(font.xScale);
    out.F32(font.yScale);
    // Equal neighbours fail too, so duplicates are refused; an empty or single-glyph list passes.
    for (size_t i = 1; i < font.glyphs.size(); ++i) {
        if (font.glyphs[i].character <= font.glyphs[i - 1].character) {
            out.Fail("the glyphs of a font must be in ascending character order");
        }
    }
    WriteRefList(out, font.glyphs.size(), [&](size_t i) { WriteGlyph(out, font.glyphs[i]); });
}

}  // namespace

void WriteFontChunk(ChunkOut& out, const std::vector<std::optional<FontRecord>>& fonts,
                    const std::array<uint16_t, 256>& characters, const std::vector<Label>& regionLabels) {
    WriteResourceList(out, fonts, [&](const FontRecord& font) { WriteFont(out, font, regionLabels); });
    for (uint16_t character : characters) out.U16(character);
}

}  // namespace packer
