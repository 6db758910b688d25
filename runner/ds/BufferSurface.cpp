// Reading a surface's pixels into a buffer, row by row.
#include <cstring>

#include "core/MemoryManager.h"
#include "ds/Buffer.h"
#include "ds/SurfaceReadback.h"

namespace {

// Bytes the rows occupy from the offset, or -1 when they cannot be placed in a
// buffer of `size` bytes. 64-bit throughout: the factors come from game code.
int64_t PixelRowsEnd(int64_t size, int32_t width, int32_t height, int32_t offset, int32_t rowGap) {
    if (width < 1 || height < 1 || offset < 0 || rowGap < 0) return -1;
    int64_t rowBytes = int64_t{width} * 4;
    if (rowBytes > size) return -1;
    int64_t end = offset + rowBytes * height + int64_t{rowGap} * (height - 1);
    return end <= size ? end : -1;
}

}  // namespace

bool Buffer_PlacePixelRows(IBuffer* buffer, const uint8_t* pixels, int32_t width, int32_t height, int32_t offset,
                           int32_t rowGap) {
    if (buffer == nullptr || pixels == nullptr) return false;
    int64_t end = PixelRowsEnd(buffer->m_Size, width, height, offset, rowGap);
    if (end < 0) return false;
    int64_t rowBytes = int64_t{width} * 4;
    uint8_t* row = buffer->m_pData + offset;
    for (int32_t y = 0; y < height; ++y) {
        std::memcpy(row, pixels + rowBytes * y, static_cast<size_t>(rowBytes));
        row += rowBytes + rowGap;
    }
    buffer->RaiseUsedSize(end);
    return true;
}

void IBuffer::GetSurface(int32_t surface, int32_t /*mode*/, int32_t offset, int32_t rowGap) {
    if (!Surface_Exists(surface)) return;
    int32_t width = Surface_GetWidth(surface);
    int32_t height = Surface_GetHeight(surface);
    if (PixelRowsEnd(m_Size, width, height, offset, rowGap) < 0) return;
    uint8_t* pixels = Surface_ReadPixels(surface, width, height);
    if (pixels == nullptr) return;
    Buffer_PlacePixelRows(this, pixels, width, height, offset, rowGap);
    MemoryManager_FreeBlock(pixels);
}
