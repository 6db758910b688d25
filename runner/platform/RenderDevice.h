// The render device: the narrow set of drawing operations the graphics layer
// uses. Render and sampler states keep the classic fixed-function numbering
// (the render-state cache maps the engine's own numbers to it); colours are
// 0xAARRGGBB words; vertices are the 16, 24 and 36-byte layouts with the colour
// word stored as the bytes B, G, R, A. Row 0 of every target is its top row.
// Implementations: the OpenGL device of the SDL platform layer, and the
// recording device (graphics/RecordingDevice.h) for exact tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Render states as the device numbers them.
enum class DeviceRenderState : uint32_t {
    ZEnable = 7,
    FillMode = 8,
    ShadeMode = 9,
    ZWriteEnable = 14,
    AlphaTestEnable = 15,
    SrcBlend = 19,
    DestBlend = 20,
    CullMode = 22,
    ZFunc = 23,
    AlphaRef = 24,
    AlphaFunc = 25,
    AlphaBlendEnable = 27,
    FogEnable = 28,
    FogColour = 34,
    FogTableMode = 35,
    FogStart = 36,
    FogEnd = 37,
    RangeFogEnable = 48,
    StencilEnable = 52,
    StencilFail = 53,
    StencilZFail = 54,
    StencilPass = 55,
    StencilFunc = 56,
    StencilRef = 57,
    StencilMask = 58,
    StencilWriteMask = 59,
    Lighting = 137,
    Ambient = 139,  // the global ambient colour of lighting, 0xAARRGGBB
    FogVertexMode = 140,
    ColourWriteEnable = 168,
};
// Render state numbers the device accepts are below this.
inline constexpr uint32_t kDeviceRenderStateLimit = 211;

enum class DeviceSamplerState : uint32_t { AddressU = 1, AddressV = 2, MagFilter = 5, MinFilter = 6 };

// Values of the device's states.
namespace DeviceValue {
inline constexpr uint32_t kBlendZero = 1, kBlendOne = 2, kBlendSrcColour = 3, kBlendInvSrcColour = 4,
                          kBlendSrcAlpha = 5, kBlendInvSrcAlpha = 6, kBlendDestAlpha = 7, kBlendInvDestAlpha = 8,
                          kBlendDestColour = 9, kBlendInvDestColour = 10, kBlendSrcAlphaSat = 11,
                          kBlendBothSrcAlpha = 12, kBlendBothInvSrcAlpha = 13, kBlendFactor = 14,
                          kBlendInvFactor = 15, kBlendSrc1Colour = 16, kBlendInvSrc1Colour = 17;
inline constexpr uint32_t kCullNone = 1, kCullCW = 2, kCullCCW = 3;
inline constexpr uint32_t kFillPoint = 1, kFillWireframe = 2, kFillSolid = 3;
inline constexpr uint32_t kShadeFlat = 1, kShadeGouraud = 2;
inline constexpr uint32_t kFogNone = 0, kFogExp = 1, kFogExp2 = 2, kFogLinear = 3;
inline constexpr uint32_t kCmpNever = 1, kCmpLess = 2, kCmpEqual = 3, kCmpLessEqual = 4, kCmpGreater = 5,
                          kCmpNotEqual = 6, kCmpGreaterEqual = 7, kCmpAlways = 8;
inline constexpr uint32_t kStencilKeep = 1, kStencilZero = 2, kStencilReplace = 3, kStencilIncrSat = 4,
                          kStencilDecrSat = 5, kStencilInvert = 6, kStencilIncr = 7, kStencilDecr = 8;
inline constexpr uint32_t kFilterPoint = 1, kFilterLinear = 2;
inline constexpr uint32_t kAddressWrap = 1, kAddressClamp = 3;
}  // namespace DeviceValue

// Primitive kinds.
enum class PrimitiveKind : uint32_t { PointList = 1, LineList = 2, LineStrip = 3, TriangleList = 4, TriangleStrip = 5, TriangleFan = 6 };

// Vertex format codes of the three fixed layouts.
inline constexpr uint32_t kVertexFormatColour = 0x42;             // x, y, z, colour (16 bytes)
inline constexpr uint32_t kVertexFormatColourTexture = 0x142;     // x, y, z, colour, u, v (24 bytes)
inline constexpr uint32_t kVertexFormatNormalColourTexture = 0x152;  // x, y, z, nx, ny, nz, colour, u, v (36 bytes)

// Bytes per vertex of a fixed-function format code (0 for an unknown code).
uint32_t VertexFormat_FixedByteSize(uint32_t formatCode);

// Game-described vertex layouts: a format code with this bit set names a layout
// declared to the device with DeclareVertexFormat.
inline constexpr uint32_t kCustomVertexFormatBit = 0x1000000;
inline bool VertexFormat_IsCustom(uint32_t formatCode) { return (formatCode & kCustomVertexFormatBit) != 0; }

// Element types of a declared layout.
enum class VertexElementType : int32_t { Float1 = 1, Float2 = 2, Float3 = 3, Float4 = 4, Colour = 5, UByte4 = 6 };
// What an element means to the programs that read it.
enum class VertexElementUsage : int32_t { Position = 1, Colour = 2, Normal = 3, TexCoord = 4 };

// One element of a declared layout: where it lies in the vertex, its type,
// its usage code and how many earlier elements share that usage.
struct DeviceVertexElement {
    uint32_t offset = 0;
    VertexElementType type = VertexElementType::Float1;
    int32_t usage = 0;
    uint32_t usageIndex = 0;
};

// A device vertex buffer: slot and generation as texture handles; 0 is none.
using DeviceVertexBufferHandle = uint32_t;
inline constexpr DeviceVertexBufferHandle kNoDeviceVertexBuffer = 0;
// Primitives that `count` vertices make for a kind.
uint32_t Primitive_Count(PrimitiveKind kind, uint32_t vertexCount);

enum class TransformSlot : uint32_t { View = 2, Projection = 3, World = 256 };

// A light of the default programs' lighting (used while the Lighting state is
// on): lit colour = ambient + vertex colour x the sum of the enabled lights'
// diffuse x max(0, normal . towards the light) x attenuation, in world space.
struct DeviceLight {
    bool point = false;
    float diffuse[3] = {0.0f, 0.0f, 0.0f};    // 0..1
    float direction[3] = {0.0f, 0.0f, 1.0f};  // the way a directional light shines
    float position[3] = {0.0f, 0.0f, 0.0f};
    float range = 0.0f;                                // a point light reaches no further
    float attenuation[3] = {1.0f, 0.0f, 0.0f};         // 1 / (a0 + a1 d + a2 d^2)
};
inline constexpr uint32_t kDeviceLightCount = 8;

// Clear flags.
inline constexpr uint32_t kClearTarget = 1, kClearDepth = 2, kClearStencil = 4;

// Stage-0 texture blending: modulate texture by the vertex colour, or the texture alone.
enum class TextureBlend : uint32_t { Modulate = 0, TextureOnly = 1 };

// What the layer above knows of the colours of the next draw (bits), so that
// the device may take a cheaper way to the same pixels. They hold for that one
// draw only.
// White: every vertex colour is opaque white, so modulating changes no texel.
inline constexpr uint32_t kDrawFactWhite = 1;
// Quads: a triangle list whose every six vertices are the corners 0 1 2 2 3 0
// of one quad, so each quad may be drawn from its four corners.
inline constexpr uint32_t kDrawFactQuads = 2;
// Opaque: every fragment the draw makes has alpha 1 before blending (its
// texels, and those a filtered read at their edges reaches, are opaque, and so
// are its vertex colours).
inline constexpr uint32_t kDrawFactOpaque = 4;

// A texture handle: slot index in the low 20 bits, a generation tag above it.
// 0 is no texture; a stale or made-up handle is refused by every operation.
using DeviceTextureHandle = uint32_t;
inline constexpr DeviceTextureHandle kNoDeviceTexture = 0;

struct DeviceCaps {
    int32_t maxSimultaneousTargets = 1;
    uint32_t rasterCaps = 0;  // 0x100 table fog, 0x80 vertex fog
    uint32_t vertexShaderVersion = 0;
    uint32_t pixelShaderVersion = 0;
    std::string vendor;    // who made the driver
    std::string renderer;  // what draws
    int32_t maxTextureSize = 8192;  // the longest edge of a texture the device can hold
};
inline constexpr uint32_t kRasterCapsFogVertex = 0x80;
inline constexpr uint32_t kRasterCapsFogTable = 0x100;

struct DevicePresentParams {
    int32_t backBufferWidth = 0;
    int32_t backBufferHeight = 0;
    bool windowed = true;
    bool vsync = false;
    uint32_t multisample = 0;
};

struct DeviceDisplayMode {
    int32_t width = 0;
    int32_t height = 0;
    int32_t refreshRate = 0;
    int32_t bitsPerPixel = 32;
};

// A shader program handle: slot and generation as texture handles; 0 is the
// device's own default programs.
using DeviceShaderHandle = uint32_t;
inline constexpr DeviceShaderHandle kNoDeviceShader = 0;

// The kinds of constant registers (four 32-bit components each).
enum class ShaderConstantKind : uint8_t { Float, Int, Bool };

// One uniform of a program, as its register block is laid out: `rows`
// registers per element of which the first `columns` components are used.
// A sampler's register index is the texture stage it reads.
struct DeviceShaderUniform {
    std::string name;
    bool vertexStage = true;
    bool sampler = false;
    ShaderConstantKind kind = ShaderConstantKind::Float;
    uint32_t registerIndex = 0;
    uint32_t registerCount = 0;
    uint32_t rows = 1;
    uint32_t columns = 1;
    uint32_t elements = 1;
    uint32_t sizeBytes = 0;
};

// What a program text failed with: the compiler's log and the stage.
struct DeviceShaderError {
    std::string log;
    bool fragmentStage = false;
};

// The layout of a GLSL type name ("vec4", "mat3", "sampler2D", ...); false
// when the name is no uniform type the devices know.
bool ShaderType_Layout(std::string_view typeName, DeviceShaderUniform* layout);

class IRenderDevice {
public:
    virtual ~IRenderDevice() = default;

    virtual DeviceCaps Caps() const = 0;
    virtual bool DisplayMode(DeviceDisplayMode* mode) const = 0;
    // Sizes the back buffer again and applies the present settings; every
    // device state keeps its value. False when the device refused.
    virtual bool Reset(const DevicePresentParams& params) = 0;
    virtual bool SupportsMultisample(uint32_t samples) const = 0;

    virtual void BeginScene() = 0;
    virtual void EndScene() = 0;
    // Shows the back buffer in the window. False when it could not be shown.
    virtual bool Present() = 0;

    // Clears the current viewport of the current target.
    virtual void Clear(uint32_t flags, uint32_t colour, float depth, uint32_t stencil) = 0;

    virtual void SetRenderState(DeviceRenderState state, uint32_t value) = 0;
    virtual void SetSamplerState(uint32_t stage, DeviceSamplerState state, uint32_t value) = 0;
    virtual void SetTextureBlend(uint32_t stage, TextureBlend blend) = 0;
    virtual void SetTransform(TransformSlot slot, const float matrix[16]) = 0;
    // Rows counted from the top of the target.
    virtual void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height, float minZ, float maxZ) = 0;

    // Lights 0..7; an index beyond them is ignored. Lights start disabled.
    virtual void SetLight(uint32_t index, const DeviceLight& light) = 0;
    virtual void EnableLight(uint32_t index, bool on) = 0;

    // Facts (kDrawFact* bits) of the next DrawPrimitive call only.
    virtual void SetDrawFacts(uint32_t facts) = 0;
    // Draws `count` vertices of the format from memory.
    virtual void DrawPrimitive(PrimitiveKind kind, uint32_t formatCode, const void* vertices, uint32_t count) = 0;
    // Draws `quads` quads given by their four corners each (a triangle list of
    // the corners 0 1 2 2 3 0 of every quad, with kDrawFactQuads among the
    // facts). By default that triangle list is made and drawn with DrawPrimitive;
    // a device that draws from corners takes them as they are.
    virtual void DrawQuads(uint32_t formatCode, const void* corners, uint32_t quads);
    // Whether a DrawPrimitive of these vertices with the current transforms
    // could reach a pixel of the target. False only when the device knows that
    // every primitive lies wholly outside the viewport; a device that cannot
    // tell (a game shader places the vertices, say) answers true.
    virtual bool MayReachTarget(PrimitiveKind, uint32_t /*formatCode*/, const void* /*vertices*/,
                                uint32_t /*count*/) const {
        return true;
    }

    // Declares the layout a custom format code stands for; a code keeps the
    // layout it was first declared with.
    virtual void DeclareVertexFormat(uint32_t formatCode, uint32_t stride, const DeviceVertexElement* elements,
                                     uint32_t count) = 0;
    // Vertex buffers held by the device, drawn without copying from memory.
    virtual DeviceVertexBufferHandle CreateVertexBuffer(uint32_t byteSize) = 0;
    // Writes bytes from the buffer's start; false for an unknown handle or too many bytes.
    virtual bool UpdateVertexBuffer(DeviceVertexBufferHandle buffer, const void* bytes, uint32_t byteCount) = 0;
    virtual void ReleaseVertexBuffer(DeviceVertexBufferHandle buffer) = 0;
    // Draws vertices 0 to count - 1 of the buffer, laid out as the format says.
    virtual void DrawVertexBuffer(PrimitiveKind kind, uint32_t formatCode, DeviceVertexBufferHandle buffer,
                                  uint32_t count) = 0;

    // Textures: 32-bit B, G, R, A pixels. A render-target texture can be drawn into.
    virtual DeviceTextureHandle CreateTexture(int32_t width, int32_t height, bool renderTarget) = 0;
    virtual bool TextureSize(DeviceTextureHandle texture, int32_t* width, int32_t* height) const = 0;
    // Writes a rectangle of pixels (rows top first, `pitch` bytes apart).
    virtual bool UpdateTexture(DeviceTextureHandle texture, int32_t x, int32_t y, int32_t width, int32_t height,
                               const void* pixels, int32_t pitch) = 0;
    virtual void ReleaseTexture(DeviceTextureHandle texture) = 0;
    virtual void SetTexture(uint32_t stage, DeviceTextureHandle texture) = 0;
    // Draws into the texture from now on; kNoDeviceTexture is the back buffer.
    virtual bool SetRenderTarget(DeviceTextureHandle texture) = 0;
    virtual DeviceTextureHandle RenderTarget() const = 0;
    // Binds the texture as colour target `slot` (1..3) beside the target of
    // slot 0 (kNoDeviceTexture unbinds it). False where the device cannot draw
    // into several targets at once, which is so unless a device says otherwise.
    virtual bool SetRenderTargetSlot(int32_t slot, DeviceTextureHandle texture) {
        (void)slot;
        (void)texture;
        return false;
    }
    // Copies a rectangle between textures with linear filtering
    // (kNoDeviceTexture: the back buffer).
    virtual bool StretchRect(DeviceTextureHandle source, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                             DeviceTextureHandle destination, int32_t dx, int32_t dy, int32_t dw, int32_t dh) = 0;
    // Reads a rectangle of a texture (kNoDeviceTexture: the back buffer) into
    // `out`: width * height pixels B, G, R, A, rows top first. The rectangle must
    // lie inside the source.
    virtual bool ReadPixels(DeviceTextureHandle source, int32_t x, int32_t y, int32_t width, int32_t height,
                            uint8_t* out) = 0;

    // Shader programs from GLSL 330 texts (each stage's text without the
    // version line). kNoDeviceShader with `error` filled when a stage fails
    // (a link failure counts as the fragment stage's).
    virtual DeviceShaderHandle CreateShader(std::string_view vertexText, std::string_view fragmentText,
                                            DeviceShaderError* error) = 0;
    virtual void ReleaseShader(DeviceShaderHandle shader) = 0;
    // The program's uniforms; false for an unknown handle.
    virtual bool ShaderUniforms(DeviceShaderHandle shader, std::vector<DeviceShaderUniform>* uniforms) const = 0;
    // Draws with the program from now on; kNoDeviceShader: the default programs.
    virtual void SetShader(DeviceShaderHandle shader) = 0;
    // Writes `count` registers (four components each) of the current program
    // from `firstRegister` on, into the uniform that holds that register.
    virtual void SetShaderConstants(ShaderConstantKind kind, bool vertexStage, uint32_t firstRegister,
                                    const void* registers, uint32_t count) = 0;
};
