// Collecting TCP bytes into packets: a framed packet (12-byte header, then its
// payload) is delivered once it is complete, however many passes it takes; a
// debugger packet likewise on a debugger-link socket; bytes that start with no
// header are raw data, delivered together at the end of the pass that read them.
// Fewer than 12 bytes that agree with the start of a header are kept until the
// header is whole, so a header split across reads is never taken for raw data.
#pragma once

#include <cstdint>
#include <vector>

// Where a pass reads from: the bytes waiting (0 when none) and a receive of at
// most `length` of them (above 0: bytes read; 0: the peer closed; below 0: failed).
class PacketSource {
public:
    virtual ~PacketSource() = default;
    virtual int32_t Available() = 0;
    virtual int32_t Receive(uint8_t* into, int32_t length) = 0;
};

// Where complete packets go (header included). The data lives until the call returns.
class PacketSink {
public:
    virtual ~PacketSink() = default;
    virtual void Deliver(const uint8_t* data, int32_t size) = 0;
};

enum class ReadOutcome : uint8_t {
    Nothing,   // no byte was read
    Read,      // bytes were read (and complete packets delivered)
    Rejected,  // a header declared more than the limit or a malformed size
};

struct ReadRules {
    uint32_t maxPayload;       // largest payload (framed) or total size (debugger) accepted
    bool debuggerHeaders;      // the debugger header is recognised
};

inline constexpr uint32_t kDefaultMaxPayload = 16u * 1024u * 1024u;
// The configurable limit never exceeds this, so sizes stay far inside 32 bits.
inline constexpr uint32_t kLargestMaxPayload = 1024u * 1024u * 1024u;

class PacketReader {
public:
    explicit PacketReader(int32_t initialSize = 4096);

    // One pass: reads what is waiting, delivering each complete packet.
    ReadOutcome ReadPass(PacketSource& source, PacketSink& sink, const ReadRules& rules);
    // Forgets a packet being collected.
    void Reset();

    int32_t Expected() const { return m_Expected; }
    int32_t Collected() const { return m_Collected; }
    int32_t BufferSize() const { return static_cast<int32_t>(m_Buffer.size()); }
    // The bytes of the buffer (the last bytes read sit at its start).
    uint8_t* Data() { return m_Buffer.data(); }
    void Resize(int32_t size);

private:
    bool ReadHeader(PacketSource& source, const ReadRules& rules, ReadOutcome* outcome);
    void EnsureSize(int32_t size);
    void DeliverAndReset(PacketSink& sink, int32_t size);

    std::vector<uint8_t> m_Buffer;
    int32_t m_Expected = 0;   // 0 a header is next (m_Collected of its bytes here), -1 raw data, else the packet's total size
    int32_t m_Collected = 0;  // bytes of the current packet in the buffer
};
