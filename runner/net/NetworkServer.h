// The network server: listens on a port for TCP clients or receives UDP
// datagrams, greets framed clients and checks their handshake, refuses clients
// beyond its limit, and routes complete packets to game code (data events) or,
// on debugger-link sockets, to the debugger.
#pragma once

#include "net/SocketSet.h"

#include <cstdint>
#include <memory>
#include <vector>

class IBuffer;
class qlSocket;

inline constexpr int32_t kServerDefaultClientLimit = 118;
inline constexpr int32_t kServerReceiveBufferSize = 65536;
inline constexpr int32_t kServerListenBacklog = 5;

// What the debugger link does with its own server's clients; null: nothing.
struct DebuggerLinkHooks {
    void (*connected)() = nullptr;     // a debugger-link client completed the handshake
    void (*disconnected)() = nullptr;  // a debugger-link client went away
    // A complete debugger packet from `client`, whose reply buffer is set back to 0.
    void (*packet)(class qlServer* server, qlSocket* client, IBuffer* packetBuffer, const uint8_t* data,
                   int32_t size) = nullptr;
};
void Network_SetDebuggerLinkHooks(const DebuggerLinkHooks& hooks);

class qlServer {
public:
    explicit qlServer(bool raw);
    ~qlServer();
    qlServer(const qlServer&) = delete;
    qlServer& operator=(const qlServer&) = delete;

    // Binds `bindAddress` (null or empty: every local address) at the port (0:
    // one the system picks). 0, or a negative result with nothing left open.
    int32_t Start(int32_t type, int32_t port, int32_t clientLimit, bool debugger, const char* bindAddress = nullptr);
    void SetSlot(int32_t slot);
    void Update();
    void HandlePacket(qlSocket* client, const uint8_t* data, int32_t size);
    bool RemoveClient(qlSocket* client);
    bool Holds(const qlSocket* socket) const { return m_All.Contains(socket); }
    // Destroys the main socket and its debugger-link clients; game clients
    // stay (the slot table owns them).
    void Destroy();

    qlSocket* MainSocket() const { return m_Main.get(); }
    int32_t Port() const;
    int32_t Slot() const { return m_Slot; }
    int32_t ClientCount() const { return m_ClientCount; }
    int32_t ClientLimit() const { return m_ClientLimit; }
    bool IsRaw() const { return m_Raw; }
    int32_t Type() const { return m_Type; }

private:
    void Process();
    void ProcessUdp();
    void Accept();
    void AdmitClient(int handle);
    void RefuseClient(int handle);
    void ReadClient(qlSocket* client);
    void DropClient(qlSocket* client);
    bool IsDebugger() const;

    std::unique_ptr<qlSocket> m_Main;
    SocketSet m_All;
    std::vector<uint8_t> m_ReceiveBuffer;
    int32_t m_Slot = -1;
    bool m_Raw = false;
    int32_t m_Type = 0;
    int32_t m_ClientLimit = kServerDefaultClientLimit;
    int32_t m_ClientCount = 0;
    int32_t m_Port = 0;
    bool m_Updating = false;
};
