// The pause picture's passes on the SDL window and OpenGL device (llvmpipe
// under the offscreen video driver, no vertical sync), present included: the
// 1080 x 720 frame blurred across into one surface, that blurred down into
// another, then drawn to the screen in grey with noise (argument 1: the frame
// the pause begins), or only the grey pass (argument 0: every paused frame).
// The surfaces, the shaders and the frame are made once; a frame reads nothing
// back.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BenchWindow.h"
#include "graphics/RenderStateCache.h"
#include "graphics/Shaders.h"
#include "graphics/VertexBatch.h"

namespace {

// Handed to DrawPrimitive as raw memory, so the order and sizes must match
// kVertexFormatColourTexture: position, packed colour, texture coordinates, 24 bytes without
// padding.
struct Vertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// A file that cannot be opened gives an empty string and no error here.
std::string ReadFile(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The game's shader of that name, compiled from its texts in content/shaders.
struct BenchShader {
    explicit BenchShader(const char* name) {
        const std::string here = __FILE__;
        // Cuts the source path at its last "/bench/": /src/game/bench/ShaderBench.cpp leads to
        // /src/game/content/shaders/. The path given to the compiler must contain that folder, and
        // the sources must still be there at run time.
        const std::string folder = here.substr(0, here.rfind("/bench/")) + "/content/shaders/";
        vertex = ReadFile(folder + name + ".vert");
        fragment = ReadFile(folder + name + ".frag");
        ShaderDefinition definition;
        definition.name = name;
        // The definition holds pointers into the two members, so they are taken only after both
        // texts are read, and the texts live as long as this object.
        definition.sources[kShaderTextGlslVertex] = vertex.c_str();
        definition.sources[kShaderTextGlslFragment] = fragment.c_str();
        shader = Shader_Create(definition);
        ok = Shader_Compile(shader);
    }
    std::string vertex;
    std::string fragment;
    // Not released by this struct; the benchmark calls Shader_Reset on both ways out once the
    // shaders are made.
    CShader* shader = nullptr;
    bool ok = false;
};

// The shader is applied before its uniforms are set, as OpenGL's plain uniform calls write to the
// program in use. The second uniform is optional: the grey pass sets only one.
void UseShader(CShader* shader, const char* uniform, float value, const char* second = nullptr, float secondValue = 0) {
    Shader_Request(shader);
    Shader_Apply();
    const float values[4] = {value, 0, 0, 0};
    Shader_SetUniformF(Shader_FindUniform(shader, uniform), 1, values);
    if (second == nullptr) return;
    const float more[4] = {secondValue, 0, 0, 0};
    Shader_SetUniformF(Shader_FindUniform(shader, second), 1, more);
}

void DrawWhole(IRenderDevice* device, DeviceTextureHandle texture) {
    // This draw goes straight to the device, so whatever is still batched is sent first to keep
    // the drawing order.
    GraphicsFlush();
    const auto w = static_cast<float>(kBenchWidth);
    const auto h = static_cast<float>(kBenchHeight);
    const uint32_t white = 0xFFFFFFFFu;
    // Two triangles that share the diagonal from top right to bottom left and wind the same way.
    // Texture coordinates from 0 to 1 stretch the whole texture over the whole target.
    const Vertex v[6] = {{0, 0, 0, white, 0, 0}, {w, 0, 0, white, 1, 0}, {0, h, 0, white, 0, 1},
                         {w, 0, 0, white, 1, 0}, {w, h, 0, white, 1, 1}, {0, h, 0, white, 0, 1}};
    device->SetTexture(static_cast<uint32_t>(Shader_BaseTextureStage()), texture);
    device->DrawPrimitive(PrimitiveKind::TriangleList, kVertexFormatColourTexture, v, 6);
}

// Leaves `second` as the render target, so the caller must choose another before it samples that
// texture.
void BlurPasses(IRenderDevice* device, CShader* across, CShader* down, DeviceTextureHandle frame,
                DeviceTextureHandle first, DeviceTextureHandle second) {
    device->SetRenderTarget(first);
    ClearScreen(0xFF808080u, 1.0f, 0, kClearTarget);
    UseShader(across, "sigma", 2.001f, "blurSize", 0.5f / kBenchHeight);
    DrawWhole(device, frame);
    // The target moves off `first` before it is sampled: OpenGL leaves reading a texture that is
    // also being drawn into undefined.
    device->SetRenderTarget(second);
    ClearScreen(0xFF808080u, 1.0f, 0, kClearTarget);
    UseShader(down, "sigma", 2.001f, "blurSize", 0.5f / kBenchWidth);
    DrawWhole(device, first);
}

void BM_PausePicturePasses(benchmark::State& state) {
    // Declared first and so destroyed last, after the textures and shaders have been released
    // below.
    BenchWindow window("shader bench");
    if (!window.ok) {
        state.SkipWithError("no window");
        return;
    }
    BenchShader across("shd_hoz_blur");
    BenchShader down("shd_vert_blur");
    BenchShader grey("shd_grayscale");
    if (!across.ok || !down.ok || !grey.ok) {
        state.SkipWithError("a shader did not compile");
        Shader_Reset();
        return;
    }
    IRenderDevice* device = Graphics_Device();
    std::vector<uint8_t> pixels(static_cast<size_t>(kBenchWidth) * kBenchHeight * 4);
    // A fixed pattern, the same in every run, that is not one flat colour: byte 1 is 7, and byte
    // 2048 is 0 ^ 1 = 1, as the second term grows by one every 2,048 bytes.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i * 7) ^ (i >> 11));
    const DeviceTextureHandle frame = device->CreateTexture(kBenchWidth, kBenchHeight, false);
    device->UpdateTexture(frame, 0, 0, kBenchWidth, kBenchHeight, pixels.data(), kBenchWidth * 4);
    // The last argument is true for the two textures that are drawn into, false for the frame,
    // which is only sampled.
    const DeviceTextureHandle first = device->CreateTexture(kBenchWidth, kBenchHeight, true);
    const DeviceTextureHandle second = device->CreateTexture(kBenchWidth, kBenchHeight, true);
    Graphics_SetInterpolation(true);
    // With repeat off, samples past an edge do not wrap round to the opposite side of the picture.
    Graphics_SetTextureRepeat(false);
    const bool blurPasses = state.range(0) != 0;
    float seed = 2.0f;
    for (auto _ : state) {
        BeginBenchFrame();
        if (blurPasses) BlurPasses(device, across.shader, down.shader, frame, first, second);
        device->SetRenderTarget(kNoDeviceTexture);
        // Changes the grey pass's uniform from frame to frame: 2.01 on the first, up by 0.01 each
        // time, and back to 2 once it has reached 3.
        seed = seed >= 3.0f ? 2.0f : seed + 0.01f;
        UseShader(grey.shader, "randoxxx", seed);
        DrawWhole(device, second);
        // Takes the grey shader off before the frame ends, so it does not carry over into later
        // drawing.
        Shader_Request(nullptr);
        Shader_Apply();
        End_Frame(true);
    }
    for (DeviceTextureHandle texture : {frame, first, second}) device->ReleaseTexture(texture);
    Shader_Reset();
}

}  // namespace

// Wall time decides the iteration count, since llvmpipe rasterises on threads of its own, which
// the main thread's processor time would miss.
BENCHMARK(BM_PausePicturePasses)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
