// Collecting framed packets at 10^3 to 10^5 packets in one pass: the cost per
// packet must not grow with their number.
#include "net/NetProtocol.h"
#include "net/PacketReader.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// All bytes waiting at once, read from a moving offset.
class WaitingBytes final : public PacketSource {
public:
    explicit WaitingBytes(const std::vector<uint8_t>& bytes) : m_Bytes(bytes) {}
    int32_t Available() override { return static_cast<int32_t>(m_Bytes.size() - m_At); }
    int32_t Receive(uint8_t* into, int32_t length) override {
        const int32_t count = std::min(length, Available());
        std::memcpy(into, m_Bytes.data() + m_At, static_cast<size_t>(count));
        m_At += static_cast<size_t>(count);
        return count;
    }

private:
    const std::vector<uint8_t>& m_Bytes;
    size_t m_At = 0;
};

class CountingSink final : public PacketSink {
public:
    void Deliver(const uint8_t*, int32_t size) override { bytes += size; }
    int64_t bytes = 0;
};

std::vector<uint8_t> FramedPackets(int64_t count) {
    constexpr uint32_t kPayload = 20;
    std::vector<uint8_t> bytes(static_cast<size_t>(count) * (kPayload + netwire::kFramedHeaderSize), 0x5A);
    for (int64_t i = 0; i < count; ++i) {
        uint8_t* at = bytes.data() + static_cast<size_t>(i) * (kPayload + netwire::kFramedHeaderSize);
        netwire::WriteWord(at, netwire::kFramedMagic);
        netwire::WriteWord(at + 4, netwire::kFramedHeaderSize);
        netwire::WriteWord(at + 8, kPayload);
    }
    return bytes;
}

void BM_PacketReaderFramed(benchmark::State& state) {
    const std::vector<uint8_t> bytes = FramedPackets(state.range(0));
    const ReadRules rules{kDefaultMaxPayload, false};
    for (auto _ : state) {
        WaitingBytes source(bytes);
        CountingSink sink;
        PacketReader reader(4096);
        // A pass is bounded; the rest waits for the next ones.
        while (source.Available() > 0) reader.ReadPass(source, sink, rules);
        benchmark::DoNotOptimize(sink.bytes);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PacketReaderFramed)->Arg(1000)->Arg(10000)->Arg(100000);

}  // namespace
