// Range copies into and out of buffers, and filling a range with a repeated value.
#include <algorithm>
#include <cstring>
#include <memory>

#include "core/MemoryManager.h"
#include "ds/Buffer.h"
#include "ds/internal/BufferValueCodec.h"

namespace {

struct ManagedFree {
    void operator()(void* block) const { MemoryManager_FreeBlock(block); }
};
using ManagedBlock = std::unique_ptr<uint8_t, ManagedFree>;

bool Overlaps(const uint8_t* a, int64_t aSize, const uint8_t* b, int64_t bSize) {
    auto first = reinterpret_cast<uintptr_t>(a);
    auto second = reinterpret_cast<uintptr_t>(b);
    return aSize > 0 && bSize > 0 && first < second + static_cast<uint64_t>(bSize) &&
           second < first + static_cast<uint64_t>(aSize);
}

// A managed copy of src, for copies whose source lies in the destination itself.
ManagedBlock Snapshot(const void* src, int64_t size) {
    ManagedBlock copy(static_cast<uint8_t*>(MM_ALLOC(static_cast<uint32_t>(std::max<int64_t>(size, 1)), false)));
    std::memcpy(copy.get(), src, static_cast<size_t>(size));
    return copy;
}

// The source side of a copy: a wrapping source brings its offset into the block
// and stops wrapping when the range fits; otherwise the range is clipped to it.
struct SourceRange {
    int64_t offset;
    int64_t count;
    bool wrap;
};

SourceRange PlanSource(int64_t srcSize, int64_t offset, int64_t count, bool wrap) {
    if (count < 0) count = srcSize;
    if (wrap) {
        offset = Buffer_FloorMod(offset, srcSize);
        return {offset, count, offset + count > srcSize};
    }
    offset = std::clamp<int64_t>(offset, 0, srcSize - 1);
    return {offset, std::min(count, srcSize - offset), false};
}

struct CopyResult {
    int64_t end;      // end offset in the destination, -1 when nothing was copied
    bool ranRound;    // the copy went past the destination's end and on at 0
};

// The shared copy between two blocks once the source range is known.
CopyResult CopyRange(uint8_t* dst, int64_t dstSize, const uint8_t* src, int64_t srcSize, SourceRange source,
                     int64_t dstOffset, bool wrapDst) {
    if (dst == nullptr || dstSize < 1) return {-1, false};
    int64_t count = source.count;
    if (wrapDst) {
        dstOffset = Buffer_FloorMod(dstOffset, dstSize);
        wrapDst = dstOffset + count > dstSize;
    } else {
        dstOffset = std::max<int64_t>(dstOffset, 0);
        if (dstOffset >= dstSize) return {-1, false};
        count = std::min(count, dstSize - dstOffset);
    }
    int64_t srcOffset = source.offset;
    if (!wrapDst && !source.wrap) {
        if (count > 0) std::memmove(dst + dstOffset, src + srcOffset, static_cast<size_t>(count));
        return {dstOffset + count, false};
    }
    if (wrapDst && count > dstSize) {
        // Only the last lap round the destination survives: skip straight to it.
        int64_t skip = count - dstSize;
        srcOffset = source.wrap ? Buffer_FloorMod(srcOffset + skip, srcSize) : srcOffset + skip;
        dstOffset = Buffer_FloorMod(dstOffset + skip, dstSize);
        count = dstSize;
    }
    ManagedBlock copy;
    if (Overlaps(dst, dstSize, src, srcSize)) {
        copy = Snapshot(src, srcSize);
        src = copy.get();
    }
    bool ranRound = false;
    while (count > 0) {
        int64_t chunk = std::min({count, dstSize - dstOffset, srcSize - srcOffset});
        std::memcpy(dst + dstOffset, src + srcOffset, static_cast<size_t>(chunk));
        count -= chunk;
        dstOffset += chunk;
        srcOffset += chunk;
        if (wrapDst && dstOffset == dstSize) {
            dstOffset = 0;
            ranRound = true;
        }
        if (source.wrap && srcOffset == srcSize) srcOffset = 0;
    }
    return {dstOffset, ranRound};
}

}  // namespace

int32_t Buffer_CopyMemory(void* dst, int32_t dstSize, const void* src, int32_t srcSize, int32_t srcOffset,
                          int32_t count, int32_t dstOffset, bool wrapDst, bool wrapSrc) {
    if (dst == nullptr || src == nullptr || srcSize < 1) return -1;
    SourceRange source = PlanSource(srcSize, srcOffset, count, wrapSrc);
    CopyResult result = CopyRange(static_cast<uint8_t*>(dst), dstSize, static_cast<const uint8_t*>(src), srcSize,
                                  source, dstOffset, wrapDst);
    return static_cast<int32_t>(result.end);
}

int32_t Buffer_CopyMemoryIn(IBuffer* dst, const void* src, int32_t srcSize, int32_t srcOffset, int32_t count,
                            int32_t dstOffset, bool grow, bool wrapDst, bool wrapSrc) {
    if (dst == nullptr || src == nullptr || srcSize < 1) return -1;
    SourceRange source = PlanSource(srcSize, srcOffset, count, wrapSrc);
    // A source inside the destination must outlive a resize and not be overwritten mid-copy.
    ManagedBlock copy;
    if (Overlaps(dst->Data(), dst->Size(), static_cast<const uint8_t*>(src), srcSize)) {
        copy = Snapshot(src, srcSize);
        src = copy.get();
    }
    if (grow) {
        dstOffset = std::max(0, dstOffset);
        int64_t end = dstOffset + source.count;
        if (end > dst->Size()) {
            dst->Resize(static_cast<int32_t>(std::min<int64_t>(end, INT32_MAX)));
            if (end > dst->Size()) return -1;  // larger than a buffer can be
        }
        if (source.count == 0) return dstOffset;  // nothing to copy, even into an empty buffer
        wrapDst = false;
    }
    CopyResult result = CopyRange(dst->m_pData, dst->m_Size, static_cast<const uint8_t*>(src), srcSize, source,
                                  dstOffset, wrapDst);
    if (result.end < 0) return -1;
    dst->RaiseUsedSize(result.ranRound ? dst->m_Size : result.end);
    return static_cast<int32_t>(result.end);
}

int32_t IBuffer::CopyTo(int32_t srcOffset, int32_t count, IBuffer* dst, int32_t dstOffset) {
    if (dst == nullptr) return -1;
    bool grow = dst->Kind() == eBuffer_Grow || dst->Size() == 0;
    return Buffer_CopyMemoryIn(dst, m_pData, m_Size, srcOffset, count, dstOffset, grow, dst->Kind() == eBuffer_Wrap,
                               IsWrap());
}

int32_t IBuffer::CopyIn(const void* data, int32_t size, int32_t srcOffset, int32_t count, int32_t dstOffset) {
    bool grow = m_Kind == eBuffer_Grow || m_Size == 0;
    return Buffer_CopyMemoryIn(this, data, size, srcOffset, count, dstOffset, grow, IsWrap(), false);
}

void IBuffer::Extract(uint8_t** outData, int32_t* outSize, int32_t offset, int32_t count) const {
    int64_t size = m_Size;
    int64_t start = size > 0 ? std::clamp<int64_t>(offset, 0, size - 1) : 0;
    int64_t bytes = count < 0 ? size - start : std::min<int64_t>(count, size - start);
    auto* block = static_cast<uint8_t*>(MM_ALLOC(static_cast<uint32_t>(std::max<int64_t>(bytes, 1)), false));
    if (bytes > 0) std::memcpy(block, m_pData + start, static_cast<size_t>(bytes));
    *outData = block;
    *outSize = static_cast<int32_t>(bytes);
}

namespace {

// Writes into a ring of `size` bytes from `at` (< size), going on at 0 past the end.
void PutIntoRing(uint8_t* ring, int64_t size, int64_t at, const uint8_t* bytes, int64_t count) {
    while (count > 0) {
        int64_t chunk = std::min(count, size - at);
        if (bytes != nullptr) {
            std::memcpy(ring + at, bytes, static_cast<size_t>(chunk));
            bytes += chunk;
        } else {
            std::memset(ring + at, 0, static_cast<size_t>(chunk));
        }
        count -= chunk;
        at = 0;
    }
}

}  // namespace

void IBuffer::Fill(int32_t offset, int32_t count, int32_t type, const void* payload, int32_t stride, bool zeroGaps) {
    if (m_Size <= 0 || payload == nullptr || type == eType_F16 || type == eType_U64) return;
    BufferEncodedValue element;
    if (!Buffer_EncodeValue(type, payload, &element)) return;
    const int64_t size = m_Size;
    int64_t length = count < 0 ? size : count;
    int64_t start;
    if (IsWrap()) {
        start = Buffer_FloorMod(offset, size);
    } else {
        if (offset < 0 || offset >= size) return;
        start = offset;
        length = std::min(length, size - start);
    }
    const int64_t width = stride > 0 ? std::min<int64_t>(element.count, stride) : element.count;
    const int64_t alignment = m_Alignment;

    // Walks the range in range-relative offsets r; `at` is the buffer offset of r.
    int64_t r = 0;
    int64_t nextStart = 0;  // stride mode: where the next element begins
    int64_t touched = 0;
    while (r < length) {
        int64_t at = IsWrap() ? (start + r) % size : start + r;
        bool elementStart = stride > 0 ? r == nextStart : at % alignment == 0;
        if (elementStart && width > 0 && length - r >= width) {
            PutIntoRing(m_pData, size, at, element.bytes, width);
            r += width;
            touched = r;
            if (stride > 0) nextStart += stride;
            continue;
        }
        int64_t gapEnd;
        if (elementStart) {
            gapEnd = length;  // no room for a whole element: the rest is a gap
        } else if (stride > 0) {
            gapEnd = std::min(nextStart, length);
        } else {
            int64_t toAligned = alignment - at % alignment;
            if (IsWrap()) toAligned = std::min(toAligned, size - at);  // offset 0 is aligned too
            gapEnd = std::min(r + toAligned, length);
        }
        if (zeroGaps) {
            PutIntoRing(m_pData, size, at, nullptr, gapEnd - r);
            touched = gapEnd;
        }
        r = gapEnd;
    }
    // A fill that ran round the end of a wrap buffer has touched its last byte.
    RaiseUsedSize(start + touched);
}
