// The quad drawers on the recording device: positions, texture coordinates,
// thresholds, trimming, tiling and corner ids.
#include <cmath>

#include "graphics/DrawingTestSupport.h"
#include "graphics/PageImageSupport.h"

namespace {

using TextureRegionDrawTest = DrawingTest;

// Builds texture regions by hand, draws them through the quad drawers and compares the vertices
// that reach the recording device with numbers worked out from the region's fields. Entry sets
// source rectangle, trim offset, target size, bounding size and page; Draws fetches the recorded
// draw calls and VerticesOf their vertices. A quad is six vertices, two triangles running top
// left, top right, bottom right, then bottom right, bottom left, top left, and the helpers below
// rely on that order. Tests that count or measure clear the call log first, so that earlier draws
// do not mix in.
CTextureRegion Entry(int32_t page, int16_t sx, int16_t sy, int16_t sw, int16_t sh, int16_t tx, int16_t ty, int16_t tw,
                     int16_t th, int16_t bw, int16_t bh) {
    return CTextureRegion{sx, sy, sw, sh, tx, ty, tw, th, bw, bh, static_cast<int16_t>(page)};
}

// Joins the vertices of all draws in order, so a test need not care how many device calls the
// quads were split into.
std::vector<Vertex24> AllVertices(const std::vector<DeviceCall>& draws) {
    std::vector<Vertex24> all;
    for (const DeviceCall& draw : draws) {
        const auto v = VerticesOf(draw);
        all.insert(all.end(), v.begin(), v.end());
    }
    return all;
}

// Compares for exact equality, since even a slight turn moves the corners apart. Vertices 0, 1, 2
// and 4 are the four corners, so at least five vertices are needed.
bool AxisAligned(const std::vector<Vertex24>& v) {
    return v[0].y == v[1].y && v[1].x == v[2].x && v[2].y == v[4].y && v[4].x == v[0].x;
}

TEST_F(TextureRegionDrawTest, AStretchedEntryCoversItsTargetAndSamplesItsWholeSource) {
    // A 64 x 64 source is squeezed into a 1 x 1 target: the quad is one pixel large, yet its
    // texture coordinates still run from 0 to 1.
    CTextureRegion e = Entry(MakePage(64, 64), 0, 0, 64, 64, 0, 0, 1, 1, 1, 1);
    ASSERT_TRUE(TextureRegion_Draw(&e, 10, 20));
    const auto v = VerticesOf(Draws().at(0));
    ASSERT_EQ(v.size(), 6u);
    const float expected[6][4] = {{10, 20, 0, 0}, {11, 20, 1, 0}, {11, 21, 1, 1},
                                  {11, 21, 1, 1}, {10, 21, 0, 1}, {10, 20, 0, 0}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(v[i].u, expected[i][2]) << i;
        EXPECT_FLOAT_EQ(v[i].v, expected[i][3]) << i;
        EXPECT_EQ(v[i].colour, 0xFFFFFFFFu);
    }
}

TEST_F(TextureRegionDrawTest, ATrimmedEntryIsPlacedByItsTargetOffsetAndOrigin) {
    // The origin (16, 16) counts from the untrimmed 32 x 32 image, so the trim offset (3, 4) comes
    // off it before scaling. Left is 100 - 13 * 2 = 74, top is 100 - 12 = 88, and the right edge
    // is 74 + 20 * 2 = 114.
    CTextureRegion e = Entry(MakePage(128, 64), 100, 0, 20, 10, 3, 4, 20, 10, 32, 32);
    ASSERT_TRUE(TextureRegion_DrawExt(&e, 16, 16, 100, 100, 2, 1, 0, 0x0000FF, 0.5));
    const auto v = VerticesOf(Draws().at(0));
    EXPECT_FLOAT_EQ(v[0].x, 100 - (16 - 3) * 2);
    EXPECT_FLOAT_EQ(v[0].y, 100 - (16 - 4));
    EXPECT_FLOAT_EQ(v[1].x, 100 - 26 + 40);
    EXPECT_FLOAT_EQ(v[0].u, 100 / 128.0f);
    EXPECT_FLOAT_EQ(v[1].u, 120 / 128.0f);
    // The colour argument holds red in its lowest byte, while the vertex holds alpha, red, green,
    // blue from the highest. Alpha 0.5 * 255 = 127.5 is cut to 127, which is 0x7F.
    EXPECT_EQ(v[0].colour, 0x7FFF0000u) << "red, alpha 127 truncated";
}

TEST_F(TextureRegionDrawTest, AZeroTargetSizeIsRepairedInPlace) {
    // The target width is 0 and the height is valid, so the repair to 1 has to work on one axis
    // alone. The second entry below has both at 0.
    CTextureRegion e = Entry(MakePage(16, 16), 0, 0, 8, 8, 0, 0, 0, 8, 8, 8);
    ASSERT_TRUE(TextureRegion_DrawExt(&e, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1.0));
    EXPECT_EQ(e.targetWidth, 1);
    CTextureRegion part = Entry(e.page, 0, 0, 8, 8, 0, 0, 0, 0, 8, 8);
    ASSERT_TRUE(TextureRegion_DrawPartExt(&part, 0, 0, 4, 4, 0, 0, 1, 1, 0, 0xFFFFFF, 1.0));
    // A division by a target size of 0 would show up here as an infinite or NaN texture
    // coordinate.
    for (const Vertex24& v : AllVertices(Draws())) EXPECT_TRUE(std::isfinite(v.u) && std::isfinite(v.v));
}

struct AngleCase {
    float angle;
    bool generalDrawer;
    bool axisAligned;
};

TEST_F(TextureRegionDrawTest, EachDrawerHasItsRotationThreshold) {
    // The angle 0.005 separates the drawers: TextureRegion_DrawExt already turns the quad,
    // TextureRegion_DrawGeneral still draws it upright and turns it by 0.02. At 0.0005 neither
    // turns it.
    const AngleCase cases[] = {{0.0005f, false, true}, {0.005f, false, false}, {0.0005f, true, true},
                               {0.005f, true, true},   {0.02f, true, false}};
    CTextureRegion e = Entry(MakePage(32, 32), 0, 0, 32, 32, 0, 0, 32, 32, 32, 32);
    const uint32_t colours[4] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
    for (const AngleCase& c : cases) {
        device.ClearCalls();
        if (c.generalDrawer) {
            TextureRegion_DrawGeneral(&e, 0, 0, 32, 32, 50, 50, 1, 1, c.angle, colours, 1.0);
        } else {
            TextureRegion_DrawExt(&e, 0, 0, 50, 50, 1, 1, c.angle, 0xFFFFFF, 1.0);
        }
        EXPECT_EQ(AxisAligned(VerticesOf(Draws().at(0))), c.axisAligned) << c.angle << " " << c.generalDrawer;
    }
}

TEST_F(TextureRegionDrawTest, APartLeftOfATrimmedImageStartsAtTheTrim) {
    // The image is 26 wide, but its texels start at column 3. The part from 0 to 10 therefore
    // loses its first 3 columns: the quad starts at 40 + 3 = 43, is 7 wide and samples from the
    // left edge of the source.
    CTextureRegion e = Entry(MakePage(64, 64), 0, 0, 20, 20, 3, 0, 20, 20, 26, 20);
    ASSERT_TRUE(TextureRegion_DrawPartExt(&e, 0, 0, 10, 10, 40, 50, 1, 1, 0, 0xFFFFFF, 1.0));
    const auto v = VerticesOf(Draws().at(0));
    EXPECT_FLOAT_EQ(v[0].x, 43);
    EXPECT_FLOAT_EQ(v[1].x, 43 + 7);
    EXPECT_FLOAT_EQ(v[0].u, 0);
    EXPECT_FLOAT_EQ(v[1].u, 7 / 64.0f);
}

TEST_F(TextureRegionDrawTest, TiledTexturesStartOnTheGridLeftOfThePort) {
    const int32_t id = MakePage(16, 16);
    ASSERT_TRUE(Texture_DrawTiled(id, 0, 0, 37.6f, 0, 1, 1, true, false, 0, 0, 40, 16, 0xFFFFFF, 1.0));
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 4u) << "each tile is a fan of its own";
    // The start 37.6 counts as 38. Stepping back by the tile width of 16 gives 22, 6 and -10, the
    // first column reaching past the left edge of the port; the next one to the right, 54, is
    // beyond its width of 40.
    const float columns[] = {-10, 6, 22, 38};
    for (size_t i = 0; i < draws.size(); ++i) {
        EXPECT_EQ(draws[i].a, static_cast<uint32_t>(PrimitiveKind::TriangleFan));
        EXPECT_FLOAT_EQ(VerticesOf(draws[i])[0].x, columns[i]);
    }
    device.ClearCalls();
    // At scale 0.01 a tile is 0.16 pixels wide; the call is refused and draws nothing.
    EXPECT_FALSE(Texture_DrawTiled(id, 0, 0, 0, 0, 0.01f, 1, true, true, 0, 0, 640, 480, 0xFFFFFF, 1.0));
    EXPECT_TRUE(Draws().empty());
}

TEST_F(TextureRegionDrawTest, ARegionTilesTheViewPlusOneTileEachSide) {
    View_SetProjection(0, 0, 640, 480, 0);
    device.ClearCalls();
    CTextureRegion e = Entry(MakePage(32, 32), 0, 0, 32, 32, 0, 0, 32, 32, 32, 32);
    ASSERT_TRUE(TextureRegion_DrawTiled(&e, 0, 0, 5, 0, 1, 1, true, false, 0xFFFFFF, 1.0));
    const auto v = AllVertices(Draws());
    // 640 / 32 = 20 columns fill the view and one more on each side makes 22. Vertical tiling is
    // off, so there is a single row.
    ASSERT_EQ(v.size(), 22u * 6);
    EXPECT_LT(v[0].x, 0.0f);
    EXPECT_GT(v[0].x, -64.0f);
}

TEST_F(TextureRegionDrawTest, TinyOrNegativeTileScalesDrawNothing) {
    View_SetProjection(0, 0, 640, 480, 0);
    device.ClearCalls();
    CTextureRegion e = Entry(MakePage(32, 32), 0, 0, 32, 32, 0, 0, 32, 32, 32, 32);
    EXPECT_FALSE(TextureRegion_DrawTiled(&e, 0, 0, 0, 0, 0.00005f, 1, true, true, 0xFFFFFF, 1.0));
    EXPECT_FALSE(TextureRegion_DrawTiled(&e, 0, 0, 0, 0, -1, 1, true, true, 0xFFFFFF, 1.0));
    // 32 * 0.001 = 0.032 pixels, below the 0.0625 of a sixteenth.
    EXPECT_FALSE(TextureRegion_DrawTiled(&e, 0, 0, 0, 0, 0.001f, 0.001f, true, true, 0xFFFFFF, 1.0))
        << "a tile under 1/16 pixel";
    EXPECT_TRUE(Draws().empty());
}

// A 256 x 256 page image whose texels are opaque in rows 0-23 and 200-255
// (from column 64 on) and transparent between.
// The image's bytes stay in place: a page is decoded at its first use.
const std::vector<uint8_t>& BandedPageImage() {
    static const std::vector<uint8_t> image = [] {
        std::vector<uint8_t> rgba(256 * 256 * 4, 0);
        for (int32_t y = 0; y < 256; ++y) {
            for (int32_t x = 0; x < 256; ++x) {
                // Only alpha is written; colour stays 0. The lower band leaves out its first 64
                // columns, which tells a part narrowed in width from one that spans the page.
                if (y < 24 || (y >= 200 && x >= 64)) rgba[(y * 256 + x) * 4 + 3] = 0xFF;
            }
        }
        return RawPage(256, 256, 0, rgba);
    }();
    return image;
}

int32_t BandedPage() {
    const std::vector<uint8_t>& page = BandedPageImage();
    return Texture_CreateFromImageData(page.data(), static_cast<uint32_t>(page.size()));
}

// Sums width times height from the first three vertices of each quad, which holds for upright
// quads only. A tile from (10, 20) to (522, 276) adds 512 * 256 = 131072.
double QuadArea(const std::vector<Vertex24>& v) {
    double area = 0;
    // Writing the bound as q + 5 < size keeps the unsigned arithmetic from wrapping when there are
    // no vertices, and passes over an incomplete quad at the end.
    for (size_t q = 0; q + 5 < v.size(); q += 6) area += double(v[q + 1].x - v[q].x) * (v[q + 2].y - v[q].y);
    return area;
}

TEST_F(TextureRegionDrawTest, TiledImagesCoverOnlyTheirBandsThatAreNotTransparentWhenThoseDrawNothing) {
    View_SetProjection(0, 0, 640, 480, 0);
    CTextureRegion e = Entry(BandedPage(), 0, 0, 256, 256, 0, 0, 256, 256, 256, 256);
    device.ClearCalls();
    ASSERT_TRUE(TextureRegion_DrawTiled(&e, 0, 0, 10, 20, 2, 1, true, false, 0xFFFFFF, 1.0));
    const auto parted = AllVertices(Draws());
    // Whole tiles: 640 / 512 + 2 columns of 512 x 256 pixels.
    const double whole = 4.0 * 512 * 256;
    ASSERT_FALSE(parted.empty());
    // The opaque texels are 24 * 256 + 56 * 192 = 16896 of 65536, about 26 percent. The limit of
    // 60 percent leaves room for parts somewhat larger than the exact bands.
    EXPECT_LT(QuadArea(parted), whole * 0.6);
    // Every part lies inside its tile with the texture coordinates of its place,
    // and the opaque rows are all covered: 0-23 whole, 200-255 from column 64.
    std::vector<bool> rowCovered(256, false);
    for (size_t q = 0; q + 5 < parted.size(); q += 6) {
        const Vertex24& a = parted[q];
        const Vertex24& c = parted[q + 2];
        // Finds the tile a corner belongs to. The small addition keeps a corner lying on a tile's
        // left edge from falling into the tile before it through rounding: x = 10 gives tile 0 and
        // x = -502 gives tile -1.
        const float tileLeft = 10 + 512 * std::floor((a.x - 10) / 512 + 1e-4f);
        EXPECT_NEAR(a.u * 256, (a.x - tileLeft) / 2, 1e-3) << q;
        EXPECT_NEAR(c.u * 256, (c.x - tileLeft) / 2, 1e-3) << q;
        EXPECT_NEAR(a.v * 256, a.y - 20, 1e-3) << q;
        EXPECT_NEAR(c.v * 256, c.y - 20, 1e-3) << q;
        for (int32_t row = 0; row < 256; ++row) {
            // One quad must span all the columns a row needs: the full width for rows 0 to 23,
            // column 64 to the right edge for the others. The next line also wants the whole row
            // inside the quad, not just part of it.
            const bool columns = row < 24 ? a.u <= 0 && c.u >= 1 : a.u * 256 <= 64 && c.u >= 1;
            if (a.v * 256 <= row && c.v * 256 >= row + 1 && columns) rowCovered[row] = true;
        }
    }
    for (int32_t row = 0; row < 256; ++row) {
        if (row < 24 || row >= 200) { EXPECT_TRUE(rowCovered[row]) << "row " << row; }
    }
    // Under states where a transparent texel changes the target, whole tiles.
    RenderStateCache_SetState(kStateAlphaBlendEnable, 0);
    device.ClearCalls();
    ASSERT_TRUE(TextureRegion_DrawTiled(&e, 0, 0, 10, 20, 2, 1, true, false, 0xFFFFFF, 1.0));
    EXPECT_DOUBLE_EQ(QuadArea(AllVertices(Draws())), whole);
}

TEST_F(TextureRegionDrawTest, UnturnedImagesCoverOnlyTheirBandsThatAreNotTransparent) {
    View_SetProjection(0, 0, 640, 480, 0);
    CTextureRegion e = Entry(BandedPage(), 0, 0, 256, 256, 0, 0, 256, 256, 256, 256);
    const double whole = 256.0 * 256 * 4;
    device.ClearCalls();
    // The origin (128, 128) at scale 2 puts the left edge at 300 - 256 = 44 and the top at 200 -
    // 256 = -56. The checks below undo this to get from a vertex back to its texel.
    ASSERT_TRUE(TextureRegion_DrawExt(&e, 128, 128, 300, 200, 2, 2, 0, 0xFFFFFF, 1.0));
    const auto scaled = AllVertices(Draws());
    ASSERT_FALSE(scaled.empty());
    EXPECT_LT(QuadArea(scaled), whole * 0.6);
    for (size_t q = 0; q + 5 < scaled.size(); q += 6) {
        EXPECT_NEAR(scaled[q].u * 256, (scaled[q].x - 44) / 2, 1e-3) << q;
        EXPECT_NEAR(scaled[q].v * 256, (scaled[q].y + 56) / 2, 1e-3) << q;
        EXPECT_NEAR(scaled[q + 2].v * 256, (scaled[q + 2].y + 56) / 2, 1e-3) << q;
    }
    device.ClearCalls();
    ASSERT_TRUE(TextureRegion_Draw(&e, 7, 9));
    const auto plain = AllVertices(Draws());
    EXPECT_LT(QuadArea(plain), whole / 4 * 0.6);
    // The upper band is opaque from column 0, so the first part starts exactly at the image's own
    // corner.
    EXPECT_FLOAT_EQ(plain.at(0).x, 7);
    EXPECT_FLOAT_EQ(plain.at(0).y, 9);
    // Turned, or at a scale that is no power of two: the whole image.
    device.ClearCalls();
    ASSERT_TRUE(TextureRegion_DrawExt(&e, 128, 128, 300, 200, 2, 2, 30, 0xFFFFFF, 1.0));
    EXPECT_EQ(AllVertices(Draws()).size(), 6u);
    device.ClearCalls();
    ASSERT_TRUE(TextureRegion_DrawExt(&e, 128, 128, 300, 200, 1.5f, 1.5f, 0, 0xFFFFFF, 1.0));
    EXPECT_EQ(AllVertices(Draws()).size(), 6u);
}

TEST_F(TextureRegionDrawTest, OverBudgetTilingIsReservedInPieces) {
    View_SetProjection(0, 0, 640, 480, 0);
    device.ClearCalls();
    // A tile of one pixel makes 642 columns and 482 rows, one extra on each side of the view. That
    // is 309444 quads, far too many for one reservation, yet none may be lost where the pieces
    // meet.
    CTextureRegion e = Entry(MakePage(4, 4), 0, 0, 1, 1, 0, 0, 1, 1, 1, 1);
    ASSERT_TRUE(TextureRegion_DrawTiled(&e, 0, 0, 0, 0, 1, 1, true, true, 0xFFFFFF, 1.0));
    const auto draws = Draws();
    size_t vertices = 0;
    for (const DeviceCall& draw : draws) {
        EXPECT_LE(draw.c, static_cast<uint32_t>(kMaxVerticesPerReserve));
        vertices += draw.c;
    }
    EXPECT_EQ(vertices, size_t{642} * 482 * 6);
}

TEST_F(TextureRegionDrawTest, CornerIdsMarkTheLowestRedAndBlueBits) {
    Draw_State().cornerIds = true;
    CTextureRegion e = Entry(MakePage(8, 8), 0, 0, 8, 8, 0, 0, 8, 8, 8, 8);
    TextureRegion_Draw(&e, 0, 0);
    const auto v = VerticesOf(Draws().at(0));
    // White has both marking bits set, so a cleared bit shows. Top left clears red and blue, top
    // right clears red, bottom right clears blue, and bottom left keeps both.
    EXPECT_EQ(v[0].colour, 0xFFFEFFFEu);
    EXPECT_EQ(v[1].colour, 0xFFFEFFFFu);
    EXPECT_EQ(v[2].colour, 0xFFFFFFFEu);
    EXPECT_EQ(v[4].colour, 0xFFFFFFFFu);
}

TEST_F(TextureRegionDrawTest, AnEntryWithoutAValidPageDrawsNothing) {
    CTextureRegion e = Entry(-1, 0, 0, 8, 8, 0, 0, 8, 8, 8, 8);
    EXPECT_FALSE(TextureRegion_Draw(&e, 0, 0));
    EXPECT_FALSE(TextureRegion_DrawExt(&e, 0, 0, 0, 0, 1, 1, 0, 0, 1));
    EXPECT_FALSE(TextureRegion_DrawExt(nullptr, 0, 0, 0, 0, 1, 1, 0, 0, 1));
    // No page has been made in this test, so a positive id such as 40 names no texture either.
    e.page = 40;
    EXPECT_FALSE(TextureRegion_DrawPartExt(&e, 0, 0, 8, 8, 0, 0, 1, 1, 0, 0, 1));
    EXPECT_TRUE(Draws().empty());
}

}  // namespace
