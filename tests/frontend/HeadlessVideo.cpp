// Every run of this program draws on SDL's offscreen video driver (OpenGL on
// Mesa llvmpipe) and plays into OpenAL's silent device: set before any test
// runs, for all of them. A test that needs another driver sets it for itself.
#include <cstdlib>

namespace {

const bool s_headless = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("ALSOFT_DRIVERS", "null", 0);
    return true;
}();

}  // namespace
