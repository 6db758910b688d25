// The runner's socket: a TCP or UDP endpoint over POSIX sockets with its
// receive buffer, packet framing, the client side of the connection handshake,
// address resolution, broadcast and its console diagnostics. Used on the thread
// that owns it. Accepted connections are non-blocking; a TCP client is
// non-blocking while it connects and blocking once connected; reads only ever
// take bytes already waiting.
#pragma once

#include "net/PacketReader.h"

#include <netinet/in.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class IBuffer;
class qlServer;
struct tagIConsole;

enum class SocketType : int32_t { Tcp = 0, Udp = 1, Bluetooth = 2 };

enum SocketState : int32_t {
    kSocketPlain = 0,
    kSocketAwaitingHandshake = 1,
    kSocketConnected = 2,
    kSocketClosed = 3,
};

inline constexpr int32_t kSocketDefaultTimeoutMs = 120;
inline constexpr int32_t kAcceptedReceiveBufferSize = 4096;
inline constexpr int32_t kPacketBufferObjectSize = 131072;
inline constexpr int32_t kHandshakeWaitMs = 5000;

class qlSocket {
public:
    explicit qlSocket(int32_t type);
    // An accepted handle; `makeBuffer` gives it a 4,096-byte receive buffer.
    qlSocket(int handle, int32_t type, bool makeBuffer);
    ~qlSocket();
    qlSocket(const qlSocket&) = delete;
    qlSocket& operator=(const qlSocket&) = delete;

    void SetReceiveBuffer(int32_t size);
    bool HasReceiveBuffer() const { return m_HasReceiveBuffer; }
    // Frees the buffers and shuts down and closes both handles.
    void Destroy();
    // Shuts down and closes the handle only: the close result, or -1 without one.
    int32_t Close();

    // Primitives over the handle. Send waits up to the write timeout for room
    // and answers the bytes handed over, or -1 when none could be.
    int32_t Send(const void* data, int32_t length);
    int32_t Recv(void* into, int32_t length, int32_t extraFlags);
    int32_t RecvFrom(void* into, int32_t length, int32_t extraFlags, char* outAddress, int32_t* outPort);
    int32_t Available() const;
    int32_t Bind(const sockaddr_in& address);
    int32_t Listen(int32_t backlog);
    int Accept();

    int32_t CreateHandle();
    void CreateForType();
    int32_t SetTimeouts(int32_t readMs, int32_t writeMs);

    int32_t ConnectTcp(const char* host, int32_t port);
    int32_t Connect(const char* host, int32_t port);
    void CheckPendingConnect();

    int32_t SendPacket(const void* data, int32_t size);
    int32_t SendTo(const char* host, int32_t port, const void* data, int32_t size, bool framed);
    int32_t Broadcast(int32_t port, const void* data, int32_t size);
    int32_t SendToHost(const char* host, int32_t port, const void* data, int32_t size);

    int32_t ReadAvailable();
    int32_t WaitForData(int32_t milliseconds);
    bool ReadPackets(qlServer* server);
    int32_t ReadUdp();
    // Hands a packet (the receive buffer's start when `data` is null) to game
    // code as a data event, the framed header removed.
    void DeliverPacket(int32_t size, const uint8_t* data);

    // Fills the address text and port from an IPv4 address.
    void SetPeer(const sockaddr_in& address);

    int handle = -1;
    int broadcastHandle = -1;
    int32_t type = 0;
    int32_t flags = 0;
    sockaddr_in peer{};
    int32_t state = kSocketPlain;
    bool debuggerLink = false;
    bool connectPending = false;
    uint64_t connectStartUs = 0;
    std::unique_ptr<IBuffer> packetBuffer;
    int32_t slot = -1;
    char addressText[16] = {};
    int32_t port = 0;
    int32_t readTimeoutMs = kSocketDefaultTimeoutMs;
    int32_t writeTimeoutMs = kSocketDefaultTimeoutMs;

    PacketReader& Reader() { return m_Reader; }
    const std::vector<uint8_t>& PacketCopy() const { return m_PacketCopy; }

private:
    friend class SocketPacketSource;
    bool OpenTcpHandle();
    void CloseBroadcastHandle();
    int32_t FinishBlockingConnect();
    bool ExpectGreeting();
    bool ExchangeGreetings();

    PacketReader m_Reader;
    bool m_HasReceiveBuffer = false;
    std::vector<uint8_t> m_SendBuffer;
    std::vector<uint8_t> m_PacketCopy;
    // Bytes that arrived behind the handshake reply, read before the handle's.
    std::vector<uint8_t> m_Leftover;
};

// Resolves a host: "localhost" is 127.0.0.1, a dotted address is used as it
// is, any other name is looked up (first IPv4 answer). A failed lookup leaves
// its error number as the last network result.
std::optional<sockaddr_in> Socket_ResolveAddress(const char* host);
// The dotted text of a resolved host, or none.
std::optional<std::string> Socket_ResolveText(const char* host);
// "%d.%d.%d.%d" of an address.
void Socket_AddressText(const sockaddr_in& address, char (&out)[16]);

// The network debug dump: per 16 bytes the offset, the bytes in hex, a tab and
// the bytes as characters.
void Socket_HexDump(tagIConsole* console, const uint8_t* data, int32_t size);

// Microseconds of the steady clock.
uint64_t Network_NowUs();
