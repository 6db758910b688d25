// A render device that draws nothing and logs every call, for exact tests of
// the layers above the device. Textures and the back buffer are kept as pixel
// blocks in memory: clears fill the viewport rectangle, uploads and copies move
// pixels, and read-backs return them, so read-back rules can be tested without
// a graphics driver. Draws are logged with their vertex bytes, not rasterised.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/RenderDevice.h"

enum class DeviceCallKind : uint8_t {
    RenderState,
    SamplerState,
    TextureBlend,
    Transform,
    Viewport,
    Clear,
    Draw,
    BeginScene,
    EndScene,
    Present,
    Reset,
    CreateTexture,
    UpdateTexture,
    ReleaseTexture,
    SetTexture,
    SetRenderTarget,
    StretchRect,
    ReadPixels,
    CreateShader,
    ReleaseShader,
    SetShader,
    ShaderConstants,
    DeclareVertexFormat,
    CreateVertexBuffer,
    UpdateVertexBuffer,
    ReleaseVertexBuffer,
    DrawVertexBuffer,
    Light,
    LightEnable,
};

struct DeviceCall {
    DeviceCallKind kind;
    uint32_t a = 0, b = 0, c = 0, d = 0;
    std::vector<uint8_t> bytes;  // vertices of a draw, matrix of a transform, registers of constants
};

class RecordingDevice final : public IRenderDevice {
public:
    RecordingDevice(int32_t backBufferWidth, int32_t backBufferHeight);
    ~RecordingDevice() override;

    // What the tests see and steer.
    const std::vector<DeviceCall>& Calls() const { return m_calls; }
    void ClearCalls() { m_calls.clear(); }
    // Off: nothing is logged (a headless run's device); pixels are still kept.
    void SetLogging(bool on) { m_logging = on; }
    // The calls of one kind, in order.
    std::vector<DeviceCall> CallsOf(DeviceCallKind kind) const;
    // The device's current value of a render state (0 when never set).
    uint32_t StateValue(DeviceRenderState state) const;
    uint32_t SamplerValue(uint32_t stage, DeviceSamplerState state) const;
    void SetCaps(const DeviceCaps& caps) { m_caps = caps; }
    void SetDisplayMode(const DeviceDisplayMode& mode, bool readable) { m_mode = mode; m_modeReadable = readable; }
    void SetFailResets(int32_t count) { m_failResets = count; }
    void SetSupportedMultisample(uint32_t mask) { m_multisampleMask = mask; }
    int32_t BackBufferWidth() const { return m_targets[0].width; }
    int32_t BackBufferHeight() const { return m_targets[0].height; }
    // The back buffer's pixel at (x, y) as B, G, R, A in a word (0xAARRGGBB).
    uint32_t BackBufferPixel(int32_t x, int32_t y) const;

    DeviceCaps Caps() const override { return m_caps; }
    bool DisplayMode(DeviceDisplayMode* mode) const override;
    bool Reset(const DevicePresentParams& params) override;
    bool SupportsMultisample(uint32_t samples) const override { return (m_multisampleMask & samples) != 0; }
    void BeginScene() override;
    void EndScene() override;
    bool Present() override;
    void Clear(uint32_t flags, uint32_t colour, float depth, uint32_t stencil) override;
    void SetRenderState(DeviceRenderState state, uint32_t value) override;
    void SetSamplerState(uint32_t stage, DeviceSamplerState state, uint32_t value) override;
    void SetTextureBlend(uint32_t stage, TextureBlend blend) override;
    void SetTransform(TransformSlot slot, const float matrix[16]) override;
    void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height, float minZ, float maxZ) override;
    // Logged as {index, point} with the light's bytes, and {index, on}.
    void SetLight(uint32_t index, const DeviceLight& light) override;
    void EnableLight(uint32_t index, bool on) override;
    // Not logged: a draw's facts are its field d.
    void SetDrawFacts(uint32_t facts) override { m_drawFacts = facts; }
    // Logged as {kind, format code, count, facts} with the vertex bytes.
    void DrawPrimitive(PrimitiveKind kind, uint32_t formatCode, const void* vertices, uint32_t count) override;
    // Declarations are logged as {code, stride, element count} with the
    // elements' bytes; buffer draws as {kind, code, count, buffer} with the
    // drawn vertices' bytes.
    void DeclareVertexFormat(uint32_t formatCode, uint32_t stride, const DeviceVertexElement* elements,
                             uint32_t count) override;
    DeviceVertexBufferHandle CreateVertexBuffer(uint32_t byteSize) override;
    bool UpdateVertexBuffer(DeviceVertexBufferHandle buffer, const void* bytes, uint32_t byteCount) override;
    void ReleaseVertexBuffer(DeviceVertexBufferHandle buffer) override;
    void DrawVertexBuffer(PrimitiveKind kind, uint32_t formatCode, DeviceVertexBufferHandle buffer,
                          uint32_t count) override;
    // Device vertex buffers not yet released.
    size_t LiveVertexBuffers() const;
    DeviceTextureHandle CreateTexture(int32_t width, int32_t height, bool renderTarget) override;
    bool TextureSize(DeviceTextureHandle texture, int32_t* width, int32_t* height) const override;
    bool UpdateTexture(DeviceTextureHandle texture, int32_t x, int32_t y, int32_t width, int32_t height,
                       const void* pixels, int32_t pitch) override;
    void ReleaseTexture(DeviceTextureHandle texture) override;
    void SetTexture(uint32_t stage, DeviceTextureHandle texture) override;
    bool SetRenderTarget(DeviceTextureHandle texture) override;
    DeviceTextureHandle RenderTarget() const override { return m_target; }
    // Logged as SetRenderTarget with the slot as the second value.
    bool SetRenderTargetSlot(int32_t slot, DeviceTextureHandle texture) override;
    DeviceTextureHandle RenderTargetOfSlot(int32_t slot) const {
        return slot > 0 && slot < 4 ? m_slotTargets[slot] : m_target;
    }
    bool StretchRect(DeviceTextureHandle source, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                     DeviceTextureHandle destination, int32_t dx, int32_t dy, int32_t dw, int32_t dh) override;
    bool ReadPixels(DeviceTextureHandle source, int32_t x, int32_t y, int32_t width, int32_t height,
                    uint8_t* out) override;
    // Shader texts are not compiled: their "uniform <type> <name>[n];" lines
    // whose name the text uses again become the uniform list, vertex text first (registers counted per stage
    // and kind, samplers from stage 0 on), and a line "#error <text>" makes the
    // stage fail with that text. Constants are logged as {kind, vertex stage,
    // first register, count} with the register bytes.
    DeviceShaderHandle CreateShader(std::string_view vertexText, std::string_view fragmentText,
                                    DeviceShaderError* error) override;
    void ReleaseShader(DeviceShaderHandle shader) override;
    bool ShaderUniforms(DeviceShaderHandle shader, std::vector<DeviceShaderUniform>* uniforms) const override;
    void SetShader(DeviceShaderHandle shader) override;
    void SetShaderConstants(ShaderConstantKind kind, bool vertexStage, uint32_t firstRegister, const void* registers,
                            uint32_t count) override;
    DeviceShaderHandle CurrentShader() const { return m_shader; }
    // The texts the last CreateShader call was given.
    const std::string& LastVertexText() const { return m_lastVertexText; }
    const std::string& LastFragmentText() const { return m_lastFragmentText; }

private:
    struct Image {
        int32_t width = 0;
        int32_t height = 0;
        uint32_t generation = 0;
        bool alive = false;
        std::vector<uint32_t> pixels;
    };
    // Slot 0 is the back buffer.
    Image* Find(DeviceTextureHandle handle);
    const Image* Find(DeviceTextureHandle handle) const;
    void Log(DeviceCallKind kind, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0);
    uint32_t StrideOf(uint32_t formatCode) const;

    std::vector<DeviceCall> m_calls;
    DeviceTextureHandle m_slotTargets[4] = {kNoDeviceTexture, kNoDeviceTexture, kNoDeviceTexture, kNoDeviceTexture};
    bool m_logging = true;
    std::vector<Image> m_targets;
    std::vector<uint32_t> m_states;
    std::vector<uint32_t> m_samplers;
    DeviceCaps m_caps;
    DeviceDisplayMode m_mode;
    bool m_modeReadable = true;
    int32_t m_failResets = 0;
    uint32_t m_multisampleMask = 0;
    DeviceTextureHandle m_target = kNoDeviceTexture;
    int32_t m_viewport[4] = {0, 0, 0, 0};
    // Uniform lists by shader slot (slot 0 unused); an empty optional is released.
    std::vector<std::optional<std::vector<DeviceShaderUniform>>> m_shaders;
    DeviceShaderHandle m_shader = kNoDeviceShader;
    uint32_t m_drawFacts = 0;
    std::string m_lastVertexText;
    std::string m_lastFragmentText;
    // A vertex buffer's bytes up to the furthest update; the rest, up to its
    // size, are zero (a new buffer is not filled in advance).
    struct VertexBufferContents {
        uint32_t size = 0;
        std::vector<uint8_t> written;
    };
    // Declared layouts' strides by code, and vertex buffers by handle - 1
    // (an empty optional is released; handles are never reused).
    std::vector<std::pair<uint32_t, uint32_t>> m_formatStrides;
    std::vector<std::optional<VertexBufferContents>> m_vertexBuffers;
};
