#include "world/BackgroundBuiltins.h"

#include "code/RuntimeError.h"
#include "core/Console.h"
#include "core/MemoryManager.h"
#include "core/TaggedValue.h"
#include "resources/Background.h"
#include "world/BackgroundCreate.h"
#include "world/ImageCapture.h"
#include "world/WorldBuiltinArgs.h"

namespace {

using Args = CTaggedValue*;

void SetReal(CTaggedValue& result, double value) { TaggedValue_SetReal(&result, value); }
int32_t Int(int32_t argc, const CTaggedValue* a, int32_t at) { return WorldArg_Rounded(argc, a, at); }
bool Flag(int32_t argc, const CTaggedValue* a, int32_t at) { return WorldArg_Number(argc, a, at) > 0.5; }
bool FlagFromHalf(int32_t argc, const CTaggedValue* a, int32_t at) { return WorldArg_Number(argc, a, at) >= 0.5; }
uint32_t Colour(int32_t argc, const CTaggedValue* a, int32_t at) { return static_cast<uint32_t>(Int(argc, a, at)); }

const char* Text(int32_t argc, const CTaggedValue* a, int32_t at) {
    return at < argc && a[at].Kind() == KIND_STRING ? a[at].str : nullptr;
}

// Captures are made before the capture, so an empty capture still gives an index.
void CreateFromCapture(CTaggedValue& result, uint8_t* pixels, int32_t width, int32_t height, bool transparent,
                       bool smooth) {
    const int32_t index = Background_CreateEmpty();
    SetReal(result, index);
    if (pixels == nullptr) return;
    const BackdropFlags flags{transparent, smooth, false, !transparent};
    Backdrop_CreateFromPixels(*Background_Get(index), pixels, width, height, flags);
    MemoryManager_FreeBlock(pixels);
}

BackdropFlags FileFlags(bool transparent, bool smooth) { return BackdropFlags{transparent, smooth, true, !transparent}; }

}  // namespace

void F_BackgroundSetAlphaFromBackground(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    CBackdrop* background = Background_Get(Int(argc, a, 0));
    const CBackdrop* other = Background_Get(Int(argc, a, 1));
    if (background != nullptr && other != nullptr) Backdrop_SetAlphaFromBackdrop(*background, *other);
}

void F_BackgroundCreateFromScreen(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    int32_t width = Int(argc, a, 2), height = Int(argc, a, 3);
    uint8_t* pixels = Capture_Screen(Int(argc, a, 0), Int(argc, a, 1), &width, &height);
    CreateFromCapture(r, pixels, width, height, Flag(argc, a, 4), Flag(argc, a, 5));
}

void F_BackgroundCreateFromSurface(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    int32_t width = Int(argc, a, 3), height = Int(argc, a, 4);
    uint8_t* pixels = Capture_Surface(Int(argc, a, 0), Int(argc, a, 1), Int(argc, a, 2), &width, &height);
    CreateFromCapture(r, pixels, width, height, Flag(argc, a, 5), Flag(argc, a, 6));
}

void F_BackgroundCreateColour(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    const int32_t index = Background_CreateEmpty();
    Backdrop_CreateColour(*Background_Get(index), Int(argc, a, 0), Int(argc, a, 1), Colour(argc, a, 2), true);
    SetReal(r, index);
}

void F_BackgroundCreateGradient(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    const int32_t index = Background_CreateEmpty();
    Backdrop_CreateGradient(*Background_Get(index), Int(argc, a, 0), Int(argc, a, 1), Colour(argc, a, 2),
                            Colour(argc, a, 3), Int(argc, a, 4), true);
    SetReal(r, index);
}

void F_BackgroundAdd(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    SetReal(r, Background_Add(Text(argc, a, 0), FileFlags(FlagFromHalf(argc, a, 1), FlagFromHalf(argc, a, 2))));
}

void F_BackgroundReplace(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    SetReal(r, 0);
    const int32_t index = Int(argc, a, 0);
    if (!Background_IsValid(index)) {
        Code_Error_Report("Trying to replace non-existing background.", false);
        return;
    }
    const BackdropFlags flags = FileFlags(FlagFromHalf(argc, a, 2), FlagFromHalf(argc, a, 3));
    SetReal(r, Background_Replace(index, Text(argc, a, 1), flags) ? 1 : 0);
}

void F_BackgroundDelete(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    SetReal(r, 0);
    const int32_t index = Int(argc, a, 0);
    if (!Background_IsValid(index)) {
        Code_Error_Report("Trying to delete non-existing background.", false);
        return;
    }
    SetReal(r, Background_Delete(index) ? 1 : 0);
}

void F_BackgroundDuplicate(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    SetReal(r, 0);
    const int32_t index = Int(argc, a, 0);
    if (!Background_IsValid(index)) {
        Code_Error_Report("Trying to duplicate non-existing background.", false);
        return;
    }
    SetReal(r, Background_Duplicate(index));
}

void F_BackgroundAssign(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    if (!Background_Assign(Int(argc, a, 0), Int(argc, a, 1))) Code_Error_Report("Error assigning a background.", false);
}

void F_BackgroundSave(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    const CBackdrop* background = Background_Get(Int(argc, a, 0));
    const char* name = Text(argc, a, 1);
    if (background == nullptr) {
        Code_Error_Report("Trying to save non-existing background bitmap.", false);
        return;
    }
    if (name == nullptr || name[0] == '\0') {
        Code_Error_Report("Trying to save background bitmap to empty image file name.", false);
        return;
    }
    if (!background->bitmap.IsValid()) {
        g_NormalConsole->Output("background_save() failed - no bitmap data available\n");
        return;
    }
    // The bitmap's own size: a duplicated trimmed background is smaller than its bounding size.
    Capture_SavePng(name, background->bitmap);
}
