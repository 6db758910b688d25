// DeduRodi, Draw: player 2's craft as the player sees it. The weapon muzzles
// for the next step, the body and its weapon sprites (tinted while hit), the
// drones' rays on firing frames, a flame after a flame touch, explosions while
// dying, and the tesla lightning: three jagged strands that drift right and
// fade over ten frames.
#include <array>
#include <cmath>

#include "DeduRodi.h"
#include "code/MathFunctions.h"
#include "code/RandomFunctions.h"

using namespace fwl;
using namespace fwl::player2;

namespace {

// Colours are packed blue-green-red, so 16711680 (0xFF0000) is blue and 255 is red; a value copied
// from an RGB picker would come out with red and blue swapped.
constexpr double kPurple = 8388736;
constexpr double kBlue = 16711680;
constexpr double kRed = 255;
constexpr double kAqua = 16776960;
constexpr double kDyingBelow = -90;
// Must equal kBeamOvershoot in DeduRodiWeapons.cpp, since DrawDroneRay tells a hit from a miss by
// this distance.
constexpr double kBeamPastView = 100;

constexpr double kBoltSpacing = 10;
constexpr double kBoltJitter = 5;
constexpr double kBoltDrift = 6;
constexpr double kRayFade = 0.1;
constexpr int kImpactPlasma = 3;
constexpr int kImpactSparks = 12;
constexpr double kImpactSparkOffset = 30;

// Muzzle offsets from the craft's origin, not turned with the body.
struct Muzzle {
    int32_t xSlot, ySlot;
    double dx, dy;
};
constexpr Muzzle kTeslaMuzzle = {slot::origenTeslaX, slot::origenTeslaY, 45, 35};
constexpr Muzzle kGunMuzzle = {slot::origenDisX, slot::origenDisY, 53, 12};
constexpr Muzzle kRocketMuzzle = {slot::origenRocketX, slot::origenRocketY, 0, 23};

// StrandStroke::strand indexes this list, so changing the order changes which strand gets which
// strokes.
constexpr std::array<int32_t, 3> kStrands = {slot::rayoTabla1, slot::rayoTabla2, slot::rayoTabla3};

struct StrandStroke {
    int strand;
    double colour;
    double width;
};
// Painted in this order, wide strokes first, so the narrower ones stay visible on top. Strand 0
// gets blue 6, aqua 4 and white 2, a bright core inside a glow, while strand 2 gets a single thin
// aqua line.
constexpr StrandStroke kStrandStrokes[] = {
    {0, kBlue, 6}, {1, kBlue, 4}, {0, kAqua, 4}, {1, kAqua, 2}, {2, kAqua, 1}, {0, c_white, 2},
};

void DrawSprite(const Unit& me, double sprite, double frame, double x, double y, double xscale, double yscale,
                double angle, double colour, double alpha) {
    me.CallNamed("draw_sprite_ext", sprite, frame, x, y, xscale, yscale, angle, colour, alpha);
}

// Reads the muzzle slots and slot::color, so SetMuzzles and the tint must both be done earlier in
// the same Draw.
void DrawWeapon(const Unit& me, double sprite, double frame, const Muzzle& muzzle) {
    DrawSprite(me, sprite, frame, me[muzzle.xSlot], me[muzzle.ySlot], 1, 1, 0, me[slot::color],
               me.Get(var::image_alpha));
}

double Jitter(double reach) { return random_range_direct(-reach, reach); }
double ChooseOf2(double a, double b) { return random_direct(1) < 0.5 ? a : b; }

// With the craft at (200, 100) the gun muzzle becomes (253, 112). The slots keep these values
// until the next Draw, and FireShot, LaunchRockets and HoldVortex read them from there.
void SetMuzzles(const Unit& me) {
    const double x = me.Get(var::x), y = me.Get(var::y);
    for (const Muzzle& muzzle : {kTeslaMuzzle, kGunMuzzle, kRocketMuzzle}) {
        me[muzzle.xSlot] = x + muzzle.dx;
        me[muzzle.ySlot] = y + muzzle.dy;
    }
}

// The ray is level because both ends use the drone's y. A 2 pixel core goes over a 6 pixel stroke,
// and alpha, blend mode and colours are drawn at random on each call, which makes the ray flicker.
void DrawDroneRay(const Unit& me, int32_t droneSlot, int32_t endSlot) {
    const double drone = me[droneSlot];
    const double endX = me[endSlot];
    me.CallNamed("draw_set_alpha", random_range_direct(0.2, 0.7));
    me.CallNamed("draw_set_blend_mode", ChooseOf2(bm_add, bm_normal));
    me.CallNamed("draw_set_colour", ChooseOf2(kPurple, kBlue));
    me.Call(fn::draw_line_width, VarOf(drone, var::x), VarOf(drone, var::y), endX, VarOf(drone, var::y), 6);
    me.CallNamed("draw_set_colour", ChooseOf2(kRed, c_white));
    me.Call(fn::draw_line_width, VarOf(drone, var::x), VarOf(drone, var::y), endX, VarOf(drone, var::y), 2);
    // Blend mode and alpha are draw state that outlives this call; left changed, they would spill
    // onto the sprites drawn next.
    me.CallNamed("draw_set_blend_mode", bm_normal);
    me.CallNamed("draw_set_alpha", 1);
    const double viewRight = me.Get(var::view_xview, 0).Real() + me.Get(var::view_wview, 0).Real();
    // On a miss FireDroneRays leaves the end at the view's right edge plus 100, so a smaller end
    // means an enemy was met. With the right edge at 1280, an end at 600 throws sparks and one at
    // 1380 does not.
    if (RealLess(endX, viewRight + kBeamPastView)) {
        const double y = VarOf(drone, var::y);
        EmitFront(me, endX, y, slot::chispazo, 1);
        EmitFront(me, endX, y, slot::chispa, 1);
    }
}

void DrawDroneRays(const Unit& me) {
    if (me[slot::disparando] != 1) return;
    // Clearing the flag here limits the rays to one Draw per firing step. It also lets fire stop:
    // FireOn accepts a set flag in place of the key, so a flag left at 1 would keep the weapons
    // firing after the key is released.
    me[slot::disparando] = 0;
    if (Global(global::teslaDrone12) == 1) DrawDroneRay(me, slot::drone1, slot::objetivoDrone1);
    if (Global(global::teslaDrone22) == 1) DrawDroneRay(me, slot::drone2, slot::objetivoDrone2);
}

// Each strand: the muzzle, a jittered point every 10 pixels towards the target, and the target itself last.
void BuildStrands(const Unit& me) {
    const double fromX = me[slot::origenTeslaX], fromY = me[slot::origenTeslaY];
    const double toX = me[slot::objetivoX], toY = me[slot::objetivoY];
    const double direction = point_direction_direct(static_cast<float>(fromX), static_cast<float>(fromY),
                                                    static_cast<float>(toX), static_cast<float>(toY));
    const double distance = static_cast<float>(me.Call(fn::point_distance, fromX, fromY, toX, toY).Real());
    const double radians = degtorad_direct(direction);
    const double stepX = cos_direct(radians);
    // Screen y grows downwards while angles turn counter-clockwise, hence the minus: a target
    // straight above has direction 90, and stepY becomes -1.
    const double stepY = -me.Call(fn::sin, radians).Real();
    for (int32_t strandSlot : kStrands) {
        Cell strand = me[strandSlot];
        // Drops the array of the previous bolt. Rows left over from a longer one would otherwise
        // raise the height read below, and the target would land in the wrong row.
        strand = 0;
        strand.SetRow(0, {fromX, fromY});
        for (int point = 1; RealLess(point * kBoltSpacing, distance); ++point) {
            const double along = point * kBoltSpacing;
            const double x = fromX + stepX * along + Jitter(kBoltJitter);
            const double y = fromY + stepY * along + Jitter(kBoltJitter);
            strand.SetRow(point, {x, y});
        }
        // The target replaces the last jittered point instead of adding a row. At distance 35 the
        // loop fills rows 1 to 3 (10, 20 and 30 pixels along), and row 3 is then overwritten with
        // the target.
        const int last = me.Call(fn::array_height_2d, strand).Int() - 1;
        strand.SetRow(last, {toX, toY});
    }
}

// Moves x alone. A negative row is accepted and ignored, which covers the final call in
// DrawStrands when the array has no rows.
void DriftPoint(const Unit& me, int32_t strandSlot, int row) {
    if (row < 0) return;
    Cell x = me[strandSlot].Element(row, 0);
    if (Value(x).IsNumber()) x += kBoltDrift;
}

void DrawStrands(const Unit& me) {
    me.CallNamed("draw_set_blend_mode", ChooseOf2(bm_normal, bm_add));
    DrawSprite(me, sprite::electro_SPR, me.Get(var::image_index), me[slot::origenTeslaX], me[slot::origenTeslaY], 2,
               2, 0, c_white, 1);
    me.CallNamed("draw_set_alpha", me[slot::rayoAlfa]);
    // Lowered after it has been applied, so the first draw of a discharge uses the full 1 that
    // DischargeTeslaRay set, the second 0.9, and so on.
    if (Value(me[slot::rayoAlfa]).IsNumber()) me[slot::rayoAlfa] -= kRayFade;
    // One height serves all three strands, because BuildStrands makes them from the same muzzle,
    // target and spacing.
    const int rows = me.Call(fn::array_height_2d, me[slot::rayoTabla1]).Int();
    for (int i = 0; i < rows - 1; ++i) {
        for (const StrandStroke& stroke : kStrandStrokes) {
            const Value strand = me[kStrands[stroke.strand]];
            me.CallNamed("draw_set_colour", stroke.colour);
            me.Call(fn::draw_line_width, strand.At(i, 0), strand.At(i, 1), strand.At(i + 1, 0), strand.At(i + 1, 1),
                    stroke.width);
        }
        // Point i moves once its segment is drawn, while point i + 1 is still in its old place, so
        // both ends of the next segment match. Moving the points before the strokes would shear
        // the bolt. The last point has no segment of its own and is moved after the loop.
        for (int32_t strandSlot : kStrands) DriftPoint(me, strandSlot, i);
    }
    me.CallNamed("draw_set_blend_mode", bm_normal);
    const double targetX = me[slot::objetivoX], targetY = me[slot::objetivoY];
    for (int plasma = 0; plasma < kImpactPlasma; ++plasma) {
        const double x = targetX + Jitter(10);
        const double y = targetY + Jitter(10);
        EmitFront(me, x, y, slot::plasmaDrone, 1);
    }
    EmitFront(me, targetX + kImpactSparkOffset, targetY, slot::chispa, kImpactSparks);
    for (int32_t strandSlot : kStrands) DriftPoint(me, strandSlot, rows - 1);
    me.CallNamed("draw_set_alpha", 1);
}

void DrawTeslaLightning(const Unit& me) {
    // FireWeapons sets objetivoX to -1 at its start and a discharge in view fills it again, so the
    // shape is built in the step of the discharge. Later draws reuse the stored points, which
    // drift and fade until rayoAlfa runs out.
    if (me[slot::objetivoX] > 0) BuildStrands(me);
    if (me[slot::rayoAlfa] > 0) DrawStrands(me);
}

}  // namespace

void fwl_Object_DeduRodi_Draw_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    SetMuzzles(me);
    me.CallNamed("draw_set_halign", fa_center);
    // Stored in the slot, not a local, because DrawWeapon tints the weapon sprites with the same
    // colour.
    me[slot::color] = me[slot::tocado] == 1 ? Value(me[slot::color_tocado]) : Value(c_white);
    const double x = me.Get(var::x), y = me.Get(var::y);
    DrawSprite(me, me.Get(var::sprite_index), me.Get(var::image_index), x, y, me.Get(var::image_xscale),
               me.Get(var::image_yscale), me[slot::anguloDeg], me[slot::color], me.Get(var::image_alpha));
    if (Global(global::teslaRay2) > 0 || Global(global::vortex2) == 1) {
        DrawWeapon(me, sprite::liliyTesla_SPR, 0, kTeslaMuzzle);
    }
    if (Global(global::cobete2) > 0) DrawWeapon(me, sprite::lilyRocket_SPR, 0, kRocketMuzzle);
    // contaDis rises by 0.5 per firing step, so the floor holds a frame for two steps: 1 and 1.5
    // both show frame 1.
    DrawWeapon(me, sprite::lilyGun_SPR, std::floor(me[slot::contaDis].Real()), kGunMuzzle);
    DrawDroneRays(me);
    if (me[slot::enllamas] == 1) {
        const double flameY = y + Jitter(20);
        const double flameX = x + Jitter(20);
        DrawSprite(me, sprite::llama_SPR, me.Get(var::image_index), flameX, flameY, 3, 3, 0, c_white, 0.75);
        // One touch gives one drawn flame; the flag has to be set again for the next.
        me[slot::enllamas] = 0;
    }
    // Zero life is not enough: the blasts begin once vida has dropped past -90, with a new random
    // place and angle on each draw.
    if (me[slot::vida] < kDyingBelow) {
        const double angle = random_direct(359);
        const double blastY = y + Jitter(20);
        const double blastX = x + Jitter(20);
        DrawSprite(me, sprite::explo_SPR, me.Get(var::image_index), blastX, blastY, 1, 1, angle, c_white, 1);
    }
    if (Global(global::teslaRay2) > 0) DrawTeslaLightning(me);
}
