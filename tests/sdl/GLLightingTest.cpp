// The OpenGL device's default program lighting on llvmpipe: with the lighting
// state on, a vertex's colour is the ambient colour plus its own colour times
// the enabled lights' diffuse, by the angle to each light and, for point
// lights, by distance and range.
#include "SdlTestSupport.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "graphics/Primitives3D.h"
#include "graphics/Transforms.h"

namespace {

constexpr int32_t kSide = 16;
constexpr uint32_t kBlack = 0xFF000000u;

class GLLightingTest : public SdlWindowTest {
protected:
    void SetUp() override {
        SdlWindowTest::SetUp();
        Open(kSide, kSide);
        device = Graphics_Device();
        View_SetProjection(0, 0, kSide, kSide, 0);
        GraphicsFlush();
        Graphics_SetViewport(0, 0, kSide, kSide);
        device->SetTexture(0, kNoDeviceTexture);
        device->SetRenderState(DeviceRenderState::Ambient, 0xFF000040u);
    }

    // A white triangle over the top-left half in the plane z = 0, its normal given;
    // the pixel at (2, 2) afterwards as 0xAARRGGBB.
    uint32_t DrawLit(float nz) {
        ClearScreen(kBlack, 1.0f, 0, kClearTarget);
        const float corners[3][2] = {{0, 0}, {kSide, 0}, {0, kSide}};
        std::vector<Vertex36> vertices;
        for (const auto& c : corners) vertices.push_back({c[0], c[1], 0, 0, 0, nz, 0xFFFFFFFFu, 0, 0});
        device->DrawPrimitive(PrimitiveKind::TriangleList, kVertexFormatNormalColourTexture, vertices.data(), 3);
        uint32_t pixel = 0;
        EXPECT_TRUE(device->ReadPixels(kNoDeviceTexture, 2, 2, 1, 1, reinterpret_cast<uint8_t*>(&pixel)));
        return pixel;
    }

    IRenderDevice* device = nullptr;
};

void ExpectNear(uint32_t got, uint32_t want, const char* what) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int g = static_cast<int>((got >> shift) & 0xFF), w = static_cast<int>((want >> shift) & 0xFF);
        EXPECT_LE(std::abs(g - w), 2) << what << std::hex << ": got " << got << " want " << want;
    }
}

TEST_F(GLLightingTest, ADirectionalLightLightsWhatFacesItAndAmbientTheRest) {
    DeviceLight light;
    light.diffuse[0] = 0.5f;
    light.direction[2] = 1.0f;  // shining into the screen, towards faces whose normal is -z
    device->SetLight(0, light);
    device->EnableLight(0, true);
    EXPECT_EQ(DrawLit(-1.0f), 0xFFFFFFFFu) << "lighting off: the vertex colour";
    device->SetRenderState(DeviceRenderState::Lighting, 1);
    ExpectNear(DrawLit(-1.0f), 0xFF800040u, "facing the light");
    ExpectNear(DrawLit(1.0f), 0xFF000040u, "facing away: ambient only");
    device->EnableLight(0, false);
    ExpectNear(DrawLit(-1.0f), 0xFF000040u, "a disabled light adds nothing");
}

TEST_F(GLLightingTest, APointLightFadesWithDistanceAndEndsAtItsRange) {
    device->SetRenderState(DeviceRenderState::Lighting, 1);
    DeviceLight light;
    light.point = true;
    light.diffuse[1] = 1.0f;
    // Far in front of the triangle, at the same distance (1000.06) from its three corners.
    light.position[0] = 8.0f;
    light.position[1] = 8.0f;
    light.position[2] = -1000.0f;
    light.range = 1001.0f;
    light.attenuation[0] = 0.0f;
    light.attenuation[1] = 0.001f;
    device->SetLight(3, light);
    device->EnableLight(3, true);
    ExpectNear(DrawLit(-1.0f), 0xFF00FF40u, "attenuation 1 / (0.001 x 1000)");
    light.attenuation[1] = 0.002f;
    device->SetLight(3, light);
    ExpectNear(DrawLit(-1.0f), 0xFF008040u, "half as bright");
    light.range = 1000.0f;
    device->SetLight(3, light);
    ExpectNear(DrawLit(-1.0f), 0xFF000040u, "out of range");
}

}  // namespace
