#include "graphics/VertexBatch.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "code/RuntimeError.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/RenderStateCache.h"
#include "graphics/Shaders.h"
#include "graphics/Textures.h"
#include "graphics/VertexFormats.h"

namespace {

constexpr size_t kInitialBytes = size_t{kMaxVerticesPerReserve} * 24;

struct BatchState {
    std::vector<uint8_t> bytes;  // grows, never shrinks: no allocation per draw
    int32_t openKind = -1;
    const DeviceTexture* texture = nullptr;
    uint32_t formatCode = 0;
    uint32_t vertexSize = 0;
    int32_t used = 0;
    uint32_t facts = 0;  // what holds of every vertex of the open batch
    // A batch of quads (a triangle list whose every six vertices are corners
    // 0 1 2 2 3 0 of one quad) holds only the four corners of each quad: the
    // drawers write each corner once and the device takes them as they are.
    // `used` counts the corners then.
    bool corners = false;
    // The corners a batch of corners takes at most: as many quads as its
    // six-vertex form fits in `bytes` (set when such a batch opens).
    int64_t cornerLimit = 0;
    // Corners of `pendingQuads` quads for a batch of six vertices a quad,
    // written into `pendingCorners` and spread into their room from vertex
    // `pendingStart` on before the batch is next touched.
    std::vector<uint8_t> pendingCorners;
    int32_t pendingStart = 0;
    int32_t pendingQuads = 0;
    uint32_t drawCalls = 0;
    int32_t deviceBuffers = 0;     // device vertex buffers made, and their bytes
    int64_t deviceBufferBytes = 0;
};

BatchState g_Batch;

bool IsListKind(int32_t kind) {
    return kind == static_cast<int32_t>(PrimitiveKind::PointList) ||
           kind == static_cast<int32_t>(PrimitiveKind::LineList) ||
           kind == static_cast<int32_t>(PrimitiveKind::TriangleList);
}

uint32_t FormatOfSize(uint32_t sizeOrFormat) {
    switch (sizeOrFormat) {
        case 16:
            return kVertexFormatColour;
        case 24:
            return kVertexFormatColourTexture;
        case 36:
            return kVertexFormatNormalColourTexture;
        default:
            return sizeOrFormat;
    }
}

constexpr int32_t kCornerOfVertex[6] = {0, 1, 2, 2, 3, 0};

// Spreads `quads` quads of four corners, read from `from`, into six vertices
// each at `to`. From the last quad to the last corner first, so that `to` may
// be `from` (the six-vertex form of the same quads is longer: a quad's
// vertices then overwrite only corners already read).
void SpreadCorners(uint8_t* to, const uint8_t* from, uint32_t size, int32_t quads) {
    for (int32_t quad = quads - 1; quad >= 0; --quad) {
        const uint8_t* corners = from + size_t{static_cast<uint32_t>(quad)} * 4 * size;
        uint8_t* vertices = to + size_t{static_cast<uint32_t>(quad)} * 6 * size;
        for (int32_t vertex = 5; vertex >= 0; --vertex) {
            std::memmove(vertices + size_t{static_cast<uint32_t>(vertex)} * size,
                         corners + size_t{static_cast<uint32_t>(kCornerOfVertex[vertex])} * size, size);
        }
    }
}

// A new batch of one kind, texture and layout, empty; `corners` when it holds
// quads as their four corners.
void OpenBatch(int32_t kind, const DeviceTexture* texture, uint32_t format, uint32_t vertexSize, uint32_t facts,
               bool corners) {
    g_Batch.openKind = kind;
    g_Batch.texture = texture;
    g_Batch.formatCode = format;
    g_Batch.vertexSize = vertexSize;
    g_Batch.used = 0;
    g_Batch.facts = facts;
    g_Batch.corners = corners;
    g_Batch.cornerLimit = corners ? static_cast<int64_t>(g_Batch.bytes.size() / (size_t{6} * vertexSize)) * 4 : 0;
}

// The room for `count` more vertices at the batch's end.
inline uint8_t* TakeVertices(int32_t count) {
    uint8_t* result = g_Batch.bytes.data() + size_t{static_cast<uint32_t>(g_Batch.used)} * g_Batch.vertexSize;
    g_Batch.used += count;
    return result;
}

void HoldBytes(size_t bytes) {
    if (g_Batch.bytes.size() < bytes) g_Batch.bytes.resize(std::max(bytes, g_Batch.bytes.size() * 2));
}

void SpreadPendingQuads() {
    if (g_Batch.pendingQuads == 0) return;
    uint8_t* at = g_Batch.bytes.data() + size_t{static_cast<uint32_t>(g_Batch.pendingStart)} * g_Batch.vertexSize;
    const int32_t quads = g_Batch.pendingQuads;
    g_Batch.pendingQuads = 0;
    SpreadCorners(at, g_Batch.pendingCorners.data(), g_Batch.vertexSize, quads);
}

// The open batch of corners as six vertices a quad, in place.
void SpreadOpenCorners() {
    if (g_Batch.openKind < 0 || !g_Batch.corners) return;
    const int32_t quads = g_Batch.used / 4;
    HoldBytes(size_t{static_cast<uint32_t>(quads)} * 6 * g_Batch.vertexSize);
    SpreadCorners(g_Batch.bytes.data(), g_Batch.bytes.data(), g_Batch.vertexSize, quads);
    g_Batch.corners = false;
    g_Batch.used = quads * 6;
}

// A batch of corners takes as many quads as it would hold in six-vertex form,
// so its draws are split where they were, and it can always be spread.
bool QuadsFit(int32_t quads) { return g_Batch.used + int64_t{quads} * 4 <= g_Batch.cornerLimit; }

bool CanAppend(int32_t kind, const DeviceTexture* texture, uint32_t format, int32_t count) {
    return g_Batch.openKind >= 0 && kind == g_Batch.openKind && texture == g_Batch.texture &&
           format == g_Batch.formatCode && IsListKind(kind) &&
           (size_t{static_cast<uint32_t>(g_Batch.used + count)} * g_Batch.vertexSize <= g_Batch.bytes.size()) &&
           !RenderStateCache_AnyDirty();
}

}  // namespace

uint32_t VertexFormat_ByteSize(uint32_t formatCode) {
    if (VertexFormat_IsCustom(formatCode)) return VertexFormat_Stride(formatCode);
    uint32_t size = 0;
    if (formatCode & 0x2) size += 12;
    if (formatCode & 0x4) size += 16;
    if (formatCode & 0x10) size += 12;
    if (formatCode & 0x40) size += 4;
    if (formatCode & 0x100) size += 8;
    return size;
}

void* ReserveVertices(PrimitiveKind kind, const DeviceTexture* texture, uint32_t sizeOrFormat, int32_t count,
                      uint32_t facts) {
    const uint32_t format = FormatOfSize(sizeOrFormat);
    const auto kindValue = static_cast<int32_t>(kind);
    if (count <= 0) return nullptr;
    SpreadPendingQuads();
    // Vertices that join a batch of corners (a triangle list of the same
    // texture, say) find it in six-vertex form: no facts split a batch.
    if (g_Batch.corners && kindValue == g_Batch.openKind && texture == g_Batch.texture &&
        format == g_Batch.formatCode) {
        SpreadOpenCorners();
    }
    if (!CanAppend(kindValue, texture, format, count)) {
        GraphicsFlush();
        const uint32_t size = VertexFormat_ByteSize(format);
        if (size == 0) return nullptr;
        const size_t needed = size_t{static_cast<uint32_t>(count)} * size;
        if (g_Batch.bytes.size() < needed || g_Batch.bytes.empty()) {
            g_Batch.bytes.resize(std::max(needed, std::max(kInitialBytes, g_Batch.bytes.size())));
        }
        OpenBatch(kindValue, texture, format, size, facts, false);
    }
    g_Batch.facts &= facts;
    return TakeVertices(count);
}

namespace {

// Out of line: the joining path above stays a short function of its own.
[[gnu::noinline]] void* ReserveQuadsOpening(const DeviceTexture* texture, uint32_t sizeOrFormat, int32_t quads,
                                            uint32_t facts);

}  // namespace

void* ReserveQuads(const DeviceTexture* texture, uint32_t sizeOrFormat, int32_t quads, uint32_t facts) {
    // Most quads join the open batch of quads: that is decided first. An open
    // batch of corners has no quads waiting to be spread.
    if (g_Batch.corners && texture == g_Batch.texture && quads > 0 &&
        FormatOfSize(sizeOrFormat) == g_Batch.formatCode &&
        QuadsFit(quads) && !RenderStateCache_AnyDirty()) {
        g_Batch.facts &= facts | kDrawFactQuads;
        return TakeVertices(quads * 4);
    }
    return ReserveQuadsOpening(texture, sizeOrFormat, quads, facts);
}

namespace {

// The quads start a batch of their own, or join one of six vertices a quad.
[[gnu::noinline]] void* ReserveQuadsOpening(const DeviceTexture* texture, uint32_t sizeOrFormat, int32_t quads, uint32_t facts) {
    const uint32_t format = FormatOfSize(sizeOrFormat);
    constexpr auto kList = static_cast<int32_t>(PrimitiveKind::TriangleList);
    if (quads <= 0) return nullptr;
    facts |= kDrawFactQuads;
    SpreadPendingQuads();
    const bool cornersJoin = g_Batch.corners && CanAppend(kList, texture, format, quads * 4) && QuadsFit(quads);
    const bool listJoins = !g_Batch.corners && CanAppend(kList, texture, format, quads * 6);
    if (listJoins || (!cornersJoin && VertexFormat_FixedByteSize(format) == 0)) {
        // An open list of six vertices a quad takes these too (and a game's
        // own layout is drawn that way): the corners are written aside and
        // spread into their room at the next call.
        if (ReserveVertices(PrimitiveKind::TriangleList, texture, format, quads * 6, facts) == nullptr) return nullptr;
        g_Batch.pendingStart = g_Batch.used - quads * 6;
        g_Batch.pendingQuads = quads;
        const size_t bytes = size_t{static_cast<uint32_t>(quads)} * 4 * g_Batch.vertexSize;
        if (g_Batch.pendingCorners.size() < bytes) g_Batch.pendingCorners.resize(bytes);
        return g_Batch.pendingCorners.data();
    }
    if (!cornersJoin) {
        GraphicsFlush();
        const uint32_t size = VertexFormat_ByteSize(format);
        HoldBytes(std::max(size_t{static_cast<uint32_t>(quads)} * 6 * size, kInitialBytes));
        OpenBatch(kList, texture, format, size, facts, true);
    }
    g_Batch.facts &= facts;
    return TakeVertices(quads * 4);
}

}  // namespace

void ReturnVertices(int32_t count) {
    SpreadPendingQuads();
    if (g_Batch.openKind < 0 || count <= 0) return;
    g_Batch.used = count > g_Batch.used ? 0 : g_Batch.used - count;
}

void VertexBatch_DrawOpen() {
    if (g_Batch.openKind < 0) return;
    SpreadPendingQuads();
    // A page whose texels are not on the device yet gets them only when the
    // batch can show them; the device is asked of the six-vertex form.
    const bool awaitingTexels = g_Batch.texture != nullptr && g_Batch.texture->awaitingTexels;
    if (awaitingTexels) SpreadOpenCorners();
    const auto kind = static_cast<PrimitiveKind>(g_Batch.openKind);
    const bool corners = g_Batch.corners;
    const auto count = static_cast<uint32_t>(g_Batch.used);
    g_Batch.openKind = -1;
    g_Batch.used = 0;
    g_Batch.corners = false;
    IRenderDevice* device = Graphics_Device();
    if (device == nullptr || Primitive_Count(kind, corners ? count / 4 * 6 : count) < 1) return;
    // A page whose image turned out damaged draws nothing.
    if (awaitingTexels && device->MayReachTarget(kind, g_Batch.formatCode, g_Batch.bytes.data(), count) &&
        !Texture_ProvideTexels(g_Batch.texture)) {
        return;
    }
    // A current shader reads the texture at its base-texture stage (-1: none).
    Texture_BindStage(static_cast<uint32_t>(Shader_BaseTextureStage()), g_Batch.texture, false);
    VertexFormat_PrepareForDraw(g_Batch.formatCode);
    device->SetDrawFacts(g_Batch.facts);
    if (corners) {
        device->DrawQuads(g_Batch.formatCode, g_Batch.bytes.data(), count / 4);
    } else {
        device->DrawPrimitive(kind, g_Batch.formatCode, g_Batch.bytes.data(), count);
    }
    ++g_Batch.drawCalls;
}

void VertexBatch_ForgetTexture(const DeviceTexture* texture) {
    if (g_Batch.texture == texture) g_Batch.texture = nullptr;
}

void VertexBuffers_EndFrame() {
    g_Batch.openKind = -1;
    g_Batch.used = 0;
    g_Batch.corners = false;
    g_Batch.pendingQuads = 0;
}

bool VertexBufferRecord_Create(VertexBufferRecord* record, uint32_t formatCode, int32_t capacity, uint32_t) {
    *record = VertexBufferRecord{};
    record->formatCode = formatCode;
    record->vertexSize = static_cast<int32_t>(VertexFormat_ByteSize(formatCode));
    record->capacity = capacity;
    const int64_t bytes = int64_t{capacity} * record->vertexSize;
    IRenderDevice* device = Graphics_Device();
    if (device != nullptr && bytes > 0 && bytes <= INT32_MAX) {
        record->buffer = device->CreateVertexBuffer(static_cast<uint32_t>(bytes));
    }
    if (record->buffer == kNoDeviceVertexBuffer) {
        VM_Error("Fatal Error: Can not create vertex buffer of size %d bytes\n%d vertex buffers allocated with total size of %d KB\n",
                 static_cast<int32_t>(std::min<int64_t>(bytes, INT32_MAX)), g_Batch.deviceBuffers,
                 static_cast<int32_t>(g_Batch.deviceBufferBytes / 1024));
        return true;
    }
    ++g_Batch.deviceBuffers;
    g_Batch.deviceBufferBytes += bytes;
    return true;
}

void VertexBufferRecord_Upload(VertexBufferRecord* record, const void* data, int32_t byteCount) {
    IRenderDevice* device = Graphics_Device();
    if (data == nullptr || device == nullptr || record->buffer == kNoDeviceVertexBuffer || byteCount <= 0) return;
    const int64_t room = int64_t{record->capacity} * record->vertexSize;
    const auto bytes = static_cast<uint32_t>(std::min<int64_t>(byteCount, room));
    if (!device->UpdateVertexBuffer(record->buffer, data, bytes)) {
        Code_Error_Report("Error: Could not update vertex buffer", false);
    }
}

void VertexBufferRecord_Release(VertexBufferRecord* record) {
    IRenderDevice* device = Graphics_Device();
    if (device != nullptr && record->buffer != kNoDeviceVertexBuffer) device->ReleaseVertexBuffer(record->buffer);
    record->buffer = kNoDeviceVertexBuffer;
}

void DrawVertexBufferRecord(PrimitiveKind kind, int32_t count, const DeviceTexture* texture,
                            const VertexBufferRecord& record) {
    GraphicsFlush();
    Texture_BindStage(static_cast<uint32_t>(Shader_BaseTextureStage()), texture);
    IRenderDevice* device = Graphics_Device();
    const uint32_t vertices = count > 0 ? std::min(static_cast<uint32_t>(count), static_cast<uint32_t>(record.capacity)) : 0;
    if (device == nullptr || record.buffer == kNoDeviceVertexBuffer || Primitive_Count(kind, vertices) < 1) return;
    VertexFormat_PrepareForDraw(record.formatCode);
    device->DrawVertexBuffer(kind, record.formatCode, record.buffer, vertices);
    ++g_Batch.drawCalls;
}

uint32_t DrawCallCount() { return g_Batch.drawCalls; }

void DrawCallCount_Reset() { g_Batch.drawCalls = 0; }

void VertexBatch_Reset() {
    g_Batch.openKind = -1;
    g_Batch.texture = nullptr;
    g_Batch.used = 0;
    g_Batch.corners = false;
    g_Batch.pendingQuads = 0;
    g_Batch.drawCalls = 0;
}

void VertexBatch_Free() {
    VertexBatch_Reset();
    g_Batch.bytes.clear();
    g_Batch.bytes.shrink_to_fit();
    g_Batch.pendingCorners.clear();
    g_Batch.pendingCorners.shrink_to_fit();
}
