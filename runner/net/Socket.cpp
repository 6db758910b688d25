/*
 * Moves bytes between POSIX IPv4 sockets and game code. A TCP client is opened by ConnectTcp, and
 * Connect adds the greeting exchange on top; afterwards ReadPackets feeds waiting bytes through
 * the packet reader, and complete packets go to a server or to DeliverPacket, which turns them
 * into a buffer and a data event. ReadUdp borrows only the reader's buffer and passes datagrams
 * straight to DeliverPacket. Handshake waits write into that same buffer, so the reader is reset
 * before a connection and again after its handshake. A handle of -1 means there is no open socket.
 */
#include "net/Socket.h"

#include "core/Console.h"
#include "ds/Buffer.h"
#include "ds/BufferHandles.h"
#include "net/NetProtocol.h"
#include "net/internal/NetworkConfig.h"
#include "net/NetworkServer.h"
#include "net/NetworkSlots.h"
#include "net/internal/SocketErrors.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

// Spare bytes added on top of what a datagram needs, so that slightly larger ones after it do not
// each resize the buffer.
constexpr int32_t kUdpGrowth = 32768;
constexpr int32_t kReadGrowth = 16384;
// A pass reads at most this many datagrams, so a flood cannot hold the frame.
constexpr int32_t kMaxDatagramsPerPass = 4096;
// How long a wait for data sleeps between servicing the process's servers.
constexpr int kWaitSliceMs = 2;

// The current flags are read first so that only O_NONBLOCK changes and the other status flags
// survive.
bool SetBlocking(int handle, bool blocking) {
    const int current = fcntl(handle, F_GETFL, 0);
    if (current < 0) return false;
    const int wanted = blocking ? (current & ~O_NONBLOCK) : (current | O_NONBLOCK);
    return fcntl(handle, F_SETFL, wanted) == 0;
}

bool SetIntOption(int handle, int level, int option, int value) {
    return setsockopt(handle, level, option, &value, sizeof value) == 0;
}

// The time is split into whole seconds and the rest in microseconds: 1500 ms becomes 1 s and
// 500000 us. To the kernel a time of 0 means no limit.
bool SetTimeoutOption(int handle, int option, int32_t milliseconds) {
    timeval value{};
    value.tv_sec = milliseconds / 1000;
    value.tv_usec = static_cast<suseconds_t>(milliseconds % 1000) * 1000;
    return setsockopt(handle, SOL_SOCKET, option, &value, sizeof value) == 0;
}

// Takes a pointer so that the caller's handle becomes -1, which makes a second call do nothing.
void ShutAndClose(int* handle) {
    if (*handle < 0) return;
    shutdown(*handle, SHUT_RDWR);
    close(*handle);
    *handle = -1;
}

// Waits for the events on the handle; true when one of them (or a hang-up) came.
bool WaitFor(int handle, short events, int milliseconds) {
    pollfd entry{handle, events, 0};
    int result;
    do {
        result = poll(&entry, 1, milliseconds);
    } while (result < 0 && errno == EINTR);
    // poll reports errors and hang-ups even when they were not asked for, so true does not mean
    // success. The connect code asks PendingError afterwards for that reason.
    return result > 0;
}

// Tells how a finished non-blocking connect ended: 0 for success, else the translated error.
// Reading SO_ERROR also clears it, so a second call would no longer see the same error.
int32_t PendingError(int handle) {
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return NetError_Last();
    return error == 0 ? 0 : NetError_FromErrno(error);
}

}  // namespace

// The socket's handle as a packet source, the bytes left behind the handshake first.
class SocketPacketSource final : public PacketSource {
public:
    explicit SocketPacketSource(qlSocket& socket) : m_Socket(socket) {}
    // Counts both places bytes can wait: 5 left over and 20 in the kernel give 25. A closed socket
    // reports 0 even when leftover bytes remain.
    int32_t Available() override {
        if (m_Socket.handle < 0) return 0;
        return static_cast<int32_t>(m_Socket.m_Leftover.size()) + m_Socket.Available();
    }
    int32_t Receive(uint8_t* into, int32_t length) override {
        std::vector<uint8_t>& leftover = m_Socket.m_Leftover;
        // Leftover bytes arrived before anything still in the kernel, so they are used up first to
        // keep the stream in order. One call never mixes the two, so it may return fewer bytes
        // than Available promised.
        if (!leftover.empty()) {
            const int32_t count = std::min(length, static_cast<int32_t>(leftover.size()));
            std::memcpy(into, leftover.data(), static_cast<size_t>(count));
            leftover.erase(leftover.begin(), leftover.begin() + count);
            return count;
        }
        // A connected client's handle is blocking; MSG_DONTWAIT keeps this read from stalling when
        // nothing is there.
        return m_Socket.Recv(into, length, MSG_DONTWAIT);
    }

private:
    qlSocket& m_Socket;
};

namespace {

// Complete packets go to the server that accepted the socket, or to game code.
class SocketPacketSink final : public PacketSink {
public:
    SocketPacketSink(qlSocket& socket, qlServer* server) : m_Socket(socket), m_Server(server) {}
    void Deliver(const uint8_t* data, int32_t size) override {
        if (m_Server != nullptr) {
            m_Server->HandlePacket(&m_Socket, data, size);
        } else {
            m_Socket.DeliverPacket(size, data);
        }
    }

private:
    qlSocket& m_Socket;
    qlServer* m_Server;
};

}  // namespace

// The steady clock never jumps when the system time is changed, so deadlines computed from it
// hold.
uint64_t Network_NowUs() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

qlSocket::qlSocket(int32_t socketType) : type(socketType) {}

qlSocket::qlSocket(int acceptedHandle, int32_t socketType, bool makeBuffer) : handle(acceptedHandle), type(socketType) {
    if (makeBuffer) SetReceiveBuffer(kAcceptedReceiveBufferSize);
}

qlSocket::~qlSocket() { Destroy(); }

// Replaces the whole reader, so a packet that was partly collected is dropped.
void qlSocket::SetReceiveBuffer(int32_t size) {
    m_Reader = PacketReader(size);
    m_HasReceiveBuffer = true;
}

// May run more than once, for instance explicitly and then from the destructor: both handles are
// -1 after the first run, so they are not closed twice.
void qlSocket::Destroy() {
    m_Reader = PacketReader(16);
    m_HasReceiveBuffer = false;
    m_SendBuffer = {};
    m_PacketCopy = {};
    m_Leftover = {};
    packetBuffer.reset();
    ShutAndClose(&handle);
    CloseBroadcastHandle();
}

void qlSocket::CloseBroadcastHandle() {
    if (broadcastHandle < 0) return;
    close(broadcastHandle);
    broadcastHandle = -1;
}

// Leaves the buffers, the leftover bytes and `state` as they are. Clearing connectPending means a
// connect abandoned this way is no longer reported by CheckPendingConnect.
int32_t qlSocket::Close() {
    if (handle < 0) return -1;
    shutdown(handle, SHUT_RDWR);
    const int32_t result = close(handle);
    handle = -1;
    connectPending = false;
    return result;
}

// Keeps sending until everything is handed over, the time runs out or an error comes. The result
// can be short: if 600 of 1000 bytes went out before the deadline it is 600, so callers that need
// it all must compare. A length of 0 gives 0.
int32_t qlSocket::Send(const void* data, int32_t length) {
    if (handle < 0 || length < 0) return -1;
    const auto* bytes = static_cast<const uint8_t*>(data);
    int32_t sent = 0;
    // One deadline covers the whole call; progress on a part does not extend it.
    const uint64_t deadline = Network_NowUs() + static_cast<uint64_t>(std::max(writeTimeoutMs, 0)) * 1000;
    while (sent < length) {
        // Without MSG_NOSIGNAL, sending to a peer that has closed would raise SIGPIPE, which by
        // default ends the process.
        const ssize_t count = send(handle, bytes + sent, static_cast<size_t>(length - sent), flags | MSG_NOSIGNAL);
        if (count > 0) {
            sent += static_cast<int32_t>(count);
            continue;
        }
        if (count < 0 && errno == EINTR) continue;
        const bool full = count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        const uint64_t now = Network_NowUs();
        if (!full || now >= deadline) break;
        // The added 1 rounds up to whole milliseconds. With 400 us left the division gives 0, and
        // poll would return at once and make the loop spin until the deadline.
        WaitFor(handle, POLLOUT, static_cast<int>((deadline - now) / 1000 + 1));
    }
    return sent > 0 || length == 0 ? sent : -1;
}

// Gives recv's own result: above 0 the bytes read, 0 when a TCP peer closed, -1 on failure. errno
// is not translated here.
int32_t qlSocket::Recv(void* into, int32_t length, int32_t extraFlags) {
    if (handle < 0) return -1;
    ssize_t count;
    do {
        count = recv(handle, into, static_cast<size_t>(length), flags | extraFlags);
    } while (count < 0 && errno == EINTR);
    return static_cast<int32_t>(count);
}

// The sender's address and port are written only when the receive succeeded; either pointer may be
// null. `outAddress` must have room for 16 bytes, because the whole text array is copied.
int32_t qlSocket::RecvFrom(void* into, int32_t length, int32_t extraFlags, char* outAddress, int32_t* outPort) {
    if (handle < 0) return -1;
    sockaddr_in sender{};
    socklen_t senderLength = sizeof sender;
    ssize_t count;
    do {
        count = recvfrom(handle, into, static_cast<size_t>(length), flags | extraFlags,
                         reinterpret_cast<sockaddr*>(&sender), &senderLength);
    } while (count < 0 && errno == EINTR);
    if (count >= 0) {
        char text[16];
        Socket_AddressText(sender, text);
        if (outAddress != nullptr) std::memcpy(outAddress, text, sizeof text);
        if (outPort != nullptr) *outPort = ntohs(sender.sin_port);
    }
    return static_cast<int32_t>(count);
}

// Answers 0 for an empty queue, a closed peer and a failed query alike. WaitForData tells a closed
// peer apart by also asking poll.
int32_t qlSocket::Available() const {
    if (handle < 0) return 0;
    int waiting = 0;
    if (ioctl(handle, FIONREAD, &waiting) != 0) return 0;
    return waiting;
}

int32_t qlSocket::Bind(const sockaddr_in& address) {
    return bind(handle, reinterpret_cast<const sockaddr*>(&address), sizeof address);
}

int32_t qlSocket::Listen(int32_t backlog) { return listen(handle, backlog); }

// Overwrites this listening socket's own `peer` with the new client's address, so it must be used
// before the next Accept. The returned handle is not stored here; the caller owns it.
int qlSocket::Accept() {
    socklen_t length = sizeof peer;
    return accept4(handle, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
}

// Only TCP and UDP have a kind here; any other type gives -1 before a handle is made.
int32_t qlSocket::CreateHandle() {
    const int kind = type == static_cast<int32_t>(SocketType::Tcp)   ? SOCK_STREAM
                     : type == static_cast<int32_t>(SocketType::Udp) ? SOCK_DGRAM
                                                                     : -1;
    if (kind < 0) return -1;
    handle = socket(AF_INET, kind | SOCK_CLOEXEC, 0);
    if (handle < 0) {
        g_NormalConsole->Output("Error: Can't create socket\n");
        return -1;
    }
    if (kind == SOCK_STREAM) {
        // Turns off the joining of small writes, so a short packet leaves without waiting for more
        // data.
        if (!SetIntOption(handle, IPPROTO_TCP, TCP_NODELAY, 1)) {
            g_NormalConsole->Output("Error (0x%8x): Could not set socket option\n", NetError_Last());
            return -1;
        }
        // With lingering off, close returns at once while the kernel still tries to deliver what
        // is queued.
        const linger off{0, 0};
        if (setsockopt(handle, SOL_SOCKET, SO_LINGER, &off, sizeof off) != 0) {
            g_NormalConsole->Output("Error (0x%08x): Could not set socket option\n", NetError_Last());
            return -1;
        }
    }
    if (!SetBlocking(handle, false)) g_NormalConsole->Output("Error: Can't put socket into ASYNC mode\n");
    // Pushes the stored times onto the new handle; they may have been set before it existed.
    SetTimeouts(readTimeoutMs, writeTimeoutMs);
    return 0;
}

// Unlike CreateHandle this sets no options and leaves the handle blocking. It returns nothing, so
// a failure shows only as a negative `handle`.
void qlSocket::CreateForType() {
    const int kind = type == static_cast<int32_t>(SocketType::Udp) ? SOCK_DGRAM : SOCK_STREAM;
    handle = socket(AF_INET, kind | SOCK_CLOEXEC, 0);
}

// The times are stored even without a handle. The result is then -1, but CreateHandle and
// OpenTcpHandle apply them later.
int32_t qlSocket::SetTimeouts(int32_t readMs, int32_t writeMs) {
    readTimeoutMs = readMs;
    writeTimeoutMs = writeMs;
    if (handle < 0) return -1;
    if (!SetTimeoutOption(handle, SO_RCVTIMEO, std::max(readMs, 0)) ||
        !SetTimeoutOption(handle, SO_SNDTIMEO, std::max(writeMs, 0))) {
        return -NetError_Last();
    }
    return 0;
}

void qlSocket::SetPeer(const sockaddr_in& address) {
    peer = address;
    Socket_AddressText(address, addressText);
    port = ntohs(address.sin_port);
}

bool qlSocket::OpenTcpHandle() {
    // A socket that connects again gives up its old connection first.
    Close();
    handle = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (handle < 0) {
        g_NormalConsole->Output("Error: Can't create socket\n");
        return false;
    }
    SetIntOption(handle, IPPROTO_TCP, TCP_NODELAY, 1);
    // The handle must be non-blocking before connect is called, or connect itself would wait and
    // the configured timeout could not bound it.
    if (!SetBlocking(handle, false)) g_NormalConsole->Output("ioctlsocket failed with error: %ld\n", long{NetError_Last()});
    SetTimeouts(readTimeoutMs, writeTimeoutMs);
    return true;
}

// Gives 0 when connected, or merely started in non-blocking mode; -1 when the socket or connect
// fails; and the last network result when the host does not resolve. In that last case the old
// connection is still untouched, since it is closed only in OpenTcpHandle.
int32_t qlSocket::ConnectTcp(const char* host, int32_t targetPort) {
    std::optional<sockaddr_in> address = Socket_ResolveAddress(host);
    if (!address) return Network_LastResult();
    address->sin_port = htons(static_cast<uint16_t>(targetPort));
    SetPeer(*address);
    // Bytes of the previous connection must not be taken for the start of the new one's first
    // packet.
    m_Reader.Reset();
    m_Leftover.clear();
    if (!OpenTcpHandle()) return -1;
    const int started = connect(handle, reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
    if (started != 0) {
        // On a non-blocking handle a connect normally reports that it is still under way. That
        // case arrives as kNetWouldBlock and is not a failure.
        const int32_t error = NetError_FromErrno(errno, true);
        if (error != kNetWouldBlock) {
            g_NormalConsole->Output("connect failed with error: %d\n", error);
            NetError_Log(error);
            Close();
            return -1;
        }
    }
    // Here 0 means only that the attempt began. CheckPendingConnect watches it from now on and
    // posts the result as an event.
    if (Network_Config().nonBlockingConnect) {
        connectPending = true;
        connectStartUs = Network_NowUs();
        return 0;
    }
    return FinishBlockingConnect();
}

// A connect that reports itself ready with an error has failed: the handle goes
// and the caller is told so.
int32_t qlSocket::FinishBlockingConnect() {
    // A negative time would make poll wait forever, so it is raised to 0.
    if (!WaitFor(handle, POLLOUT | POLLIN, std::max(Network_Config().connectTimeoutMs, 0))) {
        g_NormalConsole->Output("Socket timeout connecting\n");
        Close();
        return -1;
    }
    // Readiness says only that the attempt has ended; the pending error says whether it succeeded.
    const int32_t error = PendingError(handle);
    if (error != 0) {
        g_NormalConsole->Output("connect failed with error: %d\n", error);
        NetError_Log(error);
        Close();
        return -1;
    }
    SetBlocking(handle, true);
    return 0;
}

// The wait leaves its bytes at the start of the reader's buffer, where they are compared. A wait
// that ends with 0 bytes fails as well.
bool qlSocket::ExpectGreeting() {
    const int32_t count = WaitForData(kHandshakeWaitMs);
    return count == netwire::kServerGreetingSize &&
           std::memcmp(m_Reader.Data(), netwire::kServerGreeting, netwire::kServerGreetingSize) == 0;
}

// Sends four words, the third being the greeting's own size, then checks three words of the reply.
// The reply may come with more behind it: 20 extra bytes go to m_Leftover. They have to be copied
// out, because the next read overwrites the reader's buffer.
bool qlSocket::ExchangeGreetings() {
    uint8_t greeting[netwire::kClientGreetingSize];
    netwire::WriteWord(greeting, netwire::kClientGreetingWord0);
    netwire::WriteWord(greeting + 4, netwire::kClientGreetingWord1);
    netwire::WriteWord(greeting + 8, netwire::kClientGreetingSize);
    netwire::WriteWord(greeting + 12, netwire::kClientGreetingVersion);
    if (Send(greeting, sizeof greeting) != static_cast<int32_t>(sizeof greeting)) return false;
    const int32_t count = WaitForData(kHandshakeWaitMs);
    if (count < static_cast<int32_t>(netwire::kServerReplySize)) return false;
    const uint8_t* reply = m_Reader.Data();
    if (netwire::ReadWord(reply) != netwire::kServerReplyWord0 ||
        netwire::ReadWord(reply + 4) != netwire::kServerReplyWord1 ||
        netwire::ReadWord(reply + 8) != netwire::kServerReplySize) {
        return false;
    }
    // Whatever the server sent right behind its reply is the first packet data.
    m_Leftover.assign(reply + netwire::kServerReplySize, reply + count);
    return true;
}

// Game code run by the servers serviced meanwhile may destroy this socket's
// slot: the scope keeps the record alive until the handshake is over.
int32_t qlSocket::Connect(const char* host, int32_t targetPort) {
    NetworkBusyScope busy;
    const int32_t connected = ConnectTcp(host, targetPort);
    if (connected != 0) return connected;
    // The order is fixed: the server greets first, the client answers, the server replies. A
    // failure at any point closes the socket.
    if (!ExpectGreeting() || !ExchangeGreetings()) {
        Close();
        m_Reader.Reset();
        return -1;
    }
    // Clears only the reader, so packet collection starts at a header. m_Leftover stays, and the
    // first ReadPackets begins with it.
    m_Reader.Reset();
    state = kSocketConnected;
    g_NormalConsole->Output("Socket Connected.\n");
    return 0;
}

// Meant to be called repeatedly while a connect is under way. Each path that posts a result also
// clears connectPending, so one attempt gives one event. A handle that is already gone ends the
// attempt without an event.
void qlSocket::CheckPendingConnect() {
    if (!connectPending) return;
    if (handle < 0) {
        connectPending = false;
        return;
    }
    if (!WaitFor(handle, POLLOUT, 0)) {
        const uint64_t limitUs = static_cast<uint64_t>(std::max(Network_Config().connectTimeoutMs, 0)) * 1000;
        // Still within the limit, so the next call looks again. The limit is turned into
        // microseconds to match connectStartUs: 3000 ms is 3,000,000.
        if (Network_NowUs() - connectStartUs <= limitUs) return;
        Close();
        Network_PostConnectResultEvent(slot, false);
        return;
    }
    connectPending = false;
    if (PendingError(handle) != 0) {
        Close();
        Network_PostConnectResultEvent(slot, false);
        return;
    }
    SetBlocking(handle, true);
    Network_PostConnectResultEvent(slot, true);
}

// Puts three words before the payload: magic, header size and payload size. Both parts go out from
// one buffer, and the result counts the header too: 100 bytes of payload give 112 when all is
// sent.
int32_t qlSocket::SendPacket(const void* data, int32_t size) {
    if (size < 0) return -1;
    if (Network_Config().debugDump) {
        g_NormalConsole->Output("WRI : ");
        Socket_HexDump(g_NormalConsole, static_cast<const uint8_t*>(data), size);
    }
    m_SendBuffer.resize(static_cast<size_t>(size) + netwire::kFramedHeaderSize);
    netwire::WriteWord(m_SendBuffer.data(), netwire::kFramedMagic);
    netwire::WriteWord(m_SendBuffer.data() + 4, netwire::kFramedHeaderSize);
    netwire::WriteWord(m_SendBuffer.data() + 8, static_cast<uint32_t>(size));
    if (size > 0) std::memcpy(m_SendBuffer.data() + netwire::kFramedHeaderSize, data, static_cast<size_t>(size));
    return Send(m_SendBuffer.data(), static_cast<int32_t>(m_SendBuffer.size()));
}

int32_t qlSocket::SendTo(const char* host, int32_t targetPort, const void* data, int32_t size, bool framed) {
    if (size < 0) return -1;
    const size_t header = framed ? netwire::kFramedHeaderSize : 0;
    m_SendBuffer.resize(static_cast<size_t>(size) + header);
    if (framed) {
        netwire::WriteWord(m_SendBuffer.data(), netwire::kFramedMagic);
        netwire::WriteWord(m_SendBuffer.data() + 4, netwire::kFramedHeaderSize);
        netwire::WriteWord(m_SendBuffer.data() + 8, static_cast<uint32_t>(size));
    }
    if (size > 0) std::memcpy(m_SendBuffer.data() + header, data, static_cast<size_t>(size));
    const int32_t total = static_cast<int32_t>(m_SendBuffer.size());
    const int32_t result = SendToHost(host, targetPort, m_SendBuffer.data(), total);
    // Success answers the bytes sent with the header included, not SendToHost's 0.
    return result < 0 ? result : total;
}

// A host that does not resolve gives the negated lookup number, so every
// failure is negative.
int32_t qlSocket::SendToHost(const char* host, int32_t targetPort, const void* data, int32_t size) {
    std::optional<sockaddr_in> address = Socket_ResolveAddress(host);
    if (!address) return -std::max(Network_LastResult(), 1);
    address->sin_port = htons(static_cast<uint16_t>(targetPort));
    // From here -2 means no handle or a failed send, and -3 a datagram that went out short.
    if (handle < 0) return -2;
    const ssize_t sent = sendto(handle, data, static_cast<size_t>(size), flags | MSG_NOSIGNAL,
                                reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
    if (sent < 0) return -2;
    return sent < size ? -3 : 0;
}

// Uses a handle of its own, opened on the first call and kept for later ones, so broadcasting
// works whatever type the socket is and its main handle keeps its options.
int32_t qlSocket::Broadcast(int32_t targetPort, const void* data, int32_t size) {
    if (broadcastHandle < 0) {
        broadcastHandle = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (broadcastHandle < 0) return -1;
        // The kernel refuses to send to the broadcast address without this option. On failure the
        // handle is closed, so the next call starts over.
        if (!SetIntOption(broadcastHandle, SOL_SOCKET, SO_BROADCAST, 1)) {
            CloseBroadcastHandle();
            return -1;
        }
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    address.sin_port = htons(static_cast<uint16_t>(targetPort));
    const ssize_t sent = sendto(broadcastHandle, data, static_cast<size_t>(std::max(size, 0)), MSG_NOSIGNAL,
                                reinterpret_cast<const sockaddr*>(&address), sizeof address);
    if (sent < 0) return -2;
    return sent < size ? -3 : 0;
}

// Reads at most what was waiting when asked, to the start of the reader's buffer and without
// touching its packet state. Nothing waiting, a closed peer and a failed read all give 0.
int32_t qlSocket::ReadAvailable() {
    const int32_t waiting = Available();
    if (waiting <= 0) return 0;
    const int32_t room = m_Reader.BufferSize();
    // The new size is the waiting bytes plus the growth: with room for 4096 and 10000 waiting it
    // becomes 26384.
    if (waiting > room) m_Reader.Resize(room + (waiting - room) + kReadGrowth);
    const int32_t count = Recv(m_Reader.Data(), waiting, MSG_DONTWAIT);
    return std::max(count, 0);
}

// The process's own servers are serviced while nothing has arrived, so a game
// can connect to a server it runs itself. A peer that closed ends the wait.
int32_t qlSocket::WaitForData(int32_t milliseconds) {
    const uint64_t deadline = Network_NowUs() + static_cast<uint64_t>(std::max(milliseconds, 0)) * 1000;
    for (;;) {
        // Reading comes before the deadline check, so even a wait of 0 ms picks up what has
        // already arrived.
        const int32_t count = ReadAvailable();
        if (count > 0) return count;
        if (handle < 0) return 0;
        Network_ServiceServers();
        // Servicing the servers can close this socket, so the handle is checked again before it is
        // polled.
        if (handle < 0) return 0;
        const uint64_t now = Network_NowUs();
        if (now >= deadline) return 0;
        // Sleeps at most 2 ms at a time so the servers are serviced often; with 400 us left it
        // sleeps 1 ms.
        const int slice = static_cast<int>(std::min<uint64_t>((deadline - now) / 1000 + 1, kWaitSliceMs));
        // Readable with no bytes waiting is how a closed or failed connection shows.
        if (WaitFor(handle, POLLIN, slice) && Available() == 0) return 0;
    }
}

// True only when bytes were read; a closed socket, an idle pass and a rejected header all give
// false.
bool qlSocket::ReadPackets(qlServer* server) {
    if (handle < 0) return false;
    SocketPacketSource source(*this);
    SocketPacketSink sink(*this, server);
    const ReadRules rules{Network_Config().maxPayload, debuggerLink};
    const ReadOutcome outcome = m_Reader.ReadPass(source, sink, rules);
    if (outcome != ReadOutcome::Rejected) return outcome == ReadOutcome::Read;
    g_NormalConsole->Output("Error: packet header over the size limit of %u bytes from %s, connection closed\n",
                            rules.maxPayload, addressText);
    // Once a header is refused there is no telling where the next packet starts, so the stream
    // cannot be continued.
    Close();
    return false;
}

// Gives the size of the last datagram delivered, 0 when there was none, or a negative value when
// taking one failed. The handle is checked before each datagram, so a socket closed meanwhile ends
// the loop.
int32_t qlSocket::ReadUdp() {
    int32_t result = 0;
    for (int32_t count = 0; count < kMaxDatagramsPerPass && handle >= 0; ++count) {
        uint8_t probe;
        // MSG_PEEK leaves the datagram queued and MSG_TRUNC makes the result its full length,
        // though the probe holds one byte. The buffer can thus grow before the real read, which
        // would otherwise cut the datagram off. A result of 0 is an empty datagram and is
        // delivered too.
        const int32_t waiting = Recv(&probe, 1, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
        if (waiting < 0) break;
        if (waiting > m_Reader.BufferSize()) m_Reader.Resize(m_Reader.BufferSize() + waiting + kUdpGrowth);
        // `addressText` and `port` now name this datagram's sender, until the next one replaces
        // them.
        result = RecvFrom(m_Reader.Data(), m_Reader.BufferSize(), MSG_DONTWAIT, addressText, &port);
        if (result < 0) break;
        DeliverPacket(result, nullptr);
    }
    return result;
}

// A framed copy's payload is at most what the datagram or packet holds.
void qlSocket::DeliverPacket(int32_t size, const uint8_t* data) {
    if (data == nullptr) data = m_Reader.Data();
    if (Network_Config().debugDump) {
        g_NormalConsole->Output("RCV : ");
        Socket_HexDump(g_NormalConsole, data, size);
    }
    // The copy keeps the header and stays readable through PacketCopy until the next delivery.
    m_PacketCopy.assign(data, data + size);
    const uint8_t* payload = m_PacketCopy.data();
    int32_t payloadSize = size;
    if (size >= static_cast<int32_t>(netwire::kFramedHeaderSize) && netwire::ReadWord(payload) == netwire::kFramedMagic &&
        netwire::ReadWord(payload + 4) == netwire::kFramedHeaderSize) {
        const uint32_t announced = netwire::ReadWord(payload + 8);
        // With 112 bytes received, an announced 100 gives 100, an announced 500 is cut to 100, and
        // an announced 40 gives 40 with the rest left out. The subtraction cannot wrap, because
        // the size was checked to be at least a header.
        payloadSize = static_cast<int32_t>(std::min<uint32_t>(announced, static_cast<uint32_t>(size) - netwire::kFramedHeaderSize));
        payload += netwire::kFramedHeaderSize;
    }
    const int32_t buffer = Buffer_Create(payloadSize, eBuffer_Fixed, 1);
    IBuffer* target = Buffer_Get(buffer);
    if (target == nullptr) return;
    if (payloadSize > 0) std::memcpy(target->Data(), payload, static_cast<size_t>(payloadSize));
    // The event names the buffer by number, so the buffer is freed only after the post has
    // returned.
    Network_PostDataEvent(slot, buffer, payloadSize);
    Buffer_Free(buffer);
}

// The port stays 0 for the caller to fill in. Looking up a name blocks the calling thread until
// the resolver answers.
std::optional<sockaddr_in> Socket_ResolveAddress(const char* host) {
    if (host == nullptr) host = "";
    if (std::strcmp(host, "localhost") == 0) host = "127.0.0.1";
    sockaddr_in address{};
    address.sin_family = AF_INET;
    if (inet_pton(AF_INET, host, &address.sin_addr) == 1) return address;
    addrinfo hints{};
    // Restricting the lookup to IPv4 is what makes the cast of the answer to sockaddr_in valid.
    hints.ai_family = AF_INET;
    addrinfo* answer = nullptr;
    const int failed = getaddrinfo(host, nullptr, &hints, &answer);
    if (failed != 0 || answer == nullptr) {
        Network_SetLastResult(NetError_FromLookup(failed));
        if (answer != nullptr) freeaddrinfo(answer);
        return std::nullopt;
    }
    address.sin_addr = reinterpret_cast<const sockaddr_in*>(answer->ai_addr)->sin_addr;
    freeaddrinfo(answer);
    return address;
}

std::optional<std::string> Socket_ResolveText(const char* host) {
    const std::optional<sockaddr_in> address = Socket_ResolveAddress(host);
    if (!address) return std::nullopt;
    char text[16];
    Socket_AddressText(*address, text);
    return std::string(text);
}

void Socket_AddressText(const sockaddr_in& address, char (&out)[16]) {
    const uint32_t value = ntohl(address.sin_addr.s_addr);
    std::snprintf(out, sizeof out, "%d.%d.%d.%d", static_cast<int>((value >> 24) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>(value & 0xFF));
}

void Socket_HexDump(tagIConsole* console, const uint8_t* data, int32_t size) {
    constexpr int32_t kPerLine = 16;
    for (int32_t offset = 0; offset < size; offset += kPerLine) {
        // The last line may be short: 20 bytes give a line of 16 at offset 0 and one of 4 at
        // offset 00000010, without padding.
        const int32_t count = std::min(kPerLine, size - offset);
        console->Output("%08x :: ", static_cast<unsigned>(offset));
        for (int32_t i = 0; i < count; ++i) console->Output(" %02x", data[offset + i]);
        console->Output("\t");
        for (int32_t i = 0; i < count; ++i) {
            const uint8_t byte = data[offset + i];
            // Bytes outside printable ASCII appear as a dot, so control characters cannot break up
            // the console output.
            console->Output(" %c", byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '.');
        }
        console->Output("\n");
    }
}
