// The texture table: device sizes, texture coordinates, page images and handles.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/DrawingTestSupport.h"
#include "graphics/PageImageSupport.h"
#include "graphics/PngDecode.h"

namespace {

using TexturesTest = DrawingTest;

// Makes textures from sizes, pixels, page images and alpha maps, then checks the table's row, the
// device texture behind it and the texture coordinates derived from both. A page image loaded with
// a device present stays pending: the load checks its structure, and the first use, such as
// Texture_GetHandle or Texture_GetUVWidth, decodes it and makes the device texture. The image
// bytes must therefore stay in place until then. Several tests take the shared device away with
// Graphics_SetDevice and put it back, because what a row becomes depends on whether a device was
// there at that moment.
struct SizeCase {
    int32_t width, height, deviceWidth, deviceHeight;
};

TEST_F(TexturesTest, PixelTexturesGetPowerOfTwoEdgesAndFarEdgeCoordinates) {
    // Each edge is rounded up to a power of two and held to 4096: 100 becomes 128, 65 becomes 128,
    // 64 stays, and 5000 ends at 4096.
    const SizeCase cases[] = {{100, 60, 128, 64}, {5000, 10, 4096, 16}, {1, 1, 1, 1}, {64, 65, 64, 128}};
    for (const SizeCase& c : cases) {
        const int32_t id = MakePage(c.width, c.height);
        int32_t w = 0, h = 0;
        ASSERT_TRUE(device.TextureSize(Texture_GetHandle(id)->handle, &w, &h));
        EXPECT_EQ(w, c.deviceWidth) << c.width;
        EXPECT_EQ(h, c.deviceHeight) << c.height;
        // The far edge is the used share of the device texture: 100 / 128 = 0.78125. For 5000 the
        // used width is cut to 4096 as well, so the result is 1 and not more.
        EXPECT_FLOAT_EQ(Texture_GetUVWidth(id), std::min(c.width, 4096) / static_cast<float>(c.deviceWidth));
    }
    EXPECT_FLOAT_EQ(Texture_GetUVWidth(0), 0.78125f);
}

TEST_F(TexturesTest, RenderTargetsKeepTheirExactSize) {
    // The last argument asks for a render target. Its size is not rounded up, so the picture fills
    // the texture and the far edge is at 1.
    const int32_t id = Texture_Create(100, 60, true);
    EXPECT_EQ(Texture_GetHandle(id)->deviceWidth, 100);
    EXPECT_FLOAT_EQ(Texture_GetUVWidth(id), 1.0f);
}

TEST_F(TexturesTest, APngPageIsDecodedIntoTheTopLeftCorner) {
    std::vector<uint8_t> rgba = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    const auto png = EncodePng(3, 1, rgba);
    const int32_t id = Texture_CreateFromImageData(png.data(), static_cast<uint32_t>(png.size()));
    ASSERT_TRUE(Texture_Exists(id));
    EXPECT_EQ(Texture_Get(id)->width, 3);
    EXPECT_EQ(Texture_GetHandle(id)->deviceWidth, 4);
    // The three texels sit in a device texture four wide, and its whole row is read. Byte 11 is
    // the alpha of the third texel, 2 * 4 + 3.
    std::vector<uint8_t> out(4 * 4);
    ASSERT_TRUE(device.ReadPixels(Texture_GetHandle(id)->handle, 0, 0, 4, 1, out.data()));
    EXPECT_EQ(out[0], 30);  // B, G, R, A
    EXPECT_EQ(out[2], 10);
    EXPECT_EQ(out[11], 120);
}

// A page taller than one band of the decode: every band lands on its rows.
TEST_F(TexturesTest, APngPageTallerThanADecodeBandReachesTheDeviceWhole) {
    constexpr int32_t kWide = 5, kTall = 200;
    std::vector<uint8_t> rgba;
    for (int32_t y = 0; y < kTall; ++y) {
        // Red holds the row number, and 200 rows fit in a byte without repeating, so a band put on
        // the wrong rows cannot pass unnoticed.
        for (int32_t x = 0; x < kWide; ++x) rgba.insert(rgba.end(), {uint8_t(y), uint8_t(x), uint8_t(y * 7), 255});
    }
    const auto png = EncodePng(kWide, kTall, rgba);
    const int32_t id = Texture_CreateFromImageData(png.data(), static_cast<uint32_t>(png.size()));
    ASSERT_NE(Texture_GetHandle(id), nullptr);
    std::vector<uint8_t> out(static_cast<size_t>(kWide) * kTall * 4);
    // The device texture has larger, rounded edges; only the 5 x 200 corner holding the image is
    // read back.
    ASSERT_TRUE(device.ReadPixels(Texture_GetHandle(id)->handle, 0, 0, kWide, kTall, out.data()));
    for (size_t i = 0; i < out.size(); i += 4) std::swap(out[i], out[i + 2]);  // B, G, R, A
    EXPECT_EQ(out, rgba);
}

TEST_F(TexturesTest, TruncatedOrBrokenImagesMakeNoTexture) {
    const auto png = EncodePng(2, 2, std::vector<uint8_t>(16, 7));
    EXPECT_EQ(Texture_CreateFromImageData(png.data(), static_cast<uint32_t>(png.size() / 2)), -1);
    const uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(Texture_CreateFromImageData(junk, sizeof junk), -1);
    EXPECT_EQ(Texture_CreateFromImageData(nullptr, 100), -1);
    // A 4 x 4 page of kind 0 needs 64 bytes of texels and gets 10, so it is refused at the load
    // and not at its first use.
    const auto shortRaw = RawPage(4, 4, 0, std::vector<uint8_t>(10, 0));
    EXPECT_EQ(Texture_CreateFromImageData(shortRaw.data(), static_cast<uint32_t>(shortRaw.size())), -1);
    const auto badKind = RawPage(1, 1, 2, std::vector<uint8_t>(4, 0));
    EXPECT_EQ(Texture_CreateFromImageData(badKind.data(), static_cast<uint32_t>(badKind.size())), -1);
    // A refused image leaves no row behind, not even a free one.
    EXPECT_EQ(Texture_Count(), 0);
}

TEST_F(TexturesTest, RawPagesOfBothKindsBecomeDevicePixels) {
    DecodedImage image;
    const auto raw32 = RawPage(1, 1, 0, {10, 20, 30, 40});
    ASSERT_TRUE(RawPage_Decode(raw32.data(), static_cast<uint32_t>(raw32.size()), &image));
    EXPECT_EQ(image.pixels, (std::vector<uint8_t>{30, 20, 10, 40}));
    // Fields from the lowest: alpha 0xF, red 0x1, green 0x2, blue 0x3.
    const auto raw16 = RawPage(1, 1, 1, {0x1F, 0x32});
    ASSERT_TRUE(RawPage_Decode(raw16.data(), static_cast<uint32_t>(raw16.size()), &image));
    EXPECT_EQ(image.pixels, (std::vector<uint8_t>{0x33, 0x22, 0x11, 0xFF}));
}

TEST_F(TexturesTest, FreedRowsAreReusedAndBadIdsAreRefused) {
    const int32_t a = MakePage(8, 8);
    const int32_t b = MakePage(8, 8);
    Texture_Free(a);
    EXPECT_FALSE(Texture_Exists(a));
    EXPECT_EQ(Texture_GetHandle(a), nullptr);
    // A row that is not in use answers 1, the far edge of a texture filled completely, rather than
    // failing.
    EXPECT_FLOAT_EQ(Texture_GetUVWidth(a), 1.0f);
    EXPECT_EQ(MakePage(8, 8), a);
    EXPECT_TRUE(Texture_Exists(b));
    EXPECT_FALSE(Texture_Exists(-1));
    EXPECT_FALSE(Texture_Exists(99));
}

TEST_F(TexturesTest, HandlesAreTaggedAndCheckedOnEveryUse) {
    const int32_t id = MakePage(8, 8);
    const double handle = Texture_ToHandle(id);
    EXPECT_NE(handle, static_cast<double>(id));
    EXPECT_EQ(Texture_FromHandle(handle), id);
    // The plain row number lacks the tag, and handle + 1 points at a row that was never made.
    // Converting 1e300 or NaN to an integer is undefined in C++, so such values have to be turned
    // away before any conversion.
    const double bad[] = {static_cast<double>(id), handle + 1, handle + 0x1000000, -handle, 1e300, std::nan("")};
    for (double value : bad) EXPECT_EQ(Texture_FromHandle(value), -1) << value;
    Texture_Free(id);
    EXPECT_EQ(Texture_FromHandle(handle), -1) << "a freed texture's handle names nothing";
}

// Rows of pixels of a page image with a different value in every byte.
std::vector<uint8_t> Pattern(int32_t width, int32_t height) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    // The sum is cut to its low eight bits: byte 100 is 1100 + 14 = 1114, stored as 90.
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 11 + i / 7);
    return rgba;
}

TEST_F(TexturesTest, APageImageGetsItsDeviceTextureAtItsFirstUse) {
    const auto png = EncodePng(37, 19, Pattern(37, 19));
    DecodedImage decoded;
    ASSERT_TRUE(Png_Decode(png.data(), static_cast<uint32_t>(png.size()), &decoded));
    // The reference page goes the direct way, decoded here and made at once. The log is cleared
    // after it, so the texture counts below belong to the pending page alone.
    const int32_t eager = Texture_CreateFromPixels(decoded.width, decoded.height, decoded.pixels.data());
    device.ClearCalls();

    const int32_t lazy = Texture_CreateFromImageData(png.data(), static_cast<uint32_t>(png.size()));
    ASSERT_TRUE(Texture_Exists(lazy));
    EXPECT_TRUE(Texture_IsPending(lazy));
    EXPECT_TRUE(device.CallsOf(DeviceCallKind::CreateTexture).empty()) << "nothing is made before the first use";
    EXPECT_EQ(Texture_FromHandle(Texture_ToHandle(lazy)), lazy);

    // The first use makes it, with the size and texel steps an eager page has.
    EXPECT_FLOAT_EQ(Texture_GetUVWidth(lazy), Texture_GetUVWidth(eager));
    EXPECT_FALSE(Texture_IsPending(lazy));
    EXPECT_EQ(device.CallsOf(DeviceCallKind::CreateTexture).size(), 1u);
    EXPECT_FLOAT_EQ(Texture_GetUVHeight(lazy), Texture_GetUVHeight(eager));
    const CTexture* made = Texture_Get(lazy);
    const CTexture* reference = Texture_Get(eager);
    EXPECT_EQ(made->width, reference->width);
    EXPECT_EQ(made->height, reference->height);
    EXPECT_EQ(made->reciprocalWidth, reference->reciprocalWidth);
    EXPECT_EQ(made->reciprocalHeight, reference->reciprocalHeight);
    EXPECT_EQ(made->device->deviceWidth, 64);
    EXPECT_EQ(made->device->deviceHeight, 32);
    // The whole 64 x 32 device texture is compared, not just the 37 x 19 image, so the texels
    // beyond the image must match as well.
    std::vector<uint8_t> madePixels(64 * 32 * 4), referencePixels(64 * 32 * 4);
    ASSERT_TRUE(device.ReadPixels(made->device->handle, 0, 0, 64, 32, madePixels.data()));
    ASSERT_TRUE(device.ReadPixels(reference->device->handle, 0, 0, 64, 32, referencePixels.data()));
    EXPECT_EQ(madePixels, referencePixels);
    Texture_GetHandle(lazy);
    EXPECT_EQ(device.CallsOf(DeviceCallKind::CreateTexture).size(), 1u) << "made once";
}

TEST_F(TexturesTest, APageIsDecodedFromItsBytesAtItsFirstUseNotAtLoad) {
    auto raw = RawPage(2, 1, 0, {10, 20, 30, 40, 50, 60, 70, 80});
    const int32_t id = Texture_CreateFromImageData(raw.data(), static_cast<uint32_t>(raw.size()));
    ASSERT_TRUE(Texture_IsPending(id));
    // The texels follow a 16-byte header, so byte 16 is the first one's red. It reappears at
    // out[2] because the device keeps B, G, R, A.
    raw[16] = 99;  // the first texel's red, changed after the load
    std::vector<uint8_t> out(2 * 4);
    ASSERT_TRUE(device.ReadPixels(Texture_GetHandle(id)->handle, 0, 0, 2, 1, out.data()));
    EXPECT_EQ(out[2], 99) << "the texels were read at the first use";
    EXPECT_EQ(out[4], 70);
}

TEST_F(TexturesTest, APageWhoseDataTurnOutDamagedGetsNoTextureAtItsFirstUse) {
    auto png = EncodePng(16, 16, Pattern(16, 16));
    // Damage the compressed bytes of the image data chunk but keep every chunk whole.
    const uint8_t idat[] = {'I', 'D', 'A', 'T'};
    const auto chunk = std::search(png.begin(), png.end(), std::begin(idat), std::end(idat));
    ASSERT_NE(chunk, png.end());
    // In a PNG the chunk's data begin right after its four-letter type. Eight of those bytes are
    // overwritten while the length before the type stays right, so the chunks can still be walked
    // and the damage shows only on decoding.
    std::fill(chunk + 4, chunk + 12, uint8_t{0xFF});
    const int32_t id = Texture_CreateFromImageData(png.data(), static_cast<uint32_t>(png.size()));
    ASSERT_TRUE(Texture_Exists(id)) << "the structure is whole: the row is made";
    EXPECT_EQ(Texture_GetHandle(id), nullptr);
    // The row keeps its width of 16 from the header, and with a texel step of 1 the far edge comes
    // out as 16 * 1.
    EXPECT_FLOAT_EQ(Texture_GetUVWidth(id), 16.0f) << "unit texel steps, as a row without a texture has";
    // Equal counts hold whether the texture was never created or was created and then released.
    EXPECT_EQ(device.CallsOf(DeviceCallKind::ReleaseTexture).size(), device.CallsOf(DeviceCallKind::CreateTexture).size())
        << "no device texture is kept for it";
}

// The size is kept apart from the bytes, so a case can cut an image short while its buffer stays
// whole. Width and height are compared only where whole is true.
struct HeaderCase {
    const char* name;
    std::vector<uint8_t> bytes;
    uint32_t size;
    bool whole;
    int32_t width, height;
};

TEST_F(TexturesTest, APageImagesSizeComesFromItsHeaderWhenItIsWhole) {
    const auto png = EncodePng(37, 19, Pattern(37, 19));
    const auto size = static_cast<uint32_t>(png.size());
    auto notHeaderFirst = png;
    // The first chunk's type is at byte 12, after the 8-byte signature and the 4-byte length.
    std::memcpy(notHeaderFirst.data() + 12, "IHDX", 4);
    auto tooWide = png;
    // The PNG width is four big-endian bytes from 16 on: 0x00004001 is 16385, one above the
    // largest edge accepted.
    tooWide[16] = 0;
    tooWide[17] = 0;
    tooWide[18] = 0x40;
    tooWide[19] = 0x01;  // 16385 texels
    // Raw sizes are the 16-byte header plus the texels: 3 * 2 * 4 + 16 = 40, and with two bytes a
    // texel 2 * 2 * 2 + 16 = 24. Thus 39 is one byte short. A PNG cut at 20 ends just after its
    // width field, before the height.
    const HeaderCase cases[] = {
        {"PNG", png, size, true, 37, 19},
        {"PNG cut before its end chunk", png, size - 4, false, 0, 0},
        {"PNG cut in its header", png, 20, false, 0, 0},
        {"first chunk not the header", notHeaderFirst, size, false, 0, 0},
        {"edge above 16384", tooWide, size, false, 0, 0},
        {"raw page", RawPage(3, 2, 0, std::vector<uint8_t>(24, 1)), 40, true, 3, 2},
        {"raw page of 16-bit texels", RawPage(2, 2, 1, std::vector<uint8_t>(8, 1)), 24, true, 2, 2},
        {"raw page cut short", RawPage(3, 2, 0, std::vector<uint8_t>(24, 1)), 39, false, 0, 0},
        {"raw page of an unknown kind", RawPage(1, 1, 2, std::vector<uint8_t>(4, 1)), 20, false, 0, 0},
        {"raw page of no texels", RawPage(0, 4, 0, {}), 16, false, 0, 0},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t width = 0, height = 0;
        EXPECT_EQ(PageImage_ReadSize(c.bytes.data(), c.size, &width, &height), c.whole);
        if (!c.whole) continue;
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        DecodedImage decoded;
        // RawPage_Is picks the decoder, so the size read from the header is held against the one
        // that decoding really yields.
        const bool raw = RawPage_Is(c.bytes.data(), c.size);
        ASSERT_TRUE(raw ? RawPage_Decode(c.bytes.data(), c.size, &decoded) : Png_Decode(c.bytes.data(), c.size, &decoded));
        EXPECT_EQ(decoded.width, width) << "the decoder agrees";
        EXPECT_EQ(decoded.height, height);
    }
    // The output pointers are null too, so the refusal must come without writing a size.
    EXPECT_FALSE(PageImage_ReadSize(nullptr, 100, nullptr, nullptr));
}

TEST_F(TexturesTest, APageFreedBeforeItsFirstUseNeverReachesTheDevice) {
    const auto raw = RawPage(8, 8, 0, Pattern(8, 8));
    const int32_t id = Texture_CreateFromImageData(raw.data(), static_cast<uint32_t>(raw.size()));
    ASSERT_TRUE(Texture_IsPending(id));
    Texture_Free(id);
    EXPECT_FALSE(Texture_Exists(id));
    EXPECT_FALSE(Texture_IsPending(id));
    EXPECT_EQ(Texture_GetHandle(id), nullptr);
    // The freed row is taken again at once. A pending mark left on it would make the new texture
    // decode the old page's bytes.
    const int32_t reused = MakePage(4, 4);
    EXPECT_EQ(reused, id);
    EXPECT_FALSE(Texture_IsPending(reused)) << "the reused row is not the freed page";
    // The one texture created belongs to the reused row. The freed page never had one, so there is
    // nothing to release either.
    EXPECT_EQ(device.CallsOf(DeviceCallKind::CreateTexture).size(), 1u);
    EXPECT_EQ(device.CallsOf(DeviceCallKind::ReleaseTexture).size(), 0u);
}

TEST_F(TexturesTest, APageFirstUsedWithoutADeviceIsLikeAnEagerPageWithoutOne) {
    const auto raw = RawPage(100, 60, 0, Pattern(100, 60));
    const int32_t id = Texture_CreateFromImageData(raw.data(), static_cast<uint32_t>(raw.size()));
    // The page was loaded with a device and is still pending; the device goes away before the
    // first use.
    Graphics_SetDevice(nullptr);
    EXPECT_TRUE(Texture_Exists(id));
    EXPECT_EQ(Texture_GetHandle(id), nullptr);
    // This use counts as the page's one attempt: it ends the pending state although no texture can
    // be made, and the far edge falls back to 100 texels at a step of 1.
    EXPECT_FLOAT_EQ(Texture_GetUVWidth(id), 100.0f);
    EXPECT_FLOAT_EQ(Texture_GetUVHeight(id), 60.0f);
    EXPECT_FALSE(Texture_IsPending(id));
    Graphics_SetDevice(&device);
    EXPECT_EQ(Texture_GetHandle(id), nullptr) << "a page is made once, as at load";

    Graphics_SetDevice(nullptr);
    // Loaded with no device at all, a page is never pending, so setting a device afterwards starts
    // no decode.
    const int32_t loadedWithout = Texture_CreateFromImageData(raw.data(), static_cast<uint32_t>(raw.size()));
    EXPECT_FALSE(Texture_IsPending(loadedWithout));
    Graphics_SetDevice(&device);
    EXPECT_EQ(Texture_GetHandle(loadedWithout), nullptr) << "loaded without a device, it never gets one";
    EXPECT_FLOAT_EQ(Texture_GetUVWidth(loadedWithout), 100.0f);
}

TEST_F(TexturesTest, WithoutADeviceTheRowIsInUseWithUnitSteps) {
    Graphics_SetDevice(nullptr);
    const int32_t id = Texture_Create(100, 60, false);
    EXPECT_TRUE(Texture_Exists(id));
    EXPECT_EQ(Texture_GetHandle(id), nullptr);
    EXPECT_FLOAT_EQ(Texture_GetUVWidth(id), 100.0f);
    // The row is freed while there is still no device, so freeing has to cope with a row that has
    // no device texture. The fixture's device is set again afterwards.
    Texture_FreeAll();
    Graphics_SetDevice(&device);
}

}  // namespace

namespace {

TEST_F(TexturesTest, AnAlphaMapBecomesWhiteTexelsWithItsBytesAsAlpha) {
    const uint8_t map[] = {0, 64, 128, 255, 1, 2};  // 3 x 2
    const int32_t id = Texture_CreateFromAlphaMap(3, 2, map);
    ASSERT_TRUE(Texture_Exists(id));
    EXPECT_EQ(Texture_Get(id)->width, 3);
    EXPECT_EQ(Texture_GetHandle(id)->deviceWidth, 4);
    EXPECT_FLOAT_EQ(Texture_GetUVWidth(id), 0.75f);
    std::vector<uint8_t> out(4 * 2 * 4);
    ASSERT_TRUE(device.ReadPixels(Texture_GetHandle(id)->handle, 0, 0, 4, 2, out.data()));
    const uint8_t expected[2][3] = {{0, 64, 128}, {255, 1, 2}};
    for (int row = 0; row < 2; ++row) {
        for (int x = 0; x < 3; ++x) {
            // Rows in the buffer are four texels apart, the device width, not the map's three: the
            // last texel of row 1 starts at (1 * 4 + 2) * 4 = 24. The fourth texel of each row
            // lies outside the map and is not checked.
            const uint8_t* texel = &out[(row * 4 + x) * 4];
            EXPECT_EQ(texel[0], 0xFF);
            EXPECT_EQ(texel[1], 0xFF);
            EXPECT_EQ(texel[2], 0xFF);
            EXPECT_EQ(texel[3], expected[row][x]) << row << "," << x;
        }
    }
}

TEST_F(TexturesTest, AnAlphaMapThatCannotBeMadeKeepsNoRow) {
    const uint8_t map[4] = {};
    EXPECT_EQ(Texture_CreateFromAlphaMap(2, 2, nullptr), -1);
    EXPECT_EQ(Texture_CreateFromAlphaMap(0, 2, map), -1);
    EXPECT_EQ(Texture_CreateFromAlphaMap(2, -1, map), -1);
    Graphics_SetDevice(nullptr);
    // The arguments are valid here, so the attempt gets as far as taking a row, which it must give
    // back when no device texture comes of it.
    EXPECT_EQ(Texture_CreateFromAlphaMap(2, 2, map), -1) << "no device texture to fill";
    Graphics_SetDevice(&device);
    // Texture_Count includes rows that are free again. The three calls with bad arguments added
    // none; the one without a device leaves row 0, unused, and the next page takes it.
    EXPECT_EQ(Texture_Count(), 1);
    EXPECT_FALSE(Texture_Exists(0)) << "the row made for it is free again";
    EXPECT_EQ(MakePage(2, 2), 0);
}

}  // namespace
