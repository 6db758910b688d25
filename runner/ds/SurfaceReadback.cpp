#include "ds/SurfaceReadback.h"

namespace {

bool NoSurface(int32_t) { return false; }
int32_t UnknownSize(int32_t) { return -1; }
uint8_t* NoPixels(int32_t, int32_t, int32_t) { return nullptr; }

constinit SurfaceReadbackHooks g_hooks{&NoSurface, &UnknownSize, &UnknownSize, &NoPixels};

}  // namespace

void Surface_InstallReadback(const SurfaceReadbackHooks& hooks) {
    if (hooks.exists != nullptr) g_hooks.exists = hooks.exists;
    if (hooks.width != nullptr) g_hooks.width = hooks.width;
    if (hooks.height != nullptr) g_hooks.height = hooks.height;
    if (hooks.readPixels != nullptr) g_hooks.readPixels = hooks.readPixels;
}

bool Surface_Exists(int32_t surface) { return g_hooks.exists(surface); }

int32_t Surface_GetWidth(int32_t surface) { return g_hooks.width(surface); }

int32_t Surface_GetHeight(int32_t surface) { return g_hooks.height(surface); }

uint8_t* Surface_ReadPixels(int32_t surface, int32_t width, int32_t height) {
    return g_hooks.readPixels(surface, width, height);
}
