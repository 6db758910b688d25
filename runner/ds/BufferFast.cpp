/*
 * Moves single bytes between the buffer's memory and tagged values. Write and Read work at the
 * shared position and step it by one on success, while Peek and Poke take an explicit offset and
 * leave the position alone.
 */
#include "ds/Buffer.h"
#include "ds/internal/BufferValueCodec.h"

// Fast buffers hold unsigned bytes only: one bounds test, no alignment, and the
// used size is left as it was.

int32_t Buffer_Fast::Write(int32_t type, const void* payload) {
    if (type != eType_U8) return eBufferFastTypeOnly;
    if (m_Position < 0 || m_Position >= m_Size) return eBufferNoRoom;
    m_pData[m_Position++] = Buffer_ByteOf(Buffer_PayloadReal(payload));
    return eBufferOk;
}

int32_t Buffer_Fast::Read(int32_t type, CTaggedValue* out) {
    *out = TaggedValue_Real(0);
    // Both error exits leave the zero in out. With m_Size 4, a read at position 3 succeeds and the
    // next one gives eBufferNoRoom.
    if (type != eType_U8) return eBufferFastTypeOnly;
    if (m_Position < 0 || m_Position >= m_Size) return eBufferNoRoom;
    out->real = m_pData[m_Position++];
    return eBufferOk;
}

void Buffer_Fast::Peek(int32_t offset, int32_t type, CTaggedValue* out) {
    *out = TaggedValue_Real(0);
    if (type == eType_U8 && offset >= 0 && offset < m_Size) out->real = m_pData[offset];
}

void Buffer_Fast::Poke(int32_t offset, int32_t type, const void* payload) {
    if (type == eType_U8 && offset >= 0 && offset < m_Size) m_pData[offset] = Buffer_ByteOf(Buffer_PayloadReal(payload));
}
