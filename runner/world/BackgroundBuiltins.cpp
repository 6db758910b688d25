/*
 * Implements the game-code functions that create, load, replace, copy, delete and save
 * backgrounds. They read their arguments by position through the WorldArg helpers, call the
 * background resource layer and write a number to the result where they have one to give. A new
 * background is either an empty slot that is then filled with captured pixels, a colour or a
 * gradient, or comes straight from a file or another background. Bad indices are reported as code
 * errors, except when copying alpha, which then does nothing.
 */
#include "world/internal/BackgroundBuiltins.h"

#include "code/RuntimeError.h"
#include "core/Console.h"
#include "core/MemoryManager.h"
#include "core/TaggedValue.h"
#include "resources/Background.h"
#include "resources/BackgroundCreate.h"
#include "world/internal/ImageCapture.h"
#include "world/WorldBuiltinArgs.h"

namespace {

using Args = CTaggedValue*;

void SetReal(CTaggedValue& result, double value) { TaggedValue_SetReal(&result, value); }

// Captures are made before the capture, so an empty capture still gives an index.
void CreateFromCapture(CTaggedValue& result, const CapturedPixels& capture, bool transparent, bool smooth) {
    const int32_t index = Background_CreateEmpty();
    SetReal(result, index);
    if (capture.pixels == nullptr) return;
    // The third flag is what sets this apart from FileFlags: false for captured pixels, true for
    // files. The fourth is the inverse of the first, so transparent = true gives {true, smooth,
    // false, false}.
    const BackdropFlags flags{transparent, smooth, false, !transparent};
    Backdrop_CreateFromPixels(*Background_Get(index), capture.pixels, capture.width, capture.height, flags);
    // The capture's block is owned here and ends here, so neither caller may touch its pixels
    // after this call.
    MemoryManager_FreeBlock(capture.pixels);
}

BackdropFlags FileFlags(bool transparent, bool smooth) { return BackdropFlags{transparent, smooth, true, !transparent}; }

}  // namespace

void F_BackgroundSetAlphaFromBackground(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    CBackdrop* background = Background_Get(WorldArg_Rounded(argc, a, 0));
    const CBackdrop* other = Background_Get(WorldArg_Rounded(argc, a, 1));
    if (background != nullptr && other != nullptr) Backdrop_SetAlphaFromBackdrop(*background, *other);
}

void F_BackgroundCreateFromScreen(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    const CapturedPixels capture = Capture_ScreenFromArgs(argc, a, 0);
    CreateFromCapture(r, capture, WorldArg_FlagAboveHalf(argc, a, 4), WorldArg_FlagAboveHalf(argc, a, 5));
}

// The surface capture takes one leading argument more than the screen capture, so the two flags
// sit at 5 and 6 instead of 4 and 5.
void F_BackgroundCreateFromSurface(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    const CapturedPixels capture = Capture_SurfaceFromArgs(argc, a, 0);
    CreateFromCapture(r, capture, WorldArg_FlagAboveHalf(argc, a, 5), WorldArg_FlagAboveHalf(argc, a, 6));
}

void F_BackgroundCreateColour(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    const int32_t index = Background_CreateEmpty();
    Backdrop_CreateColour(*Background_Get(index), WorldArg_Rounded(argc, a, 0), WorldArg_Rounded(argc, a, 1),
                          WorldArg_Colour(argc, a, 2), true);
    SetReal(r, index);
}

void F_BackgroundCreateGradient(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    const int32_t index = Background_CreateEmpty();
    Backdrop_CreateGradient(*Background_Get(index), WorldArg_Rounded(argc, a, 0), WorldArg_Rounded(argc, a, 1),
                            WorldArg_Colour(argc, a, 2), WorldArg_Colour(argc, a, 3), WorldArg_Rounded(argc, a, 4),
                            true);
    SetReal(r, index);
}

void F_BackgroundAdd(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    SetReal(r, Background_Add(WorldArg_Text(argc, a, 0),
                              FileFlags(WorldArg_FlagFromHalf(argc, a, 1), WorldArg_FlagFromHalf(argc, a, 2))));
}

void F_BackgroundReplace(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    // The result is 0 before anything can fail, so the early return below still answers 0; only a
    // successful replacement turns it into 1.
    SetReal(r, 0);
    const int32_t index = WorldArg_Rounded(argc, a, 0);
    if (!Background_IsValid(index)) {
        Code_Error_Report("Trying to replace non-existing background.", false);
        return;
    }
    const BackdropFlags flags = FileFlags(WorldArg_FlagFromHalf(argc, a, 2), WorldArg_FlagFromHalf(argc, a, 3));
    SetReal(r, Background_Replace(index, WorldArg_Text(argc, a, 1), flags) ? 1 : 0);
}

void F_BackgroundDelete(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    SetReal(r, 0);
    // An empty optional means the index was refused, and the 0 set above stays as the answer.
    if (const auto index =
            WorldArg_ExistingIndex(argc, a, Background_IsValid, "Trying to delete non-existing background."))
        SetReal(r, Background_Delete(*index) ? 1 : 0);
}

void F_BackgroundDuplicate(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    SetReal(r, 0);
    if (const auto index =
            WorldArg_ExistingIndex(argc, a, Background_IsValid, "Trying to duplicate non-existing background."))
        SetReal(r, Background_Duplicate(*index));
}

void F_BackgroundAssign(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    // Both indices go on unchecked; Background_Assign judges them, and its false is the one sign
    // of failure.
    if (!Background_Assign(WorldArg_Rounded(argc, a, 0), WorldArg_Rounded(argc, a, 1)))
        Code_Error_Report("Error assigning a background.", false);
}

void F_BackgroundSave(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    const CBackdrop* background = Background_Get(WorldArg_Rounded(argc, a, 0));
    const char* name = WorldArg_Text(argc, a, 1);
    // The index is checked before the name, so a missing background with an empty name reports
    // only the background.
    if (background == nullptr) {
        Code_Error_Report("Trying to save non-existing background bitmap.", false);
        return;
    }
    if (name == nullptr || name[0] == '\0') {
        Code_Error_Report("Trying to save background bitmap to empty image file name.", false);
        return;
    }
    // A background can exist without pixels; that is no code error, just a console line, and
    // nothing is written.
    if (!background->bitmap.IsValid()) {
        g_NormalConsole->Output("background_save() failed - no bitmap data available\n");
        return;
    }
    // The bitmap's own size: a duplicated trimmed background is smaller than its bounding size.
    Capture_SavePng(name, background->bitmap);
}
