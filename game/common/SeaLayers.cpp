// The sea level's scenery strips' shared behaviour (common/SeaLayers.h).
#include "common/SeaLayers.h"

using namespace fwl;
using namespace fwl::sea;

namespace {

// The loop in DrawWave stops before +3, so the copies run from -3 to +2 widths around x: six in
// all, the instance's own place included.
constexpr int kStripCopiesEachSide = 3;
constexpr double kGlintScreenX = 520;  // also the sun's
constexpr double kHorizonBandTop = 42;
constexpr double kHorizonBandBottom = 45;

constexpr int kCloudCopiesLeft = 2;
constexpr int kCloudCopiesRight = 1;
constexpr double kSunAlpha = 0.6;

// Frame -1 stands for the instance's current image_index.
void DrawSprite(const Unit& me, double sprite, double x, double y, double xscale, double yscale, double colour,
                double alpha) {
    me.CallNamed("draw_sprite_ext", sprite, -1, x, y, xscale, yscale, 0, colour, alpha);
}

// The draw colour is the runner's shared state, so it goes back to white for whatever draws next.
void DrawHorizonBand(const Unit& me, double stripTop) {
    const double viewLeft = me.Get(var::view_xview, 0);
    me.Call(fn::draw_set_colour, MakeColourRgb(31, 37, 45));
    me.CallNamed("draw_rectangle", viewLeft, stripTop + kHorizonBandTop, viewLeft + me.Get(var::view_wview, 0).Real(),
                 stripTop + kHorizonBandBottom, false);
    me.Call(fn::draw_set_colour, c_white);
}

void DrawGlint(const Unit& me, Extra form) {
    const bool near = form == Extra::NearGlint;
    const double y = me.Get(var::y);
    // Only the far glint moves with desfaseY: y 300 and desfaseY 200 give 300 + 94 + 80 = 474. Its
    // x is fixed to the view, so the strip's drift does not carry it along.
    const double glintY = near ? y - 140 + me[slot::capaY].Real() : y + 94 + 0.4 * me[slot::desfaseY].Real();
    me.CallNamed("draw_set_blend_mode", bm_add);
    DrawSprite(me, sprite::luzWave_SPR, me.Get(var::view_xview, 0).Real() + kGlintScreenX, glintY, near ? 1.5 : 1,
               near ? 2 : 1, c_white, near ? 0.65 : 0.8);
    me.CallNamed("draw_set_blend_mode", bm_normal);
}

}  // namespace

namespace fwl::sea {

void CreateWave(const Unit& me, const WaveLayer& layer) {
    me.Set(var::image_speed, layer.imageSpeed);
    // DrawWave reads desfaseY and capaY from the instance, so both need a value before the first
    // draw.
    me[slot::desfaseY] = CraftYOrViewMiddle(me);
    me[slot::capaY] = layer.capaY;
    me.Set(var::direction, 0);
    me.Set(var::speed, layer.speed);
}

void StepWave(const Unit& me) {
    WrapBehindView(me);
    FollowCraftHeight(me);
}

// The horizon band is drawn before the strip copies, which can cover it, and the glint after them,
// so it brightens the finished water. With y 100, capaY 50, factor 0.5 and desfaseY 240 the top
// edge is at 270.
void DrawWave(const Unit& me, const WaveLayer& layer) {
    const double top = me.Get(var::y).Real() + me[slot::capaY].Real() + layer.factor * me[slot::desfaseY].Real();
    if (layer.extra == Extra::HorizonBand) DrawHorizonBand(me, top);
    const double width = me.Get(var::sprite_width);
    if (width > 0) {  // a strip without an image has nothing to repeat
        const double sprite = me.Get(var::sprite_index);
        const double x = me.Get(var::x);
        for (int i = -kStripCopiesEachSide; i < kStripCopiesEachSide; ++i) {
            DrawSprite(me, sprite, x + i * width, top, 1, 1, layer.colour, 1);
        }
    }
    if (layer.extra == Extra::NearGlint || layer.extra == Extra::FarGlint) DrawGlint(me, layer.extra);
}

void CreateCloud(const Unit& me, const CloudLayer& layer) {
    me.Set(var::speed, layer.speed);
    me.Set(var::direction, 0);
}

void DrawCloud(const Unit& me, const CloudLayer& layer) {
    const double y = me.Get(var::y);
    // Additive blending covers the sun and the clouds alike and must be undone at the end, since
    // the mode outlasts this call.
    me.CallNamed("draw_set_blend_mode", bm_add);
    if (layer.sun) {
        DrawSprite(me, sprite::sol_SPR, me.Get(var::view_xview, 0).Real() + kGlintScreenX, y, 1, 1, c_white, kSunAlpha);
    }
    const double sprite = me.Get(var::sprite_index);
    const double x = me.Get(var::x);
    const double width = me.Get(var::sprite_width);
    // This loop includes its upper bound, unlike the waves' one: four copies, from -2 to +1
    // widths.
    for (int i = -kCloudCopiesLeft; i <= kCloudCopiesRight; ++i) {
        DrawSprite(me, sprite, x + i * width, y, 1, 1, c_white, layer.alpha);
    }
    me.CallNamed("draw_set_blend_mode", bm_normal);
}

}  // namespace fwl::sea
