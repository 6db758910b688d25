// Textures made from working bitmaps.
#include <vector>

#include "graphics/DrawingTestSupport.h"
#include "resources/Bitmap32.h"
#include "resources/internal/BitmapTexture.h"

namespace {

using BitmapTextureTest = DrawingTest;

// The bytes come back lowest first: 0xFF102030 reads as 30 20 10 FF. The third pixel has alpha 0
// and still keeps its colour.
TEST_F(BitmapTextureTest, TheBitmapsPixelsFillTheTopLeftCorner) {
    const CBitmap32 bitmap = CBitmap32::FromWords({0xFF102030u, 0x80405060u, 0x00708090u}, 3, 1);
    const int32_t id = Texture_CreateFromBitmap(&bitmap);
    ASSERT_TRUE(Texture_Exists(id));
    EXPECT_EQ(Texture_Get(id)->width, 3);
    // The device texture is wider than the picture, which fills its first three columns.
    EXPECT_EQ(Texture_GetHandle(id)->deviceWidth, 4);
    std::vector<uint8_t> out(3 * 4);
    ASSERT_TRUE(device.ReadPixels(Texture_GetHandle(id)->handle, 0, 0, 3, 1, out.data()));
    EXPECT_EQ(out, (std::vector<uint8_t>{0x30, 0x20, 0x10, 0xFF, 0x60, 0x50, 0x40, 0x80, 0x90, 0x80, 0x70, 0x00}));
}

// A null pointer and a bitmap without pixels both give -1 and use up no texture slot.
TEST_F(BitmapTextureTest, NoBitmapOrAnInvalidOneMakesNoTexture) {
    const CBitmap32 invalid;
    EXPECT_EQ(Texture_CreateFromBitmap(nullptr), -1);
    EXPECT_EQ(Texture_CreateFromBitmap(&invalid), -1);
    EXPECT_EQ(Texture_Count(), 0);
}

}  // namespace
