// The OpenGL device on llvmpipe with game-described vertex layouts: elements
// feed the default programs by usage wherever they lie in the vertex, a layout
// without colour draws white, and a device vertex buffer draws what was written
// into it.
#include "SdlTestSupport.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/Transforms.h"

namespace {

constexpr int32_t kSide = 16;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

class GLVertexLayoutTest : public SdlWindowTest {
protected:
    void SetUp() override {
        SdlWindowTest::SetUp();
        Open(kSide, kSide);
        ASSERT_TRUE(Start_Frame());  // clears need the frame's scene
        device = Graphics_Device();
        View_SetProjection(0, 0, kSide, kSide, 0);
        GraphicsFlush();
        Graphics_SetViewport(0, 0, kSide, kSide);
        ClearScreen(kBlack, 1.0f, 0, kClearTarget);
        device->SetTexture(0, kNoDeviceTexture);
    }

    uint32_t ScreenPixel(int32_t x, int32_t y) {
        uint32_t pixel = 0;
        EXPECT_TRUE(device->ReadPixels(kNoDeviceTexture, x, y, 1, 1, reinterpret_cast<uint8_t*>(&pixel)));
        return pixel;
    }

    // Vertices of a triangle over the top-left half: each vertex `stride` bytes,
    // its x, y at `positionOffset` and (when >= 0) the colour at `colourOffset`.
    static std::vector<uint8_t> Triangle(uint32_t stride, uint32_t positionOffset, int32_t colourOffset, uint32_t colour) {
        const float corners[3][2] = {{0, 0}, {kSide, 0}, {0, kSide}};
        std::vector<uint8_t> bytes(stride * 3, 0xAB);
        for (uint32_t i = 0; i < 3; ++i) {
            std::memcpy(bytes.data() + i * stride + positionOffset, corners[i], 8);
            if (colourOffset >= 0) std::memcpy(bytes.data() + i * stride + static_cast<uint32_t>(colourOffset), &colour, 4);
        }
        return bytes;
    }

    IRenderDevice* device = nullptr;
};

TEST_F(GLVertexLayoutTest, ElementsFeedTheProgramsByUsageWhereverTheyLie) {
    struct Case {
        std::vector<DeviceVertexElement> elements;
        uint32_t stride;
        uint32_t positionOffset;
        int32_t colourOffset;
        uint32_t expected;
    };
    const Case cases[] = {
        {{{0, VertexElementType::Float2, 1, 0}, {8, VertexElementType::Colour, 2, 0}}, 12, 0, 8, kRed},
        // an unused four-byte element first, then colour, then position
        {{{0, VertexElementType::UByte4, 5, 0}, {4, VertexElementType::Colour, 2, 0}, {8, VertexElementType::Float2, 1, 0}},
         16, 8, 4, kRed},
        {{{0, VertexElementType::Float2, 1, 0}}, 8, 0, -1, kWhite},
    };
    uint32_t code = kCustomVertexFormatBit;
    for (const Case& c : cases) {
        ClearScreen(kBlack, 1.0f, 0, kClearTarget);
        device->DeclareVertexFormat(code, c.stride, c.elements.data(), static_cast<uint32_t>(c.elements.size()));
        const std::vector<uint8_t> vertices = Triangle(c.stride, c.positionOffset, c.colourOffset, kRed);
        device->DrawPrimitive(PrimitiveKind::TriangleList, code, vertices.data(), 3);
        EXPECT_EQ(ScreenPixel(2, 2), c.expected) << "layout " << code;
        EXPECT_EQ(ScreenPixel(14, 14), kBlack) << "layout " << code;
        ++code;
    }
}

TEST_F(GLVertexLayoutTest, ADeviceVertexBufferDrawsWhatWasWrittenIntoIt) {
    const DeviceVertexElement elements[] = {{0, VertexElementType::Float2, 1, 0}, {8, VertexElementType::Colour, 2, 0}};
    device->DeclareVertexFormat(kCustomVertexFormatBit, 12, elements, 2);
    const DeviceVertexBufferHandle buffer = device->CreateVertexBuffer(36);
    ASSERT_NE(buffer, kNoDeviceVertexBuffer);
    const std::vector<uint8_t> vertices = Triangle(12, 0, 8, kRed);
    EXPECT_FALSE(device->UpdateVertexBuffer(buffer, vertices.data(), 37));
    ASSERT_TRUE(device->UpdateVertexBuffer(buffer, vertices.data(), 36));
    device->DrawVertexBuffer(PrimitiveKind::TriangleList, kCustomVertexFormatBit, buffer, 3);
    EXPECT_EQ(ScreenPixel(2, 2), kRed);
    EXPECT_EQ(ScreenPixel(14, 14), kBlack);

    // A fixed layout after a declared one draws as before.
    struct { float x, y, z; uint32_t colour; } fixed[3] = {{kSide, kSide, 0, kWhite}, {0, kSide, 0, kWhite}, {kSide, 0, 0, kWhite}};
    device->DrawPrimitive(PrimitiveKind::TriangleList, kVertexFormatColour, fixed, 3);
    EXPECT_EQ(ScreenPixel(14, 14), kWhite);

    device->ReleaseVertexBuffer(buffer);
    EXPECT_FALSE(device->UpdateVertexBuffer(buffer, vertices.data(), 36));
    const DeviceVertexBufferHandle again = device->CreateVertexBuffer(36);
    EXPECT_NE(again, buffer) << "a released handle never names the buffer that reuses its slot";
    device->ReleaseVertexBuffer(again);
}

}  // namespace
