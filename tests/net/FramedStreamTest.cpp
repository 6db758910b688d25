// A peer on a thread of its own sends a thousand framed packets back to back
// over loopback, cut into segments of 1 to 1,448 bytes with pauses between
// some of them, to the runner as a server and as a client. TCP keeps no
// segment boundaries, so headers and payloads arrive split anywhere; every
// packet must still come once, whole and in order.
#include "NetworkTestSupport.h"

#include <atomic>
#include <random>
#include <thread>

using namespace nettest;

namespace {

constexpr int32_t kTcp = 0;
constexpr int32_t kPacketCount = 1000;
constexpr int32_t kLargestSegment = 1448;
constexpr uint64_t kTimeLimitMs = 30000;

// Packet `index`: its number, then a pattern of its own, 0 to 2,999 bytes in all.
std::string PayloadOf(int32_t index, std::mt19937& random) {
    const size_t size = random() % 3000;
    std::string payload(size, '\0');
    for (size_t at = 0; at < size; ++at) payload[at] = static_cast<char>((index * 31 + at * 7) & 0xFF);
    const std::string number = std::to_string(index) + ":";
    payload.replace(0, std::min(size, number.size()), number.substr(0, std::min(size, number.size())));
    return payload;
}

struct Stream {
    std::vector<std::string> payloads;
    std::string bytes;  // every packet framed, back to back
};

Stream MakeStream(uint32_t seed) {
    std::mt19937 random(seed);
    Stream stream;
    for (int32_t index = 0; index < kPacketCount; ++index) {
        stream.payloads.push_back(PayloadOf(index, random));
        stream.bytes += Framed(stream.payloads.back());
    }
    return stream;
}

bool SendWhole(int handle, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t sent = send(handle, data, size, MSG_NOSIGNAL);
        if (sent <= 0) return false;
        data += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

// Each segment is one send with no delay switched on; about one in six is
// followed by a pause of up to two milliseconds.
bool SendInSegments(int handle, const std::string& bytes, uint32_t seed, const std::atomic<bool>& stop) {
    const int one = 1;
    setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::mt19937 random(seed);
    size_t at = 0;
    while (at < bytes.size() && !stop) {
        const size_t segment = std::min<size_t>(1 + random() % kLargestSegment, bytes.size() - at);
        if (!SendWhole(handle, bytes.data() + at, segment)) return false;
        at += segment;
        if (random() % 6 == 0) usleep(random() % 2000);
    }
    return at == bytes.size();
}

class FramedStreamTest : public NetworkFixture {
protected:
    // Frames until every packet came or the time is up.
    static void FramesUntilAllArrived() {
        const uint64_t deadline = NowMs() + kTimeLimitMs;
        while (EventsOfType(3).size() < static_cast<size_t>(kPacketCount) && NowMs() < deadline) {
            Network_Process();
            usleep(300);
        }
        // A few more frames: nothing may come after the last packet.
        for (int32_t frame = 0; frame < 20; ++frame) {
            Network_Process();
            usleep(300);
        }
    }

    static void ExpectEveryPacketOnceInOrder(const Stream& stream, int32_t socket) {
        const std::vector<NetEvent> data = EventsOfType(3);
        ASSERT_EQ(data.size(), stream.payloads.size());
        for (size_t index = 0; index < data.size(); ++index) {
            ASSERT_EQ(data[index].Real("id"), socket) << "packet " << index;
            ASSERT_EQ(data[index].Real("size"), static_cast<double>(stream.payloads[index].size())) << "packet " << index;
            ASSERT_EQ(data[index].payload, stream.payloads[index]) << "packet " << index;
        }
    }
};

TEST_F(FramedStreamTest, ASegmentedStreamReachesTheServerWhole) {
    const Stream stream = MakeStream(1448);
    const double server = Call("network_create_server", {kTcp, 0, 4});
    ASSERT_GE(server, 0);
    Peer peer;
    ASSERT_TRUE(peer.Connect(ServerPort(static_cast<int32_t>(server))));
    ASSERT_TRUE(peer.Handshake([] { Network_Process(); }));
    const std::vector<NetEvent> connects = EventsOfType(1);
    ASSERT_EQ(connects.size(), 1u);
    const int32_t accepted = static_cast<int32_t>(connects[0].Real("socket"));

    std::atomic<bool> stop{false};
    std::atomic<bool> sent{false};
    std::thread sender([&] { sent = SendInSegments(peer.Handle(), stream.bytes, 7, stop); });
    FramesUntilAllArrived();
    stop = true;
    sender.join();
    EXPECT_TRUE(sent);
    ExpectEveryPacketOnceInOrder(stream, accepted);
    EXPECT_TRUE(EventsOfType(2).empty());
}

TEST_F(FramedStreamTest, ASegmentedStreamReachesTheClientWhole) {
    const Stream stream = MakeStream(2024);
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const int32_t port = ntohs(address.sin_port);

    // The peer plays the server's side of the handshake, then sends the stream.
    std::atomic<bool> stop{false};
    std::atomic<bool> sent{false};
    std::thread peer([&] {
        pollfd entry{listener, POLLIN, 0};
        if (poll(&entry, 1, 5000) <= 0) return;
        const int handle = accept(listener, nullptr, nullptr);
        if (handle < 0) return;
        char greeting[netwire::kClientGreetingSize];
        size_t got = 0;
        const std::string reply =
            Words({netwire::kServerReplyWord0, netwire::kServerReplyWord1, netwire::kServerReplySize});
        if (SendWhole(handle, netwire::kServerGreeting, netwire::kServerGreetingSize)) {
            while (got < sizeof greeting) {
                entry = {handle, POLLIN, 0};
                if (poll(&entry, 1, 5000) <= 0) break;
                const ssize_t n = recv(handle, greeting + got, sizeof greeting - got, 0);
                if (n <= 0) break;
                got += static_cast<size_t>(n);
            }
        }
        if (got == sizeof greeting && SendWhole(handle, reply.data(), reply.size())) {
            sent = SendInSegments(handle, stream.bytes, 11, stop);
        }
        // Open until the runner has read everything.
        while (!stop) usleep(1000);
        close(handle);
    });

    const int32_t client = static_cast<int32_t>(Call("network_create_socket", {kTcp}));
    const double connected = Call("network_connect", {client, "127.0.0.1", port});
    if (connected == 0) FramesUntilAllArrived();
    stop = true;
    peer.join();
    close(listener);
    ASSERT_EQ(connected, 0);
    EXPECT_TRUE(sent);
    ExpectEveryPacketOnceInOrder(stream, client);
}

}  // namespace
