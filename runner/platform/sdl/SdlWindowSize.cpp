#include "platform/sdl/SdlWindowSize.h"

#include <SDL_syswm.h>
#include <epoxy/glx.h>

namespace {

// The X window's size from the server, through GLX; false when the window is
// not an X window or the server does not answer.
bool XWindowSize(SDL_Window* window, int* width, int* height) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
    if (info.info.x11.display == nullptr || !epoxy_has_glx(info.info.x11.display)) return false;
    unsigned int w = 0, h = 0;
    glXQueryDrawable(info.info.x11.display, info.info.x11.window, GLX_WIDTH, &w);
    glXQueryDrawable(info.info.x11.display, info.info.x11.window, GLX_HEIGHT, &h);
    if (w == 0 || h == 0) return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

}  // namespace

bool SdlWindow_RealSize(SDL_Window* window, int* width, int* height) {
    if (window == nullptr) return false;
    if (!XWindowSize(window, width, height)) SDL_GL_GetDrawableSize(window, width, height);
    return true;
}
