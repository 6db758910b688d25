// The runtime half of the remote debugger: a TCP server that a debugging tool
// connects to, serviced on the main thread once per frame, from inside long
// bytecode runs and from the paused loop. The link is dormant (no server, every
// service returns at once) unless the command line asks for it with
// "-debugger" <port>; it then listens on the loopback address only.
#pragma once

#include <cstdint>
#include <string>

class qlServer;
class qlSocket;
struct CLiveInstance;
struct VM_Context;

struct DebugLinkSettings {
    int32_t port = 0;                         // 0: one the system picks
    const char* bindAddress = "127.0.0.1";    // loopback unless asked otherwise
    bool mirrorOutput = true;                 // console lines are collected for the tool
    bool waitForDebugger = false;             // start paused, enter the first room on the first resume
    // The UDP ping that announces the runner while no tool is connected (port 0: none).
    const char* pingAddress = "127.0.0.1";
    int32_t pingPort = 0;
};

struct DebugLinkState {
    qlServer* server = nullptr;
    bool connected = false;
    bool waitingForDebugger = false;
    const char* pendingError = nullptr;  // borrowed, while paused on a run-time error
    int32_t pickedInstance = -1;
    bool pickButtonSeen = false;
    int32_t framesCounted = 0;
    float frameRateSum = 0;
    int64_t lastServiceTime = 0;
    bool pingActive = false;
    std::string pingAddress;
    int32_t pingPort = 0;
    int32_t pingSlot = -1;
    int64_t lastPingTime = 0;
    // Step state.
    int32_t stepMode = -1;  // -1 none, 0 into, 1 over, 2 out
    int32_t stepLine = -1;
    const char* stepSource = nullptr;
    int32_t stepDepth = 0;
    // A command is being processed: the server is not serviced again below it.
    bool processing = false;
};

DebugLinkState& Debug_Link();

// The start-up step: makes the server when the command line asked for the link.
void Debug_InitRemoteInterface();
// Makes the link live with these settings; false (link dormant) when the port
// cannot be bound.
bool Debug_StartLink(const DebugLinkSettings& settings);
// Closes the server and returns the link to its dormant state (shutdown, tests).
void Debug_StopLink();
bool Debug_IsLinkLive();
bool Debug_IsConnected();
int32_t Debug_LinkPort();

void Debug_Update();
void Debug_SetConnected(bool connected);
void Debug_SetPaused(bool paused);
bool Debug_IsPaused();
// Pause command: the profiler is suspended and the step state cleared.
void Debug_Pause();
void Debug_PickInstance();
void PingIP();
void DebuggerDestroyIPSocket();
// Bytes in use as the tool is told them: the memory manager's figure minus the link's own buffers.
uint32_t Debug_HeapFigure();

// Runs the server once, by default with the breakpoint words restored around
// it; skipped when another service is in progress on either thread.
void Debug_ServiceServer(bool restoreBreakpoints = true);

// Keeps the link answering from a thread of its own while the main thread is
// blocked in a modal dialog (it runs no game code meanwhile).
void Debug_StartNetworkThread();
void Debug_StopNetworkThread();
bool Debug_NetworkThreadRunning();
// True on the service thread: it leaves the window, input and drawing alone.
bool Debug_OnServiceThread();
// Around a modal dialog: the service thread runs while a tool is connected. A
// dialog opened while the thread already runs (by code that one of its
// commands ran) leaves it running.
class DebugModalScope {
public:
    DebugModalScope() : m_Started(Debug_IsConnected() && !Debug_NetworkThreadRunning() && !Debug_OnServiceThread()) {
        if (m_Started) Debug_StartNetworkThread();
    }
    ~DebugModalScope() {
        if (m_Started) Debug_StopNetworkThread();
    }
    DebugModalScope(const DebugModalScope&) = delete;
    DebugModalScope& operator=(const DebugModalScope&) = delete;

private:
    bool m_Started;
};

// Breakpoints and stepping (DebuggerBreakpoints.cpp).
inline constexpr int32_t kBreakpointSlots = 256;
inline constexpr uint32_t kBreakWord = 0xFFFF0000u;
void Breakpoints_Add(uint64_t address);
void Breakpoints_Remove(uint64_t address);
void Breakpoints_Clear();
// Closing the link: the words go back where their code still exists, and the table empties.
void Breakpoints_Forget();
void Breakpoints_Apply();
void Breakpoints_Restore();
int32_t Breakpoints_Count();
void Debug_Step(int32_t mode);
// The paused loop: 0 when resumed, 1 when a step was asked for.
int32_t Debug_WaitWhilePaused();
// The source line of the instruction at the context's program counter, or -1.
int32_t Debug_ContextLine(const VM_Context* context);
// Installs (or, when the link is dormant, removes) the interpreter's debugger hooks.
void Debug_InstallInterpreterHooks(bool live);

// The run-time error pause: true when a connected tool took the error (the
// report is then not shown and the game goes on).
bool Debug_PauseOnError(const char* report);

// Commands (DebuggerPackets.cpp).
void ProcessDebugPacket(qlSocket* socket, const uint8_t* packet, int32_t size);
