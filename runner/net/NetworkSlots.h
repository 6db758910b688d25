// The network slot table: 64 slots, each holding a socket, a server, or a
// socket a server accepted; a slot number is the id game code holds. Also the
// per-frame pump that services every slot and the events it raises at once as
// Async networking events with one reused map.
#pragma once

#include <cstdint>

class qlServer;
class qlSocket;

inline constexpr int32_t kNetworkSlotCount = 64;

struct NetworkSlot {
    bool used = false;
    bool serverClient = false;  // the socket was accepted by a server of the table
    qlSocket* socket = nullptr;
    qlServer* server = nullptr;
};

// What performs an event: the map id is in async_load while the handlers run.
// Installed by the game world; without it events are built and dropped.
// Answers the performer it replaces.
using NetworkEventPerformer = void (*)(int32_t map);
NetworkEventPerformer Network_SetEventPerformer(NetworkEventPerformer perform);

// The slot, or null outside 0..63.
const NetworkSlot* Network_Slot(int32_t slot);
// The first free slot, marked used with nothing in it, or -1.
int32_t Network_NewSlot();
void Network_PlaceSocket(int32_t slot, qlSocket* socket, bool serverClient);
void Network_PlaceServer(int32_t slot, qlServer* server);
// Frees the slot holding the socket (destroying it); its slot or -1.
int32_t Network_FreeSocketSlot(qlSocket* socket);
// Frees a used slot: a server's accepted clients stay as plain sockets; a
// socket leaves every server that holds it.
void Network_DestroySlot(int32_t slot);
// Every slot destroyed and the event map released (program end).
void Network_Shutdown();

// The per-frame pump, and the servers alone (for a client waiting for data).
void Network_Process();
void Network_ServiceServers();

// The events: type 1 connect or 2 disconnect, 3 data, 4 non-blocking connect result.
void Network_PostConnectEvent(int32_t serverSlot, int32_t clientSlot, int32_t port, const char* address,
                              bool connected);
void Network_PostDataEvent(int32_t slot, int32_t buffer, int32_t size);
void Network_PostConnectResultEvent(int32_t slot, bool succeeded);
// The reused event map, -1 before the first event.
int32_t Network_EventMap();

// While a scope is open, destroyed sockets and servers are closed at once but
// their memory stays until the outermost scope ends: code further up the stack
// (a read pass, a server's walk of its clients) may still hold them.
class NetworkBusyScope {
public:
    NetworkBusyScope();
    ~NetworkBusyScope();
    NetworkBusyScope(const NetworkBusyScope&) = delete;
    NetworkBusyScope& operator=(const NetworkBusyScope&) = delete;
};
void Network_RetireSocket(qlSocket* socket);
void Network_RetireServer(qlServer* server);
