// The FONT chunk read back from a packed container: fields, glyph lookup, the
// font list's names and holes, and the checks on damaged entries.
#include "resources/Font.h"

#include "FontFixture.h"
#include "core/LittleEndian.h"

#include <cstring>

namespace {

using fonttest::FindChunk;
using fonttest::FontGame;
using fonttest::Pack;

// Packs a small game into a container, loads its FONT chunk into the global font list and checks
// what the list then gives back. Load records the view and the chunk it read, so a test can patch
// the packed bytes and load the same chunk again. The view reads the caller's vector in place, so
// the vector must stay alive and keep its size while the view is in use. Since the font list
// outlives a test, it is reset on both sides of each one.
class FontChunkTest : public ::testing::Test {
protected:
    void SetUp() override { Font_ResetList(); }
    void TearDown() override { Font_ResetList(); }

    bool Load(std::vector<uint8_t>& bytes) {
        view = ContainerView(bytes.data(), static_cast<uint32_t>(bytes.size()));
        chunk = FindChunk(view, kTagFONT);
        // EXPECT rather than ASSERT, because a fatal gtest assertion can only be used in a
        // function returning void.
        EXPECT_EQ(chunk.tag, kTagFONT);
        return Font_LoadChunk(view, chunk);
    }
    // Offset of glyph record `glyph` of font slot `slot`.
    uint32_t GlyphOffset(uint32_t slot, uint32_t glyph) const {
        // After the slot count word comes one word per slot, an offset from the start of the
        // container. Slot 0 is thus read at bodyOffset + 4 and slot 2 at bodyOffset + 12. The
        // reads are unchecked, so this needs an undamaged container and a slot that holds a font.
        const uint32_t entry = view.WordUnchecked(chunk.bodyOffset + 4 + slot * 4);
        return view.WordUnchecked(entry + kFontEntryHeadBytes + glyph * 4);
    }

    ContainerView view;
    ContainerChunk chunk;
};

TEST_F(FontChunkTest, RoundTripKeepsEveryField) {
    std::vector<uint8_t> bytes = Pack(FontGame());
    ASSERT_TRUE(Load(bytes));
    ASSERT_EQ(Font_Count(), 3);
    const CFontFW* font = Font_Get(0);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->faceName, "DejaVu Sans");
    EXPECT_EQ(font->size, 20);
    EXPECT_TRUE(font->bold);
    EXPECT_FALSE(font->italic);
    EXPECT_EQ(font->first, 32);
    EXPECT_EQ(font->last, 127);
    EXPECT_EQ(font->charset, 1);
    // The fixture packs 2 here and 1 for the charset, and both come back as 1.
    EXPECT_EQ(font->antialias, 1);
    EXPECT_EQ(font->textureWidth, 256);
    EXPECT_EQ(font->textureHeight, 64);
    ASSERT_NE(font->pageEntry, nullptr);
    EXPECT_EQ(font->pageEntry->sourceX, 16);
    EXPECT_FLOAT_EQ(font->xScale, 1.0f);
    EXPECT_FLOAT_EQ(font->yScale, 2.0f);
    EXPECT_FLOAT_EQ(font->texelMargin, 0.5f);
    EXPECT_EQ(font->lineHeight, 16);  // the tallest glyph
    // The space and the 26 capitals.
    EXPECT_EQ(font->glyphs.size(), 27u);
    const FontGlyph* b = font->GetGlyph('B');
    ASSERT_NE(b, nullptr);
    // The space takes 5 columns and A the next 10, so B starts at 15.
    EXPECT_EQ(b->x, 15);
    EXPECT_EQ(b->width, 9);
    EXPECT_EQ(b->advance, 10);
    EXPECT_EQ(b->offset, 1);
}

TEST_F(FontChunkTest, PackedWordZerosLeaveDefaultsAndNoFace) {
    std::vector<uint8_t> bytes = Pack(FontGame());
    ASSERT_TRUE(Load(bytes));
    const CFontFW* font = Font_Get(2);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->charset, 0);
    EXPECT_EQ(font->antialias, 0);
    EXPECT_EQ(font->faceName, "");
    EXPECT_EQ(font->pageEntry, nullptr);
    EXPECT_EQ(font->textureWidth, 0);
}

TEST_F(FontChunkTest, NamesHolesAndDeletion) {
    std::vector<uint8_t> bytes = Pack(FontGame());
    ASSERT_TRUE(Load(bytes));
    EXPECT_STREQ(Font_GetName(0), "fnt_letters");
    EXPECT_STREQ(Font_GetName(1), "<undefined>");
    // Index 3 is one past the last slot and gets the same name as the hole at 1.
    EXPECT_STREQ(Font_GetName(3), "<undefined>");
    EXPECT_EQ(Font_IndexOfName("fnt_plain"), 2);
    EXPECT_EQ(Font_IndexOfName("FNT_PLAIN"), -1);
    EXPECT_FALSE(Font_IsValid(1));
    EXPECT_EQ(Font_Get(-1), nullptr);
    EXPECT_TRUE(Font_Delete(2));
    EXPECT_FALSE(Font_Delete(2));
    EXPECT_EQ(Font_IndexOfName("fnt_plain"), -1);
    EXPECT_EQ(Font_Count(), 3);  // a deleted slot stays a hole
}

TEST_F(FontChunkTest, LookupAndMeasuring) {
    std::vector<uint8_t> bytes = Pack(FontGame());
    ASSERT_TRUE(Load(bytes));
    const CFontFW* font = Font_Get(0);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetGlyph('a'), nullptr);
    EXPECT_NE(font->GetGlyph(' '), nullptr);
    EXPECT_NE(font->GetGlyph('Z'), nullptr);
    EXPECT_EQ(font->GetAdvance('?'), 0);
    const uint16_t line[] = {'A', ' ', 'a', 'B', 0};
    // A gives 10, the space 5, the missing a nothing and B 10; the 0 ends the line.
    EXPECT_EQ(font->LineWidth(line), 25);
    EXPECT_EQ(font->LineWidth(nullptr), 0);
    EXPECT_EQ(Utf16Length(line), 4);
    EXPECT_EQ(Utf16Length(nullptr), 0);
}

TEST_F(FontChunkTest, CharacterTableMapsHighCodesToQuestionMark) {
    packer::GameDescription game = FontGame();
    game.fontCharacters[65] = 'Q';
    std::vector<uint8_t> bytes = Pack(game);
    ASSERT_TRUE(Load(bytes));
    EXPECT_EQ(Font_TableCharacter(32), 32);
    EXPECT_EQ(Font_TableCharacter(65), 'Q');
    EXPECT_EQ(Font_TableCharacter(200), '?');
    EXPECT_EQ(Font_TableCharacter(256), 256);  // outside the table
    Font_ResetList();
    // The reset drops the table as well, so a code maps to itself again.
    EXPECT_EQ(Font_TableCharacter(200), 200);
}

TEST_F(FontChunkTest, ChunkTooShortForItsTableIsRefused) {
    std::vector<uint8_t> bytes = Pack(FontGame());
    view = ContainerView(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ContainerChunk shortChunk = FindChunk(view, kTagFONT);
    // A length that covers the character table alone leaves no room for the slot count.
    shortChunk.length = kFontCharacterTableBytes;
    EXPECT_FALSE(Font_LoadChunk(view, shortChunk));
    EXPECT_EQ(Font_Count(), 0);
}

TEST_F(FontChunkTest, SlotCountBeyondTheBodyIsRefused) {
    std::vector<uint8_t> bytes = Pack(FontGame());
    view = ContainerView(bytes.data(), static_cast<uint32_t>(bytes.size()));
    chunk = FindChunk(view, kTagFONT);
    // Four bytes per slot make 0x100000000 here, which wraps to 0 in 32 bits, so a size check in
    // 32-bit arithmetic would let this count through.
    StoreLittleEndian(bytes.data() + chunk.bodyOffset, 0x40000000u, 4);
    EXPECT_FALSE(Font_LoadChunk(view, chunk));
    EXPECT_EQ(Font_Count(), 0);
}

// Each damage empties only the font it hits.
TEST_F(FontChunkTest, DamagedEntriesLeaveTheirSlotEmpty) {
    struct Case {
        const char* what;
        void (*damage)(std::vector<uint8_t>&, uint32_t entry, uint32_t glyph);
    };
    const Case cases[] = {
        {"glyph count past the container",
         [](std::vector<uint8_t>& b, uint32_t entry, uint32_t) {
             StoreLittleEndian(b.data() + entry + 40, 0x10000000u, 4);
         }},
        {"glyph reference past the container",
         [](std::vector<uint8_t>& b, uint32_t entry, uint32_t) {
             // The reference still lies inside the container, but fewer bytes follow it than a
             // glyph record needs.
             StoreLittleEndian(b.data() + entry + kFontEntryHeadBytes, static_cast<uint32_t>(b.size() - 8), 4);
         }},
        {"glyphs out of order",
         [](std::vector<uint8_t>& b, uint32_t, uint32_t glyph) { StoreLittleEndian(b.data() + glyph, 'Z', 2); }},
        {"page entry past the container",
         [](std::vector<uint8_t>& b, uint32_t entry, uint32_t) {
             StoreLittleEndian(b.data() + entry + 28, static_cast<uint32_t>(b.size() - 4), 4);
         }},
        {"face name past the container",
         [](std::vector<uint8_t>& b, uint32_t entry, uint32_t) {
             StoreLittleEndian(b.data() + entry + 4, static_cast<uint32_t>(b.size() + 100), 4);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Packed anew for each case, so that one damage does not carry over into the next.
        std::vector<uint8_t> bytes = Pack(FontGame());
        ASSERT_TRUE(Load(bytes));
        const uint32_t entry = view.WordUnchecked(chunk.bodyOffset + 4);
        // The offsets are read from the intact container, before the damage function runs.
        c.damage(bytes, entry, GlyphOffset(0, 1));
        EXPECT_TRUE(Font_LoadChunk(view, chunk));
        // The first load had filled slot 0, so this also shows that loading again replaces the
        // list.
        EXPECT_FALSE(Font_IsValid(0));
        EXPECT_TRUE(Font_IsValid(2));
    }
}

TEST(FontChunkWriter, GlyphsOutOfOrderFailThePack) {
    packer::GameDescription game = FontGame();
    // Puts B before A, so the codes run 32, 66, 65.
    std::swap(game.fonts[0]->glyphs[1], game.fonts[0]->glyphs[2]);
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(packer::Packer_Build(game, &bytes, &error));
    EXPECT_NE(error.find("ascending"), std::string::npos) << error;
}

}  // namespace
