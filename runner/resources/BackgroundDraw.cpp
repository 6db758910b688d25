/*
 * Puts a background on screen by choosing between two routes for each call: a texture-page entry
 * goes to the TextureRegion functions, a bare texture id to the Texture functions. Every function
 * refuses a null background with false before reading it, and otherwise passes on the result of
 * the call it chose. Stretching is turned into scale factors and sent through the scaled draw. The
 * general draw has one route only, so a bare texture is first dressed up as an entry.
 */
#include "resources/BackgroundDraw.h"

#include "graphics/TextureRegionDraw.h"
#include "resources/Background.h"

namespace {

// Pi as a float rounds it, held in a double, so 180 degrees becomes exactly the float value of pi.
constexpr double kPi = 3.1415927410125732;

float Radians(float degrees) { return static_cast<float>(degrees * kPi / 180.0); }

}  // namespace

bool Backdrop_Draw(CBackdrop* background, float x, float y) {
    if (background == nullptr) return false;
    if (background->pageEntry != nullptr) return TextureRegion_Draw(background->pageEntry, x, y);
    return Texture_Draw(background->texture, x, y);
}

bool Backdrop_DrawExt(CBackdrop* background, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                      float alpha) {
    if (background == nullptr) return false;
    if (background->pageEntry != nullptr) {
        return TextureRegion_DrawExt(background->pageEntry, 0, 0, x, y, xscale, yscale, Radians(angle), colour, alpha);
    }
    return Texture_DrawExt(background->texture, 0, 0, x, y, xscale, yscale, Radians(angle), colour, alpha);
}

bool Backdrop_DrawStretched(CBackdrop* background, float x, float y, float width, float height, uint32_t colour,
                            float alpha) {
    // Written as !(width > 0) so that a NaN size is refused along with zero and negative ones. The
    // background's own size is tested because it is the divisor below.
    if (background == nullptr || !(width > 0) || !(height > 0) || background->width <= 0 || background->height <= 0) {
        return false;
    }
    // A width of 320 for a 640-pixel background gives an xscale of 0.5.
    return Backdrop_DrawExt(background, x, y, width / background->width, height / background->height, 0, colour, alpha);
}

bool Backdrop_DrawPart(CBackdrop* background, float left, float top, float width, float height, float x, float y,
                       float xscale, float yscale, uint32_t colour, float alpha) {
    if (background == nullptr) return false;
    if (background->pageEntry != nullptr) {
        return TextureRegion_DrawPartExt(background->pageEntry, left, top, width, height, x, y, xscale, yscale, 0,
                                         colour, alpha);
    }
    return Texture_DrawPartExt(background->texture, left, top, width, height, x, y, xscale, yscale, 0, colour, alpha);
}

bool Backdrop_DrawTiled(CBackdrop* background, float x, float y, float xscale, float yscale, bool hTiled, bool vTiled,
                        float portLeft, float portTop, float portWidth, float portHeight, uint32_t colour,
                        float alpha) {
    if (background == nullptr) return false;
    if (background->pageEntry != nullptr) {
        // The entry route takes no port rectangle, so the four port values matter only for a bare
        // texture.
        return TextureRegion_DrawTiled(background->pageEntry, 0, 0, x, y, xscale, yscale, hTiled, vTiled, colour, alpha);
    }
    return Texture_DrawTiled(background->texture, 0, 0, x, y, xscale, yscale, hTiled, vTiled, portLeft, portTop,
                             portWidth, portHeight, colour, alpha);
}

bool Backdrop_DrawGeneral(CBackdrop* background, float left, float top, float width, float height, float x, float y,
                          float xscale, float yscale, float angle, const uint32_t colours[4], float alpha) {
    if (background == nullptr) return false;
    if (background->pageEntry != nullptr) {
        return TextureRegion_DrawGeneral(background->pageEntry, left, top, width, height, x, y, xscale, yscale,
                                         Radians(angle), colours, alpha);
    }
    // An own texture drawn as an entry covering all of it.
    const auto w = static_cast<int16_t>(background->width), h = static_cast<int16_t>(background->height);
    // For a 640 x 480 texture both rectangles are 0, 0, 640, 480 and the full size is 640 x 480,
    // so nothing is cropped or shifted. The entry lives on the stack and is valid only until this
    // call returns.
    const CTextureRegion whole{0, 0, w, h, 0, 0, w, h, w, h, static_cast<int16_t>(background->texture)};
    return TextureRegion_DrawGeneral(&whole, left, top, width, height, x, y, xscale, yscale, Radians(angle), colours,
                                     alpha);
}
