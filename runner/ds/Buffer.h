// Binary buffers: a block of bytes with a position, written and read as typed
// values. Fixed buffers refuse to pass their end, grow buffers double, wrap
// buffers continue at the start; fast buffers hold bytes only.
#pragma once

#include <cstdint>

#include "core/TaggedValue.h"

enum BufferKind : int32_t { eBuffer_Fixed = 0, eBuffer_Grow = 1, eBuffer_Wrap = 2, eBuffer_Fast = 3, eBuffer_VBuffer = 4 };
enum BufferDataType : int32_t {
    eType_U8 = 1, eType_S8 = 2, eType_U16 = 3, eType_S16 = 4, eType_U32 = 5, eType_S32 = 6, eType_F16 = 7,
    eType_F32 = 8, eType_F64 = 9, eType_Bool = 10, eType_String = 11, eType_U64 = 12, eType_Text = 13
};
enum BufferStatus : int32_t { eBufferOk = 0, eBufferBadType = -1, eBufferNoRoom = -2, eBufferFastTypeOnly = -4 };

// Bytes one value of the type occupies; 0 for strings, texts and unknown types.
int32_t Buffer_TypeSize(int32_t type);

// a modulo b (b > 0) in [0, b) whatever the sign of a: an offset taken round a ring.
constexpr int64_t Buffer_FloorMod(int64_t a, int64_t b) {
    const int64_t r = a % b;
    return r < 0 ? r + b : r;
}

class IBuffer {
public:
    IBuffer();  // size 0, alignment 1, grow
    IBuffer(int32_t size, BufferKind kind, int32_t alignment);
    IBuffer(void* data, int32_t size, BufferKind kind, int32_t alignment, bool owns);
    virtual ~IBuffer();
    IBuffer(const IBuffer&) = delete;
    IBuffer& operator=(const IBuffer&) = delete;

    // payload: the 8 payload bytes of a CTaggedValue (a real, or a text pointer for 11/13)
    virtual int32_t Write(int32_t type, const void* payload);
    virtual int32_t Read(int32_t type, CTaggedValue* out);
    virtual int32_t Seek(int32_t origin, int32_t offset);
    virtual void Peek(int32_t offset, int32_t type, CTaggedValue* out);
    virtual void Poke(int32_t offset, int32_t type, const void* payload);
    virtual void Resize(int32_t newSize);

    // Range operations: none of them aligns or moves the position; those that
    // write raise the used size.
    virtual bool Save(const char* name, int32_t offset, int32_t count);
    virtual bool Load(const char* name, int32_t srcOffset, int32_t count, int32_t dstOffset);
    virtual void Base64Encode(CTaggedValue* out, int32_t offset, int32_t count);
    virtual bool Base64Decode(const char* text, int32_t dstOffset, int32_t count);
    virtual void Md5(CTaggedValue* out, int32_t offset, int32_t count);
    virtual void Sha1(CTaggedValue* out, int32_t offset, int32_t count);
    // End offset in dst, or -1 when nothing could be copied.
    virtual int32_t CopyTo(int32_t srcOffset, int32_t count, IBuffer* dst, int32_t dstOffset);
    // stride <= 0: elements at multiples of the alignment; > 0: every stride bytes.
    virtual void Fill(int32_t offset, int32_t count, int32_t type, const void* payload, int32_t stride, bool zeroGaps);
    virtual void GetSurface(int32_t surface, int32_t mode, int32_t offset, int32_t rowGap);

    // A new managed block (the caller frees it; never null) holding a copy of the
    // range: offset clamped into the buffer, count < 0 meaning the whole size,
    // the count clipped at the end.
    void Extract(uint8_t** outData, int32_t* outSize, int32_t offset, int32_t count) const;
    // Copies memory in, growing a grow (or empty) buffer and running round a wrap one.
    int32_t CopyIn(const void* data, int32_t size, int32_t srcOffset, int32_t count, int32_t dstOffset);

    // Raised while the audio engine plays from the buffer; deleting is refused meanwhile.
    int32_t InUseCount() const { return m_InUseCount; }
    void RaiseInUse() { ++m_InUseCount; }
    void LowerInUse() { if (m_InUseCount > 0) --m_InUseCount; }

    int32_t WriteString(const char* text);  // null -> the one-byte string 0x04
    char* ReadString();                     // managed copy, or null
    int32_t WriteBlock(const void* src, int32_t elemSize, int32_t count);
    int32_t ReadBlock(void* dst, int32_t elemSize, int32_t count);

    uint8_t* Data() const { return m_pData; }
    int32_t Size() const { return m_Size; }
    int32_t Position() const { return m_Position; }
    int32_t UsedSize() const { return m_UsedSize; }
    int32_t Alignment() const { return m_Alignment; }
    BufferKind Kind() const { return m_Kind; }
    int32_t WrapOffset() const { return m_WrapOffset; }

protected:
    uint8_t* m_pRawBlock = nullptr;
    int32_t m_RawSize = 0;
    uint8_t* m_pData = nullptr;
    int32_t m_Size = 0;
    int32_t m_Alignment = 1;
    BufferKind m_Kind = eBuffer_Grow;
    int32_t m_Position = 0;
    int32_t m_UsedSize = 0;
    int32_t m_WrapOffset = 0;
    int32_t m_InUseCount = 0;
    CTaggedValue m_Scratch{};
    bool m_Owns = true;

private:
    // The free range copies raise the used size of the buffer they write into.
    friend int32_t Buffer_CopyMemoryIn(IBuffer*, const void*, int32_t, int32_t, int32_t, int32_t, bool, bool, bool);
    friend bool Buffer_PlacePixelRows(IBuffer*, const uint8_t*, int32_t, int32_t, int32_t, int32_t);

    void AdoptFreshBlock(int32_t size);
    int64_t MaxSize() const;
    bool IsWrap() const { return m_Kind == eBuffer_Wrap; }
    bool AlignPositionForTypedAccess();
    void WrapPositionInto(int64_t position);
    void AdvanceWrapOffset(int64_t laps);
    bool GrowByDoubling(int64_t end);
    void StoreAtPosition(const uint8_t* bytes, int64_t count);
    void LoadFromPosition(uint8_t* bytes, int64_t count);
    int64_t BlockBytesInPlace(int64_t bytes);
    void ReadTextAtPosition(CTaggedValue* out);
    void RaiseUsedSize(int64_t end);
};

// Copies count bytes (count < 0: all of src) from src[srcOffset..] into dst at
// dstOffset. grow lets dst grow to fit; wrapDst/wrapSrc run round the ends.
// Returns the end offset in dst, or -1 when nothing could be copied.
int32_t Buffer_CopyMemoryIn(IBuffer* dst, const void* src, int32_t srcSize, int32_t srcOffset, int32_t count,
                            int32_t dstOffset, bool grow, bool wrapDst, bool wrapSrc);
// The same copy between two plain blocks (no growing, no used size).
int32_t Buffer_CopyMemory(void* dst, int32_t dstSize, const void* src, int32_t srcSize, int32_t srcOffset,
                          int32_t count, int32_t dstOffset, bool wrapDst, bool wrapSrc);

// Places height rows of width 32-bit pixels (packed, width * 4 bytes a row) at
// offset, each row starting width * 4 + rowGap bytes after the previous one.
// Nothing is copied (false) for a negative offset or gap, an empty image, or a
// buffer too small for the whole image.
bool Buffer_PlacePixelRows(IBuffer* buffer, const uint8_t* pixels, int32_t width, int32_t height, int32_t offset,
                           int32_t rowGap);

// Buffer files are raw bytes. Writing goes through the save-area rules (folders
// created as needed); false when the name is refused or the file cannot be written.
bool Buffer_WriteFile(const char* name, const void* data, int32_t size);
// Reads a whole file: from the save area when it is there, else through the read
// rules. A managed block (the caller frees it) and its size, or null when the file
// is missing, refused, unreadable or larger than a buffer can hold.
uint8_t* Buffer_ReadFile(const char* name, int32_t* outSize);

class Buffer_Standard : public IBuffer {
public:
    using IBuffer::IBuffer;
};

class Buffer_Fast : public IBuffer {
public:
    using IBuffer::IBuffer;
    int32_t Write(int32_t type, const void* payload) override;
    int32_t Read(int32_t type, CTaggedValue* out) override;
    void Peek(int32_t offset, int32_t type, CTaggedValue* out) override;
    void Poke(int32_t offset, int32_t type, const void* payload) override;
};
