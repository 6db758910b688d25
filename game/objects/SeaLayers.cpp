// The sea level's scenery: ten wave strips (Waves0 .. Waves7) and two cloud
// strips (FondoMar1, FondoMar2), each one placed instance that drifts at its
// own speed while the view scrolls, repeats its sprite side by side around its
// x and jumps ahead once it has fallen behind the view. The wave strips follow
// the craft's height, the nearer ones more; FondoMar1 also draws the sun,
// Waves0 and Waves3 the sun's glint on the water, Waves7 a dark horizon band.
#include "SceneryLayers.h"

using namespace fwl;

namespace {

// What DrawWave adds to a strip: the horizon band is painted before the strip's copies, either
// glint after them.
enum class Extra { None, NearGlint, FarGlint, HorizonBand };

// One row of constants per wave strip. CreateWave copies imageSpeed, capaY and speed into the
// instance, while DrawWave reads factor, colour and extra straight from the row, so an object's
// Create and Draw events must be given the same row.
struct WaveLayer {
    double imageSpeed;
    double capaY;   // from the instance's y down to the strip's top edge
    double speed;   // along direction 0; negative moves left
    // With desfaseY at 100, kWaves0 (-0.2) is drawn 20 pixels higher and kWaves7 (0.4) 40 pixels
    // lower, which gives the strips their different depths.
    double factor;  // of desfaseY in the strip's drawn y
    double colour;
    Extra extra;
};

constexpr WaveLayer kWaves0{0.3, 250, -6, -0.2, c_white, Extra::NearGlint};
constexpr WaveLayer kWaves1{0.27, 190, -2, -0.1, c_white, Extra::None};
// Zero speed and zero factor: this strip has no drift of its own, and its top stays at y + 180
// whatever desfaseY holds.
constexpr WaveLayer kWaves2{0.25, 180, 0, 0, c_white, Extra::None};
constexpr WaveLayer kWaves3{0.25, 175, 1, 0.1, c_white, Extra::FarGlint};
constexpr WaveLayer kWaves33{0.28, 205, 2, 0.15, c_white, Extra::None};
constexpr WaveLayer kWaves4{0.25, 305, 3, 0.2, c_white, Extra::None};
constexpr WaveLayer kWaves44{0.25, 315, 4, 0.25, c_white, Extra::None};
constexpr WaveLayer kWaves5{0.15, 327, 4.5, 0.3, c_white, Extra::None};
// The blend colour multiplies the sprite's pixels, so silver here and gray in the next row darken
// the last two strips, while white leaves a strip as painted.
constexpr WaveLayer kWaves6{0.1, 350, 5, 0.35, c_silver, Extra::None};
constexpr WaveLayer kWaves7{0.05, 375, 5.5, 0.4, c_gray, Extra::HorizonBand};

constexpr int kStripCopiesEachSide = 3;
// Added to the view's left edge, so sun and glints keep their place on the screen while the strips
// drift, and stay in one column.
constexpr double kGlintScreenX = 520;  // also the sun's
constexpr double kHorizonBandTop = 42;
constexpr double kHorizonBandBottom = 45;

// One row per cloud strip. Only speed goes into the instance; alpha and sun are read at each draw.
struct CloudLayer {
    double speed;
    double alpha;
    bool sun;
};

constexpr CloudLayer kFondoMar1{5.8, 1, true};
constexpr CloudLayer kFondoMar2{5.7, 0.5, false};

constexpr int kCloudCopiesLeft = 2;
constexpr int kCloudCopiesRight = 1;
constexpr double kSunAlpha = 0.6;

// Sub-image -1 stands for the drawing instance's own image_index, so the glint and the sun also
// take their frame from the strip that draws them.
void DrawSprite(const Unit& me, double sprite, double x, double y, double xscale, double yscale, double colour,
                double alpha) {
    me.CallNamed("draw_sprite_ext", sprite, -1, x, y, xscale, yscale, 0, colour, alpha);
}

// DrawWave reads desfaseY and capaY from the instance, so both have to be filled here before the
// first draw.
void CreateWave(const Unit& me, const WaveLayer& layer) {
    me.Set(var::image_speed, layer.imageSpeed);
    me[slot::desfaseY] = CraftYOrViewMiddle(me);
    me[slot::capaY] = layer.capaY;
    // Direction 0 points right, so the sign of speed alone chooses the side: kWaves0 with -6 goes
    // 6 pixels left per step, kWaves6 with 5 goes right.
    me.Set(var::direction, 0);
    me.Set(var::speed, layer.speed);
}

// The engine itself adds speed to x; the step only has to wrap the strip and bring its height
// offset up to date for the next draw.
void StepWave(const Unit& me) {
    WrapBehindView(me);
    FollowCraftHeight(me);
}

// Spans the whole view rather than the strip's width, so it needs no copies. With the strip's top
// at 500 the band fills y 542 to 545.
void DrawHorizonBand(const Unit& me, double stripTop) {
    const double viewLeft = me.Get(var::view_xview, 0);
    me.Call(fn::draw_set_colour, MakeColourRgb(31, 37, 45));
    me.CallNamed("draw_rectangle", viewLeft, stripTop + kHorizonBandTop, viewLeft + me.Get(var::view_wview, 0).Real(),
                 stripTop + kHorizonBandBottom, false);
    // The draw colour is shared by everything drawn afterwards, so it goes back to white;
    // otherwise later shapes and text could come out in the band's dark tone.
    me.Call(fn::draw_set_colour, c_white);
}

void DrawGlint(const Unit& me, Extra form) {
    const bool near = form == Extra::NearGlint;
    const double y = me.Get(var::y);
    // The near glint hangs on capaY alone: for kWaves0 that is y - 140 + 250, or y + 110, whatever
    // desfaseY is. The far glint ignores capaY and moves by 0.4 of desfaseY, not by its strip's
    // own factor: at 100 it sits at y + 134.
    const double glintY = near ? y - 140 + me[slot::capaY].Real() : y + 94 + 0.4 * me[slot::desfaseY].Real();
    // Additive blending brightens what is already on the screen. The mode outlasts this call, so
    // it must be set back below or later sprites would be added too.
    me.CallNamed("draw_set_blend_mode", bm_add);
    DrawSprite(me, sprite::luzWave_SPR, me.Get(var::view_xview, 0).Real() + kGlintScreenX, glintY, near ? 1.5 : 1,
               near ? 2 : 1, c_white, near ? 0.65 : 0.8);
    me.CallNamed("draw_set_blend_mode", bm_normal);
}

void DrawWave(const Unit& me, const WaveLayer& layer) {
    // For kWaves5 with y at 200 and desfaseY at 100 the top is 200 + 327 + 30 = 557.
    const double top = me.Get(var::y).Real() + me[slot::capaY].Real() + layer.factor * me[slot::desfaseY].Real();
    // Painted first, so that the strip's copies cover it where they overlap.
    if (layer.extra == Extra::HorizonBand) DrawHorizonBand(me, top);
    const double width = me.Get(var::sprite_width);
    if (width > 0) {  // a strip without an image has nothing to repeat
        const double sprite = me.Get(var::sprite_index);
        const double x = me.Get(var::x);
        // The upper bound is exclusive: i runs from -3 to 2, six copies. With x at 0 and a width
        // of 1000 they are placed at -3000 to 2000.
        for (int i = -kStripCopiesEachSide; i < kStripCopiesEachSide; ++i) {
            DrawSprite(me, sprite, x + i * width, top, 1, 1, layer.colour, 1);
        }
    }
    // Has to come after the copies, since the glint can only light up water that has been drawn.
    if (layer.extra == Extra::NearGlint || layer.extra == Extra::FarGlint) DrawGlint(me, layer.extra);
}

// Sets no desfaseY or capaY, so the cloud objects must keep to code that needs neither: their step
// only wraps and DrawCloud takes its height from y.
void CreateCloud(const Unit& me, const CloudLayer& layer) {
    me.Set(var::speed, layer.speed);
    me.Set(var::direction, 0);
}

// Sun and clouds are both added to the background, so dark pixels leave it nearly unchanged, and
// an alpha of 0.5 adds half as much light as 1.
void DrawCloud(const Unit& me, const CloudLayer& layer) {
    const double y = me.Get(var::y);
    me.CallNamed("draw_set_blend_mode", bm_add);
    if (layer.sun) {
        // Horizontally the sun is tied to the view, vertically to the cloud strip's y.
        DrawSprite(me, sprite::sol_SPR, me.Get(var::view_xview, 0).Real() + kGlintScreenX, y, 1, 1, c_white, kSunAlpha);
    }
    const double sprite = me.Get(var::sprite_index);
    const double x = me.Get(var::x);
    const double width = me.Get(var::sprite_width);
    // Here both bounds are inclusive: i runs from -2 to 1, four copies, with one more to the left
    // of x than to the right.
    for (int i = -kCloudCopiesLeft; i <= kCloudCopiesRight; ++i) {
        DrawSprite(me, sprite, x + i * width, y, 1, 1, c_white, layer.alpha);
    }
    // Without this, whatever is drawn next would be blended additively as well.
    me.CallNamed("draw_set_blend_mode", bm_normal);
}

}  // namespace

void fwl_Object_Waves0_Create_0(CLiveInstance* self, CLiveInstance* other) { CreateWave(Unit(self, other), kWaves0); }
void fwl_Object_Waves0_Step_0(CLiveInstance* self, CLiveInstance* other) { StepWave(Unit(self, other)); }
void fwl_Object_Waves0_Draw_0(CLiveInstance* self, CLiveInstance* other) { DrawWave(Unit(self, other), kWaves0); }

void fwl_Object_Waves1_Create_0(CLiveInstance* self, CLiveInstance* other) { CreateWave(Unit(self, other), kWaves1); }
void fwl_Object_Waves1_Step_0(CLiveInstance* self, CLiveInstance* other) { StepWave(Unit(self, other)); }
void fwl_Object_Waves1_Draw_0(CLiveInstance* self, CLiveInstance* other) { DrawWave(Unit(self, other), kWaves1); }

void fwl_Object_Waves2_Create_0(CLiveInstance* self, CLiveInstance* other) { CreateWave(Unit(self, other), kWaves2); }
void fwl_Object_Waves2_Step_0(CLiveInstance* self, CLiveInstance* other) { StepWave(Unit(self, other)); }
void fwl_Object_Waves2_Draw_0(CLiveInstance* self, CLiveInstance* other) { DrawWave(Unit(self, other), kWaves2); }

void fwl_Object_Waves3_Create_0(CLiveInstance* self, CLiveInstance* other) { CreateWave(Unit(self, other), kWaves3); }
void fwl_Object_Waves3_Step_0(CLiveInstance* self, CLiveInstance* other) { StepWave(Unit(self, other)); }
void fwl_Object_Waves3_Draw_0(CLiveInstance* self, CLiveInstance* other) { DrawWave(Unit(self, other), kWaves3); }

void fwl_Object_Waves33_Create_0(CLiveInstance* self, CLiveInstance* other) { CreateWave(Unit(self, other), kWaves33); }
void fwl_Object_Waves33_Step_0(CLiveInstance* self, CLiveInstance* other) { StepWave(Unit(self, other)); }
void fwl_Object_Waves33_Draw_0(CLiveInstance* self, CLiveInstance* other) { DrawWave(Unit(self, other), kWaves33); }

void fwl_Object_Waves4_Create_0(CLiveInstance* self, CLiveInstance* other) { CreateWave(Unit(self, other), kWaves4); }
void fwl_Object_Waves4_Step_0(CLiveInstance* self, CLiveInstance* other) { StepWave(Unit(self, other)); }
void fwl_Object_Waves4_Draw_0(CLiveInstance* self, CLiveInstance* other) { DrawWave(Unit(self, other), kWaves4); }

void fwl_Object_Waves44_Create_0(CLiveInstance* self, CLiveInstance* other) { CreateWave(Unit(self, other), kWaves44); }
void fwl_Object_Waves44_Step_0(CLiveInstance* self, CLiveInstance* other) { StepWave(Unit(self, other)); }
void fwl_Object_Waves44_Draw_0(CLiveInstance* self, CLiveInstance* other) { DrawWave(Unit(self, other), kWaves44); }

void fwl_Object_Waves5_Create_0(CLiveInstance* self, CLiveInstance* other) { CreateWave(Unit(self, other), kWaves5); }
void fwl_Object_Waves5_Step_0(CLiveInstance* self, CLiveInstance* other) { StepWave(Unit(self, other)); }
void fwl_Object_Waves5_Draw_0(CLiveInstance* self, CLiveInstance* other) { DrawWave(Unit(self, other), kWaves5); }

void fwl_Object_Waves6_Create_0(CLiveInstance* self, CLiveInstance* other) { CreateWave(Unit(self, other), kWaves6); }
void fwl_Object_Waves6_Step_0(CLiveInstance* self, CLiveInstance* other) { StepWave(Unit(self, other)); }
void fwl_Object_Waves6_Draw_0(CLiveInstance* self, CLiveInstance* other) { DrawWave(Unit(self, other), kWaves6); }

void fwl_Object_Waves7_Create_0(CLiveInstance* self, CLiveInstance* other) { CreateWave(Unit(self, other), kWaves7); }
void fwl_Object_Waves7_Step_0(CLiveInstance* self, CLiveInstance* other) { StepWave(Unit(self, other)); }
void fwl_Object_Waves7_Draw_0(CLiveInstance* self, CLiveInstance* other) { DrawWave(Unit(self, other), kWaves7); }

void fwl_Object_FondoMar1_Create_0(CLiveInstance* self, CLiveInstance* other) { CreateCloud(Unit(self, other), kFondoMar1); }
// No FollowCraftHeight here, unlike the waves: the clouds and the sun do not react to the craft's
// height.
void fwl_Object_FondoMar1_Step_0(CLiveInstance* self, CLiveInstance* other) { WrapBehindView(Unit(self, other)); }
void fwl_Object_FondoMar1_Draw_0(CLiveInstance* self, CLiveInstance* other) { DrawCloud(Unit(self, other), kFondoMar1); }

void fwl_Object_FondoMar2_Create_0(CLiveInstance* self, CLiveInstance* other) { CreateCloud(Unit(self, other), kFondoMar2); }
void fwl_Object_FondoMar2_Step_0(CLiveInstance* self, CLiveInstance* other) { WrapBehindView(Unit(self, other)); }
void fwl_Object_FondoMar2_Draw_0(CLiveInstance* self, CLiveInstance* other) { DrawCloud(Unit(self, other), kFondoMar2); }

