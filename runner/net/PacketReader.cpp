/*
 * Cuts a byte stream into packets, or passes it on as raw data when no known header starts it.
 * m_Expected drives the work: 0 means a header is being collected, above 0 is the whole size of
 * the packet under way, and -1 means raw data. m_Collected counts the bytes held in m_Buffer.
 * Unfinished headers and packets survive from one ReadPass to the next, whereas raw data is
 * delivered by the end of the pass.
 */
#include "net/PacketReader.h"

#include "net/NetProtocol.h"

#include <algorithm>
#include <cstring>

namespace {

// A pass ends after this many receives and deliveries, so a peer that never
// stops sending cannot hold the frame.
constexpr int32_t kMaxStepsPerPass = 65536;

// The total size a header announces: above 0 a packet, -1 raw data, 0 a header
// that must be refused. Computed in 64 bits against the limit, so no size wraps.
int64_t AnnouncedSize(const uint8_t* bytes, int32_t count, const ReadRules& rules) {
    if (count < static_cast<int32_t>(netwire::kFramedHeaderSize)) return -1;
    const uint32_t magic = netwire::ReadWord(bytes);
    const uint32_t headerSize = netwire::ReadWord(bytes + 4);
    const uint32_t size = netwire::ReadWord(bytes + 8);
    const uint32_t limit = std::min(rules.maxPayload, kLargestMaxPayload);
    if (magic == netwire::kFramedMagic && headerSize == netwire::kFramedHeaderSize) {
        if (size > limit) return 0;
        // A framed size counts the payload alone, so the header is added, and an empty payload
        // still gives a size above 0. A debugger size already includes its header: 100 stays 100.
        return static_cast<int64_t>(size) + netwire::kFramedHeaderSize;
    }
    if (rules.debuggerHeaders && magic == netwire::kDebuggerMagic && headerSize == netwire::kDebuggerHeaderSize) {
        if (size > limit || size < netwire::kDebuggerRequestHeaderBytes) return 0;
        return size;
    }
    return -1;
}

// Whether the first `count` bytes (fewer than a header) agree with a header's
// magic word and header size so far.
bool CouldStartHeader(const uint8_t* bytes, int32_t count, const ReadRules& rules) {
    const auto agrees = [&](uint32_t magic, uint32_t headerSize) {
        uint8_t expected[8];
        netwire::WriteWord(expected, magic);
        netwire::WriteWord(expected + 4, headerSize);
        // With 3 bytes collected only 3 are compared; past 8, only the magic and header size
        // count.
        return std::memcmp(bytes, expected, static_cast<size_t>(std::min(count, 8))) == 0;
    };
    if (agrees(netwire::kFramedMagic, netwire::kFramedHeaderSize)) return true;
    return rules.debuggerHeaders && agrees(netwire::kDebuggerMagic, netwire::kDebuggerHeaderSize);
}

}  // namespace

// ReadHeader writes into the buffer without a size check and relies on this floor of 16 bytes.
PacketReader::PacketReader(int32_t initialSize) : m_Buffer(static_cast<size_t>(std::max(initialSize, 16))) {}

void PacketReader::Reset() {
    m_Expected = 0;
    m_Collected = 0;
}

// Only ever grows, so bytes already collected are kept.
void PacketReader::Resize(int32_t size) {
    if (size > BufferSize()) m_Buffer.resize(static_cast<size_t>(size));
}

void PacketReader::EnsureSize(int32_t size) { Resize(size); }

void PacketReader::DeliverAndReset(PacketSink& sink, int32_t size) {
    // Resetting first means the state is ready for a new header when the sink runs. The bytes
    // themselves stay in place for the call.
    Reset();
    sink.Deliver(m_Buffer.data(), size);
}

bool PacketReader::ReadHeader(PacketSource& source, const ReadRules& rules, ReadOutcome* outcome) {
    if (source.Available() <= 0) return false;
    const int32_t headerSize = static_cast<int32_t>(netwire::kFramedHeaderSize);
    const int32_t count = source.Receive(m_Buffer.data() + m_Collected, headerSize - m_Collected);
    // The outcome is left alone, so a pass that read something earlier still reports Read.
    if (count <= 0) return false;
    *outcome = ReadOutcome::Read;
    m_Collected += count;
    if (m_Collected < headerSize) {
        // TCP keeps no boundaries: the start of a header waits for the rest.
        if (!CouldStartHeader(m_Buffer.data(), m_Collected, rules)) m_Expected = -1;
        return true;
    }
    const int64_t announced = AnnouncedSize(m_Buffer.data(), m_Collected, rules);
    if (announced == 0) {
        // The refused header is discarded, and Rejected replaces any earlier Read of this pass.
        Reset();
        *outcome = ReadOutcome::Rejected;
        return false;
    }
    m_Expected = static_cast<int32_t>(announced);
    if (m_Expected > 0) EnsureSize(m_Expected);
    return true;
}

ReadOutcome PacketReader::ReadPass(PacketSource& source, PacketSink& sink, const ReadRules& rules) {
    ReadOutcome outcome = ReadOutcome::Nothing;
    const int64_t rawLimit = static_cast<int64_t>(std::min(rules.maxPayload, kLargestMaxPayload)) +
                             netwire::kFramedHeaderSize;
    for (int32_t step = 0; step < kMaxStepsPerPass; ++step) {
        if (m_Expected == 0) {
            if (!ReadHeader(source, rules, &outcome)) break;
            if (m_Expected == 0) continue;
        }
        // Catches a packet that is complete with its header alone; asking for 0 more bytes below
        // would end the pass without delivering it.
        if (m_Expected > 0 && m_Collected == m_Expected) {
            DeliverAndReset(sink, m_Expected);
            continue;
        }
        if (m_Expected < 0 && m_Collected == BufferSize()) {
            if (BufferSize() < rawLimit) {
                // With a limit of 100000, a full buffer of 65536 grows to 100000 rather than
                // 131072; once that is full too, it is delivered as one piece.
                EnsureSize(static_cast<int32_t>(std::min<int64_t>(int64_t{BufferSize()} * 2, rawLimit)));
            } else {
                DeliverAndReset(sink, m_Collected);
                // The delivery reset this to 0, which would make the rest of the raw data be taken
                // for a header.
                m_Expected = -1;
                continue;
            }
        }
        // Never asks beyond the current packet, so the next one's header stays in the source.
        const int32_t wanted = (m_Expected > 0 ? m_Expected : BufferSize()) - m_Collected;
        const int32_t waiting = source.Available();
        if (waiting <= 0) break;
        const int32_t count = source.Receive(m_Buffer.data() + m_Collected, std::min(wanted, waiting));
        if (count <= 0) break;
        outcome = ReadOutcome::Read;
        m_Collected += count;
        if (m_Expected > 0 && m_Collected == m_Expected) DeliverAndReset(sink, m_Expected);
    }
    if (m_Expected < 0) {
        // Saved because Reset clears the count. Raw data has no announced end, so whatever the
        // pass gathered goes out as one delivery.
        const int32_t size = m_Collected;
        Reset();
        if (size > 0) sink.Deliver(m_Buffer.data(), size);
    }
    return outcome;
}
