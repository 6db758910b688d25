/*
 * Runs one listening socket and the clients it accepts. Update is the entry point: it polls the
 * sockets in m_All, then either accepts and reads TCP clients or drains waiting UDP datagrams.
 * Complete packets come back through HandlePacket, which finishes the handshake first and
 * afterwards passes data to the debugger hooks or to the client's own delivery. Game clients
 * belong to the slot table and debugger-link clients to this server, so each way of dropping a
 * client branches on debuggerLink. Event handlers can run in the middle of a pass and remove
 * sockets, so membership in m_All is tested again before a socket is used.
 */
#include "net/NetworkServer.h"

#include "core/Console.h"
#include "ds/Buffer.h"
#include "net/NetProtocol.h"
#include "net/NetworkSlots.h"
#include "net/Socket.h"
#include "net/internal/SocketErrors.h"
#include "core/HookCensus.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace {

constexpr int32_t kUdpGrowth = 32768;
constexpr int32_t kMaxDatagramsPerUpdate = 4096;
// The wait is 0.1 ms, so an idle server costs a frame next to nothing.
constexpr long kReadinessWaitNs = 100'000;

DebuggerLinkHooks g_DebuggerHooks;
HOOK_CENSUS_TABLE(g_DebuggerHooks, "net.DebuggerLinkHooks", connected, disconnected, packet);

// Tests readiness of the sockets (null places are skipped); the ready flags
// come back by place. False when none is ready.
bool TestReadable(const SocketSet& set, std::array<bool, SocketSet::kCapacity>* ready) {
    std::array<pollfd, SocketSet::kCapacity> entries{};
    std::array<int32_t, SocketSet::kCapacity> places{};
    nfds_t count = 0;
    for (int32_t place = 0; place < SocketSet::kCapacity; ++place) {
        const qlSocket* socket = set.At(place);
        // Places without an open handle are left out, so entries are packed and places[] maps each
        // one back to its place in the set.
        if (socket == nullptr || socket->handle < 0) continue;
        entries[count] = pollfd{socket->handle, POLLIN, 0};
        places[count] = place;
        ++count;
    }
    ready->fill(false);
    if (count == 0) return false;
    const timespec wait{0, kReadinessWaitNs};
    const int result = ppoll(entries.data(), count, &wait, nullptr);
    if (result < 0) {
        // An interrupted wait is no error; the sockets are simply polled again at the next update.
        if (errno != EINTR) Winsock_LogLastError();
        return false;
    }
    for (nfds_t i = 0; i < count; ++i) {
        // Hang-up and error count as readable too, because it is the following read that notices a
        // lost client and leads to DropClient.
        if ((entries[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0) (*ready)[places[i]] = true;
    }
    return result > 0;
}

// A partial send counts as failure: the greeting and the refusal are only useful whole.
bool SendAll(qlSocket& socket, const void* data, int32_t size) { return socket.Send(data, size) == size; }

}  // namespace

void Network_SetDebuggerLinkHooks(const DebuggerLinkHooks& hooks) { g_DebuggerHooks = hooks; }

qlServer::qlServer(bool raw) : m_ReceiveBuffer(kServerReceiveBufferSize), m_Raw(raw) {}

qlServer::~qlServer() { Destroy(); }

// Debugger-link clients hold no slot, so the server that accepted them frees them.
void qlServer::Destroy() {
    for (int32_t place = 0; place < SocketSet::kCapacity; ++place) {
        qlSocket* socket = m_All.At(place);
        // The main socket may carry debuggerLink as well, but m_Main owns it, so it must not be
        // retired here.
        if (socket != nullptr && socket != m_Main.get() && socket->debuggerLink) Network_RetireSocket(socket);
    }
    m_Main.reset();
    m_All = SocketSet{};
    m_ReceiveBuffer = {};
    m_ClientCount = 0;
}

int32_t qlServer::Port() const {
    if (m_Main == nullptr) return 0;
    return m_Port;
}

bool qlServer::IsDebugger() const { return m_Main != nullptr && m_Main->debuggerLink; }

int32_t qlServer::Start(int32_t type, int32_t port, int32_t clientLimit, bool debugger, const char* bindAddress) {
    m_ClientLimit = clientLimit;
    m_Type = type;
    if (type != static_cast<int32_t>(SocketType::Tcp) && type != static_cast<int32_t>(SocketType::Udp)) return -1;
    // The socket stays in a local until everything has succeeded; each early return destroys it
    // and leaves m_Main as it was.
    auto main = std::make_unique<qlSocket>(type);
    main->debuggerLink = debugger;
    if (main->CreateHandle() != 0) {
        g_NormalConsole->Output("Error: Can't open main server socket\n");
        return -1;
    }
    if (type == static_cast<int32_t>(SocketType::Tcp)) {
        const int on = 1;
        // Has to be set before Bind; it lets a restarted server take its port again while old
        // connections are still in TIME_WAIT.
        setsockopt(main->handle, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    const bool named = bindAddress != nullptr && bindAddress[0] != '\0';
    // inet_pton takes only dotted IPv4 text, so a host name in bindAddress ends here as a bind
    // failure.
    if ((named && inet_pton(AF_INET, bindAddress, &address.sin_addr) != 1) || main->Bind(address) != 0) {
        g_NormalConsole->Output("Error (0x%8x): Can't bind port\n", NetError_Last());
        g_NormalConsole->Output("cannot bind port %d\n", port);
        return -1;
    }
    if (type == static_cast<int32_t>(SocketType::Tcp)) {
        if (main->Listen(kServerListenBacklog) != 0) {
            g_NormalConsole->Output("Error: Can't listen to socket\n");
            g_NormalConsole->Output("cannot listen on selected port\n");
            return -1;
        }
    } else {
        main->packetBuffer = std::make_unique<IBuffer>(kPacketBufferObjectSize, eBuffer_Grow, 1);
    }
    // Asks for the port really bound: when Start was given 0, this is the number the system
    // picked.
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    getsockname(main->handle, reinterpret_cast<sockaddr*>(&bound), &length);
    m_Port = ntohs(bound.sin_port);
    main->port = m_Port;
    m_Main = std::move(main);
    m_All.Add(m_Main.get());
    return 0;
}

// The number becomes the "id" of connect events. The main socket receives it only if Start has
// already created it.
void qlServer::SetSlot(int32_t slot) {
    m_Slot = slot;
    if (m_Main != nullptr) m_Main->slot = slot;
}

// A server already being serviced further up the stack (an event handler that
// waits for a connection) is not entered again.
void qlServer::Update() {
    if (m_Main == nullptr || m_Main->handle < 0 || m_Updating) return;
    NetworkBusyScope busy;
    m_Updating = true;
    if (m_Type == static_cast<int32_t>(SocketType::Udp)) {
        ProcessUdp();
    } else {
        Process();
    }
    // Must come before `busy` ends: if a handler destroyed this server and the scope is the
    // outermost, closing the scope deletes the object.
    m_Updating = false;
}

void qlServer::Process() {
    std::array<bool, SocketSet::kCapacity> ready{};
    // The walk uses a copy because accepting and dropping clients change m_All. A client accepted
    // in this pass is first read at the next update.
    const SocketSet snapshot = m_All;
    if (!TestReadable(snapshot, &ready)) return;
    for (int32_t place = 0; place < SocketSet::kCapacity; ++place) {
        // A handler that destroys this server's slot closes the main socket while the object lives
        // on, so the walk stops here.
        if (m_Main->handle < 0) return;
        qlSocket* socket = snapshot.At(place);
        // Contains comes before the handle test, so a client removed earlier in the pass is
        // skipped without being read.
        if (!ready[place] || socket == nullptr || !m_All.Contains(socket) || socket->handle < 0) continue;
        if (socket == m_Main.get()) {
            Accept();
        } else {
            ReadClient(socket);
        }
    }
}

void qlServer::Accept() {
    const int handle = m_Main->Accept();
    if (handle < 0) return;
    // Counts admitted clients only, not the main socket: with a limit of 2, a third connection is
    // refused until one leaves.
    if (m_ClientCount < m_ClientLimit) {
        AdmitClient(handle);
    } else {
        RefuseClient(handle);
    }
}

void qlServer::AdmitClient(int handle) {
    auto* client = new qlSocket(handle, m_Type, true);
    client->SetPeer(m_Main->peer);
    int32_t slot = -1;
    if (IsDebugger()) {
        client->debuggerLink = true;
    } else {
        // A game client needs a slot number as its id. Debugger-link clients keep slot -1 and take
        // no place in the table.
        slot = Network_NewSlot();
        if (slot < 0) {
            delete client;
            return;
        }
        Network_PlaceSocket(slot, client, true);
    }
    // A set is full at 128 sockets: the connection is closed, the client never counted.
    if (m_All.Add(client) != 0) {
        g_NormalConsole->Output("Client Refused (too many sockets): %s\n", client->addressText);
        // Destroying the slot also retires the client in it. RemoveClient finds nothing in m_All
        // at that point, so the count stays right.
        if (slot >= 0) {
            Network_DestroySlot(slot);
        } else {
            Network_RetireSocket(client);
        }
        return;
    }
    ++m_ClientCount;
    g_NormalConsole->Output("Client(%d) Connected: %s\n", slot, client->addressText);
    client->port = Port();
    client->slot = slot;
    if (client->debuggerLink) client->packetBuffer = std::make_unique<IBuffer>(kPacketBufferObjectSize, eBuffer_Grow, 1);
    if (m_Raw) {
        // The state is set before the event, since the handler may use the socket at once or
        // destroy it; the client is not touched afterwards.
        client->state = kSocketConnected;
        Network_PostConnectEvent(m_Slot, slot, client->port, client->addressText, true);
        return;
    }
    // A framed client raises no connect event yet; HandlePacket does that once the client's
    // greeting has been checked.
    client->state = kSocketAwaitingHandshake;
    if (!SendAll(*client, netwire::kServerGreeting, netwire::kServerGreetingSize)) {
        RemoveClient(client);
        g_NormalConsole->Output("send error\n");
    }
}

void qlServer::RefuseClient(int handle) {
    // Lives on the stack and never enters the slot table or m_All, so a refused connection leaves
    // no trace in the counts.
    qlSocket refused(handle, m_Type, false);
    refused.SetPeer(m_Main->peer);
    g_NormalConsole->Output("Client Refused: %s\n", refused.addressText);
    if (!SendAll(refused, netwire::kRefusal, netwire::kRefusalSize)) g_NormalConsole->Output("send error\n");
    refused.Close();
}

void qlServer::ReadClient(qlSocket* client) {
    const bool readSomething = client->ReadPackets(this);
    // A socket that was ready but gave no data has gone away. One no longer in m_All was already
    // removed while its packets were handled, and must not be dropped twice.
    if (readSomething || !m_All.Contains(client)) return;
    DropClient(client);
}

// Slot, port and address are copied first, because the client is released before the disconnect
// event is raised.
void qlServer::DropClient(qlSocket* client) {
    const int32_t slot = client->slot;
    const int32_t port = client->port;
    char address[16];
    std::memcpy(address, client->addressText, sizeof address);
    // Game code hears of a disconnect only if it was told of the connect, so a client lost during
    // the handshake goes silently.
    const bool handshaken = client->state == kSocketConnected;
    g_NormalConsole->Output("Client(%d) Disconnected: %s\n", slot, address);
    if (client->debuggerLink && g_DebuggerHooks.disconnected != nullptr) g_DebuggerHooks.disconnected();
    RemoveClient(client);
    client->Close();
    client->state = kSocketClosed;
    if (client->debuggerLink) {
        Network_RetireSocket(client);
        return;
    }
    Network_FreeSocketSlot(client);
    if (handshaken) Network_PostConnectEvent(m_Slot, slot, port, address, false);
}

void qlServer::ProcessUdp() {
    std::array<bool, SocketSet::kCapacity> ready{};
    // Only the TCP path adds clients, so a UDP server's set holds just the main socket and the
    // flags need no look.
    if (!TestReadable(m_All, &ready)) return;
    qlSocket* main = m_Main.get();
    for (int32_t count = 0; count < kMaxDatagramsPerUpdate && main->handle >= 0; ++count) {
        uint8_t probe;
        // Peeks at one byte; MSG_TRUNC makes the kernel report the datagram's full length, so the
        // buffer can grow before the real read. An empty datagram gives 0 and is still handled.
        const int32_t waiting = main->Recv(&probe, 1, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
        if (waiting < 0) break;
        if (waiting > static_cast<int32_t>(m_ReceiveBuffer.size())) {
            m_ReceiveBuffer.resize(m_ReceiveBuffer.size() + static_cast<size_t>(waiting) + kUdpGrowth);
        }
        // The sender overwrites the main socket's address and port, which is where
        // Network_PostDataEvent looks for the peer of a server slot.
        const int32_t size = main->RecvFrom(m_ReceiveBuffer.data(), static_cast<int32_t>(m_ReceiveBuffer.size()),
                                            MSG_DONTWAIT, main->addressText, &main->port);
        if (size < 0) break;
        HandlePacket(main, m_ReceiveBuffer.data(), size);
    }
}

void qlServer::HandlePacket(qlSocket* client, const uint8_t* data, int32_t size) {
    if (client->state == kSocketAwaitingHandshake) {
        // The size test comes first, so the three words are read only when they are there. Bytes
        // beyond the greeting are ignored.
        const bool greeted = size >= static_cast<int32_t>(netwire::kClientGreetingSize) &&
                             netwire::ReadWord(data) == netwire::kClientGreetingWord0 &&
                             netwire::ReadWord(data + 4) == netwire::kClientGreetingWord1 &&
                             netwire::ReadWord(data + 8) == netwire::kClientGreetingSize;
        if (!greeted) {
            g_NormalConsole->Output("ERROR: login failed\n");
            // Taken out here first, so the count drops once: destroying the slot calls
            // RemoveClient again, which then finds nothing.
            RemoveClient(client);
            if (client->debuggerLink) {
                Network_RetireSocket(client);
            } else {
                Network_FreeSocketSlot(client);
            }
            return;
        }
        uint8_t reply[netwire::kServerReplySize];
        netwire::WriteWord(reply, netwire::kServerReplyWord0);
        netwire::WriteWord(reply + 4, netwire::kServerReplyWord1);
        netwire::WriteWord(reply + 8, netwire::kServerReplySize);
        SendAll(*client, reply, sizeof reply);
        client->state = kSocketConnected;
        if (client->debuggerLink) {
            if (g_DebuggerHooks.connected != nullptr) g_DebuggerHooks.connected();
        } else {
            Network_PostConnectEvent(m_Slot, client->slot, client->port, client->addressText, true);
        }
        return;
    }
    // The size of at least 8 covers the two words read. Other packets on a debugger link take the
    // ordinary delivery below.
    const bool debuggerPacket = client->debuggerLink && size >= 8 &&
                                netwire::ReadWord(data) == netwire::kDebuggerMagic &&
                                netwire::ReadWord(data + 4) == netwire::kDebuggerHeaderSize;
    if (debuggerPacket) {
        if (client->packetBuffer != nullptr) client->packetBuffer->Seek(0, 0);
        if (g_DebuggerHooks.packet != nullptr) g_DebuggerHooks.packet(this, client, client->packetBuffer.get(), data, size);
        return;
    }
    client->DeliverPacket(size, data);
}

// The count falls only when the client really was in the set, so repeated calls, or calls for
// another server's client, change nothing. The main socket is refused.
bool qlServer::RemoveClient(qlSocket* client) {
    if (client == m_Main.get() || !m_All.Remove(client)) return false;
    --m_ClientCount;
    return true;
}
