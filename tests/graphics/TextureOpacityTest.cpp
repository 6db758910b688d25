// Which regions of the container's texture pages are known opaque: their texels
// and the border of one texel around them all of alpha 255, learnt as a page's
// rows are noted; and the quad drawers telling the device so (kDrawFactOpaque)
// where their colours are opaque too.
#include "graphics/DrawingTestSupport.h"
#include "graphics/TextureOpacity.h"

#include <array>
#include <cstring>

namespace {

// Registers arrays of texture regions, feeds in the texels of a page and asks which regions are
// then known opaque. The order matters: TextureOpacity_SetRegions names the run of records, then
// Start, NoteRows and Finish take in a page's rows, and only after that can
// TextureOpacity_IsOpaque answer true. A region is recognised by the address of its record, so the
// tests ask with pointers into the registered array. The last test carries the answer on to the
// quad drawers and looks for kDrawFactOpaque in the d field of the recorded draws.
constexpr int32_t kPageSide = 16;

// Source size, target size and bounding size are all side, with no trim offset, so a region made
// here is drawn at its source size unless a drawer scales it.
CTextureRegion RegionAt(int16_t x, int16_t y, int16_t side, int16_t page) {
    return CTextureRegion{x, y, side, side, 0, 0, side, side, side, side, page};
}

// A page of opaque texels (B, G, R, A) but for the alphas given.
struct PageTexels {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(size_t{kPageSide} * kPageSide * 4, 0xFF);
    // Alpha is the fourth byte of a texel: for (7, 8) that is (8 * 16 + 7) * 4 + 3 = 543.
    void SetAlpha(int32_t x, int32_t y, uint8_t alpha) { bytes[(size_t(y) * kPageSide + x) * 4 + 3] = alpha; }
    // Rows lie one after another without padding, so the pointer to row 9 also serves for the rows
    // below it.
    const uint8_t* Row(int32_t y) const { return bytes.data() + size_t(y) * kPageSide * 4; }
};

class TextureOpacityTest : public DrawingTest {
protected:
    void TearDown() override {
        // The registered records are local arrays of the tests. Dropping the registration keeps a
        // later test's record at the same address from being taken for an old one.
        TextureOpacity_ForgetRegions();
        DrawingTest::TearDown();
    }

    // The page's rows noted in two bands, the lower one first.
    static void NotePage(int16_t page, const PageTexels& texels) {
        TextureOpacity_Start(page, kPageSide, kPageSide);
        // Rows 9 to 15 come before rows 0 to 8. A 6 x 6 region at (5, 5) needs rows 4 to 11 with
        // its border, so its answer has to be put together from both bands.
        TextureOpacity_NoteRows(page, 9, kPageSide - 9, texels.Row(9));
        TextureOpacity_NoteRows(page, 0, 9, texels.Row(0));
        TextureOpacity_Finish(page);
    }
};

TEST_F(TextureOpacityTest, ARegionIsOpaqueWhenItsTexelsAndTheirBorderAre) {
    // Each case: a 6 x 6 region at (5, 5) of page 3 with one texel's alpha changed.
    struct Case {
        const char* what;
        int32_t x, y;
        uint8_t alpha;
        bool opaque;
    };
    // The region covers texels 5 to 10 each way and its border adds 4 and 11. So (4, 7) and (11,
    // 11) still count, while (3, 5) and (8, 12) lie just outside.
    const Case cases[] = {
        {"all opaque", 0, 0, 0xFF, true},
        {"a transparent texel inside", 7, 8, 0x00, false},
        {"alpha 254 at the region's corner", 10, 10, 0xFE, false},
        {"a translucent texel of the border", 4, 7, 0x80, false},
        {"a border corner", 11, 11, 0xFE, false},
        {"transparent just past the border", 3, 5, 0x00, true},
        {"transparent two rows below", 8, 12, 0x00, true},
    };
    for (const Case& c : cases) {
        std::array<CTextureRegion, 1> regions{RegionAt(5, 5, 6, 3)};
        TextureOpacity_SetRegions(regions.data(), sizeof(CTextureRegion), 1);
        PageTexels texels;
        texels.SetAlpha(c.x, c.y, c.alpha);
        EXPECT_FALSE(TextureOpacity_IsOpaque(&regions[0])) << c.what << ": nothing known before the texels";
        NotePage(3, texels);
        EXPECT_EQ(TextureOpacity_IsOpaque(&regions[0]), c.opaque) << c.what;
    }
}

TEST_F(TextureOpacityTest, OnlyTheNotedPagesRegionsOfTheRunInsideThePageCount) {
    // The third region's border would need column -1. The fourth covers rows 11 to 15, so its
    // border would need row 16 of a page whose last row is 15.
    std::array<CTextureRegion, 4> regions{RegionAt(2, 2, 4, 3), RegionAt(2, 2, 4, 4), RegionAt(0, 4, 4, 3),
                                          RegionAt(10, 11, 5, 3)};
    TextureOpacity_SetRegions(regions.data(), sizeof(CTextureRegion), static_cast<uint32_t>(regions.size()));
    NotePage(3, PageTexels{});
    EXPECT_TRUE(TextureOpacity_IsOpaque(&regions[0]));
    EXPECT_FALSE(TextureOpacity_IsOpaque(&regions[1])) << "on another page";
    EXPECT_FALSE(TextureOpacity_IsOpaque(&regions[2])) << "its border would lie left of the page";
    EXPECT_FALSE(TextureOpacity_IsOpaque(&regions[3])) << "its border would lie below the page";
    // Equal contents are not enough: the copy lies at an address outside the registered array.
    const CTextureRegion copy = regions[0];
    EXPECT_FALSE(TextureOpacity_IsOpaque(&copy)) << "a record outside the run";
    const auto* inside = reinterpret_cast<const CTextureRegion*>(reinterpret_cast<const uint8_t*>(&regions[0]) + 2);
    EXPECT_FALSE(TextureOpacity_IsOpaque(inside)) << "an address inside a record";
    TextureOpacity_Forget(3);
    EXPECT_FALSE(TextureOpacity_IsOpaque(&regions[0])) << "the page's texels forgotten";
    // The page is noted afresh so that the false below comes from forgetting the regions, not from
    // the page forgotten just before.
    NotePage(3, PageTexels{});
    TextureOpacity_ForgetRegions();
    EXPECT_FALSE(TextureOpacity_IsOpaque(&regions[0])) << "the regions forgotten";
}

TEST_F(TextureOpacityTest, APageNotedAgainWithATransparentTexelIsNoLongerOpaque) {
    std::array<CTextureRegion, 1> regions{RegionAt(5, 5, 6, 3)};
    TextureOpacity_SetRegions(regions.data(), sizeof(CTextureRegion), 1);
    NotePage(3, PageTexels{});
    ASSERT_TRUE(TextureOpacity_IsOpaque(&regions[0]));
    PageTexels texels;
    texels.SetAlpha(6, 6, 0);
    // Starting the page again withdraws the earlier answer at once, before a single new row is
    // noted.
    TextureOpacity_Start(3, kPageSide, kPageSide);
    EXPECT_FALSE(TextureOpacity_IsOpaque(&regions[0])) << "not while the rows are noted";
    TextureOpacity_NoteRows(3, 0, kPageSide, texels.Row(0));
    TextureOpacity_Finish(3);
    EXPECT_FALSE(TextureOpacity_IsOpaque(&regions[0]));
}

// Records a stride apart (the packer's are 24 bytes, word-aligned): each is
// found by its place, an address between records is none.
TEST_F(TextureOpacityTest, RecordsAnyStrideApartAreFoundByTheirPlace) {
    // 22 bytes is the record itself, eleven 16-bit fields; the larger strides leave a gap after
    // each record. All are even, which keeps the fields aligned.
    for (const uint32_t stride : {22u, 24u, 26u, 30u, 32u, 48u}) {
        constexpr uint32_t kRecords = 5;
        // Sized for the widest stride, 48; narrower ones use only the front of the buffer.
        alignas(CTextureRegion) uint8_t bytes[kRecords * 48] = {};
        for (uint32_t i = 0; i < kRecords; ++i) {
            // Every other record on the noted page.
            const CTextureRegion region = RegionAt(2, 2, 4, static_cast<int16_t>(i % 2 == 0 ? 3 : 4));
            std::memcpy(bytes + i * stride, &region, sizeof region);
        }
        const auto* first = reinterpret_cast<const CTextureRegion*>(bytes);
        TextureOpacity_SetRegions(first, stride, kRecords);
        NotePage(3, PageTexels{});
        // Steps through every 16-bit aligned address. At stride 24, byte 48 is record 2 on page 3
        // and gives true, byte 24 is record 1 on page 4 and gives false, and byte 26 is inside a
        // record and gives false.
        for (uint32_t at = 0; at < kRecords * stride; at += 2) {
            const bool record = at % stride == 0;
            const bool onPage = record && (at / stride) % 2 == 0;
            EXPECT_EQ(TextureOpacity_IsOpaque(reinterpret_cast<const CTextureRegion*>(bytes + at)), onPage)
                << "stride " << stride << ", byte " << at;
        }
        EXPECT_FALSE(TextureOpacity_IsOpaque(reinterpret_cast<const CTextureRegion*>(bytes + kRecords * stride)))
            << "stride " << stride << ": past the last record";
    }
}

// The quad drawers on a region known opaque: the opaque fact with opaque
// colours only.
TEST_F(TextureOpacityTest, TheQuadDrawersTellTheDeviceAnOpaqueRegionsQuadsAreOpaque) {
    const auto page = static_cast<int16_t>(MakePage(kPageSide, kPageSide));
    // Both regions lie on the same page and on opaque texels; they differ in that only the first
    // is registered.
    std::array<CTextureRegion, 2> regions{RegionAt(2, 2, 8, page), RegionAt(3, 3, 4, page)};
    TextureOpacity_SetRegions(regions.data(), sizeof(CTextureRegion), 1);  // the second is outside the run
    NotePage(page, PageTexels{});
    struct Case {
        const char* what;
        bool (*draw)(CTextureRegion& region);
        bool opaque;
    };
    // A tint such as 0x80FEFF changes colour but not alpha, so the quad stays opaque. Alpha 0.99
    // comes to about 252 of 255, which is enough to lose the fact.
    const Case cases[] = {
        {"plain", [](CTextureRegion& r) { return TextureRegion_Draw(&r, 0, 0); }, true},
        {"scaled and turned", [](CTextureRegion& r) { return TextureRegion_DrawExt(&r, 0, 0, 5, 5, 2, 2, 0.5f, 0xFFFFFF, 1.0); }, true},
        {"tinted", [](CTextureRegion& r) { return TextureRegion_DrawExt(&r, 0, 0, 5, 5, 1, 1, 0, 0x80FEFF, 1.0); }, true},
        {"at alpha 0.99", [](CTextureRegion& r) { return TextureRegion_DrawExt(&r, 0, 0, 5, 5, 1, 1, 0, 0xFFFFFF, 0.99); }, false},
        {"part", [](CTextureRegion& r) { return TextureRegion_DrawPartExt(&r, 2, 2, 4, 4, 0, 0, 1, 1, 0, 0xFFFFFF, 1.0); }, true},
        {"tiled", [](CTextureRegion& r) { return TextureRegion_DrawTiled(&r, 0, 0, 3, 3, 1, 1, true, true, 0xFFFFFF, 1.0); }, true},
        {"tiled at alpha 0.5",
         [](CTextureRegion& r) { return TextureRegion_DrawTiled(&r, 0, 0, 3, 3, 1, 1, true, false, 0xFFFFFF, 0.5); }, false},
    };
    for (const Case& c : cases) {
        // The two quads share a page and so a batch. The fact speaks for a whole draw call, so one
        // quad not known opaque must withhold it from both.
        ASSERT_TRUE(c.draw(regions[0])) << c.what;
        ASSERT_TRUE(c.draw(regions[1])) << c.what;
        const std::vector<DeviceCall> draws = Draws();
        device.ClearCalls();
        ASSERT_EQ(draws.size(), 1u) << c.what << ": both in one batch";
        EXPECT_EQ((draws[0].d & kDrawFactOpaque) != 0, false) << c.what << ": the batch holds a region not known opaque";
        ASSERT_TRUE(c.draw(regions[0])) << c.what;
        const std::vector<DeviceCall> alone = Draws();
        device.ClearCalls();
        ASSERT_EQ(alone.size(), 1u) << c.what;
        EXPECT_EQ((alone[0].d & kDrawFactOpaque) != 0, c.opaque) << c.what;
    }
    // TextureRegion_Draw takes no alpha argument; its alpha comes from the draw state, and one
    // step below 255 must already clear the fact.
    Draw_State().alphaByte = 254;
    ASSERT_TRUE(TextureRegion_Draw(&regions[0], 0, 0));
    EXPECT_EQ(Draws().at(0).d & kDrawFactOpaque, 0u) << "a plain sprite at draw alpha 254";
    // The draw state is shared by all drawing, so the lowered alpha is put back before the test
    // ends.
    DrawState_Reset();
}

}  // namespace
