/*
 * Answers display queries straight from SDL and the current OpenGL context and keeps no state of
 * its own.
 */
#include "platform/sdl/SdlDisplayInfo.h"

#include "files/ServiceState.h"

#include <SDL.h>
#include <epoxy/gl.h>

namespace {

const char* GlText(GLenum name) {
    // glGetString gives null when it fails; an empty text takes its place, so the callers can use
    // the result without a check.
    const GLubyte* text = glGetString(name);
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

}  // namespace

bool SdlDisplay_Dpi(double* x, double* y) {
    float horizontal = 0.0f, vertical = 0.0f;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetDisplayDPI(0, nullptr, &horizontal, &vertical) != 0) return false;
    *x = horizontal;
    *y = vertical;
    return true;
}

bool SdlDisplay_Adapter(int32_t index, DisplayAdapterInfo* info) {
    if (index != 0 || SDL_GL_GetCurrentContext() == nullptr) return false;
    info->name = GlText(GL_RENDERER);
    info->deviceName = GlText(GL_VENDOR);
    return true;
}
