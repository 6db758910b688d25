/*
 * Starts and stops a TCP server for one debugging tool, feeds arriving packets to the command
 * processor and holds the pause, pick and ping state that goes with it. Debug_StartLink creates
 * the server and installs the hooks, and Debug_StopLink undoes both. In between,
 * Debug_ServiceServer pumps the server from the per-frame Debug_Update, or from a helper thread
 * while a modal dialog blocks the main one. Both threads share g_Link and g_Server, so a service
 * has to take the token first. The network layer reports back through three hooks: connected,
 * disconnected and packet.
 */
#include "debugger/DebuggerLink.h"

#include "code/CompilerPhases.h"
#include "code/Profiler.h"
#include "code/RuntimeError.h"
#include "core/Console.h"
#include "core/DebugOutput.h"
#include "core/MemoryManager.h"
#include "core/Timer.h"
#include "graphics/FrameStats.h"
#include "input/InputState.h"
#include "net/NetworkServer.h"
#include "net/NetworkSlots.h"
#include "net/Socket.h"
#include "platform/PlatformWindow.h"
#include "input/ViewTransform.h"
#include "world/Collision.h"
#include "debugger/internal/DebuggerCommands.h"
#include "world/CommandLine.h"
#include "world/FrameTiming.h"
#include "world/LiveInstance.h"
#include "world/RunState.h"
#include "world/Room.h"
#include "world/RoomList.h"
#include "world/RoomTransition.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

DebugLinkState g_Link;
// A null server is what marks the link as dormant. g_Link.server is a plain pointer to the same
// object, so the two are set and cleared together.
std::unique_ptr<qlServer> g_Server;
std::thread g_NetworkThread;
std::atomic<bool> g_StopNetworkThread{false};
constexpr auto kNetworkThreadPoll = std::chrono::milliseconds(16);
// Set on the service thread only: what it must leave to the main thread.
thread_local bool t_OnServiceThread = false;
// A resume that arrived during a modal dialog raises the window once the
// dialog has closed: the window belongs to the main thread.
bool g_RaiseAfterModal = false;

// Whoever services the server holds the token: the main thread or, while a
// modal dialog blocks it, the service thread. A service reached again below a
// command, or tried by the other thread meanwhile, is skipped, so the packet
// being processed is never disturbed and two threads never run commands at once.
std::atomic<bool> g_ServiceToken{false};

// A try-lock for one scope: it never waits. Callers must test Held() and give up the service when
// it is false.
class ServiceToken {
public:
    ServiceToken() {
        bool free = false;
        // The exchange succeeds only when the token was free. Acquire here pairs with the release
        // in the destructor, so the next holder sees what the previous one wrote.
        m_Held = g_ServiceToken.compare_exchange_strong(free, true, std::memory_order_acquire);
    }
    ~ServiceToken() {
        // Only the holder gives the token back. A skipped nested service that cleared it would
        // open the server to the other thread while the outer service was still running.
        if (m_Held) g_ServiceToken.store(false, std::memory_order_release);
    }
    ServiceToken(const ServiceToken&) = delete;
    ServiceToken& operator=(const ServiceToken&) = delete;
    bool Held() const { return m_Held; }

private:
    bool m_Held;
};

constexpr int64_t kPingIntervalUs = 500'000;
constexpr char kPingText[] = "FWS:Ping";
// The eight characters of the text, sent without the terminating zero.
constexpr int32_t kPingBytes = 8;
constexpr int32_t kLeftButton = 1;
// One tool at a time: two would fight over pausing and stepping.
constexpr int32_t kDebuggerClientLimit = 1;

// Once a tool has connected there is nothing left to announce, so the ping ends here.
void ConnectSequence() {
    DebuggerDestroyIPSocket();
    Debug_SetConnected(true);
}

// Without a tool nobody could send a resume, so the breakpoints go and the pause is lifted before
// the link is marked as disconnected.
void DisconnectSequence() {
    Breakpoints_Clear();
    Debug_SetPaused(false);
    Debug_SetConnected(false);
}

void PacketArrived(qlServer*, qlSocket* client, IBuffer*, const uint8_t* data, int32_t size) {
    ProcessDebugPacket(client, data, size);
}

bool TakeError(const char* text) {
    if (!Debug_IsConnected()) return false;
    g_ErrorConsole->Output("ERROR!!! :: %s\n", text);
    // The text is borrowed from the caller, so the pointer is valid only during the wait below and
    // is cleared before returning.
    g_Link.pendingError = text;
    // The original words are back in the code while the game waits, and the breakpoints return
    // before it runs on.
    Breakpoints_Restore();
    Debug_WaitWhilePaused();
    Breakpoints_Apply();
    g_Link.pendingError = nullptr;
    return true;
}

void OpenPingSocket(const DebugLinkSettings& settings) {
    if (settings.pingPort <= 0) return;
    g_Link.pingAddress = settings.pingAddress != nullptr ? settings.pingAddress : "127.0.0.1";
    g_Link.pingPort = settings.pingPort;
    // Set before a slot is sought: without a slot or a socket pingSlot stays -1, and PingIP then
    // logs its line but sends nothing.
    g_Link.pingActive = true;
    const int32_t slot = Network_NewSlot();
    if (slot < 0) return;
    // Until it is placed in the slot the socket belongs to this function, hence the delete on
    // failure. Afterwards it is released through Network_DestroySlot.
    auto* socket = new qlSocket(static_cast<int32_t>(SocketType::Udp));
    if (socket->CreateHandle() != 0) {
        delete socket;
        return;
    }
    Network_PlaceSocket(slot, socket, false);
    g_Link.pingSlot = slot;
}

void NetworkThreadMain() {
    t_OnServiceThread = true;
    // One service runs before the first sleep, so the tool need not wait a poll interval when a
    // dialog opens. A stop request is noticed after at most one sleep and one service.
    Debug_ServiceServer();
    while (!g_StopNetworkThread.load()) {
        std::this_thread::sleep_for(kNetworkThreadPoll);
        Debug_ServiceServer();
    }
}

void EnterFirstRoomAfterWaiting() {
    // Cleared first, so that an update reached while the room is being entered does not enter it a
    // second time.
    g_Link.waitingForDebugger = false;
    EnterRoom(Room_First(), true);
    Run_SetPausedForDebugger(false);
}

}  // namespace

DebugLinkState& Debug_Link() { return g_Link; }

void Debug_InitRemoteInterface() {
    // A negative port means the link was not asked for. Port 0 passes and lets the system choose
    // one.
    if (g_CommandLine.debuggerPort < 0) return;
    DebugLinkSettings settings;
    settings.port = g_CommandLine.debuggerPort;
    settings.waitForDebugger = g_CommandLine.debuggerWait;
    settings.pingPort = g_CommandLine.debuggerPingPort;
    Debug_StartLink(settings);
}

bool Debug_StartLink(const DebugLinkSettings& settings) {
    // A link that is already live is closed first, so a failed start leaves the link dormant, not
    // on its old settings.
    Debug_StopLink();
    auto server = std::make_unique<qlServer>(false);
    if (server->Start(static_cast<int32_t>(SocketType::Tcp), settings.port, kDebuggerClientLimit, true,
                      settings.bindAddress) != 0) {
        g_ErrorConsole->Output("Debugger link: cannot listen on port %d; the link stays off\n", settings.port);
        return false;
    }
    g_Server = std::move(server);
    // The state is reset only once the server listens, and before OpenPingSocket writes its ping
    // fields into it.
    g_Link = DebugLinkState{};
    g_Link.server = g_Server.get();
    g_Link.waitingForDebugger = settings.waitForDebugger;
    Network_SetDebuggerLinkHooks(
        DebuggerLinkHooks{.connected = &ConnectSequence, .disconnected = &DisconnectSequence, .packet = &PacketArrived});
    Code_Error_SetDebuggerTakeover(&TakeError);
    Debug_InstallInterpreterHooks(true);
    CodeGen_SetLineTables(true);
    Debug_SetLinkActive(settings.mirrorOutput);
    OpenPingSocket(settings);
    // The server's own port is printed, since settings.port may be 0.
    g_ErrorConsole->Output("Debugger link listening on %s:%d\n", settings.bindAddress, g_Server->Port());
    return true;
}

void Debug_StopLink() {
    if (g_Server == nullptr) return;
    // The order matters: the helper thread is joined before the server it uses is destroyed, and
    // the ping slot is released while g_Link still holds its number.
    Debug_StopNetworkThread();
    Breakpoints_Forget();
    DebuggerDestroyIPSocket();
    Debug_ForgetWatchInstance();
    g_Server.reset();
    g_Link = DebugLinkState{};
    Network_SetDebuggerLinkHooks(DebuggerLinkHooks{});
    Code_Error_SetDebuggerTakeover(nullptr);
    Debug_InstallInterpreterHooks(false);
    CodeGen_SetLineTables(false);
    Debug_SetLinkActive(false);
    Run_SetPausedForDebugger(false);
    g_FramePacing = true;
}

bool Debug_IsLinkLive() { return g_Server != nullptr; }

int32_t Debug_LinkPort() { return g_Server != nullptr ? g_Server->Port() : 0; }

void Debug_ServiceServer(bool restoreBreakpoints) {
    if (g_Server == nullptr) return;
    const ServiceToken token;
    // The processing mark also stops a service reached from below a command, and it is read only
    // after the token is held.
    if (!token.Held() || g_Link.processing) return;
    // Commands run inside Update, so they see the code without break words. Applying afterwards
    // also takes in breakpoints that those commands added or removed.
    if (restoreBreakpoints) Breakpoints_Restore();
    g_Server->Update();
    if (restoreBreakpoints) Breakpoints_Apply();
}

bool Debug_OnServiceThread() { return t_OnServiceThread; }

void Debug_Update() {
    // The service thread services through its own loop; the rest of the
    // per-frame service (the first room, the ping, the pick) is the main thread's.
    if (g_Server == nullptr || t_OnServiceThread) return;
    g_Link.lastServiceTime = Timer_GetMicroseconds();
    Debug_ServiceServer();
    if (g_Link.waitingForDebugger && !Debug_IsPaused()) EnterFirstRoomAfterWaiting();
    if (g_Link.pingActive) PingIP();
    if (Debug_IsPaused()) {
        Debug_PickInstance();
        if (Debug_IsPaused()) return;
    }
    // Passes that are still paused have returned above, so the average reported by the status
    // command covers running frames only.
    ++g_Link.framesCounted;
    g_Link.frameRateSum += FrameStats_FpsReal();
}

void Debug_SetConnected(bool connected) {
    g_Link.connected = connected;
    if (connected) {
        g_ErrorConsole->Output("Debugger connected\n");
        return;
    }
    g_ErrorConsole->Output("Debugger disconnected\n");
    // The status command can switch frame pacing off and profiling on. Both are put back, as the
    // tool that asked for them is gone.
    g_FramePacing = true;
    g_Profiler.SetEnabled(false);
}

bool Debug_IsConnected() { return g_Server != nullptr && g_Link.connected; }

void Debug_SetPaused(bool paused) {
    g_Profiler.Suspend(paused);
    Run_SetPausedForDebugger(paused);
    // Either direction drops the remembered line and source, so a later step does not compare
    // against an old position.
    g_Link.stepLine = -1;
    g_Link.stepSource = nullptr;
    if (paused) return;
    if (t_OnServiceThread) {
        // Debug_StopNetworkThread acts on this from the main thread once the dialog is over.
        g_RaiseAfterModal = true;
    } else {
        Window_BringToFront();
    }
}

bool Debug_IsPaused() { return Run_IsPausedForDebugger(); }

void Debug_Pause() {
    g_Profiler.Suspend(true);
    g_Link.stepSource = nullptr;
    Run_SetPausedForDebugger(true);
    g_Link.stepLine = -1;
}

void Debug_PickInstance() {
    const bool pressed = Input_MouseDown(kLeftButton, 0);
    // Only a change of the button counts, so holding it down picks once and not on every paused
    // pass.
    if (pressed == g_Link.pickButtonSeen) return;
    g_Link.pickButtonSeen = pressed;
    if (!pressed) return;
    // A press that hits nothing leaves -1, replacing the earlier pick.
    g_Link.pickedInstance = -1;
    if (Run_Room == nullptr) return;
    const float x = static_cast<float>(Input_MouseRoomX(0));
    const float y = static_cast<float>(Input_MouseRoomY(0));
    for (CLiveInstance* instance = Run_Room->active.first; instance != nullptr; instance = instance->chain_next) {
        if (instance->marked != 0 || instance->deactivated != 0) continue;
        if (Instance_ContainsPoint(instance, x, y, true)) {
            // The first hit in the order of the active chain wins; depth is not compared.
            g_Link.pickedInstance = instance->id;
            return;
        }
    }
}

void PingIP() {
    const int64_t now = Timer_GetMicroseconds();
    // With the last ping at 1,000,000 the next one goes out from 1,500,001 on.
    if (now <= g_Link.lastPingTime + kPingIntervalUs) return;
    g_Link.lastPingTime = now;
    g_ErrorConsole->Output("PingIP %s Port:%d\n", g_Link.pingAddress.c_str(), g_Link.pingPort);
    if (g_Link.pingSlot < 0 || g_Link.pingSlot > 63) return;
    const NetworkSlot* slot = Network_Slot(g_Link.pingSlot);
    if (slot == nullptr || !slot->used || slot->socket == nullptr) return;
    const int32_t sent = slot->socket->SendTo(g_Link.pingAddress.c_str(), g_Link.pingPort, kPingText, kPingBytes, true);
    g_NormalConsole->Output("---sent= %d\n", sent);
}

void DebuggerDestroyIPSocket() {
    if (g_Link.pingSlot >= 0) {
        g_ErrorConsole->Output("DebuggerDestroyIPSocket %d\n", g_Link.pingSlot);
        Network_DestroySlot(g_Link.pingSlot);
        // Resetting the slot makes a repeated call harmless, as when the link is stopped after a
        // tool has connected.
        g_Link.pingSlot = -1;
    }
    g_Link.pingActive = false;
}

uint32_t Debug_HeapFigure() {
    int64_t used = MemoryManager_BytesInUse();
    used -= kServerReceiveBufferSize;
    used -= static_cast<int64_t>(Debug_OutputCapacity());
    if (used < 0) used = 0;
    // Clamped at both ends to fit the 32-bit reply field: 5,000,000,000 bytes are reported as
    // 4,294,967,295.
    return static_cast<uint32_t>(used > UINT32_MAX ? UINT32_MAX : used);
}

void Debug_StartNetworkThread() {
    // Comes before the guard, as does its counterpart in Debug_StopNetworkThread, so the profiler
    // is suspended even if no thread is started.
    g_Profiler.Suspend(true);
    if (g_Server == nullptr || g_NetworkThread.joinable() || t_OnServiceThread) return;
    // Both flags are reset before the thread exists, so a stop or a raise left from an earlier
    // dialog cannot affect it.
    g_StopNetworkThread = false;
    g_RaiseAfterModal = false;
    g_NetworkThread = std::thread(&NetworkThreadMain);
}

void Debug_StopNetworkThread() {
    g_Profiler.Suspend(false);
    // The service thread never waits for itself (a dialog opened by code that
    // one of its commands ran).
    if (!g_NetworkThread.joinable() || t_OnServiceThread) return;
    g_StopNetworkThread = true;
    g_NetworkThread.join();
    g_NetworkThread = std::thread();
    // Read after the join, when the service thread can no longer write it.
    if (g_RaiseAfterModal) Window_BringToFront();
    g_RaiseAfterModal = false;
}

bool Debug_NetworkThreadRunning() { return g_NetworkThread.joinable(); }
