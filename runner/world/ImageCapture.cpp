/*
 * Reads rectangles of pixels back from the screen or a surface, and writes bitmaps out as PNG
 * files. Width and height go in as the requested size and may come back smaller, so callers must
 * use the returned size with the pixels. The FromArgs variants read consecutive script arguments
 * from `first` on and return pixels and size together; null pixels mean that nothing was captured.
 */
#include "world/internal/ImageCapture.h"

#include <algorithm>
#include <vector>

#include "core/GameFiles.h"
#include "graphics/PixelReadback.h"
#include "graphics/PngEncode.h"
#include "graphics/Surfaces.h"
#include "graphics/Textures.h"
#include "graphics/Transforms.h"
#include "resources/Bitmap32.h"
#include "world/WorldBuiltinArgs.h"

// The region is clipped to the size of the current view's bounds.
uint8_t* Capture_Screen(int32_t x, int32_t y, int32_t* width, int32_t* height) {
    if (*width <= 0 || *height <= 0) return nullptr;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    View_GetBounds(&left, &top, &right, &bottom);
    return Screen_ReadPixels(right - left, bottom - top, x, y, width, height);
}

uint8_t* Capture_Surface(int32_t surface, int32_t x, int32_t y, int32_t* width, int32_t* height) {
    const CSurface* found = Surface_Find(surface);
    const DeviceTexture* texture = found != nullptr ? Texture_GetHandle(found->texture) : nullptr;
    // A negative origin is refused, whereas an overrun to the right or below is cut: x = 80 and
    // width 50 on a surface 100 wide reads 20 columns.
    if (texture == nullptr || x < 0 || y < 0 || *width <= 0 || *height <= 0) return nullptr;
    *width = std::min(*width, found->width - x);
    *height = std::min(*height, found->height - y);
    // Checked again because an origin at or beyond the far edge leaves nothing after the cut.
    if (*width <= 0 || *height <= 0) return nullptr;
    return Texture_ReadPixels(texture->handle, x, y, *width, *height);
}

CapturedPixels Capture_ScreenFromArgs(int32_t argc, const CTaggedValue* args, int32_t first) {
    // The requested size is stored first because the capture call adjusts it in place.
    CapturedPixels capture{nullptr, WorldArg_Rounded(argc, args, first + 2), WorldArg_Rounded(argc, args, first + 3)};
    capture.pixels = Capture_Screen(WorldArg_Rounded(argc, args, first), WorldArg_Rounded(argc, args, first + 1),
                                    &capture.width, &capture.height);
    return capture;
}

CapturedPixels Capture_SurfaceFromArgs(int32_t argc, const CTaggedValue* args, int32_t first) {
    CapturedPixels capture{nullptr, WorldArg_Rounded(argc, args, first + 3), WorldArg_Rounded(argc, args, first + 4)};
    capture.pixels = Capture_Surface(WorldArg_Rounded(argc, args, first), WorldArg_Rounded(argc, args, first + 1),
                                     WorldArg_Rounded(argc, args, first + 2), &capture.width, &capture.height);
    return capture;
}

bool Capture_SavePng(const char* name, const CBitmap32& image) {
    if (!image.IsValid()) return false;
    const std::vector<uint8_t> rgba = image.ToRgba();
    return write_png_file(name, rgba.data(), image.Width(), image.Height());
}
