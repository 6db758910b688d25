// The script's runs: the first, then one per asynchronous event, as an
// object's Async event would run, until nothing is pending.
#pragma once

#include <cstdint>

#include "core/TaggedValue.h"

struct CLiveInstance;

namespace script_command {

constexpr int kFailureStatus = 1;

// What every run of the script takes: the file it came from (for error
// reports), its index, the instance it runs on and its arguments.
struct ScriptRun {
    const char* file = nullptr;
    int32_t index = -1;
    CLiveInstance* self = nullptr;
    const CArrayRow* arguments = nullptr;
};

void ScriptRun_Begin(const ScriptRun& run);

// One run; the result is the caller's. A run-time error ends the command with
// the failure status.
void ScriptRun_Run(CTaggedValue* result);

// The network's event: the script runs with the event's map in async_load.
void ScriptRun_PerformNetworkEvent(int32_t map);

// Until no request is pending and no socket or server is open, each pass reads
// the sockets (their events run at once), completes the finished transfers and
// delivers what has completed, as a frame of the game does.
void ScriptRun_EventLoop();

// Transfers still running are stopped and their threads joined, sockets closed.
void ScriptRun_StopRequests();

// A fatal run-time error ends the command with the failure status.
void ScriptRun_ExitOnFatalError(int status);

}  // namespace script_command
