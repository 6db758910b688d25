// The sprite and background drawing built-ins and the native-argument sprite
// entries compiled game code calls.
#include <cmath>

#include "code/RuntimeError.h"
#include "graphics/DrawingArgs.h"
#include "graphics/Primitives.h"
#include "graphics/RenderStateCache.h"
#include "resources/Background.h"
#include "resources/Sprite.h"
#include "resources/BackgroundDraw.h"
#include "world/DrawingFunctionGroups.h"
#include "world/internal/DrawingWorldArgs.h"
#include "world/LiveInstance.h"
#include "world/Room.h"
#include "world/SkeletonDraw.h"
#include "resources/SpriteDraw.h"

namespace {

// The colour handed on by the stretched, part and tiled built-ins whose argument list has none.
// They pair it with Draw_GetAlpha(), so the current alpha still applies to them.
constexpr uint32_t kWhite = 0xFFFFFF;

// Both macros read a variable named `args`, so they work only inside functions that have one.
// Indices count from 0, where argument 0 is the sprite or background itself.
#define F(i) DrawArg_Float(args, i)
#define C(i) DrawArg_Colour(args, i)

// Rounds down rather than towards zero: an image_index of 2.7 gives 2, but -0.5 gives -1 where
// plain truncation would give 0. Without an instance the frame is 0.
int32_t InstanceFrame(const CLiveInstance* self) {
    return self != nullptr ? DoubleToInt32(std::floor(self->image_index)) : 0;
}

// The sprite argument rule: sprite truncated, frame rounded down, a negative
// frame the instance's own; null after the message for a missing sprite.
CSprite* SpriteArg(const CTaggedValue* args, const CLiveInstance* self, int32_t* frame) {
    // Truncation means 3.9 still names sprite 3; BackgroundArg rounds its index instead.
    const int32_t index = DrawArg_Truncated(args, 0);
    // On this path `*frame` is left unwritten, so callers must test the returned pointer before
    // they use the frame.
    if (!Sprite_IsValid(index)) {
        Code_Error_Report("Trying to draw non-existing sprite.", false);
        return nullptr;
    }
    *frame = DrawArg_Floor(args, 1);
    // The floor comes first, so a frame argument of -0.5 becomes -1 and also selects the
    // instance's own frame. That frame can itself be negative when image_index is below zero, and
    // it is then passed on unchanged.
    if (*frame < 0) *frame = InstanceFrame(self);
    return Sprite_Get(index);
}

// Vector and skeleton sprites are refused by the part, general and corner drawers.
bool RefusedKind(const CSprite& sprite, const char* vectorMessage, const char* skeletonMessage) {
    // Takes a reference, so the caller must have ruled out a null sprite. The messages come from
    // the caller so that the report names the built-in the script used; after a true result
    // nothing more needs reporting.
    if (sprite.kind == kSpriteKindVector) {
        Code_Error_Report(vectorMessage, false);
        return true;
    }
    if (sprite.kind == kSpriteKindSkeleton) {
        Code_Error_Report(skeletonMessage, false);
        return true;
    }
    return false;
}

// Takes no script arguments: sprite, frame, position, scale, angle, blend and alpha all come from
// the calling instance, which may be null and is therefore checked before its sprite_index is
// read.
RUNNER_BUILTIN(F_DrawSelf) {
    if (self == nullptr || !Sprite_IsValid(self->sprite_index)) {
        Code_Error_Report("Trying to draw non-existing sprite.", false);
        return;
    }
    // Here the instance's skeleton source is passed along as well; the drawers that take a sprite
    // argument leave it out.
    SpriteDraw(Sprite_Get(self->sprite_index), InstanceFrame(self), self->x, self->y, self->image_xscale,
               self->image_yscale, self->image_angle, self->image_blend, self->image_alpha,
               Instance_SkeletonDrawSource(self));
}

RUNNER_BUILTIN(F_DrawSprite) {
    int32_t frame = 0;
    // SpriteArg runs in the condition, so `frame` is filled in before the draw call reads it, and
    // a null sprite skips the call.
    if (CSprite* sprite = SpriteArg(args, self, &frame)) SpriteDrawSimple(sprite, frame, F(2), F(3));
}

RUNNER_BUILTIN(F_DrawSpriteExt) {
    int32_t frame = 0;
    if (CSprite* sprite = SpriteArg(args, self, &frame)) {
        // After the sprite and frame come position (2, 3), scale (4, 5), angle (6), colour (7) and
        // alpha (8), the same order as in draw_sprite_ext_direct.
        SpriteDraw(sprite, frame, F(2), F(3), F(4), F(5), F(6), C(7), F(8));
    }
}

// A negative frame is handed on as it is (the sprite takes it as its last frame).
RUNNER_BUILTIN(F_DrawSpritePos) {
    // SpriteArg is not used here because it would replace a negative frame with the instance's
    // own.
    const int32_t index = DrawArg_Truncated(args, 0);
    if (!Sprite_IsValid(index)) {
        Code_Error_Report("Trying to draw non-existing sprite.", false);
        return;
    }
    CSprite* sprite = Sprite_Get(index);
    if (RefusedKind(*sprite, "draw_sprite_pos: not supported for vector sprites",
                    "draw_sprite_pos: not supported for skeleton based sprites")) {
        return;
    }
    // The script gives the corners as x, y pairs, so even arguments go to `xs` and odd ones to
    // `ys`: the second corner is arguments 4 and 5. Alpha follows the four pairs as argument 10.
    const float xs[4] = {F(2), F(4), F(6), F(8)};
    const float ys[4] = {F(3), F(5), F(7), F(9)};
    // The frame is truncated, not floored: -0.5 becomes 0 here, while SpriteArg would make it -1.
    Sprite_DrawPos(sprite, DrawArg_Truncated(args, 1), xs, ys, 0xFFFFFFFFu, F(10));
}

RUNNER_BUILTIN(F_DrawSpriteStretched) {
    int32_t frame = 0;
    if (CSprite* sprite = SpriteArg(args, self, &frame)) {
        Sprite_DrawStretched(sprite, frame, F(2), F(3), F(4), F(5), kWhite, Draw_GetAlpha());
    }
}

RUNNER_BUILTIN(F_DrawSpriteStretchedExt) {
    int32_t frame = 0;
    if (CSprite* sprite = SpriteArg(args, self, &frame)) {
        Sprite_DrawStretched(sprite, frame, F(2), F(3), F(4), F(5), C(6), F(7));
    }
}

RUNNER_BUILTIN(F_DrawSpritePart) {
    int32_t frame = 0;
    CSprite* sprite = SpriteArg(args, self, &frame);
    // The null test has to stand first, since RefusedKind dereferences the sprite. It also keeps a
    // missing sprite to the single message SpriteArg has already reported.
    if (sprite == nullptr || RefusedKind(*sprite, "draw_sprite_part: not supported for vector sprites",
                                         "draw_sprite_part: not supported for skeleton based sprites")) {
        return;
    }
    // The two ones are the scales that draw_sprite_part_ext reads from arguments 8 and 9.
    Sprite_DrawPart(sprite, frame, F(2), F(3), F(4), F(5), F(6), F(7), 1, 1, kWhite, Draw_GetAlpha());
}

RUNNER_BUILTIN(F_DrawSpritePartExt) {
    int32_t frame = 0;
    CSprite* sprite = SpriteArg(args, self, &frame);
    if (sprite == nullptr || RefusedKind(*sprite, "draw_sprite_part_ext: not supported for vector sprites",
                                         "draw_sprite_part_ext: not supported for skeleton based sprites")) {
        return;
    }
    Sprite_DrawPart(sprite, frame, F(2), F(3), F(4), F(5), F(6), F(7), F(8), F(9), C(10), F(11));
}

RUNNER_BUILTIN(F_DrawSpriteGeneral) {
    int32_t frame = 0;
    CSprite* sprite = SpriteArg(args, self, &frame);
    if (sprite == nullptr || RefusedKind(*sprite, "draw_sprite_general: not supported for vector sprites",
                                         "draw_sprite_general: not supported for skeleton based sprites")) {
        return;
    }
    // One colour for each corner, from arguments 11 to 14; the single alpha comes after them as
    // argument 15.
    const uint32_t colours[4] = {C(11), C(12), C(13), C(14)};
    Sprite_DrawGeneral(sprite, frame, F(2), F(3), F(4), F(5), F(6), F(7), F(8), F(9), F(10), colours, F(15));
}

// Tiled both ways; vector tiles cover the room.
void DrawTiledOverRoom(CSprite* sprite, int32_t frame, float x, float y, float xscale, float yscale,
                       uint32_t colour, float alpha) {
    // The size is read from the current room at each call, so tiling follows a room change without
    // any state kept here.
    const CRoomData& room = Room_Current();
    Sprite_DrawTiled(sprite, frame, x, y, xscale, yscale, true, true, colour, alpha, static_cast<float>(room.width),
                     static_cast<float>(room.height));
}

RUNNER_BUILTIN(F_DrawSpriteTiled) {
    int32_t frame = 0;
    if (CSprite* sprite = SpriteArg(args, self, &frame)) {
        DrawTiledOverRoom(sprite, frame, F(2), F(3), 1, 1, kWhite, Draw_GetAlpha());
    }
}

RUNNER_BUILTIN(F_DrawSpriteTiledExt) {
    int32_t frame = 0;
    if (CSprite* sprite = SpriteArg(args, self, &frame)) {
        DrawTiledOverRoom(sprite, frame, F(2), F(3), F(4), F(5), C(6), F(7));
    }
}

// Backgrounds ----------------------------------------------------------------------------

CBackdrop* BackgroundArg(const CTaggedValue* args) {
    // The index is rounded, so 2.6 names background 3, where a sprite argument of 2.6 would name
    // sprite 2.
    const int32_t index = DrawArg_RoundedDouble(args, 0);
    if (!Background_IsValid(index)) {
        Code_Error_Report("Trying to draw non-existing background.", false);
        return nullptr;
    }
    return Background_Get(index);
}

RUNNER_BUILTIN(F_DrawBackground) {
    // Backgrounds have no frame argument, so positions start at argument 1 and each later argument
    // sits one place lower than in the matching sprite built-in.
    if (CBackdrop* b = BackgroundArg(args)) Backdrop_Draw(b, F(1), F(2));
}
RUNNER_BUILTIN(F_DrawBackgroundExt) {
    if (CBackdrop* b = BackgroundArg(args)) Backdrop_DrawExt(b, F(1), F(2), F(3), F(4), F(5), C(6), F(7));
}
RUNNER_BUILTIN(F_DrawBackgroundStretched) {
    if (CBackdrop* b = BackgroundArg(args)) Backdrop_DrawStretched(b, F(1), F(2), F(3), F(4), kWhite, Draw_GetAlpha());
}
RUNNER_BUILTIN(F_DrawBackgroundStretchedExt) {
    if (CBackdrop* b = BackgroundArg(args)) Backdrop_DrawStretched(b, F(1), F(2), F(3), F(4), C(5), F(6));
}
RUNNER_BUILTIN(F_DrawBackgroundPart) {
    if (CBackdrop* b = BackgroundArg(args)) {
        Backdrop_DrawPart(b, F(1), F(2), F(3), F(4), F(5), F(6), 1, 1, kWhite, Draw_GetAlpha());
    }
}
RUNNER_BUILTIN(F_DrawBackgroundPartExt) {
    if (CBackdrop* b = BackgroundArg(args)) {
        Backdrop_DrawPart(b, F(1), F(2), F(3), F(4), F(5), F(6), F(7), F(8), C(9), F(10));
    }
}
RUNNER_BUILTIN(F_DrawBackgroundGeneral) {
    CBackdrop* b = BackgroundArg(args);
    if (b == nullptr) return;
    const uint32_t colours[4] = {C(10), C(11), C(12), C(13)};
    Backdrop_DrawGeneral(b, F(1), F(2), F(3), F(4), F(5), F(6), F(7), F(8), F(9), colours, F(14));
}
RUNNER_BUILTIN(F_DrawBackgroundTiled) {
    if (CBackdrop* b = BackgroundArg(args)) {
        // Scale is fixed at 1 and tiling is on in both directions; the room's size comes from
        // DrawingRoom_Width and DrawingRoom_Height rather than from Room_Current.
        Backdrop_DrawTiled(b, F(1), F(2), 1, 1, true, true, 0, 0, DrawingRoom_Width(), DrawingRoom_Height(), kWhite,
                           Draw_GetAlpha());
    }
}
RUNNER_BUILTIN(F_DrawBackgroundTiledExt) {
    if (CBackdrop* b = BackgroundArg(args)) {
        Backdrop_DrawTiled(b, F(1), F(2), F(3), F(4), true, true, 0, 0, DrawingRoom_Width(), DrawingRoom_Height(),
                           C(5), F(6));
    }
}

#undef F
#undef C

// The number in each row is the argument count, one more than the highest index its function
// reads: draw_sprite_general reads up to F(15) and has 16. The functions don't check the count
// themselves, so change both together.
constexpr BuiltinRow kSpriteRows[] = {
    {"draw_self", &F_DrawSelf, 0},
    {"draw_sprite", &F_DrawSprite, 4},
    {"draw_sprite_ext", &F_DrawSpriteExt, 9},
    {"draw_sprite_pos", &F_DrawSpritePos, 11},
    {"draw_sprite_stretched", &F_DrawSpriteStretched, 6},
    {"draw_sprite_stretched_ext", &F_DrawSpriteStretchedExt, 8},
    {"draw_sprite_part", &F_DrawSpritePart, 8},
    {"draw_sprite_part_ext", &F_DrawSpritePartExt, 12},
    {"draw_sprite_general", &F_DrawSpriteGeneral, 16},
    {"draw_sprite_tiled", &F_DrawSpriteTiled, 4},
    {"draw_sprite_tiled_ext", &F_DrawSpriteTiledExt, 8},
};

// Each count is one less than that of the matching sprite row, for want of a frame: 3 here against
// 4 for draw_sprite.
constexpr BuiltinRow kBackgroundRows[] = {
    {"draw_background", &F_DrawBackground, 3},
    {"draw_background_ext", &F_DrawBackgroundExt, 8},
    {"draw_background_stretched", &F_DrawBackgroundStretched, 5},
    {"draw_background_stretched_ext", &F_DrawBackgroundStretchedExt, 7},
    {"draw_background_part", &F_DrawBackgroundPart, 7},
    {"draw_background_part_ext", &F_DrawBackgroundPartExt, 11},
    {"draw_background_general", &F_DrawBackgroundGeneral, 15},
    {"draw_background_tiled", &F_DrawBackgroundTiled, 3},
    {"draw_background_tiled_ext", &F_DrawBackgroundTiledExt, 7},
};

}  // namespace

void RegisterSpriteDrawFunctions() { Code_Function_RegisterRows(kSpriteRows); }
void RegisterBackgroundDrawFunctions() { Code_Function_RegisterRows(kBackgroundRows); }

// Red ends up in the lowest byte and blue in the third: 255, 128, 0 gives (0 * 256 + 128) * 256 +
// 255 = 33023. Components are not masked, so each must lie in 0..255 or it spills into its
// neighbours. The unsigned arithmetic keeps any wrap-around well defined.
int32_t make_colour_rgb_direct(int32_t red, int32_t green, int32_t blue) {
    return static_cast<int32_t>((static_cast<uint32_t>(blue) * 256u + static_cast<uint32_t>(green)) * 256u +
                                static_cast<uint32_t>(red));
}

// The same factor pairs as the blend modes.
void draw_set_blend_mode_direct(int32_t mode) { Graphics_SetBlendMode(mode); }

// Draws just as F_DrawSelf does, message included, but takes the instance as a native argument.
void draw_self_direct(CLiveInstance* self) {
    if (self == nullptr || !Sprite_IsValid(self->sprite_index)) {
        Code_Error_Report("Trying to draw non-existing sprite.", false);
        return;
    }
    SpriteDraw(Sprite_Get(self->sprite_index), InstanceFrame(self), self->x, self->y, self->image_xscale,
               self->image_yscale, self->image_angle, self->image_blend, self->image_alpha,
               Instance_SkeletonDrawSource(self));
}

// A negative frame takes the image_index truncated; a missing sprite draws nothing, quietly.
void draw_sprite_ext_direct(CLiveInstance* self, int32_t sprite, int32_t frame, float x, float y, float xscale,
                            float yscale, float angle, uint32_t colour, float alpha) {
    if (!Sprite_IsValid(sprite)) return;
    // Truncation differs from InstanceFrame only below zero: an image_index of -0.5 gives frame 0
    // here and -1 there.
    if (frame < 0) frame = self != nullptr ? DoubleToInt32(self->image_index) : 0;
    SpriteDraw(Sprite_Get(sprite), frame, x, y, xscale, yscale, angle, colour, alpha);
}
