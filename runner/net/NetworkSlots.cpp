/*
 * Keeps the table that maps slot numbers to sockets and servers, pumps it once per call of
 * Network_Process, and turns network happenings into events. The pump lets servers read the
 * clients they accepted and reads the other sockets itself. Events are performed at once, so game
 * code can destroy slots while the pump or a server is still working on them. For that reason
 * destruction empties the slot and closes the handle immediately, but while a NetworkBusyScope is
 * open the object goes onto a retired list, which the outermost scope frees.
 */
#include "net/NetworkSlots.h"

#include "ds/DsHandles.h"
#include "ds/DsResultMaps.h"
#include "net/NetworkServer.h"
#include "net/Socket.h"
#include "core/HookCensus.h"

#include <array>
#include <vector>

namespace {

// Game code sees these numbers under the "type" key of the event map, so they must not change.
constexpr int32_t kEventConnect = 1;
constexpr int32_t kEventDisconnect = 2;
constexpr int32_t kEventData = 3;
constexpr int32_t kEventConnectResult = 4;

std::array<NetworkSlot, kNetworkSlotCount> g_Slots;
int32_t g_EventMap = -1;
NetworkEventPerformer g_Perform = nullptr;
HOOK_CENSUS_TABLE(g_Perform, "net.EventPerformer", perform);

// Per thread: the debugger link services its own server on a thread of its own.
thread_local int32_t g_BusyDepth = 0;
// Lists and depth are both per thread, so an object is freed by the thread that retired it, when
// that thread's own outermost scope ends.
thread_local std::vector<qlSocket*> g_RetiredSockets;
thread_local std::vector<qlServer*> g_RetiredServers;

void FreeRetired() {
    // Deleting may retire nothing further, but swap first all the same.
    std::vector<qlSocket*> sockets;
    sockets.swap(g_RetiredSockets);
    std::vector<qlServer*> servers;
    servers.swap(g_RetiredServers);
    // Servers go before sockets: a server's destructor still reads the sockets in its set, and one
    // of those may be waiting in the other list.
    for (qlServer* server : servers) delete server;
    for (qlSocket* socket : sockets) delete socket;
}

// The map is made on first use and emptied before every later event; game code
// that destroyed it gets a new one.
int32_t PrepareEventMap() {
    // A single map serves all events, so its values last only until the next event is raised.
    if (g_EventMap >= 0 && DsMap_Exists(g_EventMap)) {
        DsMap_ClearIndex(g_EventMap);
    } else {
        g_EventMap = DsMap_Create();
    }
    return g_EventMap;
}

void Perform(int32_t map) {
    if (g_Perform != nullptr) g_Perform(map);
}

// Without this the accepted clients would never be read again, since Network_Process skips
// serverClient sockets and leaves them to their server.
void ForgetServerClients(qlServer* server) {
    for (NetworkSlot& slot : g_Slots) {
        if (slot.used && slot.serverClient && slot.socket != nullptr && server->Holds(slot.socket)) {
            slot.serverClient = false;
        }
    }
}

void RemoveFromServers(qlSocket* socket) {
    for (NetworkSlot& slot : g_Slots) {
        if (slot.used && slot.server != nullptr) slot.server->RemoveClient(socket);
    }
}

}  // namespace

NetworkBusyScope::NetworkBusyScope() { ++g_BusyDepth; }

NetworkBusyScope::~NetworkBusyScope() {
    if (--g_BusyDepth == 0) FreeRetired();
}

// Hand a socket over only once and detach it first; a second entry in the list would delete it
// twice.
void Network_RetireSocket(qlSocket* socket) {
    if (socket == nullptr) return;
    socket->Close();
    socket->state = kSocketClosed;
    if (g_BusyDepth > 0) {
        g_RetiredSockets.push_back(socket);
    } else {
        delete socket;
    }
}

void Network_RetireServer(qlServer* server) {
    if (server == nullptr) return;
    // Closing the main socket is what a server in the middle of its update notices, ending its
    // pass.
    if (server->MainSocket() != nullptr) server->MainSocket()->Close();
    if (g_BusyDepth > 0) {
        g_RetiredServers.push_back(server);
    } else {
        delete server;
    }
}

NetworkEventPerformer Network_SetEventPerformer(NetworkEventPerformer perform) {
    const NetworkEventPerformer previous = g_Perform;
    g_Perform = perform;
    return previous;
}

const NetworkSlot* Network_Slot(int32_t slot) {
    if (slot < 0 || slot >= kNetworkSlotCount) return nullptr;
    return &g_Slots[static_cast<size_t>(slot)];
}

// Takes the lowest free number: with 0, 1 and 3 in use the answer is 2. The slot is marked at once
// so that a second call cannot return it too.
int32_t Network_NewSlot() {
    for (int32_t index = 0; index < kNetworkSlotCount; ++index) {
        NetworkSlot& slot = g_Slots[static_cast<size_t>(index)];
        if (slot.used) continue;
        slot = NetworkSlot{.used = true};
        return index;
    }
    return -1;
}

// Does not mark the slot as used, so the number has to come from Network_NewSlot. For a number out
// of range nothing is stored and the caller keeps the socket.
void Network_PlaceSocket(int32_t slot, qlSocket* socket, bool serverClient) {
    if (slot < 0 || slot >= kNetworkSlotCount) return;
    NetworkSlot& entry = g_Slots[static_cast<size_t>(slot)];
    entry.socket = socket;
    entry.serverClient = serverClient;
    socket->slot = slot;
}

void Network_PlaceServer(int32_t slot, qlServer* server) {
    if (slot < 0 || slot >= kNetworkSlotCount) return;
    g_Slots[static_cast<size_t>(slot)].server = server;
    server->SetSlot(slot);
}

int32_t Network_FreeSocketSlot(qlSocket* socket) {
    if (socket == nullptr) return -1;
    for (int32_t index = 0; index < kNetworkSlotCount; ++index) {
        const NetworkSlot& slot = g_Slots[static_cast<size_t>(index)];
        if (slot.used && slot.socket == socket) {
            Network_DestroySlot(index);
            return index;
        }
    }
    return -1;
}

void Network_DestroySlot(int32_t index) {
    if (index < 0 || index >= kNetworkSlotCount) return;
    NetworkSlot& slot = g_Slots[static_cast<size_t>(index)];
    if (!slot.used) return;
    // The slot is emptied before anything is torn down, so a nested call for the same index finds
    // it unused and returns.
    NetworkSlot taken = slot;
    slot = NetworkSlot{};
    if (taken.server != nullptr) {
        // Has to precede the retiring, which may delete the server at once; Holds needs its set
        // intact.
        ForgetServerClients(taken.server);
        Network_RetireServer(taken.server);
    }
    if (taken.socket != nullptr) {
        // The socket leaves the servers' sets before it may be deleted, so no server keeps a
        // dangling pointer and client counts stay correct.
        RemoveFromServers(taken.socket);
        Network_RetireSocket(taken.socket);
    }
}

void Network_Shutdown() {
    {
        // The inner block ends this scope before the event map is released; if it is the
        // outermost, all retired objects are freed there.
        NetworkBusyScope busy;
        for (int32_t index = 0; index < kNetworkSlotCount; ++index) Network_DestroySlot(index);
    }
    if (g_EventMap >= 0 && DsMap_Exists(g_EventMap)) DsMap_DestroyIndex(g_EventMap);
    g_EventMap = -1;
}

// A slot's contents are read again after every step: an event may have
// destroyed or replaced them.
void Network_Process() {
    NetworkBusyScope busy;
    for (int32_t index = 0; index < kNetworkSlotCount; ++index) {
        // A reference, not a copy, so that the later tests see what an event handler did to the
        // slot.
        const NetworkSlot& slot = g_Slots[static_cast<size_t>(index)];
        if (!slot.used) continue;
        if (slot.socket != nullptr) slot.socket->CheckPendingConnect();
        // Reporting a connect result can run game code that destroys this very slot.
        if (!slot.used) continue;
        if (slot.server != nullptr) {
            slot.server->Update();
            continue;
        }
        qlSocket* socket = slot.socket;
        // Clients of a living server are read in its Update; once that server is destroyed their
        // flag is cleared and they are read here.
        if (socket == nullptr || slot.serverClient || !socket->HasReceiveBuffer() || socket->connectPending) continue;
        if (socket->type == static_cast<int32_t>(SocketType::Tcp)) {
            socket->ReadPackets(nullptr);
        } else if (socket->type == static_cast<int32_t>(SocketType::Udp)) {
            socket->ReadUdp();
        }
    }
}

// May be reached from inside a server's own update; that server's m_Updating flag then makes the
// nested Update return at once.
void Network_ServiceServers() {
    NetworkBusyScope busy;
    for (const NetworkSlot& slot : g_Slots) {
        if (slot.used && slot.server != nullptr) slot.server->Update();
    }
}

void Network_PostConnectEvent(int32_t serverSlot, int32_t clientSlot, int32_t port, const char* address,
                              bool connected) {
    const int32_t map = PrepareEventMap();
    DsMapIndex_AddDouble(map, "type", connected ? kEventConnect : kEventDisconnect);
    DsMapIndex_AddDouble(map, "id", serverSlot);
    DsMapIndex_AddDouble(map, "socket", clientSlot);
    DsMapIndex_AddDouble(map, "port", port);
    DsMapIndex_AddString(map, "ip", address != nullptr ? address : "");
    Perform(map);
}

// The peer of a server's slot is its main socket's last sender.
void Network_PostDataEvent(int32_t slot, int32_t buffer, int32_t size) {
    const NetworkSlot* entry = Network_Slot(slot);
    const qlSocket* peer = nullptr;
    if (entry != nullptr && entry->used) {
        // For an unused slot or one out of range the peer stays null, and the event carries an
        // empty "ip" and port 0.
        peer = entry->server != nullptr ? entry->server->MainSocket() : entry->socket;
    }
    const int32_t map = PrepareEventMap();
    DsMapIndex_AddDouble(map, "type", kEventData);
    DsMapIndex_AddDouble(map, "id", slot);
    DsMapIndex_AddDouble(map, "buffer", buffer);
    DsMapIndex_AddDouble(map, "size", size);
    DsMapIndex_AddString(map, "ip", peer != nullptr ? peer->addressText : "");
    DsMapIndex_AddDouble(map, "port", peer != nullptr ? peer->port : 0);
    Perform(map);
}

void Network_PostConnectResultEvent(int32_t slot, bool succeeded) {
    const int32_t map = PrepareEventMap();
    DsMapIndex_AddDouble(map, "type", kEventConnectResult);
    DsMapIndex_AddDouble(map, "socket", slot);
    DsMapIndex_AddDouble(map, "succeeded", succeeded ? 1 : 0);
    Perform(map);
}

int32_t Network_EventMap() { return g_EventMap; }
