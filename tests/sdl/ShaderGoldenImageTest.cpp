// Golden images of the game's five shaders on llvmpipe: each draws a test
// picture through the OpenGL device, and what it read back is compared with a
// reference computed here from the shader's formula. Also the pause picture:
// two blur passes into surfaces, then grayscale with noise, at 1080 x 720.
// With TRV2_SHADER_PICTURES set to a folder, the pictures are written there.
#include "SdlTestSupport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "code/ErrorState.h"
#include "core/MemoryManager.h"
#include "graphics/PixelReadback.h"
#include "graphics/PngEncode.h"
#include "graphics/RenderStateCache.h"
#include "graphics/Shaders.h"
#include "graphics/Transforms.h"

namespace {

using Colour = std::array<float, 4>;  // red, green, blue, alpha, 0..1

// A picture of floats, rows top first.
struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<Colour> pixels;
    // The index is y * width + x, widened to size_t before the multiplication. There is no range
    // check, so callers keep x and y inside the picture.
    Colour& At(int32_t x, int32_t y) { return pixels[static_cast<size_t>(y) * width + x]; }
    const Colour& At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Every channel starts at 0, alpha included, so a reference picture has to set all four.
Picture MakePicture(int32_t width, int32_t height) { return Picture{width, height, std::vector<Colour>(static_cast<size_t>(width) * height)}; }

// Clamps before scaling, so a value above 1 becomes 255 instead of wrapping around. Halves round
// up: 0.5 gives 127.5 and so 128.
uint8_t Byte(float value) { return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); }

// What an 8-bit texture gives back.
Picture Quantised(const Picture& picture) {
    // Works on a copy. A channel of 0.5 comes back as 128 / 255, about 0.502, the same small loss
    // that a real texture causes.
    Picture out = picture;
    for (Colour& c : out.pixels) {
        for (float& channel : c) channel = Byte(channel) / 255.0f;
    }
    return out;
}

// Texture sampling with clamped edges: nearest or bilinear.
Colour Sample(const Picture& picture, float u, float v, bool linear) {
    // Out-of-range texels take the nearest edge texel, which matches DrawWhole turning texture
    // repeat off.
    const auto clampX = [&](int32_t x) { return std::clamp(x, 0, picture.width - 1); };
    const auto clampY = [&](int32_t y) { return std::clamp(y, 0, picture.height - 1); };
    if (!linear) {
        return picture.At(clampX(static_cast<int32_t>(std::floor(u * picture.width))),
                          clampY(static_cast<int32_t>(std::floor(v * picture.height))));
    }
    // Texel centres lie at half units, hence the shift by 0.5. At u = 0 this gives s = -0.5, x0 =
    // -1 and fx = 0.5, and both columns clamp to column 0. Using floor matters here: a plain cast
    // would round towards zero, giving x0 = 0 and a negative weight.
    const float s = u * picture.width - 0.5f;
    const float t = v * picture.height - 0.5f;
    const auto x0 = static_cast<int32_t>(std::floor(s));
    const auto y0 = static_cast<int32_t>(std::floor(t));
    const float fx = s - x0;
    const float fy = t - y0;
    Colour out{};
    for (int c = 0; c < 4; ++c) {
        // Both neighbours are clamped on their own, since at the right edge x0 is still inside
        // while x0 + 1 is not.
        const float top = picture.At(clampX(x0), clampY(y0))[c] * (1 - fx) + picture.At(clampX(x0 + 1), clampY(y0))[c] * fx;
        const float bottom =
            picture.At(clampX(x0), clampY(y0 + 1))[c] * (1 - fx) + picture.At(clampX(x0 + 1), clampY(y0 + 1))[c] * fx;
        out[c] = top * (1 - fy) + bottom * fy;
    }
    return out;
}

// The picture every shader reads: smooth ramps, so that a texel more or less
// at a sampling boundary changes little.
Picture TestPicture(int32_t width, int32_t height) {
    Picture picture = MakePicture(width, height);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // At 48 pixels, red and green rise by 1/48 per texel, about 5 of 255 levels, and blue
            // stays between 0.1 and 0.9, so nothing clips.
            picture.At(x, y) = {static_cast<float>(x) / width, static_cast<float>(y) / height,
                                0.5f + 0.4f * std::sin(static_cast<float>(x + y) / 9.0f), 1.0f};
        }
    }
    // Upload stores 8 bits per channel, so the reference has to sample the same rounded values.
    return Quantised(picture);
}

// A scene of the game's size: a sky ramp, a ground band and hard-edged blocks.
Picture ScenePicture(int32_t width, int32_t height) {
    Picture picture = MakePicture(width, height);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // Later conditions overwrite earlier ones. At 1080 x 720 the ground begins at row 541,
            // the red blocks fill rows 241 to 359 in every third 90-pixel column, and the white
            // 8-pixel squares fill rows 361 to 539 of the left third.
            Colour c{0.2f, 0.3f + 0.5f * y / height, 0.9f - 0.4f * y / height, 1.0f};
            if (y > height * 3 / 4) c = {0.35f, 0.25f, 0.1f, 1.0f};
            if ((x / 90) % 3 == 1 && y > height / 3 && y < height / 2) c = {0.9f, 0.1f, 0.1f, 1.0f};
            if (((x / 8) + (y / 8)) % 2 == 0 && y > height / 2 && y < height * 3 / 4 && x < width / 3)
                c = {1.0f, 1.0f, 1.0f, 1.0f};
            picture.At(x, y) = c;
        }
    }
    return Quantised(picture);
}

// The shaders' formulas, per output pixel (x, y) with texture coordinates at the pixel centre.
Colour Blur(const Picture& source, float u, float v, float sigma, float step, bool horizontal, bool linear) {
    // Sums nine samples on one axis and divides by the total weight, so an even area keeps its
    // value. The step is in texture coordinates, not pixels, and alpha is blurred like the
    // colours.
    Colour sum{};
    float total = 0;
    for (int i = -4; i <= 4; ++i) {
        // The centre weighs 1. With the tests' sigma of 2.001 the outermost tap, i = 4, weighs
        // exp(-16 / 8.008), about 0.136.
        const float weight = std::exp(-static_cast<float>(i * i) / (2.0f * sigma * sigma));
        const float du = horizontal ? i * step : 0.0f;
        const float dv = horizontal ? 0.0f : i * step;
        const Colour texel = Sample(source, u + du, v + dv, linear);
        for (int c = 0; c < 4; ++c) sum[c] += texel[c] * weight;
        total += weight;
    }
    for (float& channel : sum) channel /= total;
    return sum;
}

// Hashes the pixel position and the seed to a value from 0 to 1. Unsigned arithmetic is needed
// because the products overflow, and unsigned overflow wraps in a defined way. The seed must not
// be negative, as converting a negative float to unsigned is undefined; it counts in thousandths,
// so 2.5 becomes 2500.
float Noise(int32_t x, int32_t y, float seed) {
    uint32_t h = static_cast<uint32_t>(x) * 1973u + static_cast<uint32_t>(y) * 9277u +
                 static_cast<uint32_t>(seed * 1000.0f) * 26699u;
    // The shifts fold high bits into the low ones, which matters because only the low 16 bits make
    // the result.
    h = (h ^ (h >> 15)) * 0x2c1b3c6du;
    h = (h ^ (h >> 12)) * 0x297a2d39u;
    h ^= h >> 15;
    return static_cast<float>(h & 0xFFFFu) / 65535.0f;
}

// The three weights add up to 1, so white stays white before the noise. The noise shifts the grey
// by at most 0.06 either way, about 15 of 255 levels, and alpha passes through unchanged.
Colour Grayscale(const Colour& texel, int32_t x, int32_t y, float seed) {
    const float luminance = texel[0] * 0.299f + texel[1] * 0.587f + texel[2] * 0.114f;
    const float grey = std::clamp(luminance + (Noise(x, y, seed) - 0.5f) * 0.12f, 0.0f, 1.0f);
    return {grey, grey, grey, texel[3]};
}

// Handed to the device as raw memory, so the order and sizes of the fields must fit
// kVertexFormatColourTexture: 12 bytes of position, 4 of colour and 8 of texture coordinates, 24
// in all without padding.
struct Vertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// A file that cannot be opened gives an empty string, with no error raised here.
std::string ReadFile(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The folder of the game's shader texts, found from this file's place.
std::string ShaderFolder() {
    // Cuts the path at the last /tests/, so /src/tests/sdl/A.cpp leads to /src/content/shaders/.
    // This relies on the build passing a source path that contains that folder.
    std::string here = __FILE__;
    return here.substr(0, here.rfind("/tests/")) + "/content/shaders/";
}

class ShaderGoldenImageTest : public SdlWindowTest {
protected:
    // The shaders are reset first, while the device still exists, because the base TearDown shuts
    // the graphics down.
    void TearDown() override {
        Shader_Reset();
        Code_Error_ResetState();
        SdlWindowTest::TearDown();
    }

    // Opens a window and compiles all five shaders on its new device. A test may call this again
    // after closing the window, so the device pointer is fetched anew each time. A failed
    // assertion in here ends only this helper, not the calling test.
    void OpenAt(int32_t width, int32_t height) {
        Open(width, height);
        device = Graphics_Device();
        Shader_Reset();
        const std::string folder = ShaderFolder();
        for (const char* name : {"scanlines", "shd_hoz_blur", "shd_vert_blur", "shd_wave", "shd_grayscale"}) {
            texts.push_back(std::make_unique<std::string>(ReadFile(folder + name + ".vert")));
            texts.push_back(std::make_unique<std::string>(ReadFile(folder + name + ".frag")));
            ShaderDefinition definition;
            definition.name = name;
            // The fragment text was pushed last, so the vertex text is the one before it.
            definition.sources[kShaderTextGlslVertex] = texts[texts.size() - 2]->c_str();
            definition.sources[kShaderTextGlslFragment] = texts.back()->c_str();
            CShader* shader = Shader_Create(definition);
            ASSERT_TRUE(Shader_Compile(shader)) << name << ": " << shader->errorText;
        }
    }

    // Creates a texture of the picture's size and fills it. The caller owns the handle and
    // releases it through the device.
    DeviceTextureHandle Upload(const Picture& picture, bool renderTarget = false) {
        const DeviceTextureHandle texture = device->CreateTexture(picture.width, picture.height, renderTarget);
        EXPECT_NE(texture, kNoDeviceTexture);
        std::vector<uint8_t> bytes;
        for (const Colour& c : picture.pixels) {
            // The device takes bytes as blue, green, red, alpha, so red and blue swap places here;
            // ReadBack swaps them again.
            bytes.insert(bytes.end(), {Byte(c[2]), Byte(c[1]), Byte(c[0]), Byte(c[3])});
        }
        EXPECT_TRUE(device->UpdateTexture(texture, 0, 0, picture.width, picture.height, bytes.data(), picture.width * 4));
        return texture;
    }

    // Finds the shader by name, makes it current, then sets one float per listed uniform.
    void Use(const char* name, std::initializer_list<std::pair<const char*, float>> uniforms) {
        CShader* shader = nullptr;
        for (int32_t i = 0; i < Shader_Count(); ++i) {
            if (std::string(Shader_Get(i)->name) == name) shader = Shader_Get(i);
        }
        ASSERT_NE(shader, nullptr) << name;
        Shader_Request(shader);
        // Must come before the uniforms are set: Shader_SetUniformF takes an index but no shader,
        // so it works on the current one.
        Shader_Apply();
        for (const auto& [uniform, value] : uniforms) {
            const int32_t index = Shader_FindUniform(shader, uniform);
            // A negative index means the shader has no such uniform, for instance because the name
            // is misspelt.
            ASSERT_GE(index, 0) << name << " " << uniform;
            const float values[4] = {value, 0, 0, 0};
            ASSERT_TRUE(Shader_SetUniformF(index, 1, values));
        }
    }

    // Draws the texture over the whole target, the pixel centres at uvs (x + 0.5) / width.
    void DrawWhole(DeviceTextureHandle texture, int32_t width, int32_t height, bool linear, bool blend) {
        Graphics_SetInterpolation(linear);
        Graphics_SetTextureRepeat(false);
        RenderStateCache_SetState(kStateAlphaBlendEnable, blend ? 1 : 0);
        // The draw below goes straight to the device, so the states set above have to be flushed
        // to it first.
        GraphicsFlush();
        const auto w = static_cast<float>(width);
        const auto h = static_cast<float>(height);
        const uint32_t white = 0xFFFFFFFFu;
        // Two triangles that share the diagonal from top right to bottom left. The vertices are
        // opaque white, so a shader that multiplies by the vertex colour leaves the texel as it
        // is.
        const Vertex v[6] = {{0, 0, 0, white, 0, 0}, {w, 0, 0, white, 1, 0}, {0, h, 0, white, 0, 1},
                             {w, 0, 0, white, 1, 0}, {w, h, 0, white, 1, 1}, {0, h, 0, white, 0, 1}};
        device->SetTexture(static_cast<uint32_t>(Shader_BaseTextureStage()), texture);
        device->DrawPrimitive(PrimitiveKind::TriangleList, kVertexFormatColourTexture, v, 6);
    }

    // Copies the current target into a picture of floats. The block returned by the read belongs
    // to the caller and is given back to the memory manager once it is converted.
    Picture ReadBack(int32_t width, int32_t height) {
        int32_t w = width;
        int32_t h = height;
        uint8_t* block = Screen_ReadPixels(width, height, 0, 0, &w, &h);
        Picture picture = MakePicture(width, height);
        if (block == nullptr) {
            // An ASSERT cannot be used in a function that returns a value, so the failure is
            // recorded and the caller goes on with an all-zero picture.
            ADD_FAILURE() << "nothing was read back";
            return picture;
        }
        for (size_t i = 0; i < picture.pixels.size(); ++i) {
            const uint8_t* p = block + i * 4;
            picture.pixels[i] = {p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f, p[3] / 255.0f};
        }
        MemoryManager_FreeBlock(block);
        return picture;
    }

    // Every pixel within `tolerance` (of 255) of the reference, per channel; a
    // few pixels may differ by more where a sampling boundary falls.
    static void ExpectNear(const Picture& actual, const Picture& expected, int tolerance, const char* what,
                           double allowedOutliers = 0.0) {
        // Both pictures must have the same size, as one index walks through both. The comparison
        // is made in bytes, the precision of the target.
        size_t outliers = 0;
        int worst = 0;
        for (size_t i = 0; i < actual.pixels.size(); ++i) {
            for (int c = 0; c < 4; ++c) {
                const int difference = std::abs(Byte(actual.pixels[i][c]) - Byte(expected.pixels[i][c]));
                worst = std::max(worst, difference);
                if (difference > tolerance) {
                    ++outliers;
                    // A pixel counts once however many of its channels are off, so its remaining
                    // channels do not enter the worst difference either.
                    break;
                }
            }
        }
        // With the default of 0 no pixel may be off. The pause picture allows 0.001 of 777,600
        // pixels, so up to 777.
        EXPECT_LE(static_cast<double>(outliers), allowedOutliers * static_cast<double>(actual.pixels.size()))
            << what << ": " << outliers << " pixels off, worst by " << worst;
        // Reached after a failed comparison too, since EXPECT does not stop, so the faulty picture
        // can be looked at.
        Save(actual, what);
    }

    // Does nothing unless the environment variable is set. The PNG takes red first, unlike the
    // device's byte order in Upload.
    static void Save(const Picture& picture, const std::string& name) {
        const char* folder = std::getenv("TRV2_SHADER_PICTURES");
        if (folder == nullptr) return;
        std::vector<uint8_t> bytes;
        for (const Colour& c : picture.pixels) bytes.insert(bytes.end(), {Byte(c[0]), Byte(c[1]), Byte(c[2]), Byte(c[3])});
        Png_WriteFile((std::string(folder) + "/" + name + ".png").c_str(), bytes.data(), picture.width, picture.height);
    }

    // Borrowed from the graphics layer and valid only until Graphics_Shutdown.
    IRenderDevice* device = nullptr;
    // The shader definitions hold plain pointers into these strings. Each string has its own
    // allocation, so the pointers stay good when the vector grows; strings stored directly could
    // move their characters.
    std::vector<std::unique_ptr<std::string>> texts;
};

constexpr int32_t kSide = 48;

TEST_F(ShaderGoldenImageTest, ScanlinesDarkenEveryOtherRowUnderARollingBand) {
    OpenAt(kSide, kSide);
    const Picture source = TestPicture(kSide, kSide);
    const DeviceTextureHandle texture = Upload(source);
    const float time = 0.4f;
    // Gives 14, which the flicker term below uses as its angle.
    const float time2 = time * 35.0f;
    Use("scanlines", {{"time", time}, {"time2", time2}});
    DrawWhole(texture, kSide, kSide, false, false);
    Picture expected = MakePicture(kSide, kSide);
    for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide; ++x) {
            const float v = (y + 0.5f) / kSide;
            const Colour texel = Sample(source, (x + 0.5f) / kSide, v, false);
            // Rows count from the top, so the second row is the first dark one.
            const float line = y % 2 == 1 ? 0.8f : 1.0f;
            // Subtracting the floor keeps the fractional part, also for negative values, so the
            // distance runs from -0.5 to 0.5. With time at 0.4 it is zero at v = 0.6, near row 28,
            // where the band is brightest at 1.08.
            const float distance = (v - time * 0.25f) - std::floor(v - time * 0.25f) - 0.5f;
            const float band = 1.0f + 0.08f * std::exp(-distance * distance * 200.0f);
            const float flicker = 1.0f + 0.02f * std::sin(time2);
            // The product may go above 1; Byte clamps it during the comparison, as an 8-bit target
            // does.
            for (int c = 0; c < 3; ++c) expected.At(x, y)[c] = texel[c] * line * band * flicker;
            expected.At(x, y)[3] = texel[3];
        }
    }
    ExpectNear(ReadBack(kSide, kSide), expected, 2, "scanlines");
    // Takes the shader out of use before the texture is released.
    Shader_Request(nullptr);
    Shader_Apply();
    device->ReleaseTexture(texture);
}

TEST_F(ShaderGoldenImageTest, BlursWeighNineTapsAlongTheirAxis) {
    // Each direction gets a window and device of its own, so the loop closes everything itself
    // before the next OpenAt. TearDown then runs once more on the closed state.
    for (const bool horizontal : {true, false}) {
        OpenAt(kSide, kSide);
        const Picture source = TestPicture(kSide, kSide);
        const DeviceTextureHandle texture = Upload(source);
        // One texel per tap, so each tap lands on a texel centre and nearest sampling has no
        // boundary to decide.
        const float step = 1.0f / kSide;
        Use(horizontal ? "shd_hoz_blur" : "shd_vert_blur", {{"sigma", 2.001f}, {"blurSize", step}});
        DrawWhole(texture, kSide, kSide, false, false);
        Picture expected = MakePicture(kSide, kSide);
        for (int32_t y = 0; y < kSide; ++y) {
            for (int32_t x = 0; x < kSide; ++x)
                expected.At(x, y) = Blur(source, (x + 0.5f) / kSide, (y + 0.5f) / kSide, 2.001f, step, horizontal, false);
        }
        ExpectNear(ReadBack(kSide, kSide), expected, 2, horizontal ? "shd_hoz_blur" : "shd_vert_blur");
        device->ReleaseTexture(texture);
        // Same order as in TearDown: shaders first, then the device, then the window.
        Shader_Reset();
        Graphics_Shutdown();
        Window_Destroy();
    }
}

TEST_F(ShaderGoldenImageTest, WaveDisplacesTheCopyDropsRedAndSetsAlpha) {
    OpenAt(kSide, kSide);
    const Picture source = TestPicture(kSide, kSide);
    const DeviceTextureHandle texture = Upload(source);
    // The game's values, a later frame.
    const float time = 7.25f, amount = 40.0f, distortion = 100.0f, speed = 1.0f, alpha = 0.8f;
    Use("shd_wave",
        {{"time", time}, {"wave_amount", amount}, {"wave_distortion", distortion}, {"wave_speed", speed}, {"alpha", alpha}});
    DrawWhole(texture, kSide, kSide, false, false);
    Picture expected = MakePicture(kSide, kSide);
    for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide; ++x) {
            const float u0 = (x + 0.5f) / kSide;
            const float v0 = (y + 0.5f) / kSide;
            const float u = u0 + std::cos(v0 * amount + time * speed) / distortion;
            // Uses the already displaced u, not u0, so these two lines cannot change places.
            const float v = v0 + std::sin(u * amount + time * speed) / distortion;
            const Colour texel = Sample(source, u, v, false);
            // Red is a constant that rounds to 0 in 8 bits, and alpha is the uniform, 0.8 or 204.
            // Blending is off in this draw, so that alpha reaches the target as written.
            expected.At(x, y) = {0.001f, texel[1], texel[2], alpha};
        }
    }
    // A displaced coordinate on a texel boundary may pick the neighbour (a step of the ramp).
    ExpectNear(ReadBack(kSide, kSide), expected, 8, "shd_wave");
    device->ReleaseTexture(texture);
}

TEST_F(ShaderGoldenImageTest, GrayscaleIsLuminanceWithSeededNoise) {
    OpenAt(kSide, kSide);
    const Picture source = TestPicture(kSide, kSide);
    const DeviceTextureHandle texture = Upload(source);
    const float seed = 2.5f;
    Use("shd_grayscale", {{"randoxxx", seed}});
    DrawWhole(texture, kSide, kSide, false, false);
    Picture expected = MakePicture(kSide, kSide);
    for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide; ++x)
            expected.At(x, y) = Grayscale(Sample(source, (x + 0.5f) / kSide, (y + 0.5f) / kSide, false), x, y, seed);
    }
    const Picture actual = ReadBack(kSide, kSide);
    ExpectNear(actual, expected, 2, "shd_grayscale");
    // Another seed moves the grain.
    Use("shd_grayscale", {{"randoxxx", 2.75f}});
    DrawWhole(texture, kSide, kSide, false, false);
    const Picture other = ReadBack(kSide, kSide);
    size_t moved = 0;
    // The three colour channels of a grey pixel are equal, so comparing red alone is enough.
    for (size_t i = 0; i < other.pixels.size(); ++i) moved += Byte(other.pixels[i][0]) != Byte(actual.pixels[i][0]);
    // Some pixels may round to the same level under both seeds, so more than half is asked for,
    // not all.
    EXPECT_GT(moved, other.pixels.size() / 2);
    device->ReleaseTexture(texture);
}

// The pause picture as the game makes it: the frame blurred across into one
// surface (cleared to grey first), that blurred down into another, and the
// result drawn in grey with noise, at the game's size and uniform values.
TEST_F(ShaderGoldenImageTest, PausePictureIsTwoBlurPassesThenGrayscale) {
    constexpr int32_t kWidth = 1080;
    constexpr int32_t kHeight = 720;
    OpenAt(kWidth, kHeight);
    const Picture scene = ScenePicture(kWidth, kHeight);
    const DeviceTextureHandle frame = Upload(scene);
    // Created as render targets, since each is drawn into first and then sampled by the next pass.
    const DeviceTextureHandle first = device->CreateTexture(kWidth, kHeight, true);
    const DeviceTextureHandle second = device->CreateTexture(kWidth, kHeight, true);
    const float seed = 2.5f;

    ASSERT_TRUE(device->SetRenderTarget(first));
    // The scene is opaque, so the blended draw covers this grey completely and the reference can
    // leave it out.
    ClearScreen(0xFF808080u, 1.0f, 0, kClearTarget);
    // The horizontal step is taken from the height: 0.5 / 720 of 1080 pixels is 0.75 texel per
    // tap, which falls between texels and so needs linear filtering.
    Use("shd_hoz_blur", {{"sigma", 2.001f}, {"blurSize", 0.5f / kHeight}});
    DrawWhole(frame, kWidth, kHeight, true, true);
    ASSERT_TRUE(device->SetRenderTarget(second));
    ClearScreen(0xFF808080u, 1.0f, 0, kClearTarget);
    // The vertical step is taken from the width: 0.5 / 1080 of 720 rows is a third of a texel per
    // tap. The reference below uses the same crossed divisors.
    Use("shd_vert_blur", {{"sigma", 2.001f}, {"blurSize", 0.5f / kWidth}});
    DrawWhole(first, kWidth, kHeight, true, true);
    // Goes back to the window's own target, which ReadBack reads; it also frees the second surface
    // to be sampled.
    ASSERT_TRUE(device->SetRenderTarget(kNoDeviceTexture));
    ClearScreen(0xFF000000u, 1.0f, 0, kClearTarget);
    Use("shd_grayscale", {{"randoxxx", seed}});
    DrawWhole(second, kWidth, kHeight, true, true);
    Shader_Request(nullptr);
    Shader_Apply();

    Picture across = MakePicture(kWidth, kHeight);
    Picture down = MakePicture(kWidth, kHeight);
    Picture expected = MakePicture(kWidth, kHeight);
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x)
            across.At(x, y) = Blur(scene, (x + 0.5f) / kWidth, (y + 0.5f) / kHeight, 2.001f, 0.5f / kHeight, true, true);
    }
    // The first surface stores 8 bits per channel, so the reference is rounded between the passes
    // as well. Without this the rounding loss would be missing from the second blur.
    across = Quantised(across);
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x)
            down.At(x, y) = Blur(across, (x + 0.5f) / kWidth, (y + 0.5f) / kHeight, 2.001f, 0.5f / kWidth, false, true);
    }
    down = Quantised(down);
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x)
            expected.At(x, y) = Grayscale(Sample(down, (x + 0.5f) / kWidth, (y + 0.5f) / kHeight, true), x, y, seed);
    }
    // Filtering weights of the rasteriser are coarser than ours.
    ExpectNear(ReadBack(kWidth, kHeight), expected, 4, "pause_picture", 0.001);
    // Safe to release only now, with no surface bound as target and the shader no longer in use.
    for (DeviceTextureHandle texture : {frame, first, second}) device->ReleaseTexture(texture);
}

// What the OpenGL device reports of a program: its active uniforms laid out as
// registers, and which stage a failure belongs to.
TEST_F(ShaderGoldenImageTest, ProgramsListTheirActiveUniformsAndNameTheFailingStage) {
    OpenAt(8, 8);
    // The texts use in_TextureCoord, in_Position, fw_Matrices and fw_BaseTexture without declaring
    // them, so the preludes must. Indexing the last element, offsets[2] and fw_Matrices[4], keeps
    // the whole array active, because OpenGL may report an array only up to the highest index
    // used.
    const std::string vertex = Shader_VertexPrelude() +
                               "out vec2 v_uv;\nuniform vec2 offsets[3];\nuniform float unused;\n"
                               "void main() { v_uv = in_TextureCoord + offsets[2];\n"
                               "gl_Position = fw_Matrices[4] * vec4(in_Position, 1.0); }\n";
    const std::string fragment = Shader_FragmentPrelude() +
                                 "in vec2 v_uv;\nout vec4 c;\nuniform vec4 _time;\nuniform sampler2D extra;\n"
                                 "void main() { c = texture(fw_BaseTexture, v_uv) * _time + texture(extra, v_uv); }\n";
    DeviceShaderError error;
    const DeviceShaderHandle program = device->CreateShader(vertex, fragment, &error);
    ASSERT_NE(program, kNoDeviceShader) << error.log;
    std::vector<DeviceShaderUniform> uniforms;
    ASSERT_TRUE(device->ShaderUniforms(program, &uniforms));
    // Returns a pointer into the vector, good only until the vector is filled again, or null when
    // the name is not listed.
    const auto find = [&](const char* name) -> const DeviceShaderUniform* {
        for (const DeviceShaderUniform& uniform : uniforms) {
            if (uniform.name == name) return &uniform;
        }
        return nullptr;
    };
    EXPECT_EQ(find("unused"), nullptr) << "an unused uniform is not active";
    const DeviceShaderUniform* offsets = find("offsets");
    ASSERT_NE(offsets, nullptr) << "array names lose their [0]";
    EXPECT_EQ(offsets->elements, 3u);
    // A vec2 has two columns but still fills a whole register, so three elements take three
    // registers.
    EXPECT_EQ(offsets->columns, 2u);
    EXPECT_EQ(offsets->registerCount, 3u);
    const DeviceShaderUniform* matrices = find("fw_Matrices");
    ASSERT_NE(matrices, nullptr);
    EXPECT_EQ(matrices->rows, 4u);
    // Five matrices of four rows each give 20 registers.
    EXPECT_EQ(matrices->registerCount, 20u);
    ASSERT_NE(find("_time"), nullptr);
    ASSERT_NE(find("fw_BaseTexture"), nullptr);
    EXPECT_TRUE(find("fw_BaseTexture")->sampler);
    EXPECT_EQ(find("fw_BaseTexture")->registerIndex, 0u) << "the base texture reads stage 0";
    // For a sampler the register index is its texture stage, and the program's other sampler
    // follows the base texture.
    EXPECT_EQ(find("extra")->registerIndex, 1u);
    device->ReleaseShader(program);
    EXPECT_FALSE(device->ShaderUniforms(program, &uniforms)) << "a released handle names nothing";

    const struct {
        std::string vertex;
        std::string fragment;
        // False only for a vertex text that does not compile; a link failure is expected to count
        // as the fragment stage.
        bool fragmentStage;
    } failures[] = {
        {Shader_VertexPrelude() + "void main() { gl_Position = nothing; }\n", fragment, false},
        {vertex, Shader_FragmentPrelude() + "out vec4 c;\nvoid main() { c = nothing; }\n", true},
        // One uniform of two types fails at link time.
        {Shader_VertexPrelude() + "uniform float clash;\nvoid main() { gl_Position = vec4(in_Position, clash); }\n",
         Shader_FragmentPrelude() + "uniform vec4 clash;\nout vec4 c;\nvoid main() { c = clash; }\n", true},
    };
    for (const auto& failure : failures) {
        // A fresh error for each case, so a log left by the previous one cannot satisfy the last
        // check.
        DeviceShaderError failed;
        EXPECT_EQ(device->CreateShader(failure.vertex, failure.fragment, &failed), kNoDeviceShader);
        EXPECT_EQ(failed.fragmentStage, failure.fragmentStage);
        EXPECT_FALSE(failed.log.empty());
    }
}

}  // namespace
