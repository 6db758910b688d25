// The screen and surface built-ins: saving and reading pixels, surfaces and
// their targets, and drawing surfaces. Saved pictures are PNG files written
// through the save area's rules.
#include <vector>

#include "code/RuntimeError.h"
#include "core/GameFiles.h"
#include "core/MemoryManager.h"
#include "graphics/Display.h"
#include "graphics/DrawingArgs.h"
#include "graphics/GraphicsFunctions.h"
#include "graphics/PixelReadback.h"
#include "graphics/PngEncode.h"
#include "graphics/Primitives.h"
#include "graphics/Surfaces.h"
#include "graphics/Textures.h"
#include "input/ViewTransform.h"
#include "world/DrawingFunctionGroups.h"
#include "world/internal/DrawingWorldArgs.h"
#include "world/RoomDraw.h"
#include "world/internal/RunCommands.h"

namespace {

// Blend colour passed by the drawing built-ins that take no colour argument.
constexpr uint32_t kWhite = 0xFFFFFF;
// Longest side ValidSize accepts, in pixels; 8192 itself still passes.
constexpr int32_t kMaxSurfaceEdge = 8192;

// Gives null for a missing argument, a value that is not a string and an empty string alike, so
// callers need a single test. The pointer is the argument's own text, not a copy, and must not be
// kept after the call.
const char* NameArg(int32_t argc, const CTaggedValue* args, int32_t index) {
    if (index >= argc || args[index].Kind() != KIND_STRING || args[index].str == nullptr) return nullptr;
    return args[index].str[0] != '\0' ? args[index].str : nullptr;
}

// Encodes the block (B, G, R, A per pixel, red and blue swapped here) and writes it; frees the block.
bool SavePixels(const char* name, uint8_t* pixels, int32_t width, int32_t height, bool opaque) {
    // The swap happens in place, because PNG stores red first while the blocks read back hold blue
    // first.
    Pixels_SwapRedBlue(pixels, width, height);
    // Screen pictures are saved opaque; surfaces pass false so that their transparency reaches the
    // file.
    if (opaque) Pixels_SetOpaque(pixels, width, height);
    const bool written = write_png_file(name, pixels, width, height);
    // Freed whether or not the write succeeded, so a caller must not touch or free the block after
    // this call.
    MemoryManager_FreeBlock(pixels);
    return written;
}

// Clips (x, y, width, height) to a target of the given size; false when nothing is left.
bool ClipRegion(int32_t targetWidth, int32_t targetHeight, int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
    // A negative origin takes its overhang off the size before it moves to 0, which keeps the far
    // edge in place: x = -10 with width 50 becomes x = 0 with width 40.
    if (*x < 0) {
        *width += *x;
        *x = 0;
    }
    if (*y < 0) {
        *height += *y;
        *y = 0;
    }
    // Needs the corrected origin from above. An origin past the target makes the size negative: x
    // = 700 on a target 640 wide gives width -60, which the last test turns into false.
    if (*width > targetWidth - *x) *width = targetWidth - *x;
    if (*height > targetHeight - *y) *height = targetHeight - *y;
    // Also catches sizes that were zero or negative from the start. The values behind the pointers
    // have been changed even when the answer is false.
    return *width > 0 && *height > 0;
}

}  // namespace

// False when the region lies wholly off the screen, when no pixels come back or when the file is
// not written.
bool SaveScreenRegion(const char* fileName, int32_t x, int32_t y, int32_t width, int32_t height) {
    int32_t screenWidth = 0, screenHeight = 0;
    Display_GetScreenSize(&screenWidth, &screenHeight);
    if (!ClipRegion(screenWidth, screenHeight, &x, &y, &width, &height)) return false;
    // The size goes in by address, and what it holds after the call is the size of the saved
    // picture. The && below keeps a null block away from SavePixels.
    uint8_t* pixels = Screen_ReadPixels(screenWidth, screenHeight, x, y, &width, &height);
    return pixels != nullptr && SavePixels(fileName, pixels, width, height, true);
}

namespace {

// A missing or empty name reaches SaveScreenshot as null; no message is raised here, unlike in
// screen_save_part.
RUNNER_BUILTIN(F_ScreenSave) { SaveScreenshot(NameArg(argc, args, 0)); }

RUNNER_BUILTIN(F_ScreenSavePart) {
    const char* name = NameArg(argc, args, 0);
    if (name == nullptr) {
        Code_Error_Report("Trying to save screen to empty image file name.", false);
        return;
    }
    // The answer is dropped, so a region wholly off the screen ends without a message from here.
    SaveScreenRegion(name, DrawArg_RoundedDouble(args, 1), DrawArg_RoundedDouble(args, 2),
                     DrawArg_RoundedDouble(args, 3), DrawArg_RoundedDouble(args, 4));
}

// The pixel under a room position of the view being drawn, alpha in bits 24..31.
uint32_t PixelUnder(float roomX, float roomY) {
    // Game code gives room coordinates while the screen is read in window ones, so the position
    // passes through the transform of the current view first.
    int32_t x = 0, y = 0;
    ViewTransform_RoomToWindow(g_GraphicsVariables.viewCurrent, roomX, roomY, &x, &y);
    return Screen_GetPixel(x, y);
}

RUNNER_BUILTIN(F_DrawGetPixel) {
    // The mask drops the alpha: 0xFF102030 becomes 0x102030, a plain colour value.
    DrawResult_Real(result, PixelUnder(DrawArg_Float(args, 0), DrawArg_Float(args, 1)) & 0xFFFFFFu);
}
// Keeps the alpha. With alpha 255 the value is beyond the signed 32-bit range, but a double holds
// it exactly.
RUNNER_BUILTIN(F_DrawGetPixelExt) { DrawResult_Real(result, PixelUnder(DrawArg_Float(args, 0), DrawArg_Float(args, 1))); }

// Surfaces -----------------------------------------------------------------------------

// The surface of a rounded id argument, or null after the message.
const CSurface* ExistingSurface(int32_t id) {
    // Callers stop on null and leave their result unwritten. Built-ins that merely ask about a
    // surface call Surface_Find instead and so raise no message.
    const CSurface* surface = Surface_Find(id);
    if (surface == nullptr) Code_Error_Report("Trying to use non-existing surface.", false);
    return surface;
}

bool ValidSize(int32_t width, int32_t height) {
    return width > 0 && height > 0 && width <= kMaxSurfaceEdge && height <= kMaxSurfaceEdge;
}

RUNNER_BUILTIN(F_SurfaceCreate) {
    const int32_t width = DrawArg_Rounded(args, 0), height = DrawArg_Rounded(args, 1);
    // Tested after rounding, so a width of 0.4 counts as 0 and is refused. The result is then left
    // unwritten.
    if (width <= 0 || height <= 0) {
        Code_Error_Report("Invalid surface dimensions", false);
        return;
    }
    DrawResult_Real(result, Surface_Create(width, height, -1));
}

RUNNER_BUILTIN(F_SurfaceCreateExt) {
    // None of the arguments is looked at; game code that carries on after the message receives -1.
    Code_Error_Report("surface_create_ext() not supported", false);
    DrawResult_Real(result, -1);
}

// The application surface takes its new size at the next frame.
RUNNER_BUILTIN(F_SurfaceResize) {
    // The function goes on after this message. With two arguments the loop below stops it at i =
    // 2; with more than three, the first three are used.
    if (argc != 3) Code_Error_Report("Invalid argument count", false);
    for (int32_t i = 0; i < 3; ++i) {
        // The count is tested first so that args is not read past its end. Only real numbers pass;
        // a string holding digits is refused.
        if (i >= argc || args[i].Kind() != KIND_REAL) {
            Code_Error_Report("Invalid arguments", false);
            return;
        }
    }
    const int32_t id = DoubleToInt32(args[0].real);
    const int32_t width = DoubleToInt32(args[1].real), height = DoubleToInt32(args[2].real);
    if (!ValidSize(width, height)) {
        Code_Error_Report("Invalid surface dimensions", false);
        return;
    }
    // Also before the first frame made the surface: the wanted size is kept.
    if (id == Surface_ApplicationSurface()) {
        AppSurface_SetSize(width, height);
        DrawResult_Real(result, 1);
        return;
    }
    // Reached for ordinary surfaces only, as the application surface has returned above.
    if (Surface_Find(id) == nullptr) {
        Code_Error_Report("Surface does not exist", false);
        return;
    }
    // When the resize fails, the result stays unwritten and no message is raised here.
    if (Surface_Resize(id, width, height)) DrawResult_Real(result, 1);
}

// The id is not checked here, so freeing an unknown surface raises no message from this function.
RUNNER_BUILTIN(F_SurfaceFree) { Surface_Free(DrawArg_RoundedDouble(args, 0), false); }
// Asks Surface_Find directly, because a missing surface is a normal answer here and not an error.
RUNNER_BUILTIN(F_SurfaceExists) { DrawResult_Real(result, Surface_Find(DrawArg_RoundedDouble(args, 0)) ? 1 : 0); }
RUNNER_BUILTIN(F_SurfaceGetWidth) { DrawResult_Real(result, SurfaceMap_GetWidth(DrawArg_RoundedDouble(args, 0))); }
RUNNER_BUILTIN(F_SurfaceGetHeight) { DrawResult_Real(result, SurfaceMap_GetHeight(DrawArg_RoundedDouble(args, 0))); }
RUNNER_BUILTIN(F_SurfaceGetTexture) {
    const CSurface* surface = Surface_Find(DrawArg_RoundedDouble(args, 0));
    // A missing surface gives -1 in place of a texture handle, without a message.
    DrawResult_Handle(result, surface != nullptr ? Texture_ToHandle(surface->texture) : -1.0);
}
RUNNER_BUILTIN(F_SurfaceSetTarget) {
    // Works on target 0. The id is truncated, not rounded: 2.7 selects surface 2 here, while
    // draw_surface would select 3.
    DrawResult_Real(result, Surface_SetTarget(0, DrawArg_Truncated(args, 0)) ? 1 : 0);
}
RUNNER_BUILTIN(F_SurfaceSetTargetExt) {
    // The target comes first and the surface second, so the id is args[1] here and args[0] in the
    // plain form.
    DrawResult_Real(result, Surface_SetTarget(DrawArg_Truncated(args, 0), DrawArg_Truncated(args, 1)) ? 1 : 0);
}
RUNNER_BUILTIN(F_SurfaceResetTarget) { DrawResult_Real(result, Surface_ResetTarget() ? 1 : 0); }

// Shorthands for the drawing built-ins below. Both expect a parameter called args in scope and are
// undefined after the last of them.
#define F(i) DrawArg_Float(args, i)
#define C(i) DrawArg_Colour(args, i)

RUNNER_BUILTIN(F_DrawSurface) {
    // Drawing uses the id of the surface that was found, so the check and the draw cannot disagree
    // on how the argument was rounded.
    if (const CSurface* s = ExistingSurface(DrawArg_RoundedDouble(args, 0))) Surface_Draw(s->id, F(1), F(2));
}
RUNNER_BUILTIN(F_DrawSurfaceExt) {
    if (const CSurface* s = ExistingSurface(DrawArg_RoundedDouble(args, 0))) {
        Surface_DrawExt(s->id, F(1), F(2), F(3), F(4), F(5), C(6), F(7));
    }
}
RUNNER_BUILTIN(F_DrawSurfaceStretched) {
    if (const CSurface* s = ExistingSurface(DrawArg_RoundedDouble(args, 0))) {
        // With no colour or alpha argument, white and the current drawing alpha stand in.
        Surface_DrawStretched(s->id, F(1), F(2), F(3), F(4), kWhite, Draw_GetAlpha());
    }
}
RUNNER_BUILTIN(F_DrawSurfaceStretchedExt) {
    if (const CSurface* s = ExistingSurface(DrawArg_RoundedDouble(args, 0))) {
        // The caller's own colour and alpha are used, and the current drawing alpha plays no part.
        Surface_DrawStretched(s->id, F(1), F(2), F(3), F(4), C(5), F(6));
    }
}
RUNNER_BUILTIN(F_DrawSurfacePart) {
    if (const CSurface* s = ExistingSurface(DrawArg_Truncated(args, 0))) {
        // Both part built-ins truncate the id where the other surface drawing built-ins round it:
        // 3.6 means surface 3 here and 4 there. The two 1s are the scale, which the Ext form takes
        // from args 7 and 8.
        Surface_DrawPartExt(s->id, F(1), F(2), F(3), F(4), F(5), F(6), 1, 1, kWhite, Draw_GetAlpha());
    }
}
RUNNER_BUILTIN(F_DrawSurfacePartExt) {
    if (const CSurface* s = ExistingSurface(DrawArg_Truncated(args, 0))) {
        Surface_DrawPartExt(s->id, F(1), F(2), F(3), F(4), F(5), F(6), F(7), F(8), C(9), F(10));
    }
}
RUNNER_BUILTIN(F_DrawSurfaceGeneral) {
    if (const CSurface* s = ExistingSurface(DrawArg_RoundedDouble(args, 0))) {
        // Four colours from args 10 to 13, with the alpha after them in 14. The array is local, so
        // the pointer is good for this call only.
        const uint32_t colours[4] = {C(10), C(11), C(12), C(13)};
        Surface_DrawGeneral(s->id, F(1), F(2), F(3), F(4), F(5), F(6), F(7), F(8), F(9), colours, F(14));
    }
}
RUNNER_BUILTIN(F_DrawSurfaceTiled) {
    if (const CSurface* s = ExistingSurface(DrawArg_RoundedDouble(args, 0))) {
        // Tiles in both directions, at scale 1, over the area from 0, 0 to the size of the room
        // being drawn.
        Surface_DrawTiled(s->id, F(1), F(2), 1, 1, true, true, 0, 0, DrawingRoom_Width(), DrawingRoom_Height(), kWhite,
                          Draw_GetAlpha());
    }
}
RUNNER_BUILTIN(F_DrawSurfaceTiledExt) {
    if (const CSurface* s = ExistingSurface(DrawArg_RoundedDouble(args, 0))) {
        // The same area as the plain form, with the scale from args 3 and 4.
        Surface_DrawTiled(s->id, F(1), F(2), F(3), F(4), true, true, 0, 0, DrawingRoom_Width(), DrawingRoom_Height(),
                          C(5), F(6));
    }
}

#undef F
#undef C

// Shared by both surface saves. Args 2 to 5 may be read only when part is set, since surface_save
// is registered with two arguments.
void SaveSurface(int32_t argc, const CTaggedValue* args, bool part) {
    const CSurface* surface = ExistingSurface(DrawArg_RoundedDouble(args, 0));
    if (surface == nullptr) return;
    const char* name = NameArg(argc, args, 1);
    if (name == nullptr) {
        Code_Error_Report("Trying to save surface to empty image file name.", false);
        return;
    }
    // The whole surface needs no clipping; only a region given by game code does.
    int32_t x = 0, y = 0, width = surface->width, height = surface->height;
    if (part) {
        x = DrawArg_RoundedDouble(args, 2);
        y = DrawArg_RoundedDouble(args, 3);
        width = DrawArg_RoundedDouble(args, 4);
        height = DrawArg_RoundedDouble(args, 5);
        // A region wholly outside the surface ends the save without a message and without a file.
        if (!ClipRegion(surface->width, surface->height, &x, &y, &width, &height)) return;
    }
    const DeviceTexture* texture = Texture_GetHandle(surface->texture);
    if (texture == nullptr) return;
    uint8_t* pixels = Texture_ReadPixels(texture->handle, x, y, width, height);
    // SavePixels takes over the block and frees it.
    if (pixels != nullptr) SavePixels(name, pixels, width, height, false);
}

RUNNER_BUILTIN(F_SurfaceSave) { SaveSurface(argc, args, false); }
RUNNER_BUILTIN(F_SurfaceSavePart) { SaveSurface(argc, args, true); }

// The surface's pixel at the rounded position, alpha in bits 24..31; 0 when none came back.
uint32_t SurfacePixel(const CSurface& surface, int32_t x, int32_t y) {
    const DeviceTexture* texture = Texture_GetHandle(surface.texture);
    if (texture == nullptr) return 0;
    uint8_t* pixel = Texture_ReadPixels(texture->handle, x, y, 1, 1);
    if (pixel == nullptr) return 0;
    // The block is in B, G, R, A order and the result has red in its low byte: bytes 30 20 10 FF
    // (hex) give 0xFF302010. Each byte is widened before its shift, because 0xFF << 24 would not
    // fit a signed int.
    const uint32_t word = static_cast<uint32_t>(pixel[2]) | static_cast<uint32_t>(pixel[1]) << 8 |
                          static_cast<uint32_t>(pixel[0]) << 16 | static_cast<uint32_t>(pixel[3]) << 24;
    // The value is already copied into word, so the block can go before returning.
    MemoryManager_FreeBlock(pixel);
    return word;
}

RUNNER_BUILTIN(F_SurfaceGetPixel) {
    const CSurface* surface = ExistingSurface(DrawArg_RoundedDouble(args, 0));
    if (surface == nullptr) return;
    // Without the mask an opaque pixel would come back with its alpha on top of the colour.
    DrawResult_Real(result, SurfacePixel(*surface, DrawArg_RoundedDouble(args, 1), DrawArg_RoundedDouble(args, 2)) &
                                0xFFFFFFu);
}
RUNNER_BUILTIN(F_SurfaceGetPixelExt) {
    const CSurface* surface = ExistingSurface(DrawArg_RoundedDouble(args, 0));
    if (surface == nullptr) return;
    DrawResult_Real(result, SurfacePixel(*surface, DrawArg_RoundedDouble(args, 1), DrawArg_RoundedDouble(args, 2)));
}

// The destination and its position are args 0 to 2, the source is arg 3, and args 4 to 7 are read
// only when part is set.
void CopySurface(const CTaggedValue* args, bool part) {
    const CSurface* destination = ExistingSurface(DrawArg_RoundedDouble(args, 0));
    if (destination == nullptr) return;
    // Looked up after the destination, so when both are missing only the destination is reported.
    const CSurface* source = ExistingSurface(DrawArg_RoundedDouble(args, 3));
    if (source == nullptr) return;
    const DeviceTexture* to = Texture_GetHandle(destination->texture);
    const DeviceTexture* from = Texture_GetHandle(source->texture);
    // Either surface lacking a device texture ends the copy with no message.
    if (to == nullptr || from == nullptr) return;
    // Starts as the whole source; a part copy replaces all four values.
    int32_t left = 0, top = 0, width = source->width, height = source->height;
    if (part) {
        left = DrawArg_RoundedDouble(args, 4);
        top = DrawArg_RoundedDouble(args, 5);
        width = DrawArg_RoundedDouble(args, 6);
        height = DrawArg_RoundedDouble(args, 7);
    }
    Texture_CopyRegion(to->handle, DrawArg_RoundedDouble(args, 1), DrawArg_RoundedDouble(args, 2), from->handle, left,
                       top, width, height);
}

RUNNER_BUILTIN(F_SurfaceCopy) { CopySurface(args, false); }
RUNNER_BUILTIN(F_SurfaceCopyPart) { CopySurface(args, true); }

// Each row gives the name game code uses, the function and its argument count. Most functions
// index args without looking at argc, so the count must cover the highest index read:
// screen_save_part reads up to args[4] and has 5.
constexpr BuiltinRow kScreenRows[] = {
    {"screen_save", &F_ScreenSave, 1},
    {"screen_save_part", &F_ScreenSavePart, 5},
    {"draw_getpixel", &F_DrawGetPixel, 2},
    {"draw_getpixel_ext", &F_DrawGetPixelExt, 2},
};

// The counts follow the same rule: draw_surface_general reads up to args[14] and has 15. A
// built-in that starts reading another argument needs its row changed too.
constexpr BuiltinRow kSurfaceRows[] = {
    {"surface_create", &F_SurfaceCreate, 2},
    {"surface_create_ext", &F_SurfaceCreateExt, 3},
    {"surface_resize", &F_SurfaceResize, 3},
    {"surface_free", &F_SurfaceFree, 1},
    {"surface_exists", &F_SurfaceExists, 1},
    {"surface_get_width", &F_SurfaceGetWidth, 1},
    {"surface_get_height", &F_SurfaceGetHeight, 1},
    {"surface_get_texture", &F_SurfaceGetTexture, 1},
    {"surface_set_target", &F_SurfaceSetTarget, 1},
    {"surface_set_target_ext", &F_SurfaceSetTargetExt, 2},
    {"surface_reset_target", &F_SurfaceResetTarget, 0},
    {"draw_surface", &F_DrawSurface, 3},
    {"draw_surface_ext", &F_DrawSurfaceExt, 8},
    {"draw_surface_stretched", &F_DrawSurfaceStretched, 5},
    {"draw_surface_stretched_ext", &F_DrawSurfaceStretchedExt, 7},
    {"draw_surface_part", &F_DrawSurfacePart, 7},
    {"draw_surface_part_ext", &F_DrawSurfacePartExt, 11},
    {"draw_surface_general", &F_DrawSurfaceGeneral, 15},
    {"draw_surface_tiled", &F_DrawSurfaceTiled, 3},
    {"draw_surface_tiled_ext", &F_DrawSurfaceTiledExt, 7},
    {"surface_save", &F_SurfaceSave, 2},
    {"surface_save_part", &F_SurfaceSavePart, 6},
    {"surface_getpixel", &F_SurfaceGetPixel, 3},
    {"surface_getpixel_ext", &F_SurfaceGetPixelExt, 3},
    {"surface_copy", &F_SurfaceCopy, 4},
    {"surface_copy_part", &F_SurfaceCopyPart, 8},
};

}  // namespace

// The built-ins are local to this file, so game code reaches them only through these two tables.
void RegisterScreenFunctions() { Code_Function_RegisterRows(kScreenRows); }
void RegisterSurfaceFunctions() { Code_Function_RegisterRows(kSurfaceRows); }

// The same as surface_set_target, for callers that already hold an integer id; it also works on
// target 0.
bool surface_set_target_direct(int32_t id) { return Surface_SetTarget(0, id); }
