#include "app/internal/EndSignals.h"

#include "core/Console.h"

#include <array>
#include <atomic>
#include <csignal>

namespace {

constexpr std::array<int, 3> kEndSignals = {SIGTERM, SIGINT, SIGHUP};

// Written by the handler (on whichever thread the signal reaches), read by the
// frame loop: lock-free atomics, which a signal handler may touch.
std::atomic<int> g_SignalReceived{0};
std::atomic<bool> g_EndRequested{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

std::array<struct sigaction, kEndSignals.size()> g_Former{};
bool g_Installed = false;

// Async-signal-safe: sets the flags, or for a second signal ends the process
// at once through the signal's default action (the signal stays blocked until
// the handler returns, then the raised one is delivered).
void OnEndSignal(int number) {
    int none = 0;
    if (!g_SignalReceived.compare_exchange_strong(none, number)) {
        std::signal(number, SIG_DFL);
        std::raise(number);
        return;
    }
    g_EndRequested = true;
}

const char* SignalName(int number) {
    switch (number) {
        case SIGTERM: return "SIGTERM";
        case SIGINT: return "SIGINT";
        case SIGHUP: return "SIGHUP";
        default: return "A signal";
    }
}

}  // namespace

void EndSignals_Install() {
    g_SignalReceived = 0;
    g_EndRequested = false;
    struct sigaction action {};
    action.sa_handler = &OnEndSignal;
    sigemptyset(&action.sa_mask);
    for (int number : kEndSignals) sigaddset(&action.sa_mask, number);
    // Reads and writes under way go on: a file being saved is not cut by the signal.
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < kEndSignals.size(); ++i) sigaction(kEndSignals[i], &action, &g_Former[i]);
    g_Installed = true;
}

void EndSignals_Remove() {
    if (!g_Installed) return;
    for (size_t i = 0; i < kEndSignals.size(); ++i) sigaction(kEndSignals[i], &g_Former[i], nullptr);
    g_Installed = false;
}

bool EndSignals_TakeEndRequest() {
    if (!g_EndRequested.exchange(false)) return false;
    const int number = g_SignalReceived;
    g_NormalConsole->Output("%s received: the game ends; a second signal ends it at once\n", SignalName(number));
    return true;
}
