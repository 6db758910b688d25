/*
 * Runs one script again and again: first when asked directly, then for each asynchronous event
 * until no work is left. ScriptRun_Begin stores what the runs share in g_Run and has to come
 * before them. The event loop polls sockets and transfers and delivers results through
 * PerformAsyncEvent, which leads back to ScriptRun_Run. A run that fails stops the requests and
 * ends the process.
 */
#include "ScriptRun.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "code/ErrorState.h"
#include "code/EventNumbers.h"
#include "code/Script.h"
#include "ds/AsyncRequests.h"
#include "net/HttpRequests.h"
#include "net/NetworkSlots.h"
#include "world/AsyncDelivery.h"
#include "world/EventContext.h"
#include "world/GameGlobals.h"

namespace script_command {

namespace {

// Between two passes of the event loop.
constexpr auto kEventLoopPause = std::chrono::milliseconds(2);

ScriptRun g_Run;

// An asynchronous event: event_type is ev_other and event_number the event's
// sub-number (62 HTTP, 68 networking, ...); instance variables keep what
// earlier runs left.
void PerformAsyncEvent(int32_t sub) {
    // The event context is put back after the run, so the event's type and number hold only while
    // the script handles it.
    const EventContext before = g_EventContext;
    g_EventContext.type = ev_other;
    g_EventContext.number = sub;
    CTaggedValue ignored = TaggedValue_Undefined();
    ScriptRun_Run(&ignored);
    TaggedValue_Release(&ignored);
    g_EventContext = before;
}

bool AnySocketOpen() {
    for (int32_t slot = 0; slot < kNetworkSlotCount; ++slot) {
        if (Network_Slot(slot)->used) return true;
    }
    return false;
}

bool AnythingPending() { return RequestList_Count() > 0 || HttpThreads_Count() > 0 || AnySocketOpen(); }

}  // namespace

// Copies the pointers, not what they lead to: the instance and the arguments must outlive the last
// run.
void ScriptRun_Begin(const ScriptRun& run) { g_Run = run; }

void ScriptRun_Run(CTaggedValue* result) {
    if (Script_RunWithArgs(g_Run.index, g_Run.self, g_Run.self, g_Run.arguments->length, result, g_Run.arguments))
        return;
    // Sends out the script's buffered output ahead of the error line.
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", g_Run.file, Code_ErrorText != nullptr ? Code_ErrorText : "run-time error");
    ScriptRun_StopRequests();
    std::exit(kFailureStatus);
}

void ScriptRun_PerformNetworkEvent(int32_t map) {
    g_AsyncLoad = map;
    PerformAsyncEvent(kAsyncNetworking);
    g_AsyncLoad = -1;
}

void ScriptRun_EventLoop() {
    while (AnythingPending()) {
        Network_Process();
        HttpThreads_Reap();
        AsyncRequests_Deliver(&PerformAsyncEvent);
        // Asks again because this pass may have finished the last work; the loop then ends without
        // a pause.
        if (AnythingPending()) std::this_thread::sleep_for(kEventLoopPause);
    }
}

void ScriptRun_StopRequests() {
    Http_Shutdown();
    Network_Shutdown();
}

void ScriptRun_ExitOnFatalError(int) {
    std::fflush(stdout);
    ScriptRun_StopRequests();
    std::exit(kFailureStatus);
}

}  // namespace script_command
