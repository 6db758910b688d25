/*
 * Passes questions about surfaces on to a table of routines whose first entries answer that
 * nothing exists. Installing swaps entries one at a time, and the accessors call through without a
 * null check because no entry is ever set to null.
 */
#include "ds/SurfaceReadback.h"

#include "core/HookCensus.h"

namespace {

bool NoSurface(int32_t) { return false; }
int32_t UnknownSize(int32_t) { return -1; }
uint8_t* NoPixels(int32_t, int32_t, int32_t) { return nullptr; }

// Constant initialisation fills this before dynamic initialisers run.
constinit SurfaceReadbackHooks g_hooks{&NoSurface, &UnknownSize, &UnknownSize, &NoPixels};
// What was installed, without the fallbacks (the census reads it).
constinit SurfaceReadbackHooks g_installed{};
HOOK_CENSUS_TABLE(g_installed, "ds.SurfaceReadback", exists, width, height, readPixels);

template <typename Fn>
void Take(Fn SurfaceReadbackHooks::*entry, const SurfaceReadbackHooks& from) {
    // A null entry changes neither table, so a partial install keeps what an earlier one set.
    if (from.*entry != nullptr) g_hooks.*entry = g_installed.*entry = from.*entry;
}

}  // namespace

void Surface_InstallReadback(const SurfaceReadbackHooks& hooks) {
    Take(&SurfaceReadbackHooks::exists, hooks);
    Take(&SurfaceReadbackHooks::width, hooks);
    Take(&SurfaceReadbackHooks::height, hooks);
    Take(&SurfaceReadbackHooks::readPixels, hooks);
}

bool Surface_Exists(int32_t surface) { return g_hooks.exists(surface); }

int32_t Surface_GetWidth(int32_t surface) { return g_hooks.width(surface); }

int32_t Surface_GetHeight(int32_t surface) { return g_hooks.height(surface); }

uint8_t* Surface_ReadPixels(int32_t surface, int32_t width, int32_t height) {
    return g_hooks.readPixels(surface, width, height);
}
