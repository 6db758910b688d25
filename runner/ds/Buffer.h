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
