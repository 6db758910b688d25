// Golden images of the drawing layers on llvmpipe: shapes, sprites and room
// pixels land on exactly the pixels they name.
#include "SdlTestSupport.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "core/MemoryManager.h"
#include "graphics/DrawState.h"
#include "graphics/ParticleSystems.h"
#include "graphics/PixelReadback.h"
#include "graphics/Primitives.h"
#include "graphics/RenderStateCache.h"
#include "graphics/Shaders.h"
#include "graphics/Surfaces.h"
#include "graphics/TextureRegionDraw.h"
#include "graphics/Textures.h"
#include "graphics/Transforms.h"

namespace {

constexpr int32_t kSide = 32;
constexpr uint32_t kBlack = 0xFF000000u;

class DrawingGoldenImageTest : public SdlWindowTest {
protected:
    void SetUp() override {
        SdlWindowTest::SetUp();
        Open(kSide, kSide);
        ASSERT_TRUE(Start_Frame());
        Draw_Init();
        DrawState_Reset();
        Graphics_SetViewport(0, 0, kSide, kSide);
        View_SetProjection(0, 0, kSide, kSide, 0);
        ClearScreen(kBlack, 1.0f, 0, kClearTarget | kClearDepth | kClearStencil);
    }

    // Pixel (x, y) as 0xAARRGGBB.
    std::vector<uint32_t> Picture() {
        GraphicsFlush();
        int32_t width = kSide, height = kSide;
        return Words(Screen_ReadPixels(kSide, kSide, 0, 0, &width, &height), "the screen");
    }

    // A surface's pixels as 0xAARRGGBB.
    std::vector<uint32_t> SurfacePicture(int32_t surface) {
        GraphicsFlush();
        return Words(SurfaceMap_ReadPixels(surface, kSide, kSide), "surface " + std::to_string(surface));
    }

    // A block of read-back bytes (freed here) as 0xAARRGGBB words.
    static std::vector<uint32_t> Words(uint8_t* block, const std::string& what) {
        std::vector<uint32_t> out(kSide * kSide, 0);
        if (block == nullptr) {
            ADD_FAILURE() << what << " was not read back";
            return out;
        }
        for (size_t i = 0; i < out.size(); ++i) {
            const uint8_t* p = block + i * 4;
            out[i] = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
        }
        MemoryManager_FreeBlock(block);
        return out;
    }

    // Every pixel is `inside` within the inclusive box and black elsewhere.
    void ExpectBox(const std::vector<uint32_t>& picture, int32_t left, int32_t top, int32_t right, int32_t bottom,
                   uint32_t inside) {
        int32_t wrong = 0;
        for (int32_t y = 0; y < kSide; ++y) {
            for (int32_t x = 0; x < kSide; ++x) {
                const bool in = x >= left && x <= right && y >= top && y <= bottom;
                const uint32_t actual = picture[y * kSide + x] | 0xFF000000u;
                if (actual != (in ? inside : kBlack) && wrong++ < 8) {
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << actual;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
};

TEST_F(DrawingGoldenImageTest, AFilledRectangleTenToTwentyCoversPixelsTenToTwenty) {
    Draw_SetColour(0xFFFFFF);
    Draw_Rectangle(10, 10, 20, 20, false);
    ExpectBox(Picture(), 10, 10, 20, 20, 0xFFFFFFFFu);
}

TEST_F(DrawingGoldenImageTest, ATexturePageEntryLandsOnItsPixels) {
    Graphics_SetInterpolation(false);
    std::vector<uint8_t> pixels(8 * 8 * 4, 0);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i + 1] = 0xFF;  // green
        pixels[i + 3] = 0xFF;
    }
    const int32_t page = Texture_CreateFromPixels(6, 6, pixels.data());
    CTextureRegion entry{0, 0, 6, 6, 0, 0, 6, 6, 6, 6, static_cast<int16_t>(page)};
    ASSERT_TRUE(TextureRegion_Draw(&entry, 4, 7));
    ExpectBox(Picture(), 4, 7, 9, 12, 0xFF00FF00u);
    Texture_FreeAll();
}

// A normal red square particle overlapped by an additive green one: red alone,
// yellow where they overlap, green alone, black around.
TEST_F(DrawingGoldenImageTest, ShapeParticlesBlendNormallyAndAdditively) {
    ParticleModule_Init();
    Particle_CreateShapeTextures();
    const int32_t system = ParticleSystem_Create();
    const int32_t red = ParticleType_Create(), green = ParticleType_Create();
    for (int32_t type : {red, green}) {
        ParticleType_SetShape(type, 2);
        ParticleType_SetSize(type, 0.25f, 0.25f, 0, 0);  // a 16 x 16 quad
    }
    ParticleType_SetColour1(red, 0x0000FF);
    ParticleType_SetColour1(green, 0x00FF00);
    ParticleType_SetBlend(green, true);
    ParticleSystem_CreateParticles(system, 10, 16, red, 1);
    ParticleSystem_CreateParticles(system, 20, 16, green, 1);
    ParticleSystem_Draw(system);
    const std::vector<uint32_t> picture = Picture();
    struct Probe { int32_t x, y; uint32_t colour; };
    const Probe probes[] = {{5, 16, 0xFFFF0000u}, {15, 16, 0xFFFFFF00u}, {25, 16, 0xFF00FF00u},
                            {16, 2, kBlack}, {16, 29, kBlack}, {30, 16, kBlack}};
    for (const Probe& probe : probes) {
        EXPECT_EQ(picture[probe.y * kSide + probe.x] | 0xFF000000u, probe.colour) << probe.x << "," << probe.y;
    }
    ParticleModule_Shutdown();
    Texture_FreeAll();
}

// A surface drawn onto itself, overlapping, reads what it held before the
// draw: its white corner square shows again 4 pixels lower right over the
// blue, and the copy's white does not run on into the pixels drawn after it.
TEST_F(DrawingGoldenImageTest, ASurfaceDrawnOntoItselfShowsItsFormerPicture) {
    Graphics_SetInterpolation(false);
    const int32_t surface = Surface_Create(kSide, kSide, -1);
    ASSERT_TRUE(Surface_SetTarget(0, surface));
    ClearScreen(0xFF0000FFu, 1.0f, 0, kClearTarget);
    Draw_SetColour(0xFFFFFF);
    Draw_Rectangle(0, 0, 7, 7, false);
    Surface_Draw(surface, 4, 4);
    ASSERT_TRUE(Surface_ResetTarget());
    Surface_Draw(surface, 0, 0);
    const std::vector<uint32_t> picture = Picture();
    int32_t wrong = 0;
    for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide; ++x) {
            const bool white = (x <= 7 && y <= 7) || (x >= 4 && x <= 11 && y >= 4 && y <= 11);
            const uint32_t expected = white ? 0xFFFFFFFFu : 0xFF0000FFu;
            const uint32_t actual = picture[y * kSide + x] | 0xFF000000u;
            if (actual != expected && wrong++ < 8) ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << actual;
        }
    }
    EXPECT_EQ(wrong, 0);
    Surface_FreeAll();
    Texture_FreeAll();
}

// A program with two outputs draws into the surfaces of slots 0 and 1 at
// once, each output into its own; a reset of the target unbinds slot 1 again,
// so what is drawn after it reaches neither surface.
TEST_F(DrawingGoldenImageTest, AProgramWithTwoOutputsDrawsIntoTheTargetsOfSlotsZeroAndOne) {
    Shader_Reset();
    ShaderDefinition definition;
    definition.name = "two_outputs";
    definition.sources[kShaderTextGlslVertex] =
        "void main() { gl_Position = fw_Matrices[FW_MATRIX_WORLD_VIEW_PROJECTION] * vec4(in_Position, 1.0); }\n";
    definition.sources[kShaderTextGlslFragment] =
        "layout(location = 0) out vec4 first;\nlayout(location = 1) out vec4 second;\n"
        "void main() { first = vec4(1.0, 0.0, 0.0, 1.0); second = vec4(0.0, 0.0, 1.0, 1.0); }\n";
    CShader* shader = Shader_Create(definition);
    ASSERT_TRUE(Shader_Compile(shader)) << shader->errorText;
    const int32_t first = Surface_Create(kSide, kSide, -1);
    const int32_t second = Surface_Create(kSide, kSide, -1);
    ASSERT_TRUE(Surface_SetTarget(0, first));
    ASSERT_TRUE(Surface_SetTarget(1, second));
    ClearScreen(kBlack, 1.0f, 0, kClearTarget);  // both targets
    Shader_Request(shader);
    Shader_Apply();
    Draw_Rectangle(4, 6, 11, 13, false);
    Shader_Request(nullptr);
    Shader_Apply();
    ASSERT_TRUE(Surface_ResetTarget());
    Draw_SetColour(0xFFFFFF);
    Draw_Rectangle(20, 20, 25, 25, false);
    ExpectBox(SurfacePicture(first), 4, 6, 11, 13, 0xFFFF0000u);
    ExpectBox(SurfacePicture(second), 4, 6, 11, 13, 0xFF0000FFu);
    ExpectBox(Picture(), 20, 20, 25, 25, 0xFFFFFFFFu);
    Shader_Reset();
    Surface_FreeAll();
    Texture_FreeAll();
}

// The slots beside slot 0 take render targets only, and only as many as the
// device draws into at once; a refused slot answers false.
TEST_F(DrawingGoldenImageTest, ASlotRefusesWhatCannotBeDrawnInto) {
    IRenderDevice* device = Graphics_Device();
    const DeviceTextureHandle plain = device->CreateTexture(kSide, kSide, false);
    const DeviceTextureHandle target = device->CreateTexture(kSide, kSide, true);
    EXPECT_FALSE(device->SetRenderTargetSlot(1, plain)) << "not a render target";
    EXPECT_FALSE(device->SetRenderTargetSlot(4, target)) << "no slot 4";
    EXPECT_FALSE(device->SetRenderTargetSlot(0, target)) << "slot 0 is the render target itself";
    EXPECT_TRUE(device->SetRenderTargetSlot(3, target));
    EXPECT_TRUE(device->SetRenderTargetSlot(3, kNoDeviceTexture));
    const int32_t surface = Surface_Create(kSide, kSide, -1);
    EXPECT_FALSE(Surface_SetTarget(4, surface));
    device->ReleaseTexture(plain);
    device->ReleaseTexture(target);
    Surface_FreeAll();
    Texture_FreeAll();
}

// Large shape particles are filled as the polygon around their visible texels
// when transparent texels would draw nothing; a stencil test that keeps
// everything turns that off, and the two pictures must be the same.
TEST_F(DrawingGoldenImageTest, TrimmedShapeParticlesDrawTheSamePixelsAsTheirQuads) {
    ParticleModule_Init();
    Particle_CreateShapeTextures();
    for (const bool additive : {true, false}) {
        for (const int32_t shape : {1, 6, 8, 11, 12}) {
            SCOPED_TRACE(testing::Message() << "shape " << shape << (additive ? " additive" : " normal"));
            const int32_t system = ParticleSystem_Create();
            const int32_t type = ParticleType_Create();
            ParticleType_SetShape(type, shape);
            ParticleType_SetSize(type, 2.5f, 2.5f, 0, 0);  // 160 pixels across, past the trimming threshold
            ParticleType_SetOrientation(type, 30, 30, 0, 0, false);
            ParticleType_SetColour1(type, 0x40C0FF);
            ParticleType_SetAlpha1(type, 0.8f);
            ParticleType_SetBlend(type, additive);
            ParticleSystem_CreateParticles(system, -40, -50, type, 1);  // its rim crosses the window
            std::vector<uint32_t> pictures[2];
            for (int32_t pass = 0; pass < 2; ++pass) {
                ClearScreen(0xFF204060u, 1.0f, 0, kClearTarget | kClearDepth | kClearStencil);
                RenderStateCache_SetState(kStateStencilEnable, pass == 1 ? 1u : 0u);
                ParticleSystem_Draw(system);
                pictures[pass] = Picture();
            }
            RenderStateCache_SetState(kStateStencilEnable, 0);
            EXPECT_EQ(pictures[0], pictures[1]);
            EXPECT_NE(pictures[0][0], pictures[0][kSide * kSide - 1]) << "the particle drew inside the window";
            ParticleSystem_Destroy(system);
            ParticleType_Destroy(type);
        }
    }
    ParticleModule_Shutdown();
    Texture_FreeAll();
}

}  // namespace
