/*
 * Measures and draws single lines of text with one FreeType face, opened in the constructor and
 * released in the destructor. Measure and Draw both set the size on that shared face first and map
 * characters the same way, so their widths agree. Without a face, Measure gives 0 and Draw does
 * nothing.
 */
#include "media/TextStamp.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace media {

namespace {

FT_Face Face(void* face) { return static_cast<FT_Face>(face); }

// Labels are ASCII resource names and numbers; anything else shows as '?'.
FT_ULong LabelCharacter(char c) {
    // char may be signed; without the cast, bytes from 128 up could turn negative.
    const auto u = static_cast<unsigned char>(c);
    return u >= 32 && u < 127 ? u : '?';
}

}  // namespace

TextStamp::TextStamp(const std::string& fontFile) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        problem_ = "FreeType could not start";
        return;
    }
    // Stored before the font is opened, so the destructor releases the library even when the font
    // fails.
    library_ = library;
    FT_Face face = nullptr;
    if (FT_New_Face(library, fontFile.c_str(), 0, &face) != 0) {
        problem_ = "cannot open the font \"" + fontFile + "\"";
        return;
    }
    face_ = face;
}

TextStamp::~TextStamp() {
    // The face goes first, because closing the library also destroys the faces that belong to it.
    if (face_ != nullptr) FT_Done_Face(Face(face_));
    if (library_ != nullptr) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

bool TextStamp::SetSize(int pixelSize) {
    return face_ != nullptr && pixelSize > 0 && FT_Set_Pixel_Sizes(Face(face_), 0, pixelSize) == 0;
}

int TextStamp::Measure(const std::string& text, int pixelSize) {
    if (!SetSize(pixelSize)) return 0;
    FT_Face face = Face(face_);
    long advance = 0;
    for (char c : text) {
        if (FT_Load_Char(face, LabelCharacter(c), FT_LOAD_DEFAULT) == 0) advance += face->glyph->advance.x;
    }
    // Advances are in 1/64 pixel. Shifting the sum once avoids losing a fraction at each
    // character.
    return static_cast<int>(advance >> 6);
}

void TextStamp::Draw(RgbaImage& image, const std::string& text, int x, int y, int pixelSize, Rgba colour) {
    if (!SetSize(pixelSize)) return;
    FT_Face face = Face(face_);
    // The ascender turns the text's top edge into a baseline, from which bitmap_top counts
    // upwards.
    const int baseline = y + static_cast<int>(face->size->metrics.ascender >> 6);
    long penX = static_cast<long>(x) << 6;
    for (char c : text) {
        if (FT_Load_Char(face, LabelCharacter(c), FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot glyph = face->glyph;
        const FT_Bitmap& bitmap = glyph->bitmap;
        const int left = static_cast<int>(penX >> 6) + glyph->bitmap_left;
        const int top = baseline - glyph->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            for (unsigned column = 0; column < bitmap.width; ++column) {
                // Rows are pitch bytes apart, which may be more than the bitmap's width. Each byte
                // is a coverage of 0 to 255.
                const uint8_t cover = bitmap.buffer[static_cast<long>(row) * bitmap.pitch + column];
                if (cover != 0) image.Blend(left + static_cast<int>(column), top + static_cast<int>(row), colour, cover);
            }
        }
        penX += glyph->advance.x;
    }
}

}  // namespace media
