#include "platform/sdl/GLRenderDevice.h"

#include "platform/ClipVolume.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/Console.h"
#include "platform/DeviceTextureHandle.h"
#include "platform/WindowSystem.h"
#include "platform/sdl/GLPlainPrograms.h"
#include "platform/sdl/GLPrograms.h"
#include "platform/sdl/GLShaderPrograms.h"
#include "platform/sdl/GLVertexLayouts.h"
#include "platform/sdl/SdlWindowSize.h"

namespace {

std::string GLString(GLenum name) {
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text != nullptr ? text : "";
}

using namespace DeviceValue;

constexpr uint32_t kStages = 8;
// Colour targets drawn into at once: slot 0 and the slots 1 to 3 beside it.
constexpr int32_t kTargetSlots = 4;

bool g_CopyToHiddenWindow = false;

// Nothing shows or reads the window's framebuffer under these video drivers.
bool DriverShowsNoWindow() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::strcmp(driver, "offscreen") == 0;
}


// What a target's depth or stencil plane holds everywhere, when known.
struct KnownPlane {
    bool known = false;
    uint32_t value = 0;
};

struct GLTexture {
    GLuint texture = 0;
    GLuint framebuffer = 0;     // render targets and the back buffer
    GLuint depthStencil = 0;    // the back buffer only
    bool planesPending = false; // the back buffer's depth and stencil, not made yet (MakePendingPlanes)
    KnownPlane depthPlane;
    KnownPlane stencilPlane;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t generation = 0;
    bool alive = false;
};

GLenum BlendFactor(uint32_t value) {
    switch (value) {
        case kBlendZero: return GL_ZERO;
        case kBlendOne: return GL_ONE;
        case kBlendSrcColour: return GL_SRC_COLOR;
        case kBlendInvSrcColour: return GL_ONE_MINUS_SRC_COLOR;
        case kBlendSrcAlpha: return GL_SRC_ALPHA;
        case kBlendInvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
        case kBlendDestAlpha: return GL_DST_ALPHA;
        case kBlendInvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
        case kBlendDestColour: return GL_DST_COLOR;
        case kBlendInvDestColour: return GL_ONE_MINUS_DST_COLOR;
        case kBlendSrcAlphaSat: return GL_SRC_ALPHA_SATURATE;
        case kBlendFactor: return GL_CONSTANT_COLOR;
        case kBlendInvFactor: return GL_ONE_MINUS_CONSTANT_COLOR;
        case kBlendSrc1Colour: return GL_SRC1_COLOR;
        case kBlendInvSrc1Colour: return GL_ONE_MINUS_SRC1_COLOR;
        default: return GL_ZERO;
    }
}

GLenum CompareFunction(uint32_t value) {
    switch (value) {
        case kCmpNever: return GL_NEVER;
        case kCmpLess: return GL_LESS;
        case kCmpEqual: return GL_EQUAL;
        case kCmpLessEqual: return GL_LEQUAL;
        case kCmpGreater: return GL_GREATER;
        case kCmpNotEqual: return GL_NOTEQUAL;
        case kCmpGreaterEqual: return GL_GEQUAL;
        default: return GL_ALWAYS;
    }
}

GLenum StencilOperation(uint32_t value) {
    switch (value) {
        case kStencilZero: return GL_ZERO;
        case kStencilReplace: return GL_REPLACE;
        case kStencilIncrSat: return GL_INCR;
        case kStencilDecrSat: return GL_DECR;
        case kStencilInvert: return GL_INVERT;
        case kStencilIncr: return GL_INCR_WRAP;
        case kStencilDecr: return GL_DECR_WRAP;
        default: return GL_KEEP;
    }
}

GLenum PrimitiveMode(PrimitiveKind kind) {
    switch (kind) {
        case PrimitiveKind::PointList: return GL_POINTS;
        case PrimitiveKind::LineList: return GL_LINES;
        case PrimitiveKind::LineStrip: return GL_LINE_STRIP;
        case PrimitiveKind::TriangleList: return GL_TRIANGLES;
        case PrimitiveKind::TriangleStrip: return GL_TRIANGLE_STRIP;
        case PrimitiveKind::TriangleFan: return GL_TRIANGLE_FAN;
    }
    return GL_TRIANGLES;
}

float FloatOfBits(uint32_t bits) {
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

class GLRenderDevice final : public IRenderDevice {
public:
    GLRenderDevice(SDL_Window* window, SDL_GLContext context) : m_window(window), m_context(context) {}

    ~GLRenderDevice() override {
        SDL_GL_MakeCurrent(m_window, m_context);
        if (m_frameBefore != nullptr) glDeleteSync(m_frameBefore);
        for (GLTexture& texture : m_textures) DeleteTexture(texture);
        if (m_readFramebuffer != 0) glDeleteFramebuffers(1, &m_readFramebuffer);
        if (m_slotsFramebuffer != 0) glDeleteFramebuffers(1, &m_slotsFramebuffer);
        glDeleteSamplers(kStages, m_samplers);
        glDeleteBuffers(1, &m_vertexBuffer);
        m_vertexBuffers.ReleaseAll();
        glDeleteVertexArrays(1, &m_vertexArray);
        m_programs.Destroy();
        m_plain.Destroy();
        if (m_whiteTexel != 0) glDeleteTextures(1, &m_whiteTexel);
        m_quadCorners.Destroy();
        m_shaders.ReleaseAll();
        SDL_GL_DeleteContext(m_context);
    }

    bool Init(const DevicePresentParams& params) {
        glGenVertexArrays(1, &m_vertexArray);
        glBindVertexArray(m_vertexArray);
        glGenBuffers(1, &m_vertexBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
        glGenSamplers(kStages, m_samplers);
        for (uint32_t stage = 0; stage < kStages; ++stage) {
            glBindSampler(stage, m_samplers[stage]);
            m_filter[stage] = kFilterPoint;
            m_address[stage][0] = m_address[stage][1] = kAddressWrap;
            ApplySampler(stage);
        }
        glGenFramebuffers(1, &m_readFramebuffer);
        m_windowHidden = DriverShowsNoWindow();
        m_textures.emplace_back();
        m_textures[0].alive = true;
        if (!SizeBackBuffer(params.backBufferWidth, params.backBufferHeight)) return false;
        SDL_GL_SetSwapInterval(params.vsync ? 1 : 0);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glFrontFace(GL_CCW);
        BindTarget(kNoDeviceTexture);
        SetViewport(0, 0, params.backBufferWidth, params.backBufferHeight, 0.0f, 1.0f);
        return glGetError() == GL_NO_ERROR;
    }

    DeviceCaps Caps() const override {
        DeviceCaps caps;
        caps.maxSimultaneousTargets = MaxTargets();
        GLint largest = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
        caps.maxTextureSize = largest;
        caps.rasterCaps = kRasterCapsFogTable | kRasterCapsFogVertex;
        caps.vertexShaderVersion = 0xFFFE0300;
        caps.pixelShaderVersion = 0xFFFF0300;
        caps.vendor = GLString(GL_VENDOR);
        caps.renderer = GLString(GL_RENDERER);
        return caps;
    }

    bool DisplayMode(DeviceDisplayMode* mode) const override { return Platform_WindowSystem().DesktopMode(mode); }

    bool Reset(const DevicePresentParams& params) override {
        MakeCurrent();
        SDL_GL_SetSwapInterval(params.vsync ? 1 : 0);
        m_copyDeferred = false;
        if (!SizeBackBuffer(params.backBufferWidth, params.backBufferHeight)) return false;
        m_target = kNoDeviceTexture;
        BindTarget(kNoDeviceTexture);
        SetViewport(0, 0, params.backBufferWidth, params.backBufferHeight, 0.0f, 1.0f);
        return true;
    }

    bool SupportsMultisample(uint32_t samples) const override {
        GLint most = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &most);
        return static_cast<GLint>(samples) <= most;
    }

    void BeginScene() override { MakeCurrent(); }
    void EndScene() override {}

    bool Present() override {
        MakeCurrent();
        if (m_windowHidden && !g_CopyToHiddenWindow) {
            // The frame still reaches the rasteriser now, as a swap would send it.
            const GLsync frameDone = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
            glFlush();
            WaitForFrameBefore(frameDone);
            return glGetError() == GL_NO_ERROR;
        }
        MakeDeferredCopy();
        const GLTexture& back = m_textures[0];
        // The picture fills the window the game really has (where it could not
        // go full screen, SDL answers the size asked for).
        int drawableWidth = 0;
        int drawableHeight = 0;
        SdlWindow_RealSize(m_window, &drawableWidth, &drawableHeight);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, back.framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glDisable(GL_SCISSOR_TEST);
        // A back buffer of another size than the window's is scaled to fill it.
        const bool sameSize = back.width == drawableWidth && back.height == drawableHeight;
        glBlitFramebuffer(0, 0, back.width, back.height, 0, drawableHeight, drawableWidth, 0, GL_COLOR_BUFFER_BIT,
                          sameSize ? GL_NEAREST : GL_LINEAR);
        const GLsync frameDone = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        SDL_GL_SwapWindow(m_window);
        WaitForFrameBefore(frameDone);
        BindTarget(m_target);
        return glGetError() == GL_NO_ERROR;
    }

    void Clear(uint32_t flags, uint32_t colour, float depth, uint32_t stencil) override {
        if ((flags & kClearTarget) != 0) BeforeColourClear();
        GLTexture* pending = PendingPlanes();
        if (pending != nullptr && (flags & (kClearDepth | kClearStencil)) != 0 && !ViewportCovers(*pending)) {
            MakePendingPlanes(*pending);
            pending = nullptr;
        }
        GLbitfield mask = 0;
        if ((flags & kClearTarget) != 0) {
            glClearColor(((colour >> 16) & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f, (colour & 0xFF) / 255.0f,
                         ((colour >> 24) & 0xFF) / 255.0f);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            mask |= GL_COLOR_BUFFER_BIT;
        }
        const bool clearDepth = (flags & kClearDepth) != 0 && !AlreadyHolds(&GLTexture::depthPlane, FloatBits(depth));
        const bool clearStencil = (flags & kClearStencil) != 0 && !AlreadyHolds(&GLTexture::stencilPlane, stencil);
        if (pending != nullptr) {
            // Planes not made yet take the values of a whole clear when they are.
            NoteClearedPlanes((clearDepth ? GL_DEPTH_BUFFER_BIT : 0u) | (clearStencil ? GL_STENCIL_BUFFER_BIT : 0u),
                              FloatBits(depth), stencil);
        } else {
            if (clearDepth) {
                glClearDepth(depth);
                glDepthMask(GL_TRUE);
                mask |= GL_DEPTH_BUFFER_BIT;
            }
            if (clearStencil) {
                glClearStencil(static_cast<GLint>(stencil));
                glStencilMask(0xFFFFFFFFu);
                mask |= GL_STENCIL_BUFFER_BIT;
            }
        }
        if (mask == 0) return;
        // Only the viewport is cleared.
        glEnable(GL_SCISSOR_TEST);
        glScissor(m_viewport[0], m_viewport[1], m_viewport[2], m_viewport[3]);
        glClear(mask);
        NoteClearedPlanes(mask, FloatBits(depth), stencil);
        glDisable(GL_SCISSOR_TEST);
        ApplyColourMask();
        glDepthMask(State(DeviceRenderState::ZWriteEnable) != 0 ? GL_TRUE : GL_FALSE);
        glStencilMask(State(DeviceRenderState::StencilWriteMask));
    }

    void SetRenderState(DeviceRenderState state, uint32_t value) override {
        const uint32_t index = static_cast<uint32_t>(state);
        if (index >= kDeviceRenderStateLimit) return;
        m_states[index] = value;
        switch (state) {
            case DeviceRenderState::ZEnable:
                Toggle(GL_DEPTH_TEST, value != 0);
                break;
            case DeviceRenderState::FillMode:
                glPolygonMode(GL_FRONT_AND_BACK, value == kFillPoint ? GL_POINT : value == kFillWireframe ? GL_LINE : GL_FILL);
                break;
            case DeviceRenderState::ZWriteEnable:
                glDepthMask(value != 0 ? GL_TRUE : GL_FALSE);
                break;
            case DeviceRenderState::SrcBlend:
            case DeviceRenderState::DestBlend:
                ApplyBlend();
                break;
            case DeviceRenderState::CullMode:
                Toggle(GL_CULL_FACE, value == kCullCW || value == kCullCCW);
                // Rows grow downwards in our targets, so the classic clockwise is GL's counter-clockwise.
                glCullFace(value == kCullCW ? GL_FRONT : GL_BACK);
                break;
            case DeviceRenderState::ZFunc:
                glDepthFunc(CompareFunction(value));
                break;
            case DeviceRenderState::AlphaBlendEnable:
                m_blendOn = value != 0;
                m_blendSkipped = false;
                Toggle(GL_BLEND, m_blendOn);
                break;
            case DeviceRenderState::ColourWriteEnable:
                ApplyColourMask();
                break;
            case DeviceRenderState::StencilEnable:
                Toggle(GL_STENCIL_TEST, value != 0);
                break;
            case DeviceRenderState::StencilFail:
            case DeviceRenderState::StencilZFail:
            case DeviceRenderState::StencilPass:
                glStencilOp(StencilOperation(State(DeviceRenderState::StencilFail)),
                            StencilOperation(State(DeviceRenderState::StencilZFail)),
                            StencilOperation(State(DeviceRenderState::StencilPass)));
                break;
            case DeviceRenderState::StencilFunc:
            case DeviceRenderState::StencilRef:
            case DeviceRenderState::StencilMask:
                glStencilFunc(CompareFunction(State(DeviceRenderState::StencilFunc)),
                              static_cast<GLint>(State(DeviceRenderState::StencilRef)),
                              State(DeviceRenderState::StencilMask));
                break;
            case DeviceRenderState::StencilWriteMask:
                glStencilMask(value);
                break;
            default:
                // Alpha test, fog and shading are read by the program at each draw.
                break;
        }
    }

    void SetLight(uint32_t index, const DeviceLight& light) override {
        if (index < kDeviceLightCount) m_lights[index] = light;
    }
    void EnableLight(uint32_t index, bool on) override {
        if (index < kDeviceLightCount) m_lightOn[index] = on;
    }

    void SetSamplerState(uint32_t stage, DeviceSamplerState state, uint32_t value) override {
        if (stage >= kStages) return;
        switch (state) {
            case DeviceSamplerState::MinFilter:
            case DeviceSamplerState::MagFilter:
                m_filter[stage] = value;
                break;
            case DeviceSamplerState::AddressU:
                m_address[stage][0] = value;
                break;
            case DeviceSamplerState::AddressV:
                m_address[stage][1] = value;
                break;
        }
        ApplySampler(stage);
    }

    void SetTextureBlend(uint32_t stage, TextureBlend blend) override {
        if (stage == 0) m_textureOnly = blend == TextureBlend::TextureOnly;
    }

    void SetTransform(TransformSlot slot, const float matrix[16]) override {
        float* target = slot == TransformSlot::View ? m_view : slot == TransformSlot::Projection ? m_projection : m_world;
        std::memcpy(target, matrix, sizeof(float) * 16);
    }

    void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height, float minZ, float maxZ) override {
        m_viewport[0] = x;
        m_viewport[1] = y;
        m_viewport[2] = width;
        m_viewport[3] = height;
        glViewport(x, y, width, height);
        glDepthRange(minZ, maxZ);
    }

    void SetDrawFacts(uint32_t facts) override { m_drawFacts = facts; }

    void DrawPrimitive(PrimitiveKind kind, uint32_t formatCode, const void* vertices, uint32_t count) override {
        const uint32_t facts = std::exchange(m_drawFacts, 0);
        if (VertexFormat_IsCustom(formatCode)) {
            DrawDeclared(kind, formatCode, m_vertexBuffer, vertices, count);
            return;
        }
        DrawFixed(kind, formatCode, m_vertexBuffer, vertices, count, facts);
    }

    // Corners of quads in one of the fixed layouts go to the buffer as they
    // are and are drawn through the quads' index buffer.
    void DrawQuads(uint32_t formatCode, const void* corners, uint32_t quads) override {
        if (VertexFormat_FixedByteSize(formatCode) == 0 || quads > UINT32_MAX / 6) {
            IRenderDevice::DrawQuads(formatCode, corners, quads);
            return;
        }
        const uint32_t facts = std::exchange(m_drawFacts, 0);
        if (!DrawFixed(PrimitiveKind::TriangleList, formatCode, m_vertexBuffer, corners, quads * 6, facts, true)) {
            // No index buffer: the six vertices of each quad instead.
            m_drawFacts = facts;
            IRenderDevice::DrawQuads(formatCode, corners, quads);
        }
    }

    bool MayReachTarget(PrimitiveKind kind, uint32_t formatCode, const void* vertices, uint32_t count) const override {
        // A game shader places the vertices as it likes.
        if (m_shaders.ProgramOf(m_shader) != 0 || VertexFormat_IsCustom(formatCode)) return true;
        const uint32_t stride = VertexFormat_FixedByteSize(formatCode);
        return stride == 0 || ClipVolume_MayReach({m_world, m_view, m_projection}, kind, stride, vertices, count);
    }

    // One of the three fixed layouts from a buffer, after uploading `vertices`
    // into it when they are given. With `cornersOnly`, `vertices` are the four
    // corners of each of count / 6 quads; false when those cannot be drawn so
    // (nothing is drawn then).
    bool DrawFixed(PrimitiveKind kind, uint32_t formatCode, GLuint buffer, const void* vertices, uint32_t count,
                   uint32_t facts, bool cornersOnly = false) {
        const uint32_t stride = VertexFormat_FixedByteSize(formatCode);
        if (stride == 0 || count == 0) return true;
        if (cornersOnly && !GLQuadCorners::Fits(count)) return false;
        if (m_copyDeferred && DrawTouchesDeferredCopy()) MakeDeferredCopy();
        glBindVertexArray(m_vertexArray);
        if (cornersOnly && !m_quadCorners.BindIndices(count / 6)) return false;
        NoteDrawnPlanes();
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        GLDrawRange range{PrimitiveMode(kind), static_cast<GLsizei>(count), false};
        if (cornersOnly) {
            UploadCorners(vertices, GLQuadCorners::CornerBytes(stride, count));
            range.quadCorners = true;
        } else if (vertices == nullptr) {
            // Drawn from the device buffer as it stands.
        } else if ((facts & kDrawFactQuads) != 0 && kind == PrimitiveKind::TriangleList &&
                   GLQuadCorners::Fits(count) && m_quadCorners.BindIndices(count / 6)) {
            UploadQuadCorners(vertices, stride, count);
            range.quadCorners = true;
        } else {
            UploadVertices(vertices, static_cast<size_t>(stride) * count);
        }
        m_layouts.DisableExtras();
        const bool normals = formatCode == kVertexFormatNormalColourTexture;
        const bool textured = formatCode != kVertexFormatColour;
        const uintptr_t colourOffset = normals ? 24 : 12;
        glEnableVertexAttribArray(kAttributePosition);
        glVertexAttribPointer(kAttributePosition, 3, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride), nullptr);
        glEnableVertexAttribArray(kAttributeColour);
        glVertexAttribPointer(kAttributeColour, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, static_cast<GLsizei>(stride),
                              reinterpret_cast<const void*>(colourOffset));
        if (normals) {
            glEnableVertexAttribArray(kAttributeNormal);
            glVertexAttribPointer(kAttributeNormal, 3, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                                  reinterpret_cast<const void*>(12));
        } else {
            glDisableVertexAttribArray(kAttributeNormal);
            glVertexAttrib3f(kAttributeNormal, 0.0f, 0.0f, 0.0f);
        }
        if (textured) {
            glEnableVertexAttribArray(kAttributeTexCoord);
            glVertexAttribPointer(kAttributeTexCoord, 2, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                                  reinterpret_cast<const void*>(colourOffset + 4));
        } else {
            glDisableVertexAttribArray(kAttributeTexCoord);
            glVertexAttrib2f(kAttributeTexCoord, 0.0f, 0.0f);
        }
        IssueDraw(textured, range, facts);
        return true;
    }

    void DeclareVertexFormat(uint32_t formatCode, uint32_t stride, const DeviceVertexElement* elements,
                             uint32_t count) override {
        m_layouts.Declare(formatCode, stride, elements, count);
    }

    DeviceVertexBufferHandle CreateVertexBuffer(uint32_t byteSize) override {
        MakeCurrent();
        return m_vertexBuffers.Create(byteSize);
    }

    bool UpdateVertexBuffer(DeviceVertexBufferHandle buffer, const void* bytes, uint32_t byteCount) override {
        MakeCurrent();
        return m_vertexBuffers.Update(buffer, bytes, byteCount);
    }

    void ReleaseVertexBuffer(DeviceVertexBufferHandle buffer) override {
        MakeCurrent();
        m_vertexBuffers.Release(buffer);
    }

    void DrawVertexBuffer(PrimitiveKind kind, uint32_t formatCode, DeviceVertexBufferHandle buffer,
                          uint32_t count) override {
        const GLuint name = m_vertexBuffers.Find(buffer);
        if (name == 0) return;
        if (VertexFormat_IsCustom(formatCode))
            DrawDeclared(kind, formatCode, name, nullptr, count);
        else
            DrawFixed(kind, formatCode, name, nullptr, count, 0);
    }

    DeviceTextureHandle CreateTexture(int32_t width, int32_t height, bool renderTarget) override {
        if (width <= 0 || height <= 0) return kNoDeviceTexture;
        MakeCurrent();
        size_t slot = 1;
        while (slot < m_textures.size() && m_textures[slot].alive) ++slot;
        if (slot >= kTextureSlotMask) return kNoDeviceTexture;
        if (slot == m_textures.size()) m_textures.emplace_back();
        GLTexture& texture = m_textures[slot];
        texture.generation = TextureHandle_NextGeneration(texture.generation);
        texture.width = width;
        texture.height = height;
        glGenTextures(1, &texture.texture);
        glBindTexture(GL_TEXTURE_2D, texture.texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        if (renderTarget) {
            glGenFramebuffers(1, &texture.framebuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, texture.framebuffer);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.texture, 0);
            BindTarget(m_target);
        }
        RebindStageTexture();
        if (glGetError() != GL_NO_ERROR) {
            DeleteTexture(texture);
            return kNoDeviceTexture;
        }
        texture.alive = true;
        return TextureHandle_Make(static_cast<uint32_t>(slot), texture.generation);
    }

    bool TextureSize(DeviceTextureHandle handle, int32_t* width, int32_t* height) const override {
        const GLTexture* texture = Find(handle);
        if (texture == nullptr) return false;
        *width = texture->width;
        *height = texture->height;
        return true;
    }

    bool UpdateTexture(DeviceTextureHandle handle, int32_t x, int32_t y, int32_t width, int32_t height,
                       const void* pixels, int32_t pitch) override {
        const GLTexture* texture = handle == kNoDeviceTexture ? nullptr : Find(handle);
        if (texture == nullptr || x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > texture->width ||
            y + height > texture->height || pitch < width * 4 || pitch % 4 != 0) {
            return false;
        }
        MakeCurrent();
        if (m_copyDeferred && TouchesDeferredCopy(handle)) MakeDeferredCopy();
        glBindTexture(GL_TEXTURE_2D, texture->texture);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, pitch / 4);
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        RebindStageTexture();
        return glGetError() == GL_NO_ERROR;
    }

    void ReleaseTexture(DeviceTextureHandle handle) override {
        if (handle == kNoDeviceTexture) return;
        GLTexture* texture = Find(handle);
        if (texture == nullptr) return;
        MakeCurrent();
        if (m_copyDeferred && TouchesDeferredCopy(handle)) MakeDeferredCopy();
        for (DeviceTextureHandle& slot : m_slotTargets) {
            if (slot == handle) slot = kNoDeviceTexture;
        }
        if (m_target == handle) m_target = kNoDeviceTexture;
        BindTarget(m_target);
        for (DeviceTextureHandle& bound : m_bound) {
            if (bound == handle) bound = kNoDeviceTexture;
        }
        DeleteTexture(*texture);
    }

    void SetTexture(uint32_t stage, DeviceTextureHandle handle) override {
        if (stage >= kStages) return;
        const GLTexture* texture = handle == kNoDeviceTexture ? nullptr : Find(handle);
        m_bound[stage] = texture != nullptr ? handle : kNoDeviceTexture;
        if (stage == 0) {
            RebindStageTexture();
            return;
        }
        glActiveTexture(GL_TEXTURE0 + stage);
        glBindTexture(GL_TEXTURE_2D, texture != nullptr ? texture->texture : 0);
        glActiveTexture(GL_TEXTURE0);
    }

    bool SetRenderTarget(DeviceTextureHandle handle) override {
        const GLTexture* texture = Find(handle);
        if (texture == nullptr || texture->framebuffer == 0) return false;
        m_target = handle;
        BindTarget(handle);
        return true;
    }

    DeviceTextureHandle RenderTarget() const override { return m_target; }

    // A slot's texture becomes colour attachment `slot` of the framebuffer
    // drawn into; a fragment program's output at that location lands in it.
    bool SetRenderTargetSlot(int32_t slot, DeviceTextureHandle handle) override {
        if (slot < 1 || slot >= kTargetSlots || slot >= MaxTargets()) return false;
        MakeCurrent();
        if (handle == kNoDeviceTexture) {
            m_slotTargets[slot] = kNoDeviceTexture;
            BindTarget(m_target);
            return true;
        }
        const GLTexture* texture = Find(handle);
        if (texture == nullptr || texture->framebuffer == 0 || texture == &m_textures[0]) return false;
        if (m_copyDeferred && TouchesDeferredCopy(handle)) MakeDeferredCopy();
        const DeviceTextureHandle before = m_slotTargets[slot];
        m_slotTargets[slot] = handle;
        if (BindTarget(m_target) && glGetError() == GL_NO_ERROR) return true;
        m_slotTargets[slot] = before;
        BindTarget(m_target);
        return false;
    }

    bool StretchRect(DeviceTextureHandle source, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                     DeviceTextureHandle destination, int32_t dx, int32_t dy, int32_t dw, int32_t dh) override {
        const GLTexture* from = Find(source);
        const GLTexture* to = Find(destination);
        if (from == nullptr || to == nullptr || sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return false;
        MakeCurrent();
        if (IsWholeTargetIntoBackBuffer(*from, *to, sx, sy, sw, sh, dx, dy, dw, dh)) {
            m_copyDeferred = true;
            m_deferredCopySource = source;
            return true;
        }
        if (m_copyDeferred && (source == kNoDeviceTexture || TouchesDeferredCopy(destination))) MakeDeferredCopy();
        return Blit(*from, sx, sy, sw, sh, *to, dx, dy, dw, dh);
    }

    bool ReadPixels(DeviceTextureHandle source, int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* out) override {
        const GLTexture* texture = Find(source);
        if (texture == nullptr || x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > texture->width ||
            y + height > texture->height) {
            return false;
        }
        MakeCurrent();
        if (m_copyDeferred && source == kNoDeviceTexture) MakeDeferredCopy();
        if (MayHoldQueuedDrawing(source)) glFinish();
        BindForReading(*texture);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(x, y, width, height, GL_BGRA, GL_UNSIGNED_BYTE, out);
        BindTarget(m_target);
        return glGetError() == GL_NO_ERROR;
    }

    DeviceShaderHandle CreateShader(std::string_view vertexText, std::string_view fragmentText,
                                    DeviceShaderError* error) override {
        MakeCurrent();
        const DeviceShaderHandle handle = m_shaders.Create(vertexText, fragmentText, error);
        m_programs.Forget();
        glUseProgram(0);
        return handle;
    }

    void ReleaseShader(DeviceShaderHandle shader) override {
        MakeCurrent();
        if (shader == m_shader) m_shader = kNoDeviceShader;
        m_shaders.Release(shader);
        m_programs.Forget();
    }

    bool ShaderUniforms(DeviceShaderHandle shader, std::vector<DeviceShaderUniform>* uniforms) const override {
        return m_shaders.Uniforms(shader, uniforms);
    }

    void SetShader(DeviceShaderHandle shader) override {
        m_shader = m_shaders.ProgramOf(shader) != 0 ? shader : kNoDeviceShader;
    }

    // The program has one namespace for both stages.
    void SetShaderConstants(ShaderConstantKind kind, bool, uint32_t firstRegister, const void* registers,
                            uint32_t count) override {
        if (m_shader == kNoDeviceShader) return;
        MakeCurrent();
        m_shaders.SetConstants(m_shader, kind, firstRegister, registers, count);
        m_programs.Forget();
    }

private:
    // Draws with a declared layout from `buffer`; `vertices` (when given) are
    // uploaded into it first.
    void DrawDeclared(PrimitiveKind kind, uint32_t formatCode, GLuint buffer, const void* vertices, uint32_t count) {
        const uint32_t stride = m_layouts.Stride(formatCode);
        if (stride == 0 || count == 0) return;
        if (m_copyDeferred && DrawTouchesDeferredCopy()) MakeDeferredCopy();
        NoteDrawnPlanes();
        glBindVertexArray(m_vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        if (vertices != nullptr) UploadVertices(vertices, static_cast<size_t>(stride) * count);
        bool textured = false;
        m_layouts.Apply(formatCode, &textured);
        IssueDraw(textured, GLDrawRange{PrimitiveMode(kind), static_cast<GLsizei>(count), false}, 0);
    }

    // The quads' index buffer winds their triangles the other way round than
    // their six vertices do. Where the winding is seen (culling, or a game
    // shader, which may read which side faces it), their front faces are the
    // clockwise ones; elsewhere the state stays as it is, so a frame of quads
    // alone never changes it.
    void MatchFrontFace(const GLDrawRange& range) {
        const bool windingSeen = State(DeviceRenderState::CullMode) == kCullCW ||
                                 State(DeviceRenderState::CullMode) == kCullCCW || m_shaders.ProgramOf(m_shader) != 0;
        const bool clockwise = range.quadCorners && windingSeen;
        if (clockwise == m_frontClockwise) return;
        glFrontFace(clockwise ? GL_CW : GL_CCW);
        m_frontClockwise = clockwise;
    }

    // Draws the vertices the attributes point at with the current program.
    void IssueDraw(bool textured, const GLDrawRange& range, uint32_t facts) {
        MatchFrontFace(range);
        SkipBlendingWhereNothingMixes(facts);
        if (const GLuint program = m_shaders.ProgramOf(m_shader); program != 0) {
            glUseProgram(program);
            m_programs.Forget();
            GLDrawRange_Issue(range);
            return;
        }
        if (DrawPlain(textured, facts, range)) return;
        DrawUniforms uniforms;
        uniforms.world = m_world;
        uniforms.view = m_view;
        uniforms.projection = m_projection;
        uniforms.textured = textured && m_bound[0] != kNoDeviceTexture;
        uniforms.textureOnly = m_textureOnly;
        uniforms.alphaTest = State(DeviceRenderState::AlphaTestEnable) != 0;
        uniforms.alphaFunction = State(DeviceRenderState::AlphaFunc);
        uniforms.alphaReference = State(DeviceRenderState::AlphaRef) & 0xFF;
        uniforms.fogMode = FogMode();
        uniforms.fogColour = State(DeviceRenderState::FogColour);
        uniforms.fogStart = FloatOfBits(State(DeviceRenderState::FogStart));
        uniforms.fogEnd = FloatOfBits(State(DeviceRenderState::FogEnd));
        uniforms.flat = State(DeviceRenderState::ShadeMode) == kShadeFlat;
        GLLighting lighting;
        if (State(DeviceRenderState::Lighting) != 0) {
            CollectLights(&lighting);
            uniforms.lighting = &lighting;
        }
        m_programs.Draw(uniforms, range);
    }

    // A copy of a whole render target into the back buffer of its size is left
    // undone: the back buffer's colour stands for the target's until either is
    // touched. Making the copy would wait until the target's drawing is
    // rasterised; and a frame mostly starts with a whole clear of the target,
    // when the target's colour texture is handed to the back buffer instead.
    bool IsWholeTargetIntoBackBuffer(const GLTexture& from, const GLTexture& to, int32_t sx, int32_t sy, int32_t sw,
                                     int32_t sh, int32_t dx, int32_t dy, int32_t dw, int32_t dh) const {
        return &to == &m_textures[0] && &from != &to && from.framebuffer != 0 && sx == 0 && sy == 0 && dx == 0 &&
               dy == 0 && sw == from.width && sh == from.height && dw == to.width && dh == to.height;
    }

    // The back buffer, or the source of the copy left undone.
    bool TouchesDeferredCopy(DeviceTextureHandle handle) const {
        return handle == kNoDeviceTexture || handle == m_deferredCopySource;
    }

    // A draw or clear writes into the target of slot 0 and those of slots 1 to 3.
    bool DrawTouchesDeferredCopy() const {
        if (TouchesDeferredCopy(m_target)) return true;
        for (int32_t slot = 1; slot < kTargetSlots; ++slot) {
            if (m_slotTargets[slot] != kNoDeviceTexture && m_slotTargets[slot] == m_deferredCopySource) return true;
        }
        return false;
    }

    // A render target that is no longer the one drawn into may still have
    // drawing queued in the driver. A threaded rasteriser (Mesa's llvmpipe)
    // lets a read of such a target go ahead before that drawing is done: it
    // waits for the framebuffer bound for drawing only. Without a wait for
    // all queued work, a surface read after the frame drew into it gave an
    // earlier frame's picture.
    bool MayHoldQueuedDrawing(DeviceTextureHandle handle) const {
        const GLTexture* texture = Find(handle);
        return texture != nullptr && texture->framebuffer != 0 && handle != m_target;
    }

    bool SlotsBound() const {
        for (int32_t slot = 1; slot < kTargetSlots; ++slot) {
            if (m_slotTargets[slot] != kNoDeviceTexture) return true;
        }
        return false;
    }

    int32_t MaxTargets() const {
        GLint drawBuffers = 1;
        GLint attachments = 1;
        glGetIntegerv(GL_MAX_DRAW_BUFFERS, &drawBuffers);
        glGetIntegerv(GL_MAX_COLOR_ATTACHMENTS, &attachments);
        return std::max(1, std::min(drawBuffers, attachments));
    }

    void MakeDeferredCopy() {
        if (!m_copyDeferred) return;
        m_copyDeferred = false;
        const GLTexture* from = Find(m_deferredCopySource);
        const GLTexture& back = m_textures[0];
        if (from != nullptr) Blit(*from, 0, 0, from->width, from->height, back, 0, 0, back.width, back.height);
    }

    // A colour clear is about to change the current target.
    void BeforeColourClear() {
        if (!m_copyDeferred || !DrawTouchesDeferredCopy()) return;
        GLTexture* target = Find(m_target);
        if (target == nullptr || !ViewportCovers(*target) || SlotsBound()) {
            MakeDeferredCopy();
        } else if (m_target == kNoDeviceTexture) {
            m_copyDeferred = false;  // the copy would be cleared away
        } else {
            HandOverColour(*target);
        }
    }

    // The source is about to be cleared whole: the back buffer takes its colour
    // texture, holding what the copy would have given, and the source takes the
    // back buffer's, which the clear overwrites.
    void HandOverColour(GLTexture& source) {
        GLTexture& back = m_textures[0];
        std::swap(back.texture, source.texture);
        AttachColour(back);
        AttachColour(source);
        m_copyDeferred = false;
        for (uint32_t stage = 0; stage < kStages; ++stage) {
            if (m_bound[stage] != m_deferredCopySource) continue;
            glActiveTexture(GL_TEXTURE0 + stage);
            glBindTexture(GL_TEXTURE_2D, source.texture);
        }
        glActiveTexture(GL_TEXTURE0);
        BindTarget(m_target);
    }

    static void AttachColour(const GLTexture& texture) {
        glBindFramebuffer(GL_FRAMEBUFFER, texture.framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.texture, 0);
    }

    bool ViewportCovers(const GLTexture& target) const {
        return m_viewport[0] <= 0 && m_viewport[1] <= 0 && m_viewport[0] + m_viewport[2] >= target.width &&
               m_viewport[1] + m_viewport[3] >= target.height;
    }

    bool Blit(const GLTexture& from, int32_t sx, int32_t sy, int32_t sw, int32_t sh, const GLTexture& to, int32_t dx,
              int32_t dy, int32_t dw, int32_t dh) {
        GLuint drawFramebuffer = to.framebuffer;
        GLuint scratch = 0;
        if (drawFramebuffer == 0) {
            glGenFramebuffers(1, &scratch);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scratch);
            glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, to.texture, 0);
            drawFramebuffer = scratch;
        }
        BindForReading(from);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFramebuffer);
        glDisable(GL_SCISSOR_TEST);
        // Unscaled, both filters give the same texels; nearest lets the driver copy
        // the rows instead of compiling a filtering program for the copy.
        const GLenum filter = sw == dw && sh == dh ? GL_NEAREST : GL_LINEAR;
        glBlitFramebuffer(sx, sy, sx + sw, sy + sh, dx, dy, dx + dw, dy + dh, GL_COLOR_BUFFER_BIT, filter);
        if (scratch != 0) glDeleteFramebuffers(1, &scratch);
        BindTarget(m_target);
        return glGetError() == GL_NO_ERROR;
    }

    uint32_t State(DeviceRenderState state) const { return m_states[static_cast<uint32_t>(state)]; }

    static uint32_t FloatBits(float value) {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }

    // The current target when it has depth and stencil planes (made or not yet), else null.
    GLTexture* TargetPlanes() {
        GLTexture* texture = Find(m_target);
        return texture != nullptr && (texture->depthStencil != 0 || texture->planesPending) ? texture : nullptr;
    }

    // The current target when its depth and stencil planes are not made yet, else null.
    GLTexture* PendingPlanes() {
        GLTexture* texture = Find(m_target);
        return texture != nullptr && texture->planesPending ? texture : nullptr;
    }

    // The back buffer's depth and stencil planes are made at the first draw
    // that tests either, or at a clear of part of them; until then a clear of
    // the whole only notes the value each plane holds. A 2D game's frames
    // mostly never test them, and a 1920 x 1080 plane is 8 MiB that llvmpipe
    // fills when it is made (4 to 5 ms of the start). Made, the planes take
    // the values noted; planes never cleared hold what new ones do.
    void MakePendingPlanes(GLTexture& back) {
        back.planesPending = false;
        glGenRenderbuffers(1, &back.depthStencil);
        glBindRenderbuffer(GL_RENDERBUFFER, back.depthStencil);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, back.width, back.height);
        glBindFramebuffer(GL_FRAMEBUFFER, back.framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, back.depthStencil);
        GLbitfield mask = 0;
        if (back.depthPlane.known) {
            glClearDepth(FloatOfBits(back.depthPlane.value));
            glDepthMask(GL_TRUE);
            mask |= GL_DEPTH_BUFFER_BIT;
        }
        if (back.stencilPlane.known) {
            glClearStencil(static_cast<GLint>(back.stencilPlane.value));
            glStencilMask(0xFFFFFFFFu);
            mask |= GL_STENCIL_BUFFER_BIT;
        }
        if (mask != 0) glClear(mask);  // the scissor test is off outside Clear
        glDepthMask(State(DeviceRenderState::ZWriteEnable) != 0 ? GL_TRUE : GL_FALSE);
        glStencilMask(State(DeviceRenderState::StencilWriteMask));
        BindTarget(m_target);
    }

    // A clear of a plane that holds the value everywhere already changes nothing
    // (a target without depth and stencil planes has nothing to clear either).
    bool AlreadyHolds(KnownPlane GLTexture::*plane, uint32_t value) {
        const GLTexture* target = TargetPlanes();
        return target == nullptr || ((target->*plane).known && (target->*plane).value == value);
    }

    void NoteClearedPlanes(GLbitfield mask, uint32_t depthBits, uint32_t stencil) {
        GLTexture* target = TargetPlanes();
        if (target == nullptr) return;
        const bool whole = ViewportCovers(*target);
        if ((mask & GL_DEPTH_BUFFER_BIT) != 0) target->depthPlane = KnownPlane{whole, depthBits};
        if ((mask & GL_STENCIL_BUFFER_BIT) != 0) target->stencilPlane = KnownPlane{whole, stencil};
    }

    // A draw with the depth or stencil test on reads the planes (made first when
    // they are not yet); with depth writes or the stencil test it may change them.
    void NoteDrawnPlanes() {
        GLTexture* target = TargetPlanes();
        if (target == nullptr) return;
        const bool tests = State(DeviceRenderState::ZEnable) != 0 || State(DeviceRenderState::StencilEnable) != 0;
        if (target->planesPending && tests) MakePendingPlanes(*target);
        if (State(DeviceRenderState::ZEnable) != 0 && State(DeviceRenderState::ZWriteEnable) != 0) {
            target->depthPlane.known = false;
        }
        if (State(DeviceRenderState::StencilEnable) != 0) target->stencilPlane.known = false;
    }

    // Without alpha test and fog a specialised program draws (false: the general
    // one must). Texels modulated by white vertices are the texels alone.
    bool DrawPlain(bool textured, uint32_t facts, const GLDrawRange& range) {
        if (State(DeviceRenderState::AlphaTestEnable) != 0 || FogMode() != 0) return false;
        if (State(DeviceRenderState::Lighting) != 0) return false;
        const bool white = (facts & kDrawFactWhite) != 0;
        const PlainColour colour = !textured || m_bound[0] == kNoDeviceTexture ? PlainColour::Vertex
                                   : m_textureOnly || white                    ? PlainColour::TextureOnly
                                                                               : PlainColour::TextureModulated;
        const bool flat = State(DeviceRenderState::ShadeMode) == kShadeFlat;
        if (colour == PlainColour::Vertex && DrawColourOverWhiteTexel(flat, range)) return true;
        if (!m_plain.Draw(colour, flat, m_world, m_view, m_projection, range)) return false;
        m_programs.Forget();
        return true;
    }

    // The vertex colour alone, through the texel-times-colour program with one
    // white texel bound (every sample of it is exactly 1.0, whatever the
    // filter, address mode or coordinate). llvmpipe compiles a triangle-setup
    // routine at every start for each distinct set of fragment inputs (3 to
    // 5 ms each); the colour-alone program's own set would cost one more at
    // the first frame (the fade's rectangle). The texel-alone program keeps its
    // set: white quads through the modulating one made the sea's frames about
    // 8 % dearer to rasterise, for a second routine saved.
    bool DrawColourOverWhiteTexel(bool flat, const GLDrawRange& range) {
        glActiveTexture(GL_TEXTURE0);
        if (m_whiteTexel == 0) MakeWhiteTexel();
        glBindTexture(GL_TEXTURE_2D, m_whiteTexel);
        const bool drawn = m_plain.Draw(PlainColour::TextureModulated, flat, m_world, m_view, m_projection, range);
        RebindStageTexture();
        if (drawn) m_programs.Forget();
        return drawn;
    }

    void MakeWhiteTexel() {
        constexpr uint32_t kWhite = 0xFFFFFFFFu;
        glGenTextures(1, &m_whiteTexel);
        glBindTexture(GL_TEXTURE_2D, m_whiteTexel);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);  // complete under a mipmapping filter too
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, &kWhite);
    }

    // The enabled lights and the ambient colour as the default program takes them.
    void CollectLights(GLLighting* out) const {
        const uint32_t ambient = State(DeviceRenderState::Ambient);
        for (int i = 0; i < 3; ++i) out->ambient[i] = static_cast<float>((ambient >> (16 - 8 * i)) & 0xFF) / 255.0f;
        for (uint32_t i = 0; i < kDeviceLightCount; ++i) {
            if (!m_lightOn[i]) continue;
            const DeviceLight& light = m_lights[i];
            const int32_t at = out->count++;
            for (int c = 0; c < 3; ++c) {
                out->diffuse[at][c] = light.diffuse[c];
                out->vector[at][c] = light.point ? light.position[c] : light.direction[c];
                out->attenuation[at][c] = light.attenuation[c];
            }
            out->diffuse[at][3] = light.point ? 1.0f : 0.0f;
            out->vector[at][3] = light.range;
        }
    }

    void MakeCurrent() {
        if (SDL_GL_GetCurrentContext() != m_context) SDL_GL_MakeCurrent(m_window, m_context);
    }

    static void Toggle(GLenum capability, bool on) {
        if (on) {
            glEnable(capability);
        } else {
            glDisable(capability);
        }
    }

    void ApplyBlend() {
        const uint32_t source = State(DeviceRenderState::SrcBlend);
        const uint32_t destination = State(DeviceRenderState::DestBlend);
        if (source == kBlendBothSrcAlpha) {
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        } else if (source == kBlendBothInvSrcAlpha) {
            glBlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA);
        } else {
            glBlendFunc(BlendFactor(source), BlendFactor(destination));
        }
    }

    // The blend function weighs by the fragment's alpha: a fragment of alpha
    // 1 then leaves its own colour and alpha exactly (times 1, plus the target
    // times 0), as it would unblended.
    bool BlendsByAlpha() const {
        const uint32_t source = State(DeviceRenderState::SrcBlend);
        return source == kBlendBothSrcAlpha ||
               (source == kBlendSrcAlpha && State(DeviceRenderState::DestBlend) == kBlendInvSrcAlpha);
    }

    // A draw whose fragments all have alpha 1 (kDrawFactOpaque) under blending
    // by alpha is drawn with blending off: the same pixels, and a software
    // rasteriser neither reads the target nor mixes. The device's own programs
    // keep the vertex colour's alpha (a game shader may not, and lighting
    // makes other colours), so only draws through them qualify.
    void SkipBlendingWhereNothingMixes(uint32_t facts) {
        const bool skip = m_blendOn && (facts & kDrawFactOpaque) != 0 && m_shaders.ProgramOf(m_shader) == 0 &&
                          State(DeviceRenderState::Lighting) == 0 && FogMode() == 0 && BlendsByAlpha();
        if (skip == m_blendSkipped) return;
        Toggle(GL_BLEND, !skip);
        m_blendSkipped = skip;
    }

    void ApplyColourMask() {
        const uint32_t mask = State(DeviceRenderState::ColourWriteEnable);
        glColorMask((mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0);
    }

    int32_t FogMode() const {
        if (State(DeviceRenderState::FogEnable) == 0) return 0;
        if (State(DeviceRenderState::FogTableMode) == kFogLinear) return kFogFromDepth;
        if (State(DeviceRenderState::FogVertexMode) == kFogLinear) return kFogFromDistance;
        return 0;
    }

    void ApplySampler(uint32_t stage) {
        const GLint filter = m_filter[stage] == kFilterLinear ? GL_LINEAR : GL_NEAREST;
        glSamplerParameteri(m_samplers[stage], GL_TEXTURE_MIN_FILTER, filter);
        glSamplerParameteri(m_samplers[stage], GL_TEXTURE_MAG_FILTER, filter);
        glSamplerParameteri(m_samplers[stage], GL_TEXTURE_WRAP_S,
                            m_address[stage][0] == kAddressClamp ? GL_CLAMP_TO_EDGE : GL_REPEAT);
        glSamplerParameteri(m_samplers[stage], GL_TEXTURE_WRAP_T,
                            m_address[stage][1] == kAddressClamp ? GL_CLAMP_TO_EDGE : GL_REPEAT);
    }

    // The vertices go into the buffer's storage kept from draw to draw: new
    // storage at every draw would be fresh memory each time, paid for in page
    // faults. It grows when a draw needs more.
    void UploadVertices(const void* vertices, size_t bytes) {
        HoldVertexBytes(bytes);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices);
    }

    void HoldVertexBytes(size_t bytes) {
        if (bytes <= m_vertexCapacity) return;
        m_vertexCapacity = std::max(bytes, m_vertexCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_vertexCapacity), nullptr, GL_STREAM_DRAW);
    }

    // Corners as the batch wrote them, copied into the mapped buffer storage.
    void UploadCorners(const void* corners, size_t bytes) {
        HoldVertexBytes(bytes);
        void* mapped = glMapBufferRange(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes),
                                        GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
        if (mapped != nullptr) {
            GLQuadCorners::CopyBytes(static_cast<uint8_t*>(mapped), static_cast<const uint8_t*>(corners), bytes);
            if (glUnmapBuffer(GL_ARRAY_BUFFER) == GL_TRUE) return;
        }
        UploadVertices(corners, bytes);
    }

    // The corners are written straight into the mapped buffer storage: one pass
    // over the vertices instead of a gather and the driver's copy.
    void UploadQuadCorners(const void* vertices, uint32_t stride, uint32_t count) {
        const size_t bytes = GLQuadCorners::CornerBytes(stride, count);
        HoldVertexBytes(bytes);
        void* mapped = glMapBufferRange(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes),
                                        GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
        if (mapped != nullptr) {
            GLQuadCorners::WriteCorners(static_cast<uint8_t*>(mapped), vertices, stride, count);
            if (glUnmapBuffer(GL_ARRAY_BUFFER) == GL_TRUE) return;
        }
        UploadVertices(m_quadCorners.Corners(vertices, stride, count), bytes);
    }

    // At most one presented frame waits in the driver while the next is
    // drawn. Nothing else holds the game back from the rasteriser (without
    // vertical sync, or under a driver that shows no window): a threaded
    // software rasteriser (llvmpipe) queues every frame handed to it, and
    // each queued frame keeps its binned triangles, so the memory grew with
    // the sprites drawn times the frames the game ran ahead (several hundred
    // megabytes at 20,000 sprites). `frameDone` is signalled when the frame
    // just presented is drawn; the wait is for the one before it.
    void WaitForFrameBefore(GLsync frameDone) {
        if (m_frameBefore != nullptr) {
            // A device that stopped drawing never signals: a second at most, then on.
            constexpr GLuint64 kLongestWait = 1'000'000'000;
            glClientWaitSync(m_frameBefore, 0, kLongestWait);
            glDeleteSync(m_frameBefore);
        }
        m_frameBefore = frameDone;
    }

    void RebindStageTexture() {
        glActiveTexture(GL_TEXTURE0);
        const GLTexture* texture = m_bound[0] == kNoDeviceTexture ? nullptr : Find(m_bound[0]);
        glBindTexture(GL_TEXTURE_2D, texture != nullptr ? texture->texture : 0);
    }

    const GLTexture* Find(DeviceTextureHandle handle) const {
        if (handle == kNoDeviceTexture) return &m_textures[0];
        const uint32_t slot = TextureHandle_Slot(handle);
        if (slot == 0 || slot >= m_textures.size()) return nullptr;
        const GLTexture& texture = m_textures[slot];
        if (!texture.alive || texture.generation != TextureHandle_Generation(handle)) return nullptr;
        return &texture;
    }

    GLTexture* Find(DeviceTextureHandle handle) {
        return const_cast<GLTexture*>(static_cast<const GLRenderDevice*>(this)->Find(handle));
    }

    // False when the targets bound cannot be drawn into together.
    bool BindTarget(DeviceTextureHandle handle) {
        const GLTexture* texture = Find(handle);
        if (texture == nullptr) texture = &m_textures[0];
        if (!SlotsBound()) {
            glBindFramebuffer(GL_FRAMEBUFFER, texture->framebuffer);
            return true;
        }
        return BindSlotTargets(*texture);
    }

    // One framebuffer holds slot 0's colour texture (with its depth and
    // stencil planes, when it has them) and those of slots 1 to 3, each at
    // the attachment of its slot. Attached anew at every bind: the textures
    // behind the targets change hands (see HandOverColour).
    bool BindSlotTargets(const GLTexture& first) {
        if (m_slotsFramebuffer == 0) glGenFramebuffers(1, &m_slotsFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, m_slotsFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, first.texture, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, first.depthStencil);
        GLenum buffers[kTargetSlots] = {GL_COLOR_ATTACHMENT0, GL_NONE, GL_NONE, GL_NONE};
        for (int32_t slot = 1; slot < kTargetSlots; ++slot) {
            const GLTexture* texture = m_slotTargets[slot] != kNoDeviceTexture ? Find(m_slotTargets[slot]) : nullptr;
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + slot, GL_TEXTURE_2D,
                                   texture != nullptr ? texture->texture : 0, 0);
            if (texture != nullptr) buffers[slot] = GL_COLOR_ATTACHMENT0 + slot;
        }
        glDrawBuffers(kTargetSlots, buffers);
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }

    void BindForReading(const GLTexture& texture) {
        if (texture.framebuffer != 0) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, texture.framebuffer);
            return;
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_readFramebuffer);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.texture, 0);
    }

    bool SizeBackBuffer(int32_t width, int32_t height) {
        if (width <= 0 || height <= 0) return false;
        GLTexture& back = m_textures[0];
        DeleteTexture(back);
        back.alive = true;
        back.width = width;
        back.height = height;
        glGenTextures(1, &back.texture);
        glBindTexture(GL_TEXTURE_2D, back.texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        // Made like a target's texture: the two may trade colour textures.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        back.planesPending = true;  // made at their first use (MakePendingPlanes)
        glGenFramebuffers(1, &back.framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, back.framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, back.texture, 0);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        RebindStageTexture();
        return complete;
    }

    static void DeleteTexture(GLTexture& texture) {
        if (texture.framebuffer != 0) glDeleteFramebuffers(1, &texture.framebuffer);
        if (texture.depthStencil != 0) glDeleteRenderbuffers(1, &texture.depthStencil);
        if (texture.texture != 0) glDeleteTextures(1, &texture.texture);
        texture.framebuffer = texture.depthStencil = texture.texture = 0;
        texture.depthPlane = texture.stencilPlane = KnownPlane{};
        texture.planesPending = false;
        texture.alive = false;
    }

    SDL_Window* m_window;
    SDL_GLContext m_context;
    GLPrograms m_programs;
    GLPlainPrograms m_plain;
    GLuint m_vertexArray = 0;
    GLuint m_vertexBuffer = 0;
    GLQuadCorners m_quadCorners;
    bool m_blendOn = true;        // blending as the states ask for it
    bool m_blendSkipped = false;  // off for the draw of opaque fragments (SkipBlendingWhereNothingMixes)
    bool m_frontClockwise = false;  // glFrontFace is GL_CW (quads drawn through their index buffer)
    size_t m_vertexCapacity = 0;
    GLuint m_samplers[kStages] = {};
    GLuint m_readFramebuffer = 0;
    GLuint m_slotsFramebuffer = 0;
    uint32_t m_filter[kStages] = {};
    uint32_t m_address[kStages][2] = {};
    std::vector<GLTexture> m_textures;
    uint32_t m_states[kDeviceRenderStateLimit] = {};
    DeviceLight m_lights[kDeviceLightCount];
    bool m_lightOn[kDeviceLightCount] = {};
    DeviceTextureHandle m_target = kNoDeviceTexture;
    DeviceTextureHandle m_slotTargets[kTargetSlots] = {};  // slot 0 is m_target
    DeviceTextureHandle m_bound[kStages] = {};
    GLuint m_whiteTexel = 0;  // made at the first draw of the vertex colour alone
    GLShaderPrograms m_shaders;
    GLVertexLayouts m_layouts;
    GLVertexBuffers m_vertexBuffers;
    DeviceShaderHandle m_shader = kNoDeviceShader;
    bool m_textureOnly = false;
    uint32_t m_drawFacts = 0;
    float m_world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float m_view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float m_projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int32_t m_viewport[4] = {0, 0, 0, 0};
    bool m_windowHidden = false;
    GLsync m_frameBefore = nullptr;  // the last frame presented, until it is drawn
    bool m_copyDeferred = false;
    DeviceTextureHandle m_deferredCopySource = kNoDeviceTexture;
};

}  // namespace

IRenderDevice* GLRenderDevice_Create(SDL_Window* window, const DevicePresentParams& params) {
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        g_ErrorConsole->Output("OpenGL 3.3 context: %s\n", SDL_GetError());
        return nullptr;
    }
    auto* device = new GLRenderDevice(window, context);
    if (!device->Init(params)) {
        g_ErrorConsole->Output("OpenGL device set-up failed\n");
        delete device;
        return nullptr;
    }
    return device;
}

void GLRenderDevice_SetCopyToHiddenWindow(bool on) { g_CopyToHiddenWindow = on; }
