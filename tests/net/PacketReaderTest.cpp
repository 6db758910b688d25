// Collecting bytes into packets, pass by pass, from a scripted source: framed
// packets over several passes, several in one pass, raw data, the debugger
// header, and headers beyond the size limit.
#include "NetworkTestSupport.h"
#include "support/PortionPacketSource.h"

using namespace nettest;

namespace {

// The bytes are copied out during the call, so the sink keeps no pointer into the reader's memory.
class CollectingSink final : public PacketSink {
public:
    void Deliver(const uint8_t* data, int32_t size) override {
        packets.emplace_back(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
    }
    std::vector<std::string> packets;
};

// The two rule sets share the payload limit and differ in the flag that makes the reader recognise
// the debugger header.
constexpr ReadRules kGameRules{kDefaultMaxPayload, false};
constexpr ReadRules kDebuggerRules{kDefaultMaxPayload, true};

// The test walks portions and packetsAfterPass with one index, so both lists need the same length.
// The counts are running totals: {1, 2} means one new packet in each of two passes.
struct PassCase {
    const char* name;
    std::vector<std::string> portions;        // one portion fed before each pass
    std::vector<size_t> packetsAfterPass;     // packets delivered so far, after each pass
    std::vector<std::string> packets;         // everything delivered, in order
};

std::vector<PassCase> PassCases() {
    // 22 bytes: a 12-byte header and 10 of payload. Cut at 13 and 17, the first piece holds the
    // whole header and one payload byte; cut at 3 and 9, the header itself is complete only with
    // the third piece. The count stays 0 until the last piece in both cases.
    const std::string packet = Framed("0123456789");
    return {
        {"three pieces over three passes", {packet.substr(0, 13), packet.substr(13, 4), packet.substr(17)},
         {0, 0, 1}, {packet}},
        {"two packets in one pass", {Framed("ab") + Framed("cde")}, {2}, {Framed("ab"), Framed("cde")}},
        {"an empty payload", {Framed("")}, {1}, {Framed("")}},
        {"raw bytes, one packet a pass", {"hello", " world"}, {1, 2}, {"hello", " world"}},
        {"a header in three pieces waits for the rest", {packet.substr(0, 3), packet.substr(3, 6), packet.substr(9)},
         {0, 0, 1}, {packet}},
        {"a short piece that starts no header is raw data", {Words({netwire::kFramedMagic, 13})}, {1},
         {Words({netwire::kFramedMagic, 13})}},
        {"a packet then raw data in the next pass", {packet, "xyz"}, {1, 2}, {packet, "xyz"}},
        {"the debugger header is raw data on a game socket",
         {Words({netwire::kDebuggerMagic, 44, 48, 1}) + std::string(32, 'q')}, {1},
         {Words({netwire::kDebuggerMagic, 44, 48, 1}) + std::string(32, 'q')}},
    };
}

TEST(PacketReaderTest, PassesDeliverWhatIsCompleteAndKeepTheRest) {
    for (const PassCase& test : PassCases()) {
        SCOPED_TRACE(test.name);
        PortionPacketSource source;
        CollectingSink sink;
        PacketReader reader(16);
        for (size_t pass = 0; pass < test.portions.size(); ++pass) {
            source.Feed(test.portions[pass]);
            // A pass that took bytes but completed no packet still reports Read, as the first two
            // passes of the three-piece cases do.
            EXPECT_EQ(reader.ReadPass(source, sink, kGameRules), ReadOutcome::Read);
            EXPECT_EQ(sink.packets.size(), test.packetsAfterPass[pass]) << "pass " << pass;
        }
        EXPECT_EQ(sink.packets, test.packets);
        // One more pass without new bytes reports Nothing, which shows that the earlier passes
        // drained the source.
        EXPECT_EQ(reader.ReadPass(source, sink, kGameRules), ReadOutcome::Nothing);
    }
}

// The smallest debugger packet is its 16-byte request header alone.
TEST(PacketReaderTest, ADebuggerPacketOfOnlyItsHeaderIsDelivered) {
    PortionPacketSource source;
    CollectingSink sink;
    PacketReader reader(16);
    // The third word is the total size with the header included, unlike a framed header, whose
    // third word counts the payload alone. Here 16 means that no payload follows.
    source.Feed(Words({netwire::kDebuggerMagic, 44, 16, 3}));
    EXPECT_EQ(reader.ReadPass(source, sink, kDebuggerRules), ReadOutcome::Read);
    ASSERT_EQ(sink.packets.size(), 1u);
    EXPECT_EQ(sink.packets[0].size(), 16u);
}

TEST(PacketReaderTest, ADebuggerPacketIsCollectedWholeOnADebuggerLink) {
    PortionPacketSource source;
    CollectingSink sink;
    PacketReader reader(16);
    // The total of 60 is the 16 header bytes plus 44 of payload. The first 30 bytes hold the whole
    // header, so the reader already expects 60 while it delivers nothing.
    const std::string packet = Words({netwire::kDebuggerMagic, 44, 60, 3}) + std::string(44, 'p');
    source.Feed(packet.substr(0, 30));
    reader.ReadPass(source, sink, kDebuggerRules);
    EXPECT_TRUE(sink.packets.empty());
    EXPECT_EQ(reader.Expected(), 60);
    // The second portion holds the missing 30 bytes and a whole framed packet of 17. One pass has
    // to deliver both and split them at byte 60 of the stream.
    source.Feed(packet.substr(30) + Framed("after"));
    reader.ReadPass(source, sink, kDebuggerRules);
    EXPECT_EQ(sink.packets, (std::vector<std::string>{packet, Framed("after")}));
}

struct RefusalCase {
    const char* name;
    std::string header;
    ReadRules rules;
};

TEST(PacketReaderTest, HeadersBeyondTheLimitOrBelowTheirOwnSizeAreRefused) {
    // The framed sizes count payload, so 101 is one too many for a limit of 100. The debugger
    // totals include their header: 15 is less than the 16 bytes that header takes.
    const RefusalCase cases[] = {
        {"four gigabytes", Words({netwire::kFramedMagic, 12, 0xFFFFFFFFu}), kGameRules},
        {"one over the limit", Words({netwire::kFramedMagic, 12, kDefaultMaxPayload + 1}), kGameRules},
        {"one over a small limit", Words({netwire::kFramedMagic, 12, 101}), ReadRules{100, false}},
        {"a debugger total over the limit", Words({netwire::kDebuggerMagic, 44, 0xFFFFFFF8u}), kDebuggerRules},
        {"a debugger total below its header", Words({netwire::kDebuggerMagic, 44, 15}), kDebuggerRules},
    };
    for (const RefusalCase& test : cases) {
        SCOPED_TRACE(test.name);
        PortionPacketSource source;
        CollectingSink sink;
        PacketReader reader(16);
        // The added text gives the reader 19 bytes, enough for either kind of header, so the
        // refusal comes from the size in the header and not from a header that is still
        // incomplete.
        source.Feed(test.header + "payload");
        EXPECT_EQ(reader.ReadPass(source, sink, test.rules), ReadOutcome::Rejected);
        EXPECT_TRUE(sink.packets.empty());
        // The size in the header must not drive an allocation before it has been checked: a claim
        // of four gigabytes leaves the buffer at 4096 bytes or less.
        EXPECT_LE(reader.BufferSize(), 4096);
        // No expected size is left over from the refused header.
        EXPECT_EQ(reader.Expected(), 0);
    }
}

TEST(PacketReaderTest, APacketAtTheLimitIsAccepted) {
    PortionPacketSource source;
    CollectingSink sink;
    PacketReader reader(16);
    // The limit applies to the payload, not to the whole packet: 100 bytes of payload pass a limit
    // of 100 although the packet is 112 bytes long.
    source.Feed(Framed(std::string(100, 'z')));
    EXPECT_EQ(reader.ReadPass(source, sink, ReadRules{100, false}), ReadOutcome::Read);
    ASSERT_EQ(sink.packets.size(), 1u);
    EXPECT_EQ(sink.packets[0].size(), 112u);
}

TEST(PacketReaderTest, RawDataBeyondTheLimitIsDeliveredInPiecesOfTheLimit) {
    PortionPacketSource source;
    CollectingSink sink;
    PacketReader reader(16);
    const std::string raw(250, 'r');
    source.Feed(raw);
    reader.ReadPass(source, sink, ReadRules{100, false});
    ASSERT_EQ(sink.packets.size(), 3u);
    // A raw piece may be as long as the largest framed packet, the limit plus 12 header bytes. The
    // 250 bytes therefore come out as 112, 112 and 26, all from one pass, and joined they equal
    // the input.
    EXPECT_EQ(sink.packets[0].size(), 112u);
    EXPECT_EQ(sink.packets[1].size(), 112u);
    EXPECT_EQ(sink.packets[0] + sink.packets[1] + sink.packets[2], raw);
}

}  // namespace
