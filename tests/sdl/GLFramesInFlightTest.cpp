// The OpenGL device on llvmpipe holds at most one presented frame in the
// driver: when a present returns, the frame presented before it is drawn.
// The threaded rasteriser otherwise queued every frame handed to it, each
// with its binned triangles, however far the game ran ahead.
#include "SdlTestSupport.h"

#include <epoxy/gl.h>

#include <cstdint>

#include "graphics/Transforms.h"

namespace {

constexpr int32_t kWidth = 1080;
constexpr int32_t kHeight = 720;

struct ColourVertex {
    float x, y, z;
    uint32_t colour;
};

class GLFramesInFlightTest : public SdlWindowTest {
public:
    void SetUp() override {
        SdlWindowTest::SetUp();
        Open(kWidth, kHeight);
        device = Graphics_Device();
        device->SetViewport(0, 0, kWidth, kHeight, 0.0f, 1.0f);
        View_SetProjection(0, 0, static_cast<float>(kWidth), static_cast<float>(kHeight), 0);
    }

    // Blended rectangles over the whole window: tens of milliseconds of
    // rasterising that the device hands over in well under one.
    void DrawAHeavyFrame() {
        constexpr int kLayers = 300;
        constexpr float w = kWidth, h = kHeight;
        for (int layer = 0; layer < kLayers; ++layer) {
            const uint32_t colour = 0x10000000u | static_cast<uint32_t>(layer * 0x010203);
            const ColourVertex v[6] = {{0, 0, 0, colour}, {w, 0, 0, colour}, {w, h, 0, colour},
                                       {w, h, 0, colour}, {0, h, 0, colour}, {0, 0, 0, colour}};
            device->DrawPrimitive(PrimitiveKind::TriangleList, kVertexFormatColour, v, 6);
        }
    }

    // Polls without waiting: the commands before the fence are all done.
    static bool Done(GLsync fence) {
        const GLenum state = glClientWaitSync(fence, 0, 0);
        return state == GL_ALREADY_SIGNALED || state == GL_CONDITION_SATISFIED;
    }

    IRenderDevice* device = nullptr;
};

TEST_F(GLFramesInFlightTest, APresentReturnsOnlyWhenTheFramePresentedBeforeIsDrawn) {
    for (int round = 0; round < 3; ++round) {
        DrawAHeavyFrame();
        // Follows the heavy frame's drawing in the driver's queue.
        const GLsync heavyFrameDrawn = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        ASSERT_NE(heavyFrameDrawn, nullptr);
        ASSERT_TRUE(device->Present());
        // A frame with nothing in it: its present has only the heavy one to wait for.
        ASSERT_TRUE(device->Present());
        EXPECT_TRUE(Done(heavyFrameDrawn)) << "round " << round << ": two frames were still in the driver";
        glDeleteSync(heavyFrameDrawn);
    }
}

}  // namespace
