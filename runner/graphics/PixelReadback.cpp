/*
 * Copies rectangles of pixels from the device into memory blocks, and regions from one device
 * texture to another. The reads and the copy flush pending drawing first, then clip the request to
 * the real texture sizes before the device is asked to move pixels. Screen_ReadPixels shrinks its
 * result to what was readable, while Texture_ReadPixels keeps the requested size and fills only
 * the part that exists. A null result leaves the caller no block to free.
 */
#include "graphics/PixelReadback.h"

#include <algorithm>
#include <cstring>

#include "core/MemoryManager.h"
#include "graphics/GraphicsDevice.h"

namespace {

// A 32768 x 16384 block would take 2147483648 bytes, one more than this, so AllocatePixels returns
// null for it.
constexpr int64_t kLargestBlock = 0x7FFFFFFF;

uint8_t* AllocatePixels(int32_t width, int32_t height) {
    const int64_t bytes = static_cast<int64_t>(width) * height * 4;
    if (bytes <= 0 || bytes > kLargestBlock) return nullptr;
    return static_cast<uint8_t*>(MemoryManager_Allocate(static_cast<uint32_t>(bytes), __FILE__, __LINE__, true));
}

// The mode is discarded; only whether the device can report one decides if a read is tried.
bool DeviceReadable(IRenderDevice* device) {
    DeviceDisplayMode mode;
    return device != nullptr && device->DisplayMode(&mode);
}

}  // namespace

void Device_SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
    IRenderDevice* device = Graphics_Device();
    if (device != nullptr) device->SetViewport(x, y, width, height, 0.0f, 1.0f);
}

uint8_t* Screen_ReadPixels(int32_t limitWidth, int32_t limitHeight, int32_t x, int32_t y, int32_t* width, int32_t* height) {
    GraphicsFlush();
    x = std::max(0, x);
    y = std::max(0, y);
    int32_t w = *width;
    int32_t h = *height;
    // The 64-bit sum keeps a huge w from wrapping. With limitWidth 640, x 600 and w 100 the sum is
    // 700, so w becomes 40; an x beyond the limit makes w negative, which is refused below.
    if (static_cast<int64_t>(x) + w > limitWidth) w = limitWidth - x;
    if (static_cast<int64_t>(y) + h > limitHeight) h = limitHeight - y;
    if (w <= 0 || h <= 0) return nullptr;
    IRenderDevice* device = Graphics_Device();
    if (!DeviceReadable(device)) return nullptr;
    const DeviceTextureHandle source = device->RenderTarget();
    int32_t sourceWidth = 0;
    int32_t sourceHeight = 0;
    if (!device->TextureSize(source, &sourceWidth, &sourceHeight)) return nullptr;
    w = std::min(w, sourceWidth - x);
    h = std::min(h, sourceHeight - y);
    if (w <= 0 || h <= 0) return nullptr;
    *width = w;
    *height = h;
    // The sizes are already written back here, so callers must test the pointer and not the sizes.
    uint8_t* block = AllocatePixels(w, h);
    if (block == nullptr) return nullptr;
    if (!device->ReadPixels(source, x, y, w, h, block)) {
        MemoryManager_FreeBlock(block);
        return nullptr;
    }
    return block;
}

uint8_t* Texture_ReadPixels(DeviceTextureHandle texture, int32_t x, int32_t y, int32_t width, int32_t height) {
    GraphicsFlush();
    x = std::max(0, x);
    y = std::max(0, y);
    if (width <= 0 || height <= 0) return nullptr;
    IRenderDevice* device = Graphics_Device();
    if (!DeviceReadable(device) || texture == kNoDeviceTexture) return nullptr;
    int32_t textureWidth = 0;
    int32_t textureHeight = 0;
    if (!device->TextureSize(texture, &textureWidth, &textureHeight)) return nullptr;
    const int32_t copiedWidth = std::min(width, textureWidth - x);
    const int32_t copiedHeight = std::min(height, textureHeight - y);
    if (copiedWidth <= 0 || copiedHeight <= 0) return nullptr;
    // This block has the requested size, not the clipped one. Only the readable part is copied
    // into it, so the zeros outside the texture depend on the block arriving zeroed.
    uint8_t* block = AllocatePixels(width, height);
    if (block == nullptr) return nullptr;
    uint8_t* copied = AllocatePixels(copiedWidth, copiedHeight);
    if (copied == nullptr || !device->ReadPixels(texture, x, y, copiedWidth, copiedHeight, copied)) {
        if (copied != nullptr) MemoryManager_FreeBlock(copied);
        MemoryManager_FreeBlock(block);
        return nullptr;
    }
    // The two blocks have different row lengths, so rows are copied singly. For a request 8 wide
    // with 5 readable, row 1 goes from byte 20 to byte 32.
    for (int32_t row = 0; row < copiedHeight; ++row) {
        std::memcpy(block + static_cast<size_t>(row) * static_cast<size_t>(width) * 4,
                    copied + static_cast<size_t>(row) * static_cast<size_t>(copiedWidth) * 4,
                    static_cast<size_t>(copiedWidth) * 4);
    }
    MemoryManager_FreeBlock(copied);
    return block;
}

uint8_t* Texture_ReadPixelsEntry(DeviceTextureHandle texture, int32_t x, int32_t y, int32_t width, int32_t height) {
    return Texture_ReadPixels(texture, x, y, width, height);
}

void Texture_CopyRegion(DeviceTextureHandle destination, int32_t dx, int32_t dy, DeviceTextureHandle source, int32_t sx,
                        int32_t sy, int32_t width, int32_t height) {
    GraphicsFlush();
    IRenderDevice* device = Graphics_Device();
    if (device == nullptr) return;
    // Cutting the source's left edge moves the destination by the same amount: sx -3, dx 10, width
    // 20 become 0, 13 and 17.
    if (sx < 0) { dx -= sx; width += sx; sx = 0; }
    if (sy < 0) { dy -= sy; height += sy; sy = 0; }
    // Runs after the source cut, so sx is already at least 0 and can only grow here.
    if (dx < 0) { sx -= dx; width += dx; dx = 0; }
    if (dy < 0) { sy -= dy; height += dy; dy = 0; }
    int32_t destinationWidth = 0, destinationHeight = 0, sourceWidth = 0, sourceHeight = 0;
    if (!device->TextureSize(destination, &destinationWidth, &destinationHeight) ||
        !device->TextureSize(source, &sourceWidth, &sourceHeight)) {
        return;
    }
    // The far edges are clipped last because the room left depends on the final origins.
    width = std::min(width, destinationWidth - dx);
    height = std::min(height, destinationHeight - dy);
    width = std::min(width, sourceWidth - sx);
    height = std::min(height, sourceHeight - sy);
    if (width < 1 || height < 1) return;
    device->StretchRect(source, sx, sy, width, height, destination, dx, dy, width, height);
}
