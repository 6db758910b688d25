// Base64 text in and out of buffers, and the MD5 and SHA-1 digests of a range.
#include <algorithm>
#include <cstring>
#include <limits>

#include "code/StringResult.h"
#include "core/Base64.h"
#include "core/Md5.h"
#include "core/MemoryManager.h"
#include "core/Sha1.h"
#include "ds/Buffer.h"

namespace {

// Feeds the digest range of a buffer (size > 0) to `consume` chunk by chunk: a
// wrap buffer runs round its end as often as the count asks, any other kind
// clamps the offset into the buffer and clips the count at its end.
template <typename Consume>
void ForEachDigestChunk(const uint8_t* data, int64_t size, bool wrap, int32_t offset, int32_t count,
                        Consume consume) {
    int64_t remaining = count < 0 ? size : count;
    if (!wrap) {
        int64_t start = std::clamp<int64_t>(offset, 0, size - 1);
        consume(data + start, std::min(remaining, size - start));
        return;
    }
    int64_t at = Buffer_FloorMod(offset, size);
    do {
        int64_t chunk = std::min(remaining, size - at);
        consume(data + at, chunk);
        remaining -= chunk;
        at = 0;
    } while (remaining > 0);
}

}  // namespace

void IBuffer::Base64Encode(CTaggedValue* out, int32_t offset, int32_t count) {
    if (out == nullptr || m_Size <= 0) return;
    uint8_t* bytes;
    int32_t size;
    Extract(&bytes, &size, offset, count);
    auto* text = static_cast<char*>(MM_ALLOC(static_cast<uint32_t>(Base64_EncodedSize(size)), true));
    Base64_Encode(bytes, size, text);
    MemoryManager_FreeBlock(bytes);
    StringResult_Take(*out, text);
}

bool IBuffer::Base64Decode(const char* text, int32_t dstOffset, int32_t count) {
    if (text == nullptr) return false;
    // The decoded block keeps a few zero bytes after the data; they are copied too.
    int64_t blockSize = 3 * static_cast<int64_t>(std::strlen(text)) / 4 + 4;
    if (blockSize > std::numeric_limits<int32_t>::max()) return false;
    auto* block = static_cast<uint8_t*>(MM_ALLOC(static_cast<uint32_t>(blockSize), true));
    Base64_Decode(text, static_cast<int32_t>(blockSize), block);
    CopyIn(block, static_cast<int32_t>(blockSize), 0, count, dstOffset);
    MemoryManager_FreeBlock(block);
    return true;
}

void IBuffer::Md5(CTaggedValue* out, int32_t offset, int32_t count) {
    if (out == nullptr || m_Size <= 0) return;
    Md5Context context;
    Md5_Init(context);
    ForEachDigestChunk(m_pData, m_Size, IsWrap(), offset, count, [&](const uint8_t* bytes, int64_t n) {
        Md5_Update(context, bytes, static_cast<uint32_t>(n));
    });
    Md5_Final(context);
    auto* text = static_cast<char*>(MM_ALLOC(33, false));
    Md5_ToHex(context, text);
    StringResult_Take(*out, text);
}

void IBuffer::Sha1(CTaggedValue* out, int32_t offset, int32_t count) {
    if (out == nullptr || m_Size <= 0) return;
    Sha1Context context;
    Sha1_Reset(context);
    ForEachDigestChunk(m_pData, m_Size, IsWrap(), offset, count, [&](const uint8_t* bytes, int64_t n) {
        Sha1_Input(context, bytes, static_cast<uint32_t>(n));
    });
    if (!Sha1_Result(context)) return;
    auto* text = static_cast<char*>(MM_ALLOC(41, false));
    Sha1_ToHex(context, text);
    StringResult_Take(*out, text);
}
