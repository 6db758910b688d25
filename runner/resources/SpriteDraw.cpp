/*
 * Draws one frame of a bitmap, vector or skeleton sprite through the drawer for its kind. Each
 * draw function first turns away sprites without frames or of a kind it can't handle, which also
 * protects the modulo in Sprite_WrapFrame from a zero count. Bitmap frames are then looked up as
 * page entries and passed to the TextureRegion functions, whose failures are printed to the
 * console. Skeletons are drawn only by SpriteDraw and SpriteDrawSimple, and vector sprites also by
 * the stretched and tiled functions. Some functions drop the sprite early when it lies outside the
 * view's cull bounds.
 */
#include "resources/SpriteDraw.h"

#include <cmath>

#include "code/Profiler.h"
#include "core/Console.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/RenderStateCache.h"
#include "graphics/Surfaces.h"
#include "graphics/TextureRegionDraw.h"
#include "graphics/Transforms.h"
#include "resources/Sprite.h"
#include "resources/VectorSpriteDraw.h"

namespace {

// Turns degrees into the radians the texture region drawers take: 90 becomes about 1.5708.
constexpr float kPi = 3.14159274f;

bool HasFrames(const CSprite* sprite) { return sprite != nullptr && sprite->frameCount > 0; }

// The entries live in the container's writable bytes (the page rewrite and
// the target-size repair write them in place).
CTextureRegion* EntryOf(const CSprite& sprite, int32_t frame) {
    // The negative test comes first because the cast would turn -1 into a huge index. Callers skip
    // the draw without a message when they get null.
    if (frame < 0 || static_cast<size_t>(frame) >= sprite.pageEntries.size()) return nullptr;
    return const_cast<CTextureRegion*>(sprite.pageEntries[frame]);
}

// A negative target means drawing goes to no surface.
bool DrawsToSurface() { return Surface_CurrentTarget() >= 0; }

// True when the square of half size (ex, ey) about (x, y) lies wholly outside the cull bounds.
bool OutsideCullBounds(float x, float y, float ex, float ey) {
    const int32_t* bounds = View_CurrentCullBounds();
    const int32_t left = bounds[0], top = bounds[1], right = bounds[2], bottom = bounds[3];
    // With left bound 0 and x = -50, a half size of 40 is outside (40 < 50), while 50 just touches
    // the bound and is still drawn.
    return ey < top - y || ey < y - bottom || ex < left - x || ex < x - right;
}

void ReportFailure(const CSprite& sprite, bool drew) {
    // A null name is replaced because passing null for %s is undefined.
    if (!drew) g_NormalConsole->Output("Error attempting to draw sprite %s\n", sprite.name != nullptr ? sprite.name : "");
}

bool IsBitmap(const CSprite& sprite) { return sprite.kind == kSpriteKindBitmap; }

bool IsSkeleton(const CSprite* sprite) {
    // The pointer is tested along with the kind because callers dereference it straight away.
    return sprite != nullptr && sprite->kind == kSpriteKindSkeleton && sprite->skeleton != nullptr;
}

bool IsVectorWithFrames(const CSprite* sprite) { return HasFrames(sprite) && sprite->kind == kSpriteKindVector; }

}  // namespace

int32_t Sprite_WrapFrame(const CSprite& sprite, int32_t frame) {
    // The remainder takes the sign of the frame in C++. With 4 frames, 9 gives 1, and -1 gives -1,
    // which becomes 3. The frame count must not be zero.
    int32_t wrapped = frame % sprite.frameCount;
    if (wrapped < 0) wrapped += sprite.frameCount;
    return wrapped;
}

void SpriteDraw(CSprite* sprite, int32_t frame, float x, float y, float xscale, float yscale, float angle,
                uint32_t colour, float alpha, const SkeletonDrawSource& skeleton) {
    const ProfiledSection profiled(kProfileMarker, kMarkerSpriteDraw);
    // Comes before the frame check, and the frame number is handed on unwrapped.
    if (IsSkeleton(sprite)) {
        Skeleton_DrawForInstance(*sprite->skeleton, skeleton, frame, x, y, xscale, yscale, angle, colour, alpha);
        return;
    }
    if (!HasFrames(sprite) || (!IsBitmap(*sprite) && !IsVectorWithFrames(sprite))) return;
    frame = Sprite_WrapFrame(*sprite, frame);
    // Under 3D drawing or a custom projection, a position outside these bounds may still end up
    // visible, so nothing is culled.
    if (!Graphics_DrawingFlags().mode3D && !Graphics_IsCustomProjection()) {
        const float r = static_cast<float>(sprite->boundsRadius);
        // The larger scale serves both axes because rotation can turn the long side either way;
        // fabs covers mirrored sprites. A radius of 20 with scales -3 and 1 gives a half size of
        // 60.
        const float e = std::max(std::fabs(r * xscale), std::fabs(r * yscale));
        if (OutsideCullBounds(x, y, e, e)) return;
    }
    if (IsVectorWithFrames(sprite)) {
        Sprite_DrawVector(*sprite, frame, static_cast<float>(sprite->xorigin), static_cast<float>(sprite->yorigin), x,
                          y, xscale, yscale, angle, colour, alpha);
        return;
    }
    CTextureRegion* entry = EntryOf(*sprite, frame);
    if (entry == nullptr) return;
    // The angle is converted here, while the vector drawer above receives it in degrees.
    ReportFailure(*sprite, TextureRegion_DrawExt(entry, static_cast<float>(sprite->xorigin),
                                                 static_cast<float>(sprite->yorigin), x, y, xscale, yscale,
                                                 angle * kPi / 180.0f, colour, alpha));
}

void SpriteDrawSimple(CSprite* sprite, int32_t frame, float x, float y, const SkeletonDrawSource& skeleton) {
    const ProfiledSection profiled(kProfileMarker, kMarkerSpriteDrawSimple);
    if (IsSkeleton(sprite)) {
        // Unit scale, no rotation, white and full alpha: the skeleton is drawn without change.
        Skeleton_DrawForInstance(*sprite->skeleton, skeleton, frame, x, y, 1, 1, 0, 0xFFFFFF, 1);
        return;
    }
    if (!HasFrames(sprite) || (!IsBitmap(*sprite) && !IsVectorWithFrames(sprite))) return;
    frame = Sprite_WrapFrame(*sprite, frame);
    // Drawing to a surface also turns culling off, since the view's bounds need not match the
    // surface's area. No scale is applied, so the plain radius is enough.
    if (!DrawsToSurface() && !Graphics_IsCustomProjection()) {
        const float r = static_cast<float>(sprite->boundsRadius);
        if (OutsideCullBounds(x, y, r, r)) return;
    }
    if (IsVectorWithFrames(sprite)) {
        Sprite_DrawVector(*sprite, frame, static_cast<float>(sprite->xorigin), static_cast<float>(sprite->yorigin), x,
                          y, 1, 1, 0, 0xFFFFFFFF, 1);
        return;
    }
    CTextureRegion* entry = EntryOf(*sprite, frame);
    if (entry == nullptr) return;
    // This drawer takes no origin, so it is subtracted here: x = 100 with an origin of 16 puts the
    // left edge at 84.
    ReportFailure(*sprite, TextureRegion_Draw(entry, x - sprite->xorigin, y - sprite->yorigin));
}

void Sprite_DrawStretched(CSprite* sprite, int32_t frame, float x, float y, float width, float height, uint32_t colour,
                          float alpha) {
    if (!HasFrames(sprite) || (!IsBitmap(*sprite) && !IsVectorWithFrames(sprite))) return;
    // Written as a negated comparison so that NaN is refused too. The sprite's own size is checked
    // because it is the divisor below.
    if (!(width > 0.0f) || !(height > 0.0f) || sprite->width <= 0 || sprite->height <= 0) return;
    if (IsVectorWithFrames(sprite)) {
        Sprite_DrawVector(*sprite, frame, 0, 0, x, y, width / static_cast<float>(sprite->width),
                          height / static_cast<float>(sprite->height), 0, colour, alpha);
        return;
    }
    CTextureRegion* entry = EntryOf(*sprite, Sprite_WrapFrame(*sprite, frame));
    if (entry == nullptr) return;
    // The origin is passed as zero, making (x, y) the top left corner. A 32-pixel-wide sprite
    // stretched to 96 gets an x scale of 3.
    ReportFailure(*sprite, TextureRegion_DrawExt(entry, 0, 0, x, y, width / sprite->width, height / sprite->height, 0,
                                                 colour, alpha));
}

void Sprite_DrawPart(CSprite* sprite, int32_t frame, float left, float top, float width, float height, float x, float y,
                     float xscale, float yscale, uint32_t colour, float alpha) {
    if (!HasFrames(sprite) || !IsBitmap(*sprite)) return;
    CTextureRegion* entry = EntryOf(*sprite, Sprite_WrapFrame(*sprite, frame));
    if (entry == nullptr) return;
    // The sprite's origin plays no part here: neither the drawer nor the position receives it.
    ReportFailure(*sprite, TextureRegion_DrawPartExt(entry, left, top, width, height, x, y, xscale, yscale, 0, colour,
                                                     alpha));
}

void Sprite_DrawGeneral(CSprite* sprite, int32_t frame, float left, float top, float width, float height, float x,
                        float y, float xscale, float yscale, float angle, const uint32_t colours[4], float alpha) {
    if (!HasFrames(sprite) || !IsBitmap(*sprite)) return;
    frame = Sprite_WrapFrame(*sprite, frame);
    // Culls under the same conditions as SpriteDrawSimple.
    if (!DrawsToSurface() && !Graphics_IsCustomProjection()) {
        const float r = static_cast<float>(sprite->boundsRadius);
        if (OutsideCullBounds(x, y, std::fabs(r * xscale), std::fabs(r * yscale))) return;
    }
    CTextureRegion* entry = EntryOf(*sprite, frame);
    if (entry == nullptr) return;
    ReportFailure(*sprite, TextureRegion_DrawGeneral(entry, left, top, width, height, x, y, xscale, yscale,
                                                     angle * kPi / 180.0f, colours, alpha));
}

// The four points take the place of position, origin, scale and angle, and no culling is done.
void Sprite_DrawPos(CSprite* sprite, int32_t frame, const float xs[4], const float ys[4], uint32_t colour, float alpha) {
    if (!HasFrames(sprite) || !IsBitmap(*sprite)) return;
    CTextureRegion* entry = EntryOf(*sprite, Sprite_WrapFrame(*sprite, frame));
    if (entry == nullptr) return;
    ReportFailure(*sprite, TextureRegion_DrawPos(entry, xs, ys, colour, alpha));
}

void Sprite_DrawTiled(CSprite* sprite, int32_t frame, float x, float y, float xscale, float yscale, bool hTiled,
                      bool vTiled, uint32_t colour, float alpha, float coverWidth, float coverHeight) {
    // Handled ahead of the check below, which lets only bitmaps pass. The cover size is used only
    // here, and the hTiled and vTiled switches only for bitmaps.
    if (IsVectorWithFrames(sprite)) {
        Sprite_DrawVectorTiled(*sprite, frame, x, y, xscale, yscale, 0, 0, coverWidth, coverHeight, colour, alpha);
        return;
    }
    if (!HasFrames(sprite) || !IsBitmap(*sprite)) return;
    CTextureRegion* entry = EntryOf(*sprite, Sprite_WrapFrame(*sprite, frame));
    if (entry == nullptr) return;
    ReportFailure(*sprite, TextureRegion_DrawTiled(entry, static_cast<float>(sprite->xorigin),
                                                   static_cast<float>(sprite->yorigin), x, y, xscale, yscale, hTiled,
                                                   vTiled, colour, alpha));
}
