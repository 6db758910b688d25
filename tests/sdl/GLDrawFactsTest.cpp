// The OpenGL device on llvmpipe: white vertices take the texture-only program;
// the pixels are exactly those of the modulating program (at the game's
// blendings too); the vertex colour alone drawn through the modulating
// program over a white texel gives exactly the colour alone; at positions on and
// between pixel centres, scaled and turned, also where rounding samples the
// image's gutter. Quads drawn from their four corners (culled alike too), and
// drawing without the world matrix while it is the identity, give exactly the
// pixels of the draw of every vertex through every matrix.
#include "SdlTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <vector>

#include "graphics/Transforms.h"

namespace {

constexpr int32_t kSide = 64;
constexpr int32_t kPageSide = 64;
constexpr int32_t kImageAt = 2;     // the image on the page, inside a transparent gutter
constexpr int32_t kImageSide = 16;
constexpr uint32_t kBackground = 0xFF2040A0u;

struct TexturedVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

using Picture = std::vector<uint32_t>;

class GLDrawFactsTest : public SdlWindowTest {
public:
    void SetUp() override {
        SdlWindowTest::SetUp();
        Open(kSide, kSide);
        device = Graphics_Device();
        View_SetProjection(0, 0, kSide, kSide, 0);
        SetBlend(DeviceValue::kBlendSrcAlpha, DeviceValue::kBlendInvSrcAlpha);
        device->SetRenderState(DeviceRenderState::AlphaBlendEnable, 1);
        SetFilter(DeviceValue::kFilterPoint);
        page = device->CreateTexture(kPageSide, kPageSide, false);
        ASSERT_NE(page, kNoDeviceTexture);
    }

    void TearDown() override {
        if (page != kNoDeviceTexture) device->ReleaseTexture(page);
        SdlWindowTest::TearDown();
    }

    void SetBlend(uint32_t source, uint32_t destination) {
        device->SetRenderState(DeviceRenderState::SrcBlend, source);
        device->SetRenderState(DeviceRenderState::DestBlend, destination);
    }

    void SetFilter(uint32_t filter) {
        device->SetSamplerState(0, DeviceSamplerState::MinFilter, filter);
        device->SetSamplerState(0, DeviceSamplerState::MagFilter, filter);
    }

    // The page: the image's texels from `texel(x, y)`, the gutter transparent black.
    template <typename TexelOf>
    void FillPage(TexelOf texel) {
        Picture texels(static_cast<size_t>(kPageSide) * kPageSide, 0);
        for (int32_t y = 0; y < kImageSide; ++y) {
            for (int32_t x = 0; x < kImageSide; ++x) {
                texels[static_cast<size_t>((y + kImageAt) * kPageSide + x + kImageAt)] = texel(x, y);
            }
        }
        ASSERT_TRUE(device->UpdateTexture(page, 0, 0, kPageSide, kPageSide, texels.data(), kPageSide * 4));
    }

    // The image as a quad at (x, y), scaled and turned about its top-left corner.
    static void AppendImageQuad(std::vector<TexturedVertex>* out, float x, float y, float scale, float angle,
                                uint32_t colour) {
        const float uL = static_cast<float>(kImageAt) / kPageSide;
        const float uR = static_cast<float>(kImageAt + kImageSide) / kPageSide;
        const float size = kImageSide * scale;
        const float dx[4] = {0, size, size, 0}, dy[4] = {0, 0, size, size};
        const float us[4] = {uL, uR, uR, uL}, vs[4] = {uL, uL, uR, uR};
        const float c = std::cos(angle), s = std::sin(angle);
        static constexpr int kOrder[6] = {0, 1, 2, 2, 3, 0};
        for (int i : kOrder) {
            out->push_back(TexturedVertex{x + c * dx[i] + s * dy[i], y - s * dx[i] + c * dy[i], 0, colour, us[i], vs[i]});
        }
    }

    Picture DrawAndRead(const std::vector<TexturedVertex>& quads, uint32_t facts) {
        device->SetRenderTarget(kNoDeviceTexture);
        device->SetViewport(0, 0, kSide, kSide, 0.0f, 1.0f);
        device->Clear(kClearTarget, kBackground, 1.0f, 0);
        device->SetTexture(0, page);
        device->SetDrawFacts(facts);
        device->DrawPrimitive(PrimitiveKind::TriangleList, kVertexFormatColourTexture, quads.data(),
                              static_cast<uint32_t>(quads.size()));
        Picture pixels(static_cast<size_t>(kSide) * kSide);
        EXPECT_TRUE(device->ReadPixels(kNoDeviceTexture, 0, 0, kSide, kSide, reinterpret_cast<uint8_t*>(pixels.data())));
        return pixels;
    }

    IRenderDevice* device = nullptr;
    DeviceTextureHandle page = kNoDeviceTexture;
};

// Every texel different and opaque.
uint32_t OpaqueTexel(int32_t x, int32_t y) { return 0xFF000000u | static_cast<uint32_t>(x * 15 + 3) << 16 | static_cast<uint32_t>(y * 15 + 7) << 8 | 0x55u; }

TEST_F(GLDrawFactsTest, TrueFactsGiveExactlyThePixelsOfTheDrawWithoutThem) {
    FillPage(OpaqueTexel);
    std::vector<TexturedVertex> white, tinted;
    // Positions on and between pixel centres, scales and turns.
    const float offsets[] = {0.0f, 0.25f, 0.5f, 0.75f};
    const float scales[] = {1.0f, 0.7f, 1.5f};
    const float angles[] = {0.0f, 0.3f, 1.5707964f};
    int n = 0;
    for (float offset : offsets) {
        for (float scale : scales) {
            for (float angle : angles) {
                const float x = static_cast<float>(n % 6) * 10.0f + offset, y = static_cast<float>(n / 6) * 10.0f + offset;
                AppendImageQuad(&white, x, y, scale, angle, 0xFFFFFFFFu);
                AppendImageQuad(&tinted, x, y, scale, angle, 0xFF80C0FFu);
                ++n;
            }
        }
    }
    EXPECT_EQ(DrawAndRead(white, kDrawFactWhite), DrawAndRead(white, 0));
}

// Each draw's vertices go where the last draw's were: a later draw, smaller or
// larger, must not change what an earlier one drew.
TEST_F(GLDrawFactsTest, DrawsInTurnShowWhatOneDrawOfAllTheirVerticesShows) {
    FillPage(OpaqueTexel);
    std::vector<std::vector<TexturedVertex>> draws(3);
    AppendImageQuad(&draws[0], 3.5f, 40.25f, 1.0f, 0.0f, 0xFFFFFFFFu);
    for (int n = 0; n < 40; ++n) AppendImageQuad(&draws[1], n * 1.5f, n * 0.75f, 1.25f, n * 0.1f, 0xFF8080FFu);
    for (int n = 0; n < 4; ++n) AppendImageQuad(&draws[2], 40.0f - n * 5, 20.0f + n * 6, 0.75f, -0.2f * n, 0xFFFFFFFFu);
    std::vector<TexturedVertex> all;
    for (const auto& draw : draws) all.insert(all.end(), draw.begin(), draw.end());
    const Picture together = DrawAndRead(all, 0);
    EXPECT_NE(together, DrawAndRead(draws.back(), 0)) << "the earlier draws show";
    device->Clear(kClearTarget, kBackground, 1.0f, 0);
    for (const auto& draw : draws) {
        device->DrawPrimitive(PrimitiveKind::TriangleList, kVertexFormatColourTexture, draw.data(),
                              static_cast<uint32_t>(draw.size()));
    }
    Picture inTurn(static_cast<size_t>(kSide) * kSide);
    ASSERT_TRUE(device->ReadPixels(kNoDeviceTexture, 0, 0, kSide, kSide, reinterpret_cast<uint8_t*>(inTurn.data())));
    EXPECT_EQ(inTurn, together);
}

TEST_F(GLDrawFactsTest, TheWhiteFactDrawsTheTexelsAlone) {
    FillPage(OpaqueTexel);
    std::vector<TexturedVertex> quad;
    AppendImageQuad(&quad, 8, 8, 1, 0, 0xFF0000FFu);  // blue vertices
    const size_t at = static_cast<size_t>((8 + 3) * kSide + 8 + 4);
    EXPECT_EQ(DrawAndRead(quad, kDrawFactWhite)[at], OpaqueTexel(4, 3)) << "taken at its word";
    EXPECT_NE(DrawAndRead(quad, 0)[at], OpaqueTexel(4, 3));
}

// Blendings the game draws with: none (the application surface onto the back
// buffer), normal, additive, subtractive and the brightest of both.
struct Blending {
    const char* what;
    bool on;
    uint32_t source, destination;
};
constexpr Blending kGameBlendings[] = {
    {"none", false, DeviceValue::kBlendOne, DeviceValue::kBlendZero},
    {"normal", true, DeviceValue::kBlendSrcAlpha, DeviceValue::kBlendInvSrcAlpha},
    {"additive", true, DeviceValue::kBlendSrcAlpha, DeviceValue::kBlendOne},
    {"subtractive", true, DeviceValue::kBlendZero, DeviceValue::kBlendInvSrcColour},
    {"brightest", true, DeviceValue::kBlendSrcAlpha, DeviceValue::kBlendInvSrcColour},
};

// Every texel and vertex channel value from 0 to 255 occurs, alpha included.
uint32_t TranslucentTexel(int32_t x, int32_t y) {
    const uint32_t n = static_cast<uint32_t>(y * kImageSide + x);
    return (255u - n) << 24 | n << 16 | ((n * 7u) & 0xFFu) << 8 | ((n * 13u + 5u) & 0xFFu);
}

// White quads drawn as the texels alone give exactly the pixels of the
// modulating program at every blending the game draws with, translucent
// texels and linear filtering too.
TEST_F(GLDrawFactsTest, WhiteQuadsGiveExactlyTheModulatedPixelsAtTheGamesBlendings) {
    FillPage(TranslucentTexel);
    std::vector<TexturedVertex> quads;
    AppendImageQuad(&quads, 0, 0, 4.0f, 0.0f, 0xFFFFFFFFu);
    AppendImageQuad(&quads, 40.25f, 3.5f, 1.3f, 0.4f, 0xFFFFFFFFu);
    SetFilter(DeviceValue::kFilterLinear);
    for (const Blending& blending : kGameBlendings) {
        device->SetRenderState(DeviceRenderState::AlphaBlendEnable, blending.on ? 1 : 0);
        SetBlend(blending.source, blending.destination);
        const Picture texelsAlone = DrawAndRead(quads, kDrawFactWhite | kDrawFactQuads);
        EXPECT_EQ(texelsAlone, DrawAndRead(quads, 0)) << blending.what;
        EXPECT_NE(texelsAlone, Picture(texelsAlone.size(), kBackground)) << blending.what << ": something drawn";
    }
    SetFilter(DeviceValue::kFilterPoint);
    device->SetRenderState(DeviceRenderState::AlphaBlendEnable, 1);
    SetBlend(DeviceValue::kBlendSrcAlpha, DeviceValue::kBlendInvSrcAlpha);
}

struct ColouredVertex {
    float x, y, z;
    uint32_t colour;
};

// Triangles of the vertex colour alone, every channel value at some vertex,
// with a texture bound that they must not show.
Picture DrawColoursAndRead(IRenderDevice* device, DeviceTextureHandle bound) {
    std::vector<ColouredVertex> triangles;
    for (int n = 0; n < 64; ++n) {
        const float x = static_cast<float>(n % 8) * 8.0f + 0.3f, y = static_cast<float>(n / 8) * 8.0f + 0.6f;
        const uint32_t v = static_cast<uint32_t>(n * 4);
        const uint32_t colours[3] = {(255u - v) << 24 | v << 16 | (v + 1) << 8 | (v + 2), 0xFFFFFFFFu - v * 0x01010101u,
                                     (v + 3) << 24 | 0x00FF8000u | (255u - v)};
        triangles.push_back(ColouredVertex{x, y, 0, colours[0]});
        triangles.push_back(ColouredVertex{x + 9.5f, y + 1.0f, 0, colours[1]});
        triangles.push_back(ColouredVertex{x + 2.0f, y + 8.7f, 0, colours[2]});
    }
    device->SetRenderTarget(kNoDeviceTexture);
    device->SetViewport(0, 0, kSide, kSide, 0.0f, 1.0f);
    device->Clear(kClearTarget, kBackground, 1.0f, 0);
    device->SetTexture(0, bound);
    device->DrawPrimitive(PrimitiveKind::TriangleList, kVertexFormatColour, triangles.data(),
                          static_cast<uint32_t>(triangles.size()));
    Picture pixels(static_cast<size_t>(kSide) * kSide);
    EXPECT_TRUE(device->ReadPixels(kNoDeviceTexture, 0, 0, kSide, kSide, reinterpret_cast<uint8_t*>(pixels.data())));
    return pixels;
}

// The vertex colour alone goes through the texel-times-colour program over one
// white texel: exactly the pixels of the general program's colour alone (taken
// here by an alpha test that passes everything), smooth and flat.
TEST_F(GLDrawFactsTest, ColoursOverTheWhiteTexelGiveExactlyTheColoursAlone) {
    FillPage(TranslucentTexel);
    const uint32_t filters[] = {DeviceValue::kFilterPoint, DeviceValue::kFilterLinear};
    const uint32_t shadings[] = {DeviceValue::kShadeGouraud, DeviceValue::kShadeFlat};
    for (const Blending& blending : kGameBlendings) {
        for (uint32_t filter : filters) {
            for (uint32_t shading : shadings) {
                device->SetRenderState(DeviceRenderState::AlphaBlendEnable, blending.on ? 1 : 0);
                SetBlend(blending.source, blending.destination);
                SetFilter(filter);
                device->SetRenderState(DeviceRenderState::ShadeMode, shading);
                const Picture overWhite = DrawColoursAndRead(device, page);
                EXPECT_EQ(DrawColoursAndRead(device, kNoDeviceTexture), overWhite) << blending.what;
                device->SetRenderState(DeviceRenderState::AlphaTestEnable, 1);
                device->SetRenderState(DeviceRenderState::AlphaFunc, DeviceValue::kCmpAlways);
                const Picture general = DrawColoursAndRead(device, page);
                device->SetRenderState(DeviceRenderState::AlphaTestEnable, 0);
                EXPECT_EQ(overWhite, general) << blending.what << ", filter " << filter << ", shading " << shading;
                EXPECT_NE(overWhite, Picture(overWhite.size(), kBackground)) << blending.what << ": something drawn";
            }
        }
    }
    device->SetRenderState(DeviceRenderState::ShadeMode, DeviceValue::kShadeGouraud);
    SetFilter(DeviceValue::kFilterPoint);
    device->SetRenderState(DeviceRenderState::AlphaBlendEnable, 1);
    SetBlend(DeviceValue::kBlendSrcAlpha, DeviceValue::kBlendInvSrcAlpha);
}

// Quads whose corners have colours of their own (every vertex of a corner alike).
std::vector<TexturedVertex> CornerColouredQuads(int count, float scale, float turn) {
    static constexpr int kCorner[6] = {0, 1, 2, 2, 3, 0};
    const uint32_t corners[4] = {0xFFFF0000u, 0xC000FF00u, 0x800000FFu, 0xFFFFFF00u};
    std::vector<TexturedVertex> quads;
    for (int n = 0; n < count; ++n) {
        const size_t first = quads.size();
        GLDrawFactsTest::AppendImageQuad(&quads, static_cast<float>(n % 7) * 8.25f, static_cast<float>(n / 7 % 7) * 8.5f,
                                         scale, turn * static_cast<float>(n), 0);
        for (int i = 0; i < 6; ++i) quads[first + i].colour = corners[kCorner[i]];
    }
    return quads;
}

TEST_F(GLDrawFactsTest, QuadsFromTheirCornersGiveExactlyThePixelsOfEveryVertex) {
    FillPage(OpaqueTexel);
    struct Case {
        const char* what;
        int quads;
        uint32_t shading;
    };
    // Flat shading takes each triangle's colour from one of its vertices, so it
    // shows a triangle made from the wrong corners.
    const Case cases[] = {{"one quad", 1, DeviceValue::kShadeGouraud},
                          {"a few, turned", 12, DeviceValue::kShadeGouraud},
                          {"flat shaded", 12, DeviceValue::kShadeFlat},
                          {"more than the first index buffer holds", 3000, DeviceValue::kShadeGouraud},
                          {"fewer again", 5, DeviceValue::kShadeFlat}};
    for (const Case& c : cases) {
        device->SetRenderState(DeviceRenderState::ShadeMode, c.shading);
        const std::vector<TexturedVertex> quads = CornerColouredQuads(c.quads, 0.8f, 0.37f);
        const Picture asQuads = DrawAndRead(quads, kDrawFactQuads);
        EXPECT_EQ(asQuads, DrawAndRead(quads, 0)) << c.what;
        EXPECT_NE(asQuads, Picture(asQuads.size(), kBackground)) << c.what << ": something drawn";
    }
    device->SetRenderState(DeviceRenderState::ShadeMode, DeviceValue::kShadeGouraud);
}

// The corners' index buffer winds the triangles the other way round than the
// six vertices: culling must still keep and drop the same quads, of either
// winding (every other quad mirrored).
TEST_F(GLDrawFactsTest, QuadsFromTheirCornersAreCulledAsTheirVerticesAre) {
    FillPage(OpaqueTexel);
    std::vector<TexturedVertex> quads = CornerColouredQuads(12, 0.8f, 0.37f);
    for (size_t first = 6; first < quads.size(); first += 12) {
        const float across = 2 * quads[first].x + 8;
        for (size_t i = first; i < first + 6; ++i) quads[i].x = across - quads[i].x;
    }
    const Picture unculled = DrawAndRead(quads, kDrawFactQuads);
    for (const uint32_t cull : {DeviceValue::kCullCW, DeviceValue::kCullCCW}) {
        device->SetRenderState(DeviceRenderState::CullMode, cull);
        const Picture asQuads = DrawAndRead(quads, kDrawFactQuads);
        EXPECT_EQ(asQuads, DrawAndRead(quads, 0)) << "cull " << cull;
        EXPECT_NE(asQuads, unculled) << "cull " << cull << ": some quads culled";
        EXPECT_NE(asQuads, Picture(asQuads.size(), kBackground)) << "cull " << cull << ": some quads kept";
    }
    device->SetRenderState(DeviceRenderState::CullMode, DeviceValue::kCullNone);
    EXPECT_EQ(DrawAndRead(quads, kDrawFactQuads), unculled) << "no culling after it";
}

TEST_F(GLDrawFactsTest, AQuadsFactOnVerticesThatAreNoWholeQuadsIsNotTaken) {
    FillPage(OpaqueTexel);
    std::vector<TexturedVertex> quads = CornerColouredQuads(3, 1.0f, 0.2f);
    quads.resize(quads.size() - 3);  // the last quad's second triangle left out
    EXPECT_EQ(DrawAndRead(quads, kDrawFactQuads), DrawAndRead(quads, 0));
}

// The world matrix as the identity, and the same numbers with -0 for +0 (not
// the identity bit for bit, so drawn through the world matrix).
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr float kIdentityWithNegativeZeros[16] = {1, -0.0f, 0, 0, -0.0f, 1, 0, -0.0f, 0, 0, 1, 0, -0.0f, 0, 0, 1};

TEST_F(GLDrawFactsTest, DrawingWithoutTheIdentityWorldPlacesEveryPixelAlike) {
    FillPage(OpaqueTexel);
    const std::vector<TexturedVertex> quads = CornerColouredQuads(20, 1.3f, 0.41f);
    Picture unturned = DrawAndRead(quads, 0);
    // A view turned, shifted by a fraction of a pixel and scaled: every entry
    // of its matrix counts.
    View_SetProjection(-3.3f, 1.7f, kSide * 0.9f, kSide * 1.1f, 17.0f);
    device->SetTransform(TransformSlot::World, kIdentity);
    const Picture identity = DrawAndRead(quads, 0);
    EXPECT_NE(identity, unturned) << "the view is applied";
    device->SetTransform(TransformSlot::World, kIdentityWithNegativeZeros);
    EXPECT_EQ(DrawAndRead(quads, 0), identity);
    float shifted[16];
    std::copy(std::begin(kIdentity), std::end(kIdentity), shifted);
    shifted[12] = 5.0f;  // row vectors: the translation is the last row
    device->SetTransform(TransformSlot::World, shifted);
    EXPECT_NE(DrawAndRead(quads, 0), identity) << "a world that is not the identity is applied";
    device->SetTransform(TransformSlot::World, kIdentity);
}

// The whole page opaque, gutter included (as a packed page's gutter repeats
// an opaque image's edge): every texel a filtered read reaches is opaque.
void FillWholePageOpaque(IRenderDevice* device, DeviceTextureHandle page) {
    Picture texels(static_cast<size_t>(kPageSide) * kPageSide);
    for (int32_t y = 0; y < kPageSide; ++y) {
        for (int32_t x = 0; x < kPageSide; ++x) texels[static_cast<size_t>(y * kPageSide + x)] = OpaqueTexel(x % 17, y % 17);
    }
    ASSERT_TRUE(device->UpdateTexture(page, 0, 0, kPageSide, kPageSide, texels.data(), kPageSide * 4));
}

// Opaque quads under blending by alpha drawn with blending off: exactly the
// blended pixels, filtered and not, white and tinted, on and between pixel
// centres, scaled and turned.
TEST_F(GLDrawFactsTest, TheOpaqueFactGivesExactlyTheBlendedPixels) {
    FillWholePageOpaque(device, page);
    std::vector<TexturedVertex> quads;
    const float offsets[] = {0.0f, 0.25f, 0.5f};
    const float scales[] = {1.0f, 0.7f, 1.5f};
    const float angles[] = {0.0f, 0.3f};
    const uint32_t colours[] = {0xFFFFFFFFu, 0xFF80C0FFu};
    int n = 0;
    for (float offset : offsets) {
        for (float scale : scales) {
            for (float angle : angles) {
                const float x = static_cast<float>(n % 6) * 10.0f + offset, y = static_cast<float>(n / 6) * 10.0f + offset;
                AppendImageQuad(&quads, x, y, scale, angle, colours[n % 2]);
                ++n;
            }
        }
    }
    const uint32_t filters[] = {DeviceValue::kFilterPoint, DeviceValue::kFilterLinear};
    for (const uint32_t filter : filters) {
        SetFilter(filter);
        const Picture blended = DrawAndRead(quads, kDrawFactQuads);
        EXPECT_EQ(DrawAndRead(quads, kDrawFactQuads | kDrawFactOpaque), blended) << "filter " << filter;
        EXPECT_NE(blended, Picture(blended.size(), kBackground));
    }
    SetFilter(DeviceValue::kFilterPoint);
}

// The fact is taken: translucent texels said to be opaque replace the target
// (which shows the device draws them unblended), and only under blending by
// alpha; the next draw without the fact blends again.
TEST_F(GLDrawFactsTest, TheOpaqueFactDrawsUnblendedOnlyUnderBlendingByAlpha) {
    FillPage(TranslucentTexel);
    std::vector<TexturedVertex> quad;
    AppendImageQuad(&quad, 8, 8, 1, 0, 0xFFFFFFFFu);
    const size_t at = static_cast<size_t>((8 + 3) * kSide + 8 + 4);
    const Picture blended = DrawAndRead(quad, 0);
    ASSERT_NE(blended[at], TranslucentTexel(4, 3));
    EXPECT_EQ(DrawAndRead(quad, kDrawFactOpaque)[at], TranslucentTexel(4, 3));
    EXPECT_EQ(DrawAndRead(quad, 0), blended) << "blending is back for the next draw";
    for (const Blending& blending : kGameBlendings) {
        if (blending.source == DeviceValue::kBlendSrcAlpha && blending.destination == DeviceValue::kBlendInvSrcAlpha) {
            continue;
        }
        device->SetRenderState(DeviceRenderState::AlphaBlendEnable, blending.on ? 1 : 0);
        SetBlend(blending.source, blending.destination);
        EXPECT_EQ(DrawAndRead(quad, kDrawFactOpaque), DrawAndRead(quad, 0)) << blending.what;
    }
    device->SetRenderState(DeviceRenderState::AlphaBlendEnable, 1);
    SetBlend(DeviceValue::kBlendBothSrcAlpha, DeviceValue::kBlendZero);
    EXPECT_EQ(DrawAndRead(quad, kDrawFactOpaque)[at], TranslucentTexel(4, 3)) << "both factors by source alpha";
    SetBlend(DeviceValue::kBlendSrcAlpha, DeviceValue::kBlendInvSrcAlpha);
}

}  // namespace
