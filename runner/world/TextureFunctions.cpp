// The texture built-ins: the textures behind sprites, backgrounds and fonts as
// checked handles, their texture coordinates, texture queries and the sampling
// switches.
#include "code/RuntimeError.h"
#include "graphics/DrawingArgs.h"
#include "graphics/RenderStateCache.h"
#include "graphics/TextureHandles.h"
#include "graphics/Textures.h"
#include "resources/Background.h"
#include "resources/Font.h"
#include "resources/Sprite.h"
#include "world/DrawingFunctionGroups.h"
#include "world/LiveInstance.h"
#include "resources/SpriteDraw.h"

namespace {

// The two _ext switches below accept stages 0 to 7 and ignore a call with a stage outside that
// range.
constexpr int32_t kSamplerStageCount = 8;

// The frame argument: negative takes the instance's image_index rounded down.
int32_t FrameArg(int32_t frame, const CLiveInstance* self) {
    if (frame >= 0) return frame;
    // Rounding down means an image_index of 2.7 gives frame 2 and -0.5 gives -1, which FrameEntry
    // then wraps. Without an instance the answer is frame 0.
    return self != nullptr ? DoubleToInt32(std::floor(self->image_index)) : 0;
}

// The entry a sprite frame is drawn from (the frame taken modulo the count).
const CTextureRegion* FrameEntry(const CSprite& sprite, int32_t frame) {
    // A sprite without frames has no count to wrap by, so it leaves before the modulo. SetUvs and
    // SetHandleOfEntry both accept the null.
    if (sprite.frameCount <= 0) return nullptr;
    const int32_t wrapped = Sprite_WrapFrame(sprite, frame);
    // The entry list can be shorter than frameCount, so the wrapped frame is checked against the
    // list itself. The cast turns a negative value into a huge one, which fails the same test.
    return static_cast<size_t>(wrapped) < sprite.pageEntries.size() ? sprite.pageEntries[wrapped] : nullptr;
}

// The entry wins whenever there is one; ownTexture is looked at only without it. When neither
// gives a texture the handle is -1.
void SetHandleOfEntry(CTaggedValue& result, const CTextureRegion* entry, int32_t ownTexture) {
    if (entry != nullptr) {
        DrawResult_Handle(result, TextureHandle_OfEntry(entry));
    } else {
        DrawResult_Handle(result, Texture_Exists(ownTexture) ? Texture_ToHandle(ownTexture) : -1.0);
    }
}

// left u, top v, right u, bottom v of an entry, or (0, 0, 1, 1) for an own texture.
void SetUvs(CTaggedValue& result, const CTextureRegion* entry) {
    // These defaults also stay in place when the entry's page has no texture or the texture has no
    // device object, which keeps the divisions below from running without a size.
    double uvs[4] = {0, 0, 1, 1};
    const CTexture* page = entry != nullptr ? Texture_Get(entry->page) : nullptr;
    if (page != nullptr && page->device != nullptr) {
        // One texel's share of the page, so that texel positions become fractions of it. On a page
        // 1024 wide, an entry at sourceX 256 with targetWidth 128 gets left 0.25 and right 384 /
        // 1024 = 0.375.
        const auto iu = static_cast<float>(1.0 / page->device->deviceWidth);
        const auto iv = static_cast<float>(1.0 / page->device->deviceHeight);
        uvs[0] = static_cast<float>(entry->sourceX * iu);
        uvs[1] = static_cast<float>(entry->sourceY * iv);
        uvs[2] = static_cast<float>((entry->sourceX + entry->targetWidth) * iu);
        uvs[3] = static_cast<float>((entry->sourceY + entry->targetHeight) * iv);
    }
    // Whatever the result held is released first, because the loop then builds the four-cell array
    // in the same value.
    TaggedValue_Release(&result);
    for (int32_t i = 0; i < 4; ++i) {
        const CTaggedValue cell = TaggedValue_Real(uvs[i]);
        SharedArray_SetCell(&result, &cell, i);
    }
}

RUNNER_BUILTIN(F_SpriteGetUvs) {
    // Index and frame are read with DrawArg_Floor here but with DrawArg_RoundedDouble in
    // F_SpriteGetTexture, so keep the two apart when changing how fractional arguments are
    // treated.
    const int32_t index = DrawArg_Floor(args, 0);
    CSprite* sprite = Sprite_IsValid(index) ? Sprite_Get(index) : nullptr;
    if (sprite == nullptr) {
        // The error paths of the UV functions return without writing to the result.
        Code_Error_Report("Trying to get texture from non-existing sprite.", false);
        return;
    }
    if (sprite->kind != kSpriteKindBitmap) {
        Code_Error_Report("sprite_get_uvs: not supported for vector sprites", false);
        return;
    }
    SetUvs(result, FrameEntry(*sprite, FrameArg(DrawArg_Floor(args, 1), self)));
}

RUNNER_BUILTIN(F_BackgroundGetUvs) {
    const int32_t index = DrawArg_Floor(args, 0);
    if (!Background_IsValid(index)) {
        Code_Error_Report("Trying to get texture from non-existing background.", false);
        return;
    }
    // A background without a page entry passes null here and gets the full 0 to 1 range.
    SetUvs(result, Background_Get(index)->pageEntry);
}

RUNNER_BUILTIN(F_FontGetUvs) {
    const int32_t index = DrawArg_Floor(args, 0);
    if (!Font_IsValid(index)) {
        Code_Error_Report("trying to get texture from non-existing font", false);
        return;
    }
    SetUvs(result, Font_Get(index)->pageEntry);
}

RUNNER_BUILTIN(F_SpriteGetTexture) {
    const int32_t index = DrawArg_RoundedDouble(args, 0);
    CSprite* sprite = Sprite_IsValid(index) ? Sprite_Get(index) : nullptr;
    if (sprite == nullptr) {
        Code_Error_Report("Trying to get texture from non-existing sprite.", false);
        return;
    }
    if (sprite->kind != kSpriteKindBitmap) {
        // The sprite exists but has no bitmap frames to look up, so -1 is stored before the
        // report; the failed lookup above leaves the result alone.
        DrawResult_Real(result, -1);
        Code_Error_Report(sprite->kind == kSpriteKindVector ? "sprite_get_texture: not supported for vector sprites"
                                                            : "sprite_get_texture: not supported for skeleton based sprites",
                          false);
        return;
    }
    // The -1 names no own texture, so the handle can come only from the frame's entry.
    SetHandleOfEntry(result, FrameEntry(*sprite, FrameArg(DrawArg_RoundedDouble(args, 1), self)), -1);
}

RUNNER_BUILTIN(F_BackgroundGetTexture) {
    const int32_t index = DrawArg_RoundedDouble(args, 0);
    if (!Background_IsValid(index)) {
        Code_Error_Report("Trying to get texture from non-existing background.", false);
        return;
    }
    const CBackdrop* background = Background_Get(index);
    // A background without a page entry falls back to its own texture, and to -1 when
    // Texture_Exists denies that one.
    SetHandleOfEntry(result, background->pageEntry, background->texture);
}

RUNNER_BUILTIN(F_FontGetTexture) {
    const int32_t index = DrawArg_RoundedDouble(args, 0);
    if (!Font_IsValid(index)) {
        Code_Error_Report("trying to get texture from non-existing font", false);
        return;
    }
    const CFontFW* font = Font_Get(index);
    SetHandleOfEntry(result, font->pageEntry, font->ownTexture);
}

// The texture id a handle argument names, or -1 (entries and anything else).
int32_t TextureArg(const CTaggedValue* args, int32_t index) {
    // Callers test the answer for being 0 or more before using it as a texture id.
    return TextureHandle_Decode(static_cast<double>(Arg_ReadIntOrPointer(args, index))).texture;
}

// The answer rests on the decoded id alone; Texture_Exists is not asked.
RUNNER_BUILTIN(F_TextureExists) { DrawResult_Real(result, TextureArg(args, 0) >= 0 ? 1 : 0); }
RUNNER_BUILTIN(F_TextureGetWidth) {
    const int32_t id = TextureArg(args, 0);
    // Without a texture id the width is 1, matching the full range that SetUvs gives when it has
    // no page.
    DrawResult_Real(result, id >= 0 ? Texture_GetUVWidth(id) : 1.0f);
}
RUNNER_BUILTIN(F_TextureGetHeight) {
    const int32_t id = TextureArg(args, 0);
    DrawResult_Real(result, id >= 0 ? Texture_GetUVHeight(id) : 1.0f);
}
// Every texture stays on the device: preloading and priorities have nothing to do.
RUNNER_BUILTIN(F_TexturePreload) { TextureArg(args, 0); }
// Both arguments are read and their values dropped, so anything the readers do about a bad
// argument still happens.
RUNNER_BUILTIN(F_TextureSetPriority) {
    TextureArg(args, 0);
    DrawArg_Floor(args, 1);
}

RUNNER_BUILTIN(F_TextureSetInterpolation) { Graphics_SetInterpolation(DrawArg_Flag(args, 0)); }
RUNNER_BUILTIN(F_TextureSetInterpolationExt) {
    const int32_t stage = DrawArg_Floor(args, 0);
    // The flag is read only once the stage has passed the range check.
    if (stage >= 0 && stage < kSamplerStageCount) Graphics_SetInterpolationStage(stage, DrawArg_Flag(args, 1));
}
RUNNER_BUILTIN(F_TextureSetBlending) { Graphics_SetTextureBlending(DrawArg_Flag(args, 0)); }
RUNNER_BUILTIN(F_TextureSetRepeat) { Graphics_SetTextureRepeat(DrawArg_Flag(args, 0)); }
RUNNER_BUILTIN(F_TextureSetRepeatExt) {
    const int32_t stage = DrawArg_Floor(args, 0);
    if (stage >= 0 && stage < kSamplerStageCount) Graphics_SetTextureRepeatStage(stage, DrawArg_Flag(args, 1));
}

// Game code reaches these functions by the names here, so a new function needs its own row. The
// number in each row is never below the count of arguments its function reads.
constexpr BuiltinRow kTextureRows[] = {
    {"sprite_get_uvs", &F_SpriteGetUvs, 2},
    {"background_get_uvs", &F_BackgroundGetUvs, 2},
    {"font_get_uvs", &F_FontGetUvs, 2},
    {"sprite_get_texture", &F_SpriteGetTexture, 2},
    {"background_get_texture", &F_BackgroundGetTexture, 1},
    {"font_get_texture", &F_FontGetTexture, 1},
    {"texture_exists", &F_TextureExists, 1},
    {"texture_set_interpolation", &F_TextureSetInterpolation, 1},
    {"texture_set_interpolation_ext", &F_TextureSetInterpolationExt, 2},
    {"texture_set_blending", &F_TextureSetBlending, 1},
    {"texture_set_repeat", &F_TextureSetRepeat, 1},
    {"texture_set_repeat_ext", &F_TextureSetRepeatExt, 2},
    {"texture_get_width", &F_TextureGetWidth, 1},
    {"texture_get_height", &F_TextureGetHeight, 1},
    {"texture_preload", &F_TexturePreload, 1},
    {"texture_set_priority", &F_TextureSetPriority, 2},
};

}  // namespace

void RegisterTextureFunctions() { Code_Function_RegisterRows(kTextureRows); }
