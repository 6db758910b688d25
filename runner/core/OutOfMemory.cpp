#include "core/OutOfMemory.h"

#include "core/HookCensus.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<void (*)(const char*, const char*)> g_Presenter{nullptr};
std::atomic<bool> g_Stopping{false};
HOOK_CENSUS_TABLE(g_Presenter, "core.OutOfMemoryPresenter", present);

}  // namespace

void OutOfMemory_SetPresenter(void (*present)(const char* title, const char* text)) { g_Presenter.store(present); }

// Standard error first, without allocating: the message box may not come up
// once the heap is exhausted. A failure inside the box itself does not recurse.
void OutOfMemory_Fatal() {
    std::fputs("Fatal Memory Error: Out of Memory!\n", stderr);
    auto* present = g_Presenter.load();
    if (present != nullptr && !g_Stopping.exchange(true)) present("Fatal Memory Error", "Out of Memory!");
    std::_Exit(-1);
}
