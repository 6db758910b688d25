/*
 * Stands in for a graphics device by logging the calls it receives and keeping enough state in
 * memory to answer queries about them. Textures and the back buffer are plain pixel arrays that
 * clears, updates, stretches and reads work on, while draws only record their vertex bytes. Shader
 * texts are scanned for error lines and uniforms instead of being compiled. Texture, vertex buffer
 * and shader handles lead to slots in vectors, with texture slot 0 reserved for the back buffer.
 * Calls are generally logged before their arguments are checked, so failed calls show up too.
 */
#include "graphics/RecordingDevice.h"

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/DeviceTextureHandle.h"

namespace {

constexpr uint32_t kSamplerStatesPerStage = 16;
constexpr uint32_t kStages = 8;

}  // namespace

// The back buffer must be the first image pushed, because Find and BackBufferPixel expect it in
// slot 0.
RecordingDevice::RecordingDevice(int32_t backBufferWidth, int32_t backBufferHeight)
    : m_states(kDeviceRenderStateLimit, 0), m_samplers(kStages * kSamplerStatesPerStage, 0) {
    Image back;
    back.width = backBufferWidth;
    back.height = backBufferHeight;
    back.alive = true;
    back.pixels.assign(static_cast<size_t>(backBufferWidth) * static_cast<size_t>(backBufferHeight), 0);
    m_targets.push_back(std::move(back));
    m_viewport[2] = backBufferWidth;
    m_viewport[3] = backBufferHeight;
    m_caps.maxSimultaneousTargets = 4;
    m_caps.rasterCaps = kRasterCapsFogTable | kRasterCapsFogVertex;
    m_caps.vertexShaderVersion = 0xFFFE0300;
    m_caps.pixelShaderVersion = 0xFFFF0300;
    m_mode = {1920, 1080, 60, 32};
}

RecordingDevice::~RecordingDevice() = default;

// Adds nothing while logging is off. Callers that attach bytes to m_calls.back() must therefore
// test m_logging first, or they would write to an older call or to an empty vector.
void RecordingDevice::Log(DeviceCallKind kind, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    if (!m_logging) return;
    m_calls.push_back(DeviceCall{kind, a, b, c, d, {}});
}

// Returns copies in the order the calls were logged, so the result stays valid when the log
// changes.
std::vector<DeviceCall> RecordingDevice::CallsOf(DeviceCallKind kind) const {
    std::vector<DeviceCall> found;
    for (const DeviceCall& call : m_calls) {
        if (call.kind == kind) found.push_back(call);
    }
    return found;
}

uint32_t RecordingDevice::StateValue(DeviceRenderState state) const {
    const uint32_t index = static_cast<uint32_t>(state);
    return index < m_states.size() ? m_states[index] : 0;
}

uint32_t RecordingDevice::SamplerValue(uint32_t stage, DeviceSamplerState state) const {
    // The table is flat with 16 places for each stage: stage 2, state 5 is index 37. A state has
    // to be below 16 to stay within its own stage.
    const uint32_t index = stage * kSamplerStatesPerStage + static_cast<uint32_t>(state);
    return index < m_samplers.size() ? m_samplers[index] : 0;
}

// Reads the back buffer whatever the current target is, and gives 0 outside it.
uint32_t RecordingDevice::BackBufferPixel(int32_t x, int32_t y) const {
    const Image& back = m_targets[0];
    if (x < 0 || y < 0 || x >= back.width || y >= back.height) return 0;
    return back.pixels[static_cast<size_t>(y) * static_cast<size_t>(back.width) + static_cast<size_t>(x)];
}

RecordingDevice::Image* RecordingDevice::Find(DeviceTextureHandle handle) {
    return const_cast<Image*>(static_cast<const RecordingDevice*>(this)->Find(handle));
}

// The no-texture handle means the back buffer here, so callers that must not touch it have to test
// for that handle themselves. Other handles need a live slot of the same generation; a handle kept
// after its texture was released gives null even when the slot is in use again.
const RecordingDevice::Image* RecordingDevice::Find(DeviceTextureHandle handle) const {
    if (handle == kNoDeviceTexture) return &m_targets[0];
    const uint32_t slot = TextureHandle_Slot(handle);
    if (slot == 0 || slot >= m_targets.size()) return nullptr;
    const Image& image = m_targets[slot];
    if (!image.alive || image.generation != TextureHandle_Generation(handle)) return nullptr;
    return &image;
}

bool RecordingDevice::DisplayMode(DeviceDisplayMode* mode) const {
    if (!m_modeReadable) return false;
    *mode = m_mode;
    return true;
}

bool RecordingDevice::Reset(const DevicePresentParams& params) {
    Log(DeviceCallKind::Reset, static_cast<uint32_t>(params.backBufferWidth),
        static_cast<uint32_t>(params.backBufferHeight), params.windowed ? 1u : 0u, params.multisample);
    // Makes a set number of resets fail: with 2, the next two calls return false and the third
    // succeeds. A failed reset leaves the back buffer and the target alone.
    if (m_failResets > 0) {
        --m_failResets;
        return false;
    }
    Image& back = m_targets[0];
    back.width = params.backBufferWidth;
    back.height = params.backBufferHeight;
    // Negative sizes count as zero, since the cast to size_t would otherwise ask for a huge
    // buffer.
    back.pixels.assign(static_cast<size_t>(std::max(0, back.width)) * static_cast<size_t>(std::max(0, back.height)), 0);
    // Only the target selection goes back to its default; textures, states and the viewport are
    // kept.
    m_target = kNoDeviceTexture;
    return true;
}

void RecordingDevice::BeginScene() { Log(DeviceCallKind::BeginScene); }

void RecordingDevice::EndScene() { Log(DeviceCallKind::EndScene); }

bool RecordingDevice::Present() {
    Log(DeviceCallKind::Present);
    return true;
}

void RecordingDevice::Clear(uint32_t flags, uint32_t colour, float depth, uint32_t stencil) {
    uint32_t depthBits = 0;
    // The log holds 32-bit words, so the depth is stored as its bit pattern: 1.0 appears as
    // 0x3F800000.
    std::memcpy(&depthBits, &depth, sizeof depthBits);
    Log(DeviceCallKind::Clear, flags, colour, depthBits, stencil);
    // Only colour has pixels here. Clearing depth or stencil leaves no trace beyond the log entry.
    if ((flags & kClearTarget) == 0) return;
    Image* target = Find(m_target);
    if (target == nullptr) return;
    // The cleared area is the viewport cut to the target. With x -10 and width 50 on a target 32
    // wide, columns 0 to 31 are filled.
    const int32_t left = std::max(0, m_viewport[0]);
    const int32_t top = std::max(0, m_viewport[1]);
    const int32_t right = std::min(target->width, m_viewport[0] + m_viewport[2]);
    const int32_t bottom = std::min(target->height, m_viewport[1] + m_viewport[3]);
    for (int32_t y = top; y < bottom; ++y) {
        for (int32_t x = left; x < right; ++x) {
            target->pixels[static_cast<size_t>(y) * static_cast<size_t>(target->width) + static_cast<size_t>(x)] = colour;
        }
    }
}

void RecordingDevice::SetRenderState(DeviceRenderState state, uint32_t value) {
    // Setting a value that is already in place is logged as well, so repeated calls can be
    // counted. A state beyond the table is logged but not stored.
    Log(DeviceCallKind::RenderState, static_cast<uint32_t>(state), value);
    const uint32_t index = static_cast<uint32_t>(state);
    if (index < m_states.size()) m_states[index] = value;
}

void RecordingDevice::SetSamplerState(uint32_t stage, DeviceSamplerState state, uint32_t value) {
    Log(DeviceCallKind::SamplerState, stage, static_cast<uint32_t>(state), value);
    const uint32_t index = stage * kSamplerStatesPerStage + static_cast<uint32_t>(state);
    if (index < m_samplers.size()) m_samplers[index] = value;
}

void RecordingDevice::SetTextureBlend(uint32_t stage, TextureBlend blend) {
    Log(DeviceCallKind::TextureBlend, stage, static_cast<uint32_t>(blend));
}

void RecordingDevice::SetLight(uint32_t index, const DeviceLight& light) {
    // Returns before Log because the light's bytes are attached to the entry that Log has just
    // added.
    if (!m_logging) return;
    Log(DeviceCallKind::Light, index, light.point ? 1u : 0u);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&light);
    m_calls.back().bytes.assign(bytes, bytes + sizeof light);
}

void RecordingDevice::EnableLight(uint32_t index, bool on) { Log(DeviceCallKind::LightEnable, index, on ? 1u : 0u); }

void RecordingDevice::SetTransform(TransformSlot slot, const float matrix[16]) {
    Log(DeviceCallKind::Transform, static_cast<uint32_t>(slot));
    if (!m_logging) return;
    const auto* bytes = reinterpret_cast<const uint8_t*>(matrix);
    // All 16 floats, 64 bytes, are copied, so the caller may reuse its matrix afterwards.
    m_calls.back().bytes.assign(bytes, bytes + 16 * sizeof(float));
}

void RecordingDevice::SetViewport(int32_t x, int32_t y, int32_t width, int32_t height, float, float) {
    Log(DeviceCallKind::Viewport, static_cast<uint32_t>(x), static_cast<uint32_t>(y), static_cast<uint32_t>(width),
        static_cast<uint32_t>(height));
    // Stored as given, even when it reaches past the target; Clear does the cutting. The two depth
    // values are ignored.
    m_viewport[0] = x;
    m_viewport[1] = y;
    m_viewport[2] = width;
    m_viewport[3] = height;
}

void RecordingDevice::DrawPrimitive(PrimitiveKind kind, uint32_t formatCode, const void* vertices, uint32_t count) {
    Log(DeviceCallKind::Draw, static_cast<uint32_t>(kind), formatCode, count, m_drawFacts);
    // The facts belong to one draw only, so they are cleared after it, and also when logging is
    // off.
    m_drawFacts = 0;
    if (!m_logging) return;
    const auto* bytes = static_cast<const uint8_t*>(vertices);
    // The vertices are copied because the caller's memory may change after the draw. A custom
    // format that was not declared has stride 0 and leaves the bytes empty.
    m_calls.back().bytes.assign(bytes, bytes + static_cast<size_t>(count) * StrideOf(formatCode));
}

// Fixed formats compute their size from the code; custom ones are looked up among the declared
// strides, with 0 meaning unknown.
uint32_t RecordingDevice::StrideOf(uint32_t formatCode) const {
    if (!VertexFormat_IsCustom(formatCode)) return VertexFormat_FixedByteSize(formatCode);
    for (const auto& [code, stride] : m_formatStrides) {
        if (code == formatCode) return stride;
    }
    return 0;
}

void RecordingDevice::DeclareVertexFormat(uint32_t formatCode, uint32_t stride, const DeviceVertexElement* elements,
                                          uint32_t count) {
    Log(DeviceCallKind::DeclareVertexFormat, formatCode, stride, count);
    // The first non-zero stride declared for a code stays in force; declaring the code again is
    // logged but does not replace it.
    if (StrideOf(formatCode) == 0) m_formatStrides.emplace_back(formatCode, stride);
    if (!m_logging || count == 0) return;
    const auto* bytes = reinterpret_cast<const uint8_t*>(elements);
    m_calls.back().bytes.assign(bytes, bytes + sizeof(DeviceVertexElement) * count);
}

DeviceVertexBufferHandle RecordingDevice::CreateVertexBuffer(uint32_t byteSize) {
    m_vertexBuffers.emplace_back(VertexBufferContents{byteSize, {}});
    // A handle is the index plus one, so the first buffer gets 1. Released places are not used
    // again, which keeps old handles from reaching a newer buffer.
    const auto handle = static_cast<DeviceVertexBufferHandle>(m_vertexBuffers.size());
    Log(DeviceCallKind::CreateVertexBuffer, handle, byteSize);
    return handle;
}

bool RecordingDevice::UpdateVertexBuffer(DeviceVertexBufferHandle buffer, const void* bytes, uint32_t byteCount) {
    Log(DeviceCallKind::UpdateVertexBuffer, buffer, byteCount);
    if (buffer == kNoDeviceVertexBuffer || buffer > m_vertexBuffers.size()) return false;
    std::optional<VertexBufferContents>& contents = m_vertexBuffers[buffer - 1];
    // Refuses a released buffer and data larger than the size given at creation.
    if (!contents || byteCount > contents->size) return false;
    std::vector<uint8_t>& written = contents->written;
    const auto* from = static_cast<const uint8_t*>(bytes);
    // Updates start at the front of the buffer. If 100 bytes were written before and 40 come now,
    // the first 40 are replaced and bytes 40 to 99 stay; an update at least as long as the old
    // data replaces it all.
    if (byteCount >= written.size()) {
        written.assign(from, from + byteCount);
    } else {
        std::memcpy(written.data(), from, byteCount);
    }
    return true;
}

void RecordingDevice::ReleaseVertexBuffer(DeviceVertexBufferHandle buffer) {
    Log(DeviceCallKind::ReleaseVertexBuffer, buffer);
    // Empties the place without erasing it, because erasing would shift the buffers behind it away
    // from their handles.
    if (buffer != kNoDeviceVertexBuffer && buffer <= m_vertexBuffers.size()) m_vertexBuffers[buffer - 1].reset();
}

void RecordingDevice::DrawVertexBuffer(PrimitiveKind kind, uint32_t formatCode, DeviceVertexBufferHandle buffer,
                                       uint32_t count) {
    Log(DeviceCallKind::DrawVertexBuffer, static_cast<uint32_t>(kind), formatCode, count, buffer);
    if (!m_logging || buffer == kNoDeviceVertexBuffer || buffer > m_vertexBuffers.size()) return;
    const std::optional<VertexBufferContents>& contents = m_vertexBuffers[buffer - 1];
    if (!contents) return;
    // The logged bytes end at the buffer's size, and places never written are filled with zeros. A
    // buffer of 100 bytes with 40 written, drawn as 3 vertices of 36 bytes, asks for 108 and logs
    // 40 written bytes and 60 zeros.
    const size_t bytes = std::min(size_t{contents->size}, size_t{count} * StrideOf(formatCode));
    const std::vector<uint8_t>& written = contents->written;
    std::vector<uint8_t>& logged = m_calls.back().bytes;
    logged.assign(written.begin(), written.begin() + static_cast<ptrdiff_t>(std::min(bytes, written.size())));
    logged.resize(bytes, 0);
}

size_t RecordingDevice::LiveVertexBuffers() const {
    size_t live = 0;
    // Released buffers remain in the vector as empty entries, so its size alone would count too
    // many.
    for (const auto& contents : m_vertexBuffers) live += contents ? 1 : 0;
    return live;
}

DeviceTextureHandle RecordingDevice::CreateTexture(int32_t width, int32_t height, bool renderTarget) {
    // Returns before logging, so a refused size leaves no entry.
    if (width <= 0 || height <= 0) return kNoDeviceTexture;
    // The search starts at 1 to leave the back buffer alone and takes the first released slot
    // before adding a new one.
    size_t slot = 1;
    while (slot < m_targets.size() && m_targets[slot].alive) ++slot;
    if (slot == m_targets.size()) m_targets.emplace_back();
    Image& image = m_targets[slot];
    // Moving to the next generation makes handles of the slot's previous texture fail in Find.
    image.generation = TextureHandle_NextGeneration(image.generation);
    image.width = width;
    image.height = height;
    image.alive = true;
    image.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    const DeviceTextureHandle handle = TextureHandle_Make(static_cast<uint32_t>(slot), image.generation);
    Log(DeviceCallKind::CreateTexture, handle, static_cast<uint32_t>(width), static_cast<uint32_t>(height),
        renderTarget ? 1u : 0u);
    return handle;
}

// The no-texture handle gives the back buffer's size. On failure the outputs are not written.
bool RecordingDevice::TextureSize(DeviceTextureHandle texture, int32_t* width, int32_t* height) const {
    const Image* image = Find(texture);
    if (image == nullptr) return false;
    *width = image->width;
    *height = image->height;
    return true;
}

bool RecordingDevice::UpdateTexture(DeviceTextureHandle texture, int32_t x, int32_t y, int32_t width, int32_t height,
                                    const void* pixels, int32_t pitch) {
    Log(DeviceCallKind::UpdateTexture, texture, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    // Find would turn the no-texture handle into the back buffer, which must not be updated this
    // way, so it is refused first.
    Image* image = texture == kNoDeviceTexture ? nullptr : Find(texture);
    if (image == nullptr || x < 0 || y < 0 || width < 0 || height < 0 || x + width > image->width ||
        y + height > image->height) {
        return false;
    }
    const auto* source = static_cast<const uint8_t*>(pixels);
    for (int32_t row = 0; row < height; ++row) {
        // Source rows are pitch bytes apart while the image's rows are packed, so each row is
        // copied alone, at 4 bytes a pixel.
        std::memcpy(&image->pixels[static_cast<size_t>(y + row) * static_cast<size_t>(image->width) + static_cast<size_t>(x)],
                    source + static_cast<size_t>(row) * static_cast<size_t>(pitch), static_cast<size_t>(width) * 4);
    }
    return true;
}

void RecordingDevice::ReleaseTexture(DeviceTextureHandle texture) {
    Log(DeviceCallKind::ReleaseTexture, texture);
    if (texture == kNoDeviceTexture) return;
    Image* image = Find(texture);
    if (image == nullptr) return;
    image->alive = false;
    image->pixels.clear();
    // A released target gives way to the back buffer, so later clears still find an image.
    if (m_target == texture) m_target = kNoDeviceTexture;
}

void RecordingDevice::SetTexture(uint32_t stage, DeviceTextureHandle texture) {
    Log(DeviceCallKind::SetTexture, stage, texture);
}

bool RecordingDevice::SetRenderTarget(DeviceTextureHandle texture) {
    Log(DeviceCallKind::SetRenderTarget, texture);
    // An unknown handle leaves the previous target selected; the no-texture handle selects the
    // back buffer.
    if (Find(texture) == nullptr) return false;
    m_target = texture;
    return true;
}

bool RecordingDevice::SetRenderTargetSlot(int32_t slot, DeviceTextureHandle texture) {
    Log(DeviceCallKind::SetRenderTarget, texture, static_cast<uint32_t>(slot));
    // Slot 0 belongs to SetRenderTarget; with the limit of 4 set in the constructor, slots 1 to 3
    // are accepted here.
    if (slot < 1 || slot >= m_caps.maxSimultaneousTargets) return false;
    // The no-texture handle is stored as it is and empties the slot, instead of standing for the
    // back buffer.
    if (texture != kNoDeviceTexture && Find(texture) == nullptr) return false;
    m_slotTargets[slot] = texture;
    return true;
}

bool RecordingDevice::StretchRect(DeviceTextureHandle source, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                                  DeviceTextureHandle destination, int32_t dx, int32_t dy, int32_t dw, int32_t dh) {
    Log(DeviceCallKind::StretchRect, source, destination, static_cast<uint32_t>(dw), static_cast<uint32_t>(dh));
    const Image* from = Find(source);
    Image* to = Find(destination);
    if (from == nullptr || to == nullptr || sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return false;
    // Rectangles reaching outside either image are refused whole, not cut to fit.
    if (sx < 0 || sy < 0 || sx + sw > from->width || sy + sh > from->height) return false;
    if (dx < 0 || dy < 0 || dx + dw > to->width || dy + dh > to->height) return false;
    // Nearest sampling is enough here: tests copy same-sized rectangles.
    std::vector<uint32_t> copy(static_cast<size_t>(dw) * static_cast<size_t>(dh));
    for (int32_t y = 0; y < dh; ++y) {
        for (int32_t x = 0; x < dw; ++x) {
            // Integer division rounds down to a source pixel: with sw 4 and dw 8, x 5 reads column
            // 5 * 4 / 8 = 2 of the source rectangle.
            const int32_t fx = sx + x * sw / dw;
            const int32_t fy = sy + y * sh / dh;
            copy[static_cast<size_t>(y) * static_cast<size_t>(dw) + static_cast<size_t>(x)] =
                from->pixels[static_cast<size_t>(fy) * static_cast<size_t>(from->width) + static_cast<size_t>(fx)];
        }
    }
    // Writing starts only after all source pixels are in the copy, so overlapping rectangles in
    // one image give the right result.
    for (int32_t y = 0; y < dh; ++y) {
        std::memcpy(&to->pixels[static_cast<size_t>(dy + y) * static_cast<size_t>(to->width) + static_cast<size_t>(dx)],
                    &copy[static_cast<size_t>(y) * static_cast<size_t>(dw)], static_cast<size_t>(dw) * 4);
    }
    return true;
}

// Writes rows without gaps, so out needs room for width * height * 4 bytes. The no-texture handle
// reads the back buffer, and an empty rectangle fails.
bool RecordingDevice::ReadPixels(DeviceTextureHandle source, int32_t x, int32_t y, int32_t width, int32_t height,
                                 uint8_t* out) {
    Log(DeviceCallKind::ReadPixels, source, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    const Image* image = Find(source);
    if (image == nullptr || x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > image->width ||
        y + height > image->height) {
        return false;
    }
    for (int32_t row = 0; row < height; ++row) {
        std::memcpy(out + static_cast<size_t>(row) * static_cast<size_t>(width) * 4,
                    &image->pixels[static_cast<size_t>(y + row) * static_cast<size_t>(image->width) + static_cast<size_t>(x)],
                    static_cast<size_t>(width) * 4);
    }
    return true;
}

namespace {

// Only narrows the view, so the result is valid no longer than the text behind it. Removing '\r'
// lets texts with Windows line ends work too.
std::string_view TrimmedLine(std::string_view line) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
    return line;
}

// The text after "#error " of the first such line, or nothing.
std::optional<std::string> ErrorLine(std::string_view text) {
    size_t start = 0;
    while (start <= text.size()) {
        // The last line may lack a '\n'; find then gives npos, which min turns into the text's
        // length. The next start lies past the end and stops the loop.
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = TrimmedLine(text.substr(start, end - start));
        // A line with nothing after the word still returns a value, an empty string, and so still
        // counts as an error.
        if (line.rfind("#error", 0) == 0) return std::string(TrimmedLine(line.substr(6)));
        start = end + 1;
    }
    return std::nullopt;
}

bool IsNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// How often `name` stands in the text as a whole word.
int32_t WordCount(std::string_view text, std::string_view name) {
    int32_t count = 0;
    // Moves on by one character, not by the name's length, and leaves it to the checks on both
    // sides to sort out parts of longer names: "tint" is not counted in "tintColour".
    for (size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
        const bool startsWord = at == 0 || !IsNameCharacter(text[at - 1]);
        const size_t end = at + name.size();
        const bool endsWord = end >= text.size() || !IsNameCharacter(text[end]);
        if (startsWord && endsWord) ++count;
    }
    return count;
}

// One running register number for each uniform kind, which is the index. Each shader stage gets
// its own set.
struct RegisterCounters {
    uint32_t next[3] = {0, 0, 0};
};

// "uniform <type> <name>;" or "uniform <type> <name>[n];", one a line.
void ReadUniformLines(std::string_view text, bool vertexStage, RegisterCounters* counters, uint32_t* nextSampler,
                      std::vector<DeviceShaderUniform>* uniforms) {
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = TrimmedLine(text.substr(start, end - start));
        start = end + 1;
        if (line.rfind("uniform ", 0) != 0 || line.empty() || line.back() != ';') continue;
        // Drops the 8 characters of "uniform " and the final semicolon: "uniform vec4 tint;" has
        // 18 characters, and the 9 from position 8 on are "vec4 tint".
        line = TrimmedLine(line.substr(8, line.size() - 9));
        const size_t space = line.find(' ');
        if (space == std::string_view::npos) continue;
        DeviceShaderUniform uniform;
        std::string_view name = TrimmedLine(line.substr(space + 1));
        const size_t bracket = name.find('[');
        if (bracket != std::string_view::npos) {
            // strtoul stops at the closing bracket, so "weights[4]" gives 4 elements. This is
            // filled in before ShaderType_Layout receives the uniform.
            uniform.elements = static_cast<uint32_t>(std::strtoul(std::string(name.substr(bracket + 1)).c_str(), nullptr, 10));
            name = name.substr(0, bracket);
        }
        // As a compiler would, a uniform the text never uses is left out.
        if (!ShaderType_Layout(line.substr(0, space), &uniform) || WordCount(text, name) < 2) continue;
        uniform.name = std::string(name);
        uniform.vertexStage = vertexStage;
        if (uniform.sampler) {
            // Both stages share the sampler numbers: if the vertex text uses one sampler, the
            // first of the fragment text gets 1.
            uniform.registerIndex = (*nextSampler)++;
        } else {
            uint32_t& next = counters->next[static_cast<uint32_t>(uniform.kind)];
            uniform.registerIndex = next;
            // Moves past all registers of this uniform, so one with 4 registers at index 0 puts
            // the next of its kind at 4.
            next += uniform.registerCount;
        }
        uniforms->push_back(std::move(uniform));
    }
}

}  // namespace

DeviceShaderHandle RecordingDevice::CreateShader(std::string_view vertexText, std::string_view fragmentText,
                                                 DeviceShaderError* error) {
    // The texts are kept before any check, so they can be looked at after a failure too.
    m_lastVertexText = std::string(vertexText);
    m_lastFragmentText = std::string(fragmentText);
    Log(DeviceCallKind::CreateShader);
    // The vertex text is checked first; if both have an error line, only its error is reported.
    // The flag in the error is false for the vertex text and true for the fragment text.
    if (std::optional<std::string> failure = ErrorLine(vertexText)) {
        *error = DeviceShaderError{*failure, false};
        return kNoDeviceShader;
    }
    if (std::optional<std::string> failure = ErrorLine(fragmentText)) {
        *error = DeviceShaderError{*failure, true};
        return kNoDeviceShader;
    }
    std::vector<DeviceShaderUniform> uniforms;
    uint32_t nextSampler = 0;
    RegisterCounters vertexRegisters;
    RegisterCounters fragmentRegisters;
    // The vertex text must be read first, since the sampler numbers of the fragment text go on
    // from it.
    ReadUniformLines(vertexText, true, &vertexRegisters, &nextSampler, &uniforms);
    ReadUniformLines(fragmentText, false, &fragmentRegisters, &nextSampler, &uniforms);
    // An empty entry takes index 0, so that handles start at 1 and 0 can mean no shader.
    if (m_shaders.empty()) m_shaders.emplace_back();
    m_shaders.emplace_back(std::move(uniforms));
    return static_cast<DeviceShaderHandle>(m_shaders.size() - 1);
}

void RecordingDevice::ReleaseShader(DeviceShaderHandle shader) {
    Log(DeviceCallKind::ReleaseShader, shader);
    if (shader == 0 || shader >= m_shaders.size()) return;
    // The entry stays as an empty place, so the handles of later shaders remain right.
    m_shaders[shader].reset();
    if (m_shader == shader) m_shader = kNoDeviceShader;
}

bool RecordingDevice::ShaderUniforms(DeviceShaderHandle shader, std::vector<DeviceShaderUniform>* uniforms) const {
    // Handle 0, an unknown handle and a released shader all fail, leaving the caller's list
    // unchanged.
    if (shader == 0 || shader >= m_shaders.size() || !m_shaders[shader]) return false;
    *uniforms = *m_shaders[shader];
    return true;
}

void RecordingDevice::SetShader(DeviceShaderHandle shader) {
    Log(DeviceCallKind::SetShader, shader);
    // The handle is stored without a check that such a shader exists.
    m_shader = shader;
}

void RecordingDevice::SetShaderConstants(ShaderConstantKind kind, bool vertexStage, uint32_t firstRegister,
                                         const void* registers, uint32_t count) {
    Log(DeviceCallKind::ShaderConstants, static_cast<uint32_t>(kind), vertexStage ? 1 : 0, firstRegister, count);
    if (!m_logging) return;
    const auto* bytes = static_cast<const uint8_t*>(registers);
    // The count is in registers of 16 bytes, so 3 registers log 48 bytes whatever their kind.
    m_calls.back().bytes.assign(bytes, bytes + static_cast<size_t>(count) * 16);
}
