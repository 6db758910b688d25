/*
 * Carries out script calls that query, change, load, capture, copy, delete and save sprites. A
 * typical call reads its arguments by position, looks the sprite up by index, stops with or
 * without a report when the sprite is missing or of an unsuitable kind, and only then hands the
 * work to the sprite layer. Calls that change the origin, box or precision finish by marking the
 * boxes of the current room's instances that show the sprite as out of date. Captured pixels
 * arrive as a memory block that the helpers here free once the sprite has been built from it.
 */
#include "world/internal/SpriteBuiltins.h"

#include <vector>

#include "code/RuntimeError.h"
#include "core/Console.h"
#include "core/MemoryManager.h"
#include "core/TaggedValue.h"
#include "resources/Sprite.h"
#include "world/BuiltinVariableServices.h"
#include "world/internal/ImageCapture.h"
#include "world/LiveInstance.h"
#include "world/Room.h"
#include "resources/SpriteCreate.h"
#include "world/WorldBuiltinArgs.h"

namespace {

using Args = CTaggedValue*;

void SetReal(CTaggedValue& result, double value) { TaggedValue_SetReal(&result, value); }

// Vector and skeleton sprites both fail this test, so whatever message follows a failure is given
// for either kind. Code that needs to tell them apart compares the kind itself.
bool IsBitmap(const CSprite& sprite) { return sprite.kind == kSpriteKindBitmap; }

// Walks one chain from its first instance; an empty chain does nothing. The boxes are only marked,
// not computed, so many changes to a sprite in a row stay cheap.
void InvalidateChain(const InstanceChain& chain, int32_t index) {
    for (CLiveInstance* instance = chain.first; instance != nullptr; instance = instance->chain_next) {
        if (instance->sprite_index == index) instance->MarkBoxDirty();
    }
}

// Instances showing the sprite recompute their boxes before their next use.
void Sprite_InvalidateInstanceBounds(int32_t index) {
    // Deactivated instances are on a chain of their own and are marked too; otherwise one that is
    // activated later would come back with a box from before the change. Only the current room is
    // covered.
    CRoomData& room = Room_Current();
    InvalidateChain(room.active, index);
    InvalidateChain(room.deactivated, index);
}

// Shared body of the getters: the answer is -1 unless the sprite exists, and read runs only on a
// sprite that was found, so the small functions passed in need no null test.
template <typename Read>
void SpriteQuery(CTaggedValue& result, int32_t argc, const CTaggedValue* a, Read read) {
    SetReal(result, -1);
    if (const CSprite* sprite = Sprite_Get(WorldArg_Rounded(argc, a, 0))) SetReal(result, read(*sprite));
}

// Takes over the captured block: it is freed here, and the caller must not use it afterwards.
void CreateFromCapture(CTaggedValue& result, const CapturedPixels& capture, SpriteLoadOptions options) {
    const int32_t index = Sprite_CreateEmpty();
    // The new index is stored before the capture is looked at, so a failed capture still leaves
    // the script with a valid index, that of an empty sprite.
    SetReal(result, index);
    if (capture.pixels == nullptr) return;
    CSprite& sprite = *Sprite_Get(index);
    Sprite_CreateFromPixels(sprite, capture.pixels, capture.width, capture.height, options);
    Sprite_RestoreIdentity(index);
    // Freed last because the sprite is built from this block. The early return above has nothing
    // to free, since its pointer is null.
    MemoryManager_FreeBlock(capture.pixels);
}

// Settings shared by the two create-from-capture built-ins. Precise collision is always asked for,
// while the number of frames is left at its default.
SpriteLoadOptions CaptureOptions(bool removeBackground, bool smooth, bool preload, int32_t xorigin, int32_t yorigin) {
    SpriteLoadOptions options;
    options.precise = true;
    options.removeBackground = removeBackground;
    options.smooth = smooth;
    options.preload = preload;
    options.xorigin = xorigin;
    options.yorigin = yorigin;
    // The two are always opposites: either the background is removed or the pixels' own alpha is
    // used, never both.
    options.ownAlpha = !removeBackground;
    return options;
}

// The sprite a frame-adding built-in changes, or null after its report.
CSprite* SpriteToAddTo(int32_t index, const char* vectorMessage) {
    // The two callers share the message for a missing sprite; the message for a wrong kind names
    // the built-in, so it is passed in.
    CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) {
        Code_Error_Report("Trying to add to non-existing sprite.", false);
        return nullptr;
    }
    // Frames are added from pixels, so only bitmap sprites are let through.
    if (!IsBitmap(*sprite)) {
        Code_Error_Report(vectorMessage, false);
        return nullptr;
    }
    return sprite;
}

// Ends the life of the captured block, like CreateFromCapture. A failed capture adds no frame and
// makes no report, leaving the sprite as it was.
void AddCapture(CSprite& sprite, const CapturedPixels& capture, bool removeBackground, bool smooth) {
    if (capture.pixels == nullptr) return;
    // The last argument is the opposite of removeBackground, the same pairing CaptureOptions makes
    // for ownAlpha.
    Sprite_AddFrameFromPixels(sprite, capture.pixels, capture.width, capture.height, removeBackground, smooth,
                              !removeBackground);
    MemoryManager_FreeBlock(capture.pixels);
}

// Filled by position in the sprite_assign and sprite_merge built-ins, so reordering these fields
// would attach the wrong text to a check without any compile error.
struct PairMessages {
    const char* destinationMissing;
    const char* sourceMissing;
    const char* destinationVector;
    const char* sourceVector;
    const char* destinationSkeleton;
    const char* sourceSkeleton;
};

// The six checks of the two-sprite built-ins, in order; false after a report.
bool CheckPair(const CSprite* destination, const CSprite* source, const PairMessages& messages) {
    const char* problem = nullptr;
    // The two null tests have to come first because the later ones read the kind through the
    // pointers. One report at most is made, for the first problem in this order: with a skeleton
    // destination and a vector source, it is the source's vector message that is shown.
    if (destination == nullptr) problem = messages.destinationMissing;
    else if (source == nullptr) problem = messages.sourceMissing;
    else if (destination->kind == kSpriteKindVector) problem = messages.destinationVector;
    else if (source->kind == kSpriteKindVector) problem = messages.sourceVector;
    else if (destination->kind == kSpriteKindSkeleton) problem = messages.destinationSkeleton;
    else if (source->kind == kSpriteKindSkeleton) problem = messages.sourceSkeleton;
    if (problem != nullptr) Code_Error_Report(problem, false);
    return problem == nullptr;
}

// The sprite a save built-in writes, or null after its report.
const CSprite* SpriteToSave(int32_t index, const char* name, const char* vectorMessage) {
    // Checked in the order sprite, file name, kind, with a report for the first that fails. The
    // caller reads the name from its own argument position and passes it in.
    const CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) {
        Code_Error_Report("Trying to save non-existing sprite bitmap.", false);
        return nullptr;
    }
    // The null test must come before name[0] is read; an argument that yields no text is reported
    // just like an empty name.
    if (name == nullptr || name[0] == '\0') {
        Code_Error_Report("Trying to save sprite bitmap to empty image file name.", false);
        return nullptr;
    }
    if (!IsBitmap(*sprite)) {
        Code_Error_Report(vectorMessage, false);
        return nullptr;
    }
    return sprite;
}

}  // namespace

// The yes-or-no getters answer 1 or 0, so -1 can only mean that the sprite does not exist.
void F_SpriteGetTransparent(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    SpriteQuery(r, argc, a, [](const CSprite& s) { return s.transparent ? 1 : 0; });
}
void F_SpriteGetSmooth(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    SpriteQuery(r, argc, a, [](const CSprite& s) { return s.smooth ? 1 : 0; });
}
void F_SpriteGetPreload(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    SpriteQuery(r, argc, a, [](const CSprite& s) { return s.preload ? 1 : 0; });
}
// The stored mode number is returned as it is, without translation.
void F_SpriteGetBboxMode(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    SpriteQuery(r, argc, a, [](const CSprite& s) { return s.boxMode; });
}
// This and the next three getters return the sides of the sprite's own box, with no instance's
// position, scale or angle applied.
void F_SpriteGetBboxLeft(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    SpriteQuery(r, argc, a, [](const CSprite& s) { return s.box.left; });
}
void F_SpriteGetBboxRight(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    SpriteQuery(r, argc, a, [](const CSprite& s) { return s.box.right; });
}
void F_SpriteGetBboxTop(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    SpriteQuery(r, argc, a, [](const CSprite& s) { return s.box.top; });
}
void F_SpriteGetBboxBottom(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    SpriteQuery(r, argc, a, [](const CSprite& s) { return s.box.bottom; });
}

void F_SpriteSetOffset(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    const int32_t index = WorldArg_Rounded(argc, a, 0);
    CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) return;
    sprite->xorigin = WorldArg_Rounded(argc, a, 1);
    sprite->yorigin = WorldArg_Rounded(argc, a, 2);
    // The radius is recomputed only after both origin values are in place, and the instances are
    // marked after that, so nothing is derived from a half-changed origin.
    sprite->ComputeBoundsRadius();
    Sprite_InvalidateInstanceBounds(index);
}

void F_SpriteSetBboxMode(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    const int32_t index = WorldArg_Rounded(argc, a, 0);
    CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) return;
    // The box can change with the mode, so the instances are marked afterwards. A missing sprite
    // is ignored without a report, as in the other setters of the origin and box.
    sprite->SetBoundingBoxMode(WorldArg_Rounded(argc, a, 1));
    Sprite_InvalidateInstanceBounds(index);
}

void F_SpriteSetBbox(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    const int32_t index = WorldArg_Rounded(argc, a, 0);
    CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) return;
    // Arguments 1 to 4 go on in the order the script gave them; they are not sorted or clamped
    // here.
    sprite->SetBoundingBox(WorldArg_Rounded(argc, a, 1), WorldArg_Rounded(argc, a, 2), WorldArg_Rounded(argc, a, 3),
                           WorldArg_Rounded(argc, a, 4));
    Sprite_InvalidateInstanceBounds(index);
}

void F_SpriteSetPrecise(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    const int32_t index = WorldArg_Rounded(argc, a, 0);
    CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) return;
    const bool precise = WorldArg_FlagFromHalf(argc, a, 1);
    // Only switching precision on is restricted: a bitmap sprite may always do it, any other kind
    // only when it already has masks. Switching it off is allowed for every kind, masks or not.
    if (precise && !IsBitmap(*sprite) && !sprite->hasMasks) {
        Code_Error_Report(
            "sprite_set_precise: can't set precise collision on vector sprite with no collision masks generated", false);
        return;
    }
    sprite->SetPrecise(precise);
    Sprite_InvalidateInstanceBounds(index);
}

void F_SpriteSetAlphaFromSprite(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    CSprite* sprite = Sprite_Get(WorldArg_Rounded(argc, a, 0));
    const CSprite* source = Sprite_Get(WorldArg_Rounded(argc, a, 1));
    // Either sprite missing ends the call quietly; only a wrong kind is reported. The first sprite
    // is the one changed, and the second is only read.
    if (sprite == nullptr || source == nullptr) return;
    if (!IsBitmap(*sprite)) {
        Code_Error_Report(
            "sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to change is a vector sprite",
            false);
        return;
    }
    if (!IsBitmap(*source)) {
        Code_Error_Report("sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to derive "
                          "transparency from is a vector sprite",
                          false);
        return;
    }
    Sprite_SetAlphaFromSprite(*sprite, *source);
}

void F_SpriteCollisionMask(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    CSprite* sprite = Sprite_Get(WorldArg_Rounded(argc, a, 0));
    if (sprite == nullptr) {
        Code_Error_Report("sprite_collision_mask: sprite does not exist", false);
        return;
    }
    if (!IsBitmap(*sprite)) {
        Code_Error_Report("sprite_collision_mask: not supported for vector sprites", false);
        return;
    }
    // Set directly, before the masks are asked for, so that the sprite already counts as precise
    // when SetCollisionMask runs.
    sprite->precise = true;
    // The box is arguments 3 to 6, filled in by position, so the order here must follow the order
    // of SpriteBox's fields.
    const SpriteBox box{WorldArg_Rounded(argc, a, 3), WorldArg_Rounded(argc, a, 4), WorldArg_Rounded(argc, a, 5),
                        WorldArg_Rounded(argc, a, 6)};
    // Argument 8 is rounded as a signed number and then made unsigned, so -1 would arrive as
    // 4294967295.
    sprite->SetCollisionMask(WorldArg_FlagAboveHalf(argc, a, 1), WorldArg_Rounded(argc, a, 2), box,
                             WorldArg_Rounded(argc, a, 7), static_cast<uint32_t>(WorldArg_Rounded(argc, a, 8)));
}

void F_SpriteAdd(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    SpriteLoadOptions options;
    options.frames = WorldArg_Rounded(argc, a, 1);
    // Sprites added from a file start without precise collision, whereas sprite_replace asks for
    // it.
    options.precise = false;
    options.removeBackground = WorldArg_FlagFromHalf(argc, a, 2);
    options.smooth = WorldArg_FlagAboveHalf(argc, a, 3);
    options.xorigin = WorldArg_Rounded(argc, a, 4);
    options.yorigin = WorldArg_Rounded(argc, a, 5);
    options.ownAlpha = !options.removeBackground;
    // Whatever Sprite_Add returns goes to the script unchanged; no report is made here for a file
    // that cannot be loaded.
    SetReal(r, Sprite_Add(WorldArg_Text(argc, a, 0), options));
}

void F_SpriteReplace(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    // 0 is the answer for a missing sprite, for wrong arguments and for a failed load; only a
    // completed replacement turns it into 1.
    SetReal(r, 0);
    const int32_t index = WorldArg_Rounded(argc, a, 0);
    if (!Sprite_IsValid(index)) {
        Code_Error_Report("Trying to replace non-existing sprite.", false);
        return;
    }
    // The count is tested first so that none of the seven arguments is read before it is known to
    // be there. Argument 1 must be text and argument 0 a number.
    bool kindsRight = argc >= 7 && WorldArg_Text(argc, a, 1) != nullptr && Arg_NumberOf(a[0]).has_value();
    // The remaining five must be numbers too; the loop ends at the first that is not. All of this
    // comes before any option is read, so a bad call leaves the sprite untouched.
    for (int32_t i = 2; kindsRight && i < 7; ++i) kindsRight = Arg_NumberOf(a[i]).has_value();
    if (!kindsRight) {
        Code_Error_Report("sprite_replace: illegal argument type", false);
        return;
    }
    SpriteLoadOptions options;
    options.frames = WorldArg_Rounded(argc, a, 2);
    options.precise = true;
    options.removeBackground = WorldArg_FlagAboveHalf(argc, a, 3);
    options.smooth = WorldArg_FlagAboveHalf(argc, a, 4);
    options.xorigin = WorldArg_Rounded(argc, a, 5);
    options.yorigin = WorldArg_Rounded(argc, a, 6);
    options.ownAlpha = !options.removeBackground;
    SetReal(r, Sprite_Replace(index, WorldArg_Text(argc, a, 1), options) ? 1 : 0);
}

// The captured area takes arguments 0 to 3, so the flags start at 4 and the origin at 6. The
// sprite is created with preload on.
void F_SpriteCreateFromScreen(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    const bool removeBackground = WorldArg_FlagAboveHalf(argc, a, 4);
    const SpriteLoadOptions options = CaptureOptions(removeBackground, WorldArg_FlagAboveHalf(argc, a, 5), true,
                                                     WorldArg_Rounded(argc, a, 6), WorldArg_Rounded(argc, a, 7));
    CreateFromCapture(r, Capture_ScreenFromArgs(argc, a, 0), options);
}

// The surface adds one argument before the area, so every later position is one higher than in the
// screen version. Unlike there, preload is off.
void F_SpriteCreateFromSurface(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    const bool removeBackground = WorldArg_FlagAboveHalf(argc, a, 5);
    const SpriteLoadOptions options = CaptureOptions(removeBackground, WorldArg_FlagAboveHalf(argc, a, 6), false,
                                                     WorldArg_Rounded(argc, a, 7), WorldArg_Rounded(argc, a, 8));
    CreateFromCapture(r, Capture_SurfaceFromArgs(argc, a, 0), options);
}

void F_SpriteAddFromScreen(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    // The sprite is checked before anything is captured, so a refused call has no pixel block to
    // free.
    CSprite* sprite =
        SpriteToAddTo(WorldArg_Rounded(argc, a, 0), "sprite_add_from_screen: not supported with vector sprites");
    if (sprite == nullptr) return;
    // Argument 0 is the sprite, so the area starts at 1 and the flags follow at 5 and 6.
    const CapturedPixels capture = Capture_ScreenFromArgs(argc, a, 1);
    AddCapture(*sprite, capture, WorldArg_FlagAboveHalf(argc, a, 5), WorldArg_FlagAboveHalf(argc, a, 6));
}

void F_SpriteAddFromSurface(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    CSprite* sprite =
        SpriteToAddTo(WorldArg_Rounded(argc, a, 0), "sprite_add_from_surface: not supported with vector sprites");
    if (sprite == nullptr) return;
    // The area begins one place later than in the create version because the sprite comes first,
    // which puts the flags at 6 and 7.
    const CapturedPixels capture = Capture_SurfaceFromArgs(argc, a, 1);
    AddCapture(*sprite, capture, WorldArg_FlagAboveHalf(argc, a, 6), WorldArg_FlagAboveHalf(argc, a, 7));
}

void F_SpriteDuplicate(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    SetReal(r, 0);
    const int32_t index = WorldArg_Rounded(argc, a, 0);
    const CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) {
        Code_Error_Report("Trying to duplicate non-existing sprite.", false);
        return;
    }
    // The two unsupported kinds are compared one by one, rather than through IsBitmap, so that
    // each gets its own message.
    if (sprite->kind == kSpriteKindVector) {
        Code_Error_Report("sprite_duplicate: not supported for vector sprites", false);
        return;
    }
    if (sprite->kind == kSpriteKindSkeleton) {
        Code_Error_Report("sprite_duplicate: not supported for skeleton based sprites", false);
        return;
    }
    // On success the answer is what Sprite_Duplicate returns; after any report it stays 0.
    SetReal(r, Sprite_Duplicate(index));
}

void F_SpriteAssign(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    // Never overwritten, so the script gets 0 after a successful assignment as well; failures show
    // only as reports.
    SetReal(r, 0);
    const int32_t destination = WorldArg_Rounded(argc, a, 0), source = WorldArg_Rounded(argc, a, 1);
    static constexpr PairMessages kMessages{
        "Cannot assign to non-existing sprite",
        "Cannot assign from non-existing sprite",
        "sprite_assign: not supported for vector sprites - destination sprite is a vector sprite",
        "sprite_assign: not supported for vector sprites - source sprite is a vector sprite",
        "sprite_assign: not supported for skeleton based sprites - destination sprite is a skeleton sprite",
        "sprite_assign: not supported for skeleton based sprites - source sprite is a skeleton sprite",
    };
    // The pointers serve only the checks; the assignment itself works on the two indices, because
    // it concerns the sprites' places in the table.
    if (!CheckPair(Sprite_Get(destination), Sprite_Get(source), kMessages)) return;
    if (!Sprite_Assign(destination, source)) Code_Error_Report("Error assigning a sprite.", false);
}

void F_SpriteMerge(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    CSprite* destination = Sprite_Get(WorldArg_Rounded(argc, a, 0));
    const CSprite* source = Sprite_Get(WorldArg_Rounded(argc, a, 1));
    static constexpr PairMessages kMessages{
        "Trying to merge to non-existing sprite.",
        "Trying to merge from non-existing sprite.",
        "sprite_merge: not supported for vector sprites - destination sprite is a vector sprite",
        "sprite_merge: not supported for vector sprites - source sprite is a vector sprite",
        "sprite_merge: not supported for skeleton based sprites - destination sprite is a skeleton sprite",
        "sprite_merge: not supported for skeleton based sprites - source sprite is a skeleton sprite",
    };
    // Both pointers are known to be set once the check passes, which is what allows them to be
    // dereferenced below. Only the destination is changed, and no result is stored.
    if (!CheckPair(destination, source, kMessages)) return;
    Sprite_Merge(*destination, *source);
}

void F_SpriteDelete(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    SetReal(r, 0);
    const int32_t index = WorldArg_Rounded(argc, a, 0);
    // The index is tested first so that a missing sprite is reported, while a deletion that fails
    // afterwards only answers 0.
    if (!Sprite_IsValid(index)) {
        Code_Error_Report("Trying to delete non-existing sprite.", false);
        return;
    }
    SetReal(r, Sprite_Delete(index) ? 1 : 0);
}

void F_SpriteSave(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    const char* name = WorldArg_Text(argc, a, 2);
    const CSprite* sprite =
        SpriteToSave(WorldArg_Rounded(argc, a, 0), name, "sprite_save: not supported for vector sprites");
    if (sprite == nullptr) return;
    // The frame is argument 1, rounded, and the file name comes after it as argument 2.
    const CBitmap32 frame = Sprite_FrameImage(*sprite, WorldArg_Rounded(argc, a, 1));
    // A frame without pixels is noted on the console instead of being reported as a script error,
    // and no file is written.
    if (!frame.IsValid()) {
        g_NormalConsole->Output("sprite_save() failed - no bitmap data available\n");
        return;
    }
    Capture_SavePng(name, frame);
}

void F_SpriteSaveStrip(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    const char* name = WorldArg_Text(argc, a, 1);
    const CSprite* sprite =
        SpriteToSave(WorldArg_Rounded(argc, a, 0), name, "sprite_save_strip: not supported for vector sprites");
    // A sprite without frames would give a strip of zero width, so nothing is saved for it.
    if (sprite == nullptr || sprite->frameCount <= 0) return;
    const int32_t w = sprite->width, h = sprite->height;
    // The frames lie side by side: three frames of 32 by 48 make a strip 96 wide and 48 high, 4608
    // words. The cast to size_t comes first so that the whole product is computed at that width.
    // Every word starts as 0xFF000000, which stays wherever a frame's bitmap is smaller than its
    // slot.
    CBitmap32 strip = CBitmap32::FromWords(
        std::vector<uint32_t>(static_cast<size_t>(w) * sprite->frameCount * h, 0xFF000000u), w * sprite->frameCount, h);
    for (int32_t f = 0; f < sprite->frameCount; ++f) {
        const CBitmap32 frame = Sprite_FrameImage(*sprite, f);
        // One missing frame gives up the whole strip. Saving happens only after the loop, so no
        // partly filled file is left behind.
        if (!frame.IsValid()) {
            g_NormalConsole->Output("sprite_save_strip() failed - Missing bitmap data\n");
            return;
        }
        // Each frame only as far as both its bitmap and its slot of the strip reach.
        for (int32_t y = 0; y < std::min(h, frame.Height()); ++y) {
            for (int32_t x = 0; x < std::min(w, frame.Width()); ++x) {
                // Rows are counted in strip widths and f * w moves to the frame's slot. With three
                // frames of width 32, pixel (5, 3) of frame 2 lands at 3 * 96 + 64 + 5 = 357.
                strip.Words()[static_cast<size_t>(y) * strip.Width() + f * w + x] = frame.At(x, y);
            }
        }
    }
    Capture_SavePng(name, strip);
}

// Stands in for calls that are not available: the arguments are ignored, the script gets -1 and
// goes on, and the console shows a note without the function's name.
void F_UnsupportedFunction(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t, Args) {
    SetReal(r, -1);
    g_NormalConsole->Output("unsupported function");
}

// Answers 0 without reading its arguments or writing to the console, for calls that should pass
// unnoticed.
void F_ZeroResult(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t, Args) { SetReal(r, 0); }
