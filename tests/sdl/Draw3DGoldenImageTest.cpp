// 3D drawing on llvmpipe: a block through an orthographic 3D projection with
// depth testing lands on its pixels with its nearest face in front, and a
// model drawn from its device buffers lands where the world matrix moves it,
// in the draw colour of the moment.
#include "SdlTestSupport.h"

#include <cstdint>

#include "graphics/DrawState.h"
#include "graphics/Models.h"
#include "graphics/Primitives.h"
#include "graphics/Primitives3D.h"
#include "graphics/internal/Projections3D.h"
#include "graphics/internal/Shapes3D.h"
#include "graphics/Transforms.h"

namespace {

constexpr int32_t kSide = 16;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
// Drawn in the draw colour, whose lowest blue bit 3D vertices clear.
constexpr uint32_t kBlue = 0xFF0000FEu;

class Draw3DGoldenImageTest : public SdlWindowTest {
protected:
    void SetUp() override {
        SdlWindowTest::SetUp();
        Open(kSide, kSide);
        ASSERT_TRUE(Start_Frame());  // clears need the frame's scene
        Draw_Init();
        DrawState_Reset();
        D3DPrimitive_Reset();
        Graphics_SetViewport(0, 0, kSide, kSide);
        Graphics_Set3DMode(true);
        Graphics_SetProjectionOrtho(0, 0, kSide, kSide, 0);
        ClearScreen(kBlack, 1.0f, 0, kClearTarget | kClearDepth | kClearStencil);
    }
    void TearDown() override {
        Model_FreeAll();
        Graphics_Set3DMode(false);
        SdlWindowTest::TearDown();
    }

    uint32_t Pixel(int32_t x, int32_t y) {
        GraphicsFlush();
        uint32_t pixel = 0;
        EXPECT_TRUE(Graphics_Device()->ReadPixels(kNoDeviceTexture, x, y, 1, 1, reinterpret_cast<uint8_t*>(&pixel)));
        return pixel;
    }
};

TEST_F(Draw3DGoldenImageTest, TheNearerBlockHidesTheFartherWhicheverIsDrawnFirst) {
    Draw_SetColour(0x0000FF);  // red, nearer the eye (smaller z)
    Shape_DrawBlock({2, 2, -20, 10, 10, -10}, -1, 1, 1);
    Draw_SetColour(0xFF0000);  // blue, farther, overlapping from (6, 6)
    Shape_DrawBlock({6, 6, 10, 14, 14, 20}, -1, 1, 1);
    EXPECT_EQ(Pixel(4, 4), kRed);
    EXPECT_EQ(Pixel(8, 8), kRed) << "the farther block is hidden";
    EXPECT_EQ(Pixel(12, 12), kBlue);
    EXPECT_EQ(Pixel(1, 14), kBlack);
}

TEST_F(Draw3DGoldenImageTest, AModelDrawsAtItsPositionInTheDrawColourOfEachDraw) {
    const int32_t id = Model_Create();
    C3DModel* model = Model_Get(id);
    ModelCommand block;
    block.kind = static_cast<int32_t>(ModelCommandKind::Block);
    const float values[8] = {0, 0, -5, 4, 4, 5, 1, 1};
    for (int i = 0; i < 8; ++i) block.values[i].real = values[i];
    model->AddCommand(block);
    Draw_SetColour(0x00FF00);
    model->Draw(8, 8, 0, -1);
    EXPECT_EQ(Pixel(10, 10), kGreen);
    EXPECT_EQ(Pixel(2, 2), kBlack);
    Draw_SetColour(0x0000FF);
    model->Draw(0, 0, 0, -1);
    EXPECT_EQ(Pixel(2, 2), kRed);
    EXPECT_EQ(Pixel(10, 10), kGreen) << "the earlier draw stays";
}

}  // namespace
