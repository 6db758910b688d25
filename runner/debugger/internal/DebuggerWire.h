// The debugger link's encoding: a reader over one received packet that never
// reads past its end, and the growing reply the link sends back. Every number
// is little-endian; a text travels as a string record (u32 length + 1, the
// bytes, a NUL).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// What every number reads as once the request has run out.
inline constexpr int32_t kDebugReadFailure = -3;

class DebugRequest {
public:
    DebugRequest(const uint8_t* data, int32_t size) : m_Data(data), m_Size(size > 0 ? size : 0) {}

    uint32_t U32() { return static_cast<uint32_t>(S32()); }
    int32_t S32() {
        int32_t value = kDebugReadFailure;
        Take(&value, sizeof value);
        return value;
    }
    uint64_t U64() {
        int64_t value = kDebugReadFailure;
        Take(&value, sizeof value);
        return static_cast<uint64_t>(value);
    }
    double Double() {
        double value = kDebugReadFailure;
        Take(&value, sizeof value);
        return value;
    }
    // A string record; one whose length runs past the end reads as the empty text.
    std::string String();
    // The next `count` bytes, or false (nothing taken) when fewer are left.
    bool Bytes(void* into, uint32_t count) { return Take(into, count); }

    // A read ran past the end (every later read fails too).
    bool Failed() const { return m_Failed; }
    int32_t Position() const { return m_Position; }
    void SetPosition(int32_t position) { m_Position = position < 0 ? 0 : (position > m_Size ? m_Size : position); }
    int32_t Left() const { return m_Size - m_Position; }

private:
    bool Take(void* into, size_t count) {
        if (count == 0) return !m_Failed;
        if (m_Failed || count > static_cast<size_t>(m_Size - m_Position)) {
            m_Failed = true;
            return false;
        }
        std::memcpy(into, m_Data + m_Position, count);
        m_Position += static_cast<int32_t>(count);
        return true;
    }

    const uint8_t* m_Data;
    int32_t m_Size;
    int32_t m_Position = 0;
    bool m_Failed = false;
};

class DebugReply {
public:
    void U8(uint8_t value) { Put(&value, sizeof value); }
    void U32(uint32_t value) { Put(&value, sizeof value); }
    void S32(int32_t value) { Put(&value, sizeof value); }
    void U64(uint64_t value) { Put(&value, sizeof value); }
    void Float(float value) { Put(&value, sizeof value); }
    void Double(double value) { Put(&value, sizeof value); }
    void Bytes(const void* data, size_t count) { Put(data, count); }
    // A string record; null is written as "<null>".
    void String(const char* text);
    void Pointer(const void* address) { U64(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(address))); }

    // Counts known only after their entries: a place for the word now, the value later.
    size_t Reserve() {
        const size_t at = m_Bytes.size();
        U32(0);
        return at;
    }
    void Patch(size_t at, uint32_t value) { std::memcpy(m_Bytes.data() + at, &value, sizeof value); }

    size_t Size() const { return m_Bytes.size(); }
    const uint8_t* Data() const { return m_Bytes.data(); }
    void Clear() { m_Bytes.clear(); }

private:
    void Put(const void* data, size_t count) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + count);
    }

    std::vector<uint8_t> m_Bytes;
};

// The reply of one packet stops growing beyond this size: a request that asks
// for more gets the entries that fit, counted as such.
inline constexpr size_t kDebugReplyLimit = 64u * 1024u * 1024u;
inline bool ReplyFull(const DebugReply& reply) { return reply.Size() >= kDebugReplyLimit; }
