// The window icon: our own PNG, built into the program, decoded once.
#include "platform/sdl/SdlWindowIcon.h"

#include <SDL.h>
#include <png.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Console.h"

// Constants at namespace scope are private to their source file by default in C++; extern lets
// these two refer to data defined elsewhere.
extern const unsigned char kWindowIconPng[];
extern const size_t kWindowIconPngSize;

bool SdlWindowIcon_Decode(std::vector<uint8_t>* pixels, int* width, int* height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, kWindowIconPng, kWindowIconPngSize) == 0) return false;
    // Has to be set between the two reads: the first fills in the size, the second converts to
    // this format. At four bytes a pixel, a 32 by 32 icon needs 4096 bytes.
    image.format = PNG_FORMAT_BGRA;
    pixels->assign(PNG_IMAGE_SIZE(image), 0);
    if (png_image_finish_read(&image, nullptr, pixels->data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return false;
    }
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    return true;
}

void SdlWindowIcon_Set(SDL_Window* window) {
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;
    if (!SdlWindowIcon_Decode(&pixels, &width, &height)) {
        g_ErrorConsole->Output("Unable to load icon\n");
        return;
    }
    // B, G, R, A bytes: the 32-bit ARGB words of a little-endian machine.
    SDL_Surface* icon =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (icon == nullptr) {
        g_ErrorConsole->Output("Unable to load icon\n");
        return;
    }
    // The surface borrows the pixel vector rather than copying it, so it must be freed before the
    // vector goes; SDL keeps its own copy for the window.
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}
