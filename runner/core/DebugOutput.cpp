/*
 * Gathers text from several threads in one buffer, allocated when the first line is offered, until
 * a taker copies it out and resets the length. The link flag is a separate relaxed atomic that
 * neither appending nor taking consults, so honouring it is left to callers. Buffer pointer and
 * length are touched only under the mutex.
 */
#include "core/DebugOutput.h"

#include "core/MemoryManager.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace {

constinit std::atomic<bool> g_linkActive{false};

// Worker threads print too, so the buffer is guarded even though the consoles are not.
constinit std::mutex g_outputMutex;
constinit char* g_outputBuffer = nullptr;
constinit size_t g_outputLength = 0;

}  // namespace

bool Debug_IsLinkActive() { return g_linkActive.load(std::memory_order_relaxed); }

void Debug_SetLinkActive(bool active) { g_linkActive.store(active, std::memory_order_relaxed); }

void Debug_AppendOutput(const char* text) {
    if (text == nullptr) return;
    const size_t n = std::strlen(text);
    std::lock_guard<std::mutex> hold(g_outputMutex);
    if (g_outputBuffer == nullptr) {
        g_outputBuffer = static_cast<char*>(MM_ALLOC(kDebugOutputBufferSize, true));
    }
    // The terminator needs room as well: an empty buffer takes 32766 characters and drops a line
    // of 32767.
    if (g_outputLength + n >= kDebugOutputBufferSize - 1) return;
    std::memcpy(g_outputBuffer + g_outputLength, text, n + 1);
    g_outputLength += n;
}

std::string Debug_TakeOutput() {
    std::lock_guard<std::mutex> hold(g_outputMutex);
    if (g_outputBuffer == nullptr) return {};
    std::string text(g_outputBuffer, g_outputLength);
    g_outputLength = 0;
    g_outputBuffer[0] = '\0';
    return text;
}

size_t Debug_OutputCapacity() {
    std::lock_guard<std::mutex> hold(g_outputMutex);
    return g_outputBuffer != nullptr ? kDebugOutputBufferSize : 0;
}
