#include "ds/Buffer.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "code/StringResult.h"
#include "core/MemoryManager.h"
#include "ds/internal/BufferValueCodec.h"

namespace {

constexpr int32_t kMaxAlignment = 1024;
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr double kReadPastEnd = -3.0;

int32_t NormaliseAlignment(int32_t requested) {
    int32_t alignment = 1;
    while (alignment < requested && alignment < kMaxAlignment) alignment <<= 1;
    return alignment;
}

int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int32_t ClampToInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, 0, kInt32Max));
}

// Copies into a ring of `size` bytes starting at `offset` (< size), continuing at 0
// whenever the end is reached with bytes left. Returns the final offset, which is
// `size` when the copy ends exactly at the end; `laps` counts the returns to 0.
int64_t CopyIntoRing(uint8_t* ring, int64_t size, int64_t offset, const uint8_t* src, int64_t count, int64_t* laps) {
    while (count > 0) {
        if (offset == size) {
            offset = 0;
            ++*laps;
        }
        int64_t chunk = std::min(count, size - offset);
        std::memcpy(ring + offset, src, static_cast<size_t>(chunk));
        offset += chunk;
        src += chunk;
        count -= chunk;
    }
    return offset;
}

int64_t CopyOutOfRing(const uint8_t* ring, int64_t size, int64_t offset, uint8_t* dst, int64_t count, int64_t* laps) {
    while (count > 0) {
        if (offset == size) {
            offset = 0;
            ++*laps;
        }
        int64_t chunk = std::min(count, size - offset);
        std::memcpy(dst, ring + offset, static_cast<size_t>(chunk));
        offset += chunk;
        dst += chunk;
        count -= chunk;
    }
    return offset;
}

// The byte count of a block transfer; 0 for a missing block or a count or size below 1.
int64_t BlockBytes(const void* block, int32_t elemSize, int32_t count) {
    if (block == nullptr || elemSize < 1 || count < 1) return 0;
    return int64_t{elemSize} * count;
}

}  // namespace

int32_t Buffer_TypeSize(int32_t type) {
    switch (type) {
        case eType_U8:
        case eType_S8:
        case eType_Bool: return 1;
        case eType_U16:
        case eType_S16:
        case eType_F16: return 2;
        case eType_U32:
        case eType_S32:
        case eType_F32: return 4;
        case eType_F64:
        case eType_U64: return 8;
        default: return 0;
    }
}

IBuffer::IBuffer() = default;

IBuffer::IBuffer(int32_t size, BufferKind kind, int32_t alignment)
    : m_Alignment(NormaliseAlignment(alignment)), m_Kind(kind) {
    AdoptFreshBlock(ClampToInt32(std::min<int64_t>(size, MaxSize())));
    m_UsedSize = m_Size;
}

IBuffer::IBuffer(void* data, int32_t size, BufferKind kind, int32_t alignment, bool owns)
    : m_pRawBlock(static_cast<uint8_t*>(data)),
      m_pData(static_cast<uint8_t*>(data)),
      m_Alignment(NormaliseAlignment(alignment)),
      m_Kind(kind),
      m_Owns(owns) {
    // Without memory there are no bytes to address, whatever size was claimed.
    m_Size = data != nullptr ? std::max(size, 0) : 0;
    m_RawSize = m_Size;
    m_UsedSize = m_Size;
}

IBuffer::~IBuffer() {
    if (m_Owns && m_pRawBlock != nullptr) MemoryManager_FreeBlock(m_pRawBlock);
}

// Sizes stay below this so that the raw block (size + alignment) fits an i32.
int64_t IBuffer::MaxSize() const {
    return kInt32Max - m_Alignment;
}

// Replaces the memory with a zero-filled owned block of `size` bytes, keeping the
// leading bytes of the old data.
void IBuffer::AdoptFreshBlock(int32_t size) {
    int32_t rawSize = size + m_Alignment;
    auto* raw = static_cast<uint8_t*>(MM_ALLOC(static_cast<uint32_t>(rawSize), true));
    auto address = reinterpret_cast<uintptr_t>(raw);
    auto mask = static_cast<uintptr_t>(m_Alignment - 1);
    uint8_t* data = raw + (((address + mask) & ~mask) - address);
    int32_t kept = std::min(m_Size, size);
    if (kept > 0 && m_pData != nullptr) std::memcpy(data, m_pData, static_cast<size_t>(kept));
    if (m_Owns && m_pRawBlock != nullptr) MemoryManager_FreeBlock(m_pRawBlock);
    m_pRawBlock = raw;
    m_RawSize = rawSize;
    m_pData = data;
    m_Size = size;
    m_Owns = true;
}

void IBuffer::AdvanceWrapOffset(int64_t laps) {
    int64_t alignment = m_Alignment;
    int64_t advance = Buffer_FloorMod(laps, alignment) * (m_Size % alignment);
    m_WrapOffset = static_cast<int32_t>(Buffer_FloorMod(m_WrapOffset + advance, alignment));
}

// Brings a position of a wrap buffer (size > 0) into [0, size), keeping the
// alignment phase in the wrap offset.
void IBuffer::WrapPositionInto(int64_t position) {
    int64_t laps = FloorDiv(position, m_Size);
    AdvanceWrapOffset(laps);
    m_Position = static_cast<int32_t>(position - laps * m_Size);
}

// Moves the position up so that wrap offset + position is a multiple of the
// alignment. False for a wrap buffer without bytes, which has nowhere to go.
bool IBuffer::AlignPositionForTypedAccess() {
    int64_t alignment = m_Alignment;
    int64_t aligned = ((alignment + m_WrapOffset + m_Position - 1) & ~(alignment - 1)) - m_WrapOffset;
    if (IsWrap()) {
        if (m_Size == 0) {
            m_Position = ClampToInt32(aligned);
            return false;
        }
        WrapPositionInto(aligned);
        return true;
    }
    // A position this far out cannot be written or read anyway; it only has to stay an i32.
    m_Position = ClampToInt32(aligned);
    return true;
}

void IBuffer::RaiseUsedSize(int64_t end) {
    m_UsedSize = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(m_UsedSize, end), m_Size));
}

bool IBuffer::GrowByDoubling(int64_t end) {
    if (end > MaxSize()) return false;
    int64_t size = std::max<int64_t>(m_Size, 1);
    while (size < end) size *= 2;
    Resize(static_cast<int32_t>(std::min(size, MaxSize())));
    return true;
}

// Stores bytes at the position (which the caller has checked) and advances it.
void IBuffer::StoreAtPosition(const uint8_t* bytes, int64_t count) {
    if (count <= 0) return;
    if (!IsWrap()) {
        std::memcpy(m_pData + m_Position, bytes, static_cast<size_t>(count));
        m_Position += static_cast<int32_t>(count);
        RaiseUsedSize(m_Position);
        return;
    }
    int64_t laps = 0;
    int64_t end = CopyIntoRing(m_pData, m_Size, m_Position, bytes, count, &laps);
    AdvanceWrapOffset(laps);
    m_Position = static_cast<int32_t>(end);
    // A write that ran round the end has touched the last byte.
    RaiseUsedSize(laps > 0 ? m_Size : end);
}

void IBuffer::LoadFromPosition(uint8_t* bytes, int64_t count) {
    if (count <= 0) return;
    if (!IsWrap()) {
        std::memcpy(bytes, m_pData + m_Position, static_cast<size_t>(count));
        m_Position += static_cast<int32_t>(count);
        return;
    }
    int64_t laps = 0;
    int64_t end = CopyOutOfRing(m_pData, m_Size, m_Position, bytes, count, &laps);
    AdvanceWrapOffset(laps);
    m_Position = static_cast<int32_t>(end);
}

// Strings end at the first zero byte or at the used size; the position moves past
// the terminator, or one byte beyond the used size when there is none.
void IBuffer::ReadTextAtPosition(CTaggedValue* out) {
    int64_t start = m_Position;
    int64_t limit = std::max<int64_t>(start, std::min(m_UsedSize, m_Size));
    const uint8_t* first = m_pData + start;
    const void* zero = limit > start ? std::memchr(first, 0, static_cast<size_t>(limit - start)) : nullptr;
    int64_t length = zero != nullptr ? static_cast<const uint8_t*>(zero) - first : limit - start;
    StringResult_SetBytes(*out, reinterpret_cast<const char*>(first), static_cast<size_t>(length));
    m_Position = static_cast<int32_t>(start + length + 1);
}

int32_t IBuffer::Write(int32_t type, const void* payload) {
    if (!AlignPositionForTypedAccess()) return eBufferNoRoom;
    if (m_Position >= m_Size && m_Kind != eBuffer_Grow) return eBufferNoRoom;
    BufferEncodedValue value;
    if (!Buffer_EncodeValue(type, payload, &value)) return eBufferBadType;
    int64_t end = int64_t{m_Position} + value.count;
    if (end > m_Size) {
        if (m_Kind == eBuffer_Grow) {
            if (!GrowByDoubling(end)) return eBufferNoRoom;
        } else if (!IsWrap()) {
            return eBufferNoRoom;
        }
    }
    StoreAtPosition(value.bytes, value.count);
    return eBufferOk;
}

int32_t IBuffer::Read(int32_t type, CTaggedValue* out) {
    *out = TaggedValue_Real(0);
    if (!AlignPositionForTypedAccess() || m_Position >= m_Size) {
        out->real = kReadPastEnd;
        return eBufferOk;
    }
    if (type == eType_String || type == eType_Text) {
        ReadTextAtPosition(out);
        return eBufferOk;
    }
    int32_t width = Buffer_TypeSize(type);
    if (!IsWrap() && int64_t{m_Position} + width > m_Size) {
        out->real = kReadPastEnd;
        return eBufferOk;
    }
    uint8_t bytes[8] = {};
    LoadFromPosition(bytes, width);
    return Buffer_DecodeValue(type, bytes, out) ? eBufferOk : eBufferBadType;
}

int32_t IBuffer::Seek(int32_t origin, int32_t offset) {
    switch (origin) {
        case 0:
            m_WrapOffset = 0;
            m_Position = std::max(offset, 0);
            break;
        case 1: {
            int64_t position = int64_t{m_Position} + offset;
            if (!IsWrap()) {
                m_Position = ClampToInt32(position);
            } else if (m_Size == 0) {
                m_Position = 0;
            } else {
                WrapPositionInto(position);
            }
            break;
        }
        case 2:
            m_WrapOffset = 0;
            m_Position = m_Size - std::min(std::max(offset, 0), m_Size);
            break;
        default: break;
    }
    return m_Position;
}

void IBuffer::Peek(int32_t offset, int32_t type, CTaggedValue* out) {
    *out = TaggedValue_Real(0);
    if (offset < 0 || type == eType_F16 || type == eType_U64) return;
    int32_t width = Buffer_TypeSize(type);
    if (width == 0) return;
    uint8_t bytes[8] = {};
    if (IsWrap()) {
        if (m_Size == 0) return;
        int64_t laps = 0;
        CopyOutOfRing(m_pData, m_Size, offset % m_Size, bytes, width, &laps);
    } else {
        if (int64_t{offset} + width > m_Size) return;
        std::memcpy(bytes, m_pData + offset, static_cast<size_t>(width));
    }
    Buffer_DecodeValue(type, bytes, out);
}

void IBuffer::Poke(int32_t offset, int32_t type, const void* payload) {
    if (offset < 0 || type == eType_U64) return;
    BufferEncodedValue value;
    if (!Buffer_EncodeValue(type, payload, &value) || value.count == 0) return;
    if (IsWrap()) {
        if (m_Size == 0) return;
        int64_t start = offset % m_Size;
        int64_t laps = 0;
        CopyIntoRing(m_pData, m_Size, start, value.bytes, value.count, &laps);
        RaiseUsedSize(start + value.count);
        return;
    }
    if (int64_t{offset} + value.count > m_Size) return;
    std::memcpy(m_pData + offset, value.bytes, static_cast<size_t>(value.count));
    RaiseUsedSize(int64_t{offset} + value.count);
}

void IBuffer::Resize(int32_t newSize) {
    newSize = std::max(newSize, 0);
    if (newSize > MaxSize()) return;
    AdoptFreshBlock(newSize);
    if (m_Position >= m_Size) {
        m_Position = 0;
        m_WrapOffset = 0;
    }
    RaiseUsedSize(m_Position);
}

int32_t IBuffer::WriteString(const char* text) {
    static const char kNullText[] = "\x04";
    m_Scratch = CTaggedValue{};
    m_Scratch.str = const_cast<char*>(text != nullptr ? text : kNullText);
    m_Scratch.kind = KIND_STRING;
    int32_t status = Write(eType_String, &m_Scratch);
    m_Scratch = TaggedValue_Real(0);  // the text was only borrowed
    return status;
}

char* IBuffer::ReadString() {
    Read(eType_String, &m_Scratch);
    char* text = m_Scratch.Kind() == KIND_STRING ? m_Scratch.str : nullptr;
    m_Scratch = TaggedValue_Real(0);  // the caller owns the text now
    if (text != nullptr && text[0] == '\x04' && text[1] == '\0') {
        MemoryManager_FreeBlock(text);
        return nullptr;
    }
    return text;
}

// How many of `bytes` a block transfer moves without growing the buffer: a wrap
// buffer takes them all round its ring (the position brought into it first), any
// other kind clips them at its size.
int64_t IBuffer::BlockBytesInPlace(int64_t bytes) {
    if (bytes <= 0) return 0;
    if (IsWrap()) {
        if (m_Size == 0 || bytes > kInt32Max) return 0;
        WrapPositionInto(m_Position);
        return bytes;
    }
    if (m_Position < 0 || m_Position >= m_Size) return 0;
    return std::min<int64_t>(bytes, m_Size - m_Position);
}

int32_t IBuffer::WriteBlock(const void* src, int32_t elemSize, int32_t count) {
    int64_t bytes = BlockBytes(src, elemSize, count);
    const auto* source = static_cast<const uint8_t*>(src);
    if (m_Kind == eBuffer_Grow && bytes > 0) {
        m_Position = std::max(m_Position, 0);
        int64_t end = m_Position + bytes;
        if (end > MaxSize()) return 0;
        if (end > m_Size) Resize(static_cast<int32_t>(end));
        StoreAtPosition(source, bytes);
        return static_cast<int32_t>(bytes);
    }
    int64_t written = BlockBytesInPlace(bytes);
    StoreAtPosition(source, written);
    return static_cast<int32_t>(written);
}

int32_t IBuffer::ReadBlock(void* dst, int32_t elemSize, int32_t count) {
    int64_t read = BlockBytesInPlace(BlockBytes(dst, elemSize, count));
    LoadFromPosition(static_cast<uint8_t*>(dst), read);
    return static_cast<int32_t>(read);
}
