// The packet reader on any bytes from a peer: the input is cut into portions,
// each fed before a pass, under a size limit and header rules the first byte
// picks. Every delivered packet must fit the limit (a framed one with its header).
#include "FuzzInput.h"
#include "net/NetProtocol.h"
#include "net/PacketReader.h"
#include "support/PortionPacketSource.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

class CheckingSink final : public PacketSink {
public:
    explicit CheckingSink(uint32_t limit) : m_Limit(limit) {}
    void Deliver(const uint8_t* data, int32_t size) override {
        if (size < 0 || static_cast<uint32_t>(size) > m_Limit + netwire::kFramedHeaderSize) __builtin_trap();
        // Touch every byte, so a read past the packet is caught.
        volatile uint8_t sum = 0;
        for (int32_t i = 0; i < size; ++i) sum = static_cast<uint8_t>(sum + data[i]);
    }

private:
    uint32_t m_Limit;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input{data, size};
    const uint8_t selector = input.TakeSelector();
    const ReadRules rules{64u << ((selector >> 1) & 7), (selector & 1) != 0};
    PortionPacketSource source;
    CheckingSink sink(rules.maxPayload);
    PacketReader reader(16);
    while (input.size > 0) {
        const size_t length = std::min<size_t>(input.TakeSelector(), input.size);
        source.Feed(input.data, length);
        input.data += length;
        input.size -= length;
        if (reader.ReadPass(source, sink, rules) == ReadOutcome::Rejected) reader.Reset();
    }
    reader.ReadPass(source, sink, rules);
    return 0;
}
