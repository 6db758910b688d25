#include "graphics/Textures.h"

#include "graphics/TextureHandles.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/ExecutableMapping.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/PageDecodeAhead.h"
#include "graphics/PngDecode.h"
#include "graphics/TextureCoverage.h"
#include "graphics/TextureOpacity.h"
#include "graphics/TextureSink.h"
#include "platform/PlatformGraphics.h"
#include "graphics/VertexBatch.h"

namespace {

constexpr uint32_t kSamplerStages = 8;
// Handles: the row index below bit 24, this tag above it.
constexpr int64_t kHandleTag = 0x54 << 24;
constexpr int64_t kHandleIndexMask = 0xFFFFFF;
// B, G, R all 255 (alpha above them).
constexpr uint32_t kWhiteTexel = 0x00FFFFFF;

std::vector<CTexture> g_Table;
const DeviceTexture* g_Bound[kSamplerStages] = {};
uint32_t g_SwapCount = 0;
// What a draw samples instead of the target it draws into.
DeviceTexture* g_TargetCopy = nullptr;

// Page images whose pixels are decoded, uploaded and dropped at the first use
// of their id, so that start-up decodes only the pages its first frame draws
// from and memory holds only the device's copy of the pages in use. The
// image's bytes (the game container's) stay in place as long as the row: a
// page whose device texture a room change released is decoded from them again
// at its next use.
struct PageImage {
    int32_t id = -1;
    const uint8_t* data = nullptr;
    uint32_t size = 0;    // at most this many bytes (what a decode is given)
    uint32_t extent = 0;  // the bytes the image takes
};
std::vector<PageImage> g_Pages;

// Use periods: a room change starts a new one; a page row remembers the period
// of its last use. The first frame presented after a room change has drawn
// what the new room shows at once; pages not used since the change then give
// their device texture back.
uint32_t g_UsePeriod = 0;
bool g_ReleaseDue = false;

// A render target keeps its exact size, or is not made: a target cut to a
// smaller texture would lose whatever is drawn beyond the cut.
DeviceTexture* CreateDeviceTexture(int32_t width, int32_t height, bool renderTarget) {
    IRenderDevice* device = Graphics_Device();
    if (device == nullptr) return nullptr;
    if (renderTarget && (width < 1 || height < 1 || width > Texture_MaxTargetEdge() || height > Texture_MaxTargetEdge())) {
        return nullptr;
    }
    const int32_t deviceWidth = renderTarget ? width : Texture_PowerOfTwoEdge(width);
    const int32_t deviceHeight = renderTarget ? height : Texture_PowerOfTwoEdge(height);
    const DeviceTextureHandle handle = device->CreateTexture(deviceWidth, deviceHeight, renderTarget);
    if (handle == kNoDeviceTexture) return nullptr;
    auto* record = new DeviceTexture{handle, deviceWidth, deviceHeight, renderTarget};
    return record;
}

void ReleaseDeviceTexture(DeviceTexture* record) {
    if (record == nullptr) return;
    VertexBatch_ForgetTexture(record);
    for (auto& bound : g_Bound) {
        if (bound == record) bound = nullptr;
    }
    if (IRenderDevice* device = Graphics_Device()) device->ReleaseTexture(record->handle);
    delete record;
}

// Reading a texture while drawing into it is undefined on the device: a
// target sampled by its own drawing is drawn from a copy of what it holds.
const DeviceTexture* SampledTexture(IRenderDevice* device, const DeviceTexture* texture) {
    if (texture == nullptr || !texture->renderTarget || device->RenderTarget() != texture->handle) return texture;
    const int32_t width = texture->deviceWidth, height = texture->deviceHeight;
    if (g_TargetCopy != nullptr && (g_TargetCopy->deviceWidth != width || g_TargetCopy->deviceHeight != height)) {
        ReleaseDeviceTexture(g_TargetCopy);
        g_TargetCopy = nullptr;
    }
    if (g_TargetCopy == nullptr) g_TargetCopy = CreateDeviceTexture(width, height, true);
    if (g_TargetCopy == nullptr ||
        !device->StretchRect(texture->handle, 0, 0, width, height, g_TargetCopy->handle, 0, 0, width, height)) {
        return texture;
    }
    return g_TargetCopy;
}

CTexture* Row(int32_t id) {
    if (id < 0 || static_cast<size_t>(id) >= g_Table.size() || !g_Table[id].inUse) return nullptr;
    return &g_Table[id];
}

std::vector<PageImage>::iterator FindPage(int32_t id) {
    return std::find_if(g_Pages.begin(), g_Pages.end(), [id](const PageImage& page) { return page.id == id; });
}

void DropPage(int32_t id) {
    const auto page = FindPage(id);
    if (page != g_Pages.end()) g_Pages.erase(page);
}

// Fills the top-left width x height texels of a device texture; false when
// there is no texture to fill or the device refused.
bool Upload(const DeviceTexture* record, int32_t width, int32_t height, const uint8_t* pixels) {
    IRenderDevice* device = Graphics_Device();
    if (record == nullptr || device == nullptr || pixels == nullptr) return false;
    const int32_t w = std::min(width, record->deviceWidth);
    const int32_t h = std::min(height, record->deviceHeight);
    return device->UpdateTexture(record->handle, 0, 0, w, h, pixels, width * 4);
}

// The device sizes and texel steps of a page come from its image's header, so
// the row is complete before its pixels are decoded.
int32_t PendingPageRow(const uint8_t* data, uint32_t size, uint32_t extent, int32_t width, int32_t height) {
    const int32_t id = Texture_AllocSlot();
    CTexture& row = g_Table[id];
    row = CTexture{};
    row.inUse = true;
    row.pending = true;
    row.width = static_cast<uint16_t>(std::clamp(width, 0, kTextureMaxSize));
    row.height = static_cast<uint16_t>(std::clamp(height, 0, kTextureMaxSize));
    row.reciprocalWidth = 1.0f / static_cast<float>(Texture_PowerOfTwoEdge(width));
    row.reciprocalHeight = 1.0f / static_cast<float>(Texture_PowerOfTwoEdge(height));
    row.usePeriod = g_UsePeriod;
    g_Pages.push_back(PageImage{id, data, size, extent});
    // Its header read, the image's bytes are not needed until its first use.
    ExecutableMapping_LetGo(data, extent);
    return id;
}

// Rows of a PNG page decoded at a time: 64 rows of a 2048-wide page are 512 KiB,
// where the whole page would be 16 MiB beside the device's own copy.
constexpr int32_t kBandRows = 64;

struct BandUpload {
    int32_t id;
    const DeviceTexture* record;
};

// A band goes to the device and into the page's coverage as it is decoded.
void UploadBand(void* context, int32_t width, int32_t height, int32_t firstRow, int32_t rowCount,
                const uint8_t* pixels) {
    const auto* upload = static_cast<const BandUpload*>(context);
    if (firstRow == 0) {
        TextureCoverage_Start(upload->id, width, height);
        TextureOpacity_Start(upload->id, width, height);
    }
    TextureCoverage_NoteRows(upload->id, firstRow, rowCount, pixels);
    TextureOpacity_NoteRows(upload->id, firstRow, rowCount, pixels);
    IRenderDevice* device = Graphics_Device();
    const DeviceTexture* record = upload->record;
    const int32_t w = std::min(width, record->deviceWidth);
    const int32_t h = std::min(rowCount, record->deviceHeight - firstRow);
    if (device != nullptr && w > 0 && h > 0) device->UpdateTexture(record->handle, 0, firstRow, w, h, pixels, width * 4);
}

// A page decoded ahead (on a worker thread at load) or a raw page, whole; false
// for a PNG page not decoded ahead.
bool DecodedWhole(const uint8_t* data, uint32_t size, DecodedImage* image, bool* decoded) {
    if (PageDecodeAhead_Take(data, size, image, decoded)) return true;
    if (!RawPage_Is(data, size)) return false;
    *decoded = RawPage_Decode(data, size, image);
    return true;
}

void NoteOpacity(int32_t id, const DecodedImage& image) {
    TextureOpacity_Start(id, image.width, image.height);
    TextureOpacity_NoteRows(id, 0, image.height, image.pixels.data());
    TextureOpacity_Finish(id);
}

// A page's texels decoded into its device texture: whole where they are
// decoded whole, a PNG page a band at a time.
bool DecodeIntoTexture(int32_t id, const DeviceTexture* record, const uint8_t* data, uint32_t size) {
    DecodedImage image;
    bool decoded = false;
    if (DecodedWhole(data, size, &image, &decoded)) {
        if (!decoded) return false;
        TextureCoverage_Note(id, image.width, image.height, image.pixels.data());
        NoteOpacity(id, image);
        Upload(record, image.width, image.height, image.pixels.data());
        return true;
    }
    BandUpload upload{id, record};
    if (Png_DecodeInBands(data, size, kBandRows, &UploadBand, &upload)) {
        TextureCoverage_Finish(id);
        TextureOpacity_Finish(id);
        return true;
    }
    TextureCoverage_Forget(id);
    TextureOpacity_Forget(id);
    return false;
}

// The row whose device texture a record is.
CTexture* RowOfRecord(const DeviceTexture* record) {
    for (CTexture& row : g_Table) {
        if (row.inUse && row.device == record) return &row;
    }
    return nullptr;
}

// The texels of a page's device texture, decoded from its image and uploaded
// as an eager page's would have been at load; the decoded pixels go once the
// device holds them. Compressed data that turn out damaged leave the row
// without a texture, with unit texel steps, as a page that could not be made:
// false then (the record is gone).
bool ProvideTexels(DeviceTexture* record) {
    record->awaitingTexels = false;
    CTexture* row = RowOfRecord(record);
    const int32_t id = row != nullptr ? static_cast<int32_t>(row - g_Table.data()) : -1;
    const auto page = FindPage(id);
    if (page == g_Pages.end()) return true;
    const PageImage bytes = *page;
    if (!DecodeIntoTexture(id, record, bytes.data, bytes.size)) {
        // Never tried again, nor released and made anew.
        DropPage(id);
        ReleaseDeviceTexture(record);
        row->device = nullptr;
        row->reciprocalWidth = row->reciprocalHeight = 1.0f;
        return false;
    }
    ExecutableMapping_LetGo(bytes.data, bytes.extent);
    return true;
}

// The device texture of a pending page, made at its size from its header; its
// texels follow now or, for the quad drawers, at the first draw that can show
// them. A device that cannot make it leaves the row without one, with unit
// texel steps.
void MakePendingTexture(CTexture& row, bool texelsNow) {
    row.pending = false;
    row.device = CreateDeviceTexture(row.width, row.height, false);
    if (row.device == nullptr) {
        row.reciprocalWidth = row.reciprocalHeight = 1.0f;
        return;
    }
    row.device->awaitingTexels = true;
    if (texelsNow) ProvideTexels(row.device);
}

// A row as used for drawing or reading: a pending page gets its texture now,
// with its texels unless they may wait for a draw that shows them.
[[gnu::always_inline]] inline CTexture* UsedRow(int32_t id, bool texelsNow = true) {
    CTexture* row = Row(id);
    if (row == nullptr) return nullptr;
    row->usePeriod = g_UsePeriod;
    if (row->pending) MakePendingTexture(*row, texelsNow);
    if (texelsNow && row->device != nullptr && row->device->awaitingTexels) ProvideTexels(row->device);
    return row;
}

}  // namespace

int32_t Texture_PowerOfTwoEdge(int32_t edge) {
    int32_t result = 1;
    while (result < edge && result < kTextureMaxSize) result *= 2;
    return result;
}

int32_t Texture_MaxTargetEdge() {
    IRenderDevice* device = Graphics_Device();
    if (device == nullptr) return 0;
    return std::clamp(device->Caps().maxTextureSize, 0, static_cast<int32_t>(UINT16_MAX));
}

int32_t Texture_AllocSlot() {
    for (size_t i = 0; i < g_Table.size(); ++i) {
        if (!g_Table[i].inUse) return static_cast<int32_t>(i);
    }
    g_Table.emplace_back();
    return static_cast<int32_t>(g_Table.size() - 1);
}

int32_t Texture_Create(int32_t width, int32_t height, bool renderTarget) {
    const int32_t id = Texture_AllocSlot();
    CTexture& row = g_Table[id];
    row = CTexture{};
    row.inUse = true;
    // An image larger than the largest texture is cut to it; a render target
    // keeps its size (or gets no texture).
    const int32_t largest = renderTarget ? UINT16_MAX : kTextureMaxSize;
    row.width = static_cast<uint16_t>(std::clamp(width, 0, largest));
    row.height = static_cast<uint16_t>(std::clamp(height, 0, largest));
    row.device = CreateDeviceTexture(width, height, renderTarget);
    if (row.device != nullptr) {
        row.reciprocalWidth = 1.0f / static_cast<float>(row.device->deviceWidth);
        row.reciprocalHeight = 1.0f / static_cast<float>(row.device->deviceHeight);
    }
    return id;
}

int32_t Texture_CreateFromPixels(int32_t width, int32_t height, const uint8_t* pixels) {
    if (pixels == nullptr || width <= 0 || height <= 0) return -1;
    const int32_t id = Texture_Create(width, height, false);
    Upload(g_Table[id].device, width, height, pixels);
    return id;
}

int32_t Texture_CreateFromAlphaMap(int32_t width, int32_t height, const uint8_t* map) {
    if (map == nullptr || width <= 0 || height <= 0) return -1;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<uint32_t> texels(count);
    for (size_t i = 0; i < count; ++i) texels[i] = kWhiteTexel | static_cast<uint32_t>(map[i]) << 24;
    const int32_t id = Texture_Create(width, height, false);
    if (!Upload(g_Table[id].device, width, height, reinterpret_cast<const uint8_t*>(texels.data()))) {
        Texture_Free(id);
        return -1;
    }
    return id;
}

int32_t Texture_CreateFromImageData(const uint8_t* data, uint32_t size) {
    int32_t width = 0, height = 0;
    uint32_t extent = 0;
    if (!PageImage_ReadSize(data, size, &width, &height, &extent)) return -1;
    // Without a device the page has no texture, now or later.
    if (Graphics_Device() == nullptr) return Texture_Create(width, height, false);
    return PendingPageRow(data, size, extent, width, height);
}

bool Texture_Exists(int32_t id) { return Row(id) != nullptr; }

const CTexture* Texture_Get(int32_t id) { return UsedRow(id); }

const CTexture* Texture_GetForDrawing(int32_t id) { return UsedRow(id, false); }

DeviceTexture* Texture_GetHandle(int32_t id) {
    const CTexture* row = UsedRow(id);
    return row != nullptr ? row->device : nullptr;
}

float Texture_GetUVWidth(int32_t id) {
    const CTexture* row = UsedRow(id);
    return row != nullptr ? row->width * row->reciprocalWidth : 1.0f;
}

float Texture_GetUVHeight(int32_t id) {
    const CTexture* row = UsedRow(id);
    return row != nullptr ? row->height * row->reciprocalHeight : 1.0f;
}

bool Texture_ProvideTexels(const DeviceTexture* texture) {
    // Records are the table's own; the batch holds them as read-only.
    return texture == nullptr || !texture->awaitingTexels || ProvideTexels(const_cast<DeviceTexture*>(texture));
}

bool Texture_IsPending(int32_t id) {
    const CTexture* row = Row(id);
    return row != nullptr && row->pending;
}

void Texture_Free(int32_t id) {
    CTexture* row = Row(id);
    if (row == nullptr) return;
    DropPage(id);
    TextureCoverage_Forget(id);
    TextureOpacity_Forget(id);
    ReleaseDeviceTexture(row->device);
    *row = CTexture{};
}

void Texture_FreeAll() {
    // Decodings ahead read the container's bytes, which go after the textures.
    PageDecodeAhead_Forget();
    for (size_t i = 0; i < g_Table.size(); ++i) Texture_Free(static_cast<int32_t>(i));
    g_Table.clear();
    g_Table.shrink_to_fit();
    ReleaseDeviceTexture(g_TargetCopy);
    g_TargetCopy = nullptr;
    g_Pages.clear();
    g_Pages.shrink_to_fit();
    g_ReleaseDue = false;
    Texture_ResetBindings();
    TextureHandles_Reset();
}

void Texture_NoteRoomChange() {
    ++g_UsePeriod;
    g_ReleaseDue = true;
}

void Texture_FramePresented() {
    // A page decoded ahead that the frame did not take is not going to be
    // wanted soon: its pixels (up to 16 MiB) go, and its first use decodes it.
    if (PageDecodeAhead_Pending() > 0) PageDecodeAhead_Forget();
    if (!g_ReleaseDue) return;
    g_ReleaseDue = false;
    Texture_ReleaseUnusedPages();
}

// Only pages made from an image: their texels can be made again, where a
// surface's or a texture filled by game code cannot.
int32_t Texture_ReleaseUnusedPages() {
    int32_t released = 0;
    for (const PageImage& page : g_Pages) {
        CTexture& row = g_Table[static_cast<size_t>(page.id)];
        if (row.pending || row.device == nullptr || row.usePeriod == g_UsePeriod) continue;
        ReleaseDeviceTexture(row.device);
        row.device = nullptr;
        row.pending = true;
        ++released;
    }
    return released;
}

// The textures and the loader's stand-in ids go together at shutdown.
void Graphics_FreeTextures() {
    Texture_FreeAll();
    TextureSink_Reset();
}

int32_t Texture_Count() { return static_cast<int32_t>(g_Table.size()); }

double Texture_ToHandle(int32_t id) { return static_cast<double>(kHandleTag | (id & kHandleIndexMask)); }

int32_t Texture_FromHandle(double handle) {
    if (!std::isfinite(handle) || handle < 0.0 || handle > static_cast<double>(kHandleTag | kHandleIndexMask)) return -1;
    const auto word = static_cast<int64_t>(handle);
    if ((word & ~kHandleIndexMask) != kHandleTag) return -1;
    const auto id = static_cast<int32_t>(word & kHandleIndexMask);
    return Texture_Exists(id) ? id : -1;
}

void Texture_BindStage(uint32_t stage, const DeviceTexture* texture, bool texelsNeeded) {
    IRenderDevice* device = Graphics_Device();
    if (stage >= kSamplerStages || device == nullptr) return;
    if (texelsNeeded && !Texture_ProvideTexels(texture)) texture = nullptr;
    // Sent every time: other layers may have bound the stage since.
    const DeviceTexture* sampled = SampledTexture(device, texture);
    device->SetTexture(stage, sampled != nullptr ? sampled->handle : kNoDeviceTexture);
    if (texture != nullptr && texture != g_Bound[stage]) ++g_SwapCount;
    g_Bound[stage] = texture;
}

uint32_t Texture_SwapCount() { return g_SwapCount; }

void Texture_ResetBindings() {
    for (auto& bound : g_Bound) bound = nullptr;
    g_SwapCount = 0;
    // A copy made on an earlier device is that device's; only the record goes.
    delete g_TargetCopy;
    g_TargetCopy = nullptr;
}
