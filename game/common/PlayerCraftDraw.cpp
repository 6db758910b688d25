// Drawing pieces both crafts share: the hit tint, the drones' rays on a firing
// frame, and the tesla lightning: three jagged strands from the muzzle to the
// target that drift right with the scroll and fade over ten frames.
#include "common/PlayerCraft.h"

#include "code/MathFunctions.h"
#include "code/RandomFunctions.h"

#include <array>

namespace fwl::craft {

namespace {

// Colours keep blue in the high byte and red in the low one, so 255 is red and 16711680 (255 *
// 65536) is blue.
constexpr double kPurple = 8388736;
constexpr double kBlue = 16711680;
constexpr double kRed = 255;
constexpr double kAqua = 16776960;
// Must match kRayOvershoot in the weapons: a ray that hit nothing ends that far past the view,
// which is not less than this limit, and so shows no sparks.
constexpr double kRayPastView = 100;

constexpr double kBoltSpacing = 10;
constexpr double kBoltJitter = 5;
constexpr double kBoltDrift = 6;
constexpr double kBoltFade = 0.1;
constexpr int kImpactPlasma = 3;
constexpr int kImpactSparks = 12;
constexpr double kImpactSparkOffset = 30;

constexpr std::array<int32_t, 3> kStrands = {slot::rayoTabla1, slot::rayoTabla2, slot::rayoTabla3};

struct StrandStroke {
    int strand;
    double colour;
    double width;
};
// The order is the layering: strand 0 gets blue 6 wide, then aqua 4, then white 2, each leaving a
// rim of the one below. Drawing the wide strokes last would hide the core.
constexpr StrandStroke kStrandStrokes[] = {
    {0, kBlue, 6}, {1, kBlue, 4}, {0, kAqua, 4}, {1, kAqua, 2}, {2, kAqua, 1}, {0, c_white, 2},
};

// Each call takes one number from the random sequence, so callers compute x and y in separate
// statements to keep the draws in a fixed order.
double Jitter(double reach) { return random_range_direct(-reach, reach); }

// A horizontal ray from the drone to where its scan ended; sparks where it hit.
void DrawDroneRay(const Unit& me, int32_t droneSlot, int32_t endSlot, double owner) {
    const double drone = me[droneSlot];
    const double endX = me[endSlot];
    // Opacity, blending and colours are picked anew at each draw, which makes the ray flicker.
    me.CallNamed("draw_set_alpha", random_range_direct(0.2, 0.7));
    me.CallNamed("draw_set_blend_mode", ChooseOf({bm_add, bm_normal}));
    me.CallNamed("draw_set_colour", ChooseOf({kPurple, kBlue}));
    me.Call(fn::draw_line_width, VarOf(drone, var::x), VarOf(drone, var::y), endX, VarOf(drone, var::y), 6);
    // A second line, 2 wide, runs over the 6 wide one as its core.
    me.CallNamed("draw_set_colour", ChooseOf({kRed, c_white}));
    me.Call(fn::draw_line_width, VarOf(drone, var::x), VarOf(drone, var::y), endX, VarOf(drone, var::y), 2);
    // The drawing state is global, so it is put back to normal here or later drawing would inherit
    // it.
    me.CallNamed("draw_set_blend_mode", bm_normal);
    me.CallNamed("draw_set_alpha", 1);
    if (RealLess(endX, ViewX(me) + ViewW(me) + kRayPastView)) {
        const double y = VarOf(drone, var::y);
        BurstFront(me, owner, endX, y, slot::chispazo, 1);
        BurstFront(me, owner, endX, y, slot::chispa, 1);
    }
}

// Each strand: the start, a jittered point every 10 pixels towards the target, the target itself last.
void BuildStrands(const Unit& me, double startX, double startY, double fromX, double fromY) {
    const double toX = me[slot::objetivoX], toY = me[slot::objetivoY];
    // The path is measured from (fromX, fromY), while row 0 holds (startX, startY), so the first
    // segment joins the two points when they differ.
    const double direction = point_direction_direct(static_cast<float>(fromX), static_cast<float>(fromY),
                                                    static_cast<float>(toX), static_cast<float>(toY));
    const double distance = static_cast<float>(me.Call(fn::point_distance, fromX, fromY, toX, toY).Real());
    const double radians = degtorad_direct(direction);
    const double stepX = cos_direct(radians);
    // Angles run counterclockwise but y grows downwards, hence the minus: direction 90 gives a
    // step of -1, which is up.
    const double stepY = -me.Call(fn::sin, radians).Real();
    for (int32_t strandSlot : kStrands) {
        Cell strand = me[strandSlot];
        // Overwriting the table with a plain number drops the rows of the last bolt. Otherwise a
        // shorter bolt would keep the old tail, and the height read below would count it.
        strand = 0;
        strand.SetRow(0, {startX, startY});
        // At distance 35 this adds points at 10, 20 and 30, as rows 1 to 3. All three strands use
        // the same distance and so get the same number of rows.
        for (int point = 1; RealLess(point * kBoltSpacing, distance); ++point) {
            const double along = point * kBoltSpacing;
            const double x = fromX + stepX * along + Jitter(kBoltJitter);
            const double y = fromY + stepY * along + Jitter(kBoltJitter);
            strand.SetRow(point, {x, y});
        }
        // The target replaces the last row instead of adding one: at distance 35, row 3 changes
        // from the jittered point at 30 to the target. At 10 or less only row 0 exists, so the
        // target replaces the start and there is no segment to draw.
        const int last = me.Call(fn::array_height_2d, strand).Int() - 1;
        strand.SetRow(last, {toX, toY});
    }
}

void DriftPoint(const Unit& me, int32_t strandSlot, int row) {
    // An empty table makes the caller pass rows - 1 = -1, which must not be used as an index.
    if (row < 0) return;
    Cell x = me[strandSlot].Element(row, 0);
    if (Value(x).IsNumber()) x += kBoltDrift;
}

void DrawStrands(const Unit& me, double flashX, double flashY, double flashFrame, double owner) {
    me.CallNamed("draw_set_blend_mode", ChooseOf({bm_normal, bm_add}));
    DrawSprite(me, sprite::electro_SPR, flashFrame, flashX, flashY, 2, 2, 0, c_white, 1);
    // The strands use the opacity from before the fade, so a fresh bolt first shows at the full 1.
    me.CallNamed("draw_set_alpha", me[slot::rayoAlfa]);
    if (Value(me[slot::rayoAlfa]).IsNumber()) me[slot::rayoAlfa] -= kBoltFade;
    // The first strand's height stands for all three, since BuildStrands gives them equal row
    // counts.
    const int rows = me.Call(fn::array_height_2d, me[slot::rayoTabla1]).Int();
    for (int i = 0; i < rows - 1; ++i) {
        for (const StrandStroke& stroke : kStrandStrokes) {
            const Value strand = me[kStrands[stroke.strand]];
            me.CallNamed("draw_set_colour", stroke.colour);
            me.Call(fn::draw_line_width, strand.At(i, 0), strand.At(i, 1), strand.At(i + 1, 0), strand.At(i + 1, 1),
                    stroke.width);
        }
        // Point i is finished with once its segment is drawn. Point i + 1 must not move yet,
        // because the next segment starts there and the joints would come apart.
        for (int32_t strandSlot : kStrands) DriftPoint(me, strandSlot, i);
    }
    me.CallNamed("draw_set_blend_mode", bm_normal);
    const double targetX = me[slot::objetivoX], targetY = me[slot::objetivoY];
    for (int plasma = 0; plasma < kImpactPlasma; ++plasma) {
        const double x = targetX + Jitter(10);
        const double y = targetY + Jitter(10);
        BurstFront(me, owner, x, y, slot::plasmaDrone, 1);
    }
    // The sparks sit 30 to the right of the target, while the plasma above scatters up to 10
    // around it.
    BurstFront(me, owner, targetX + kImpactSparkOffset, targetY, slot::chispa, kImpactSparks);
    // The last point starts no segment, so the loop leaves it unmoved; without this the tip would
    // lag behind the drift.
    for (int32_t strandSlot : kStrands) DriftPoint(me, strandSlot, rows - 1);
    me.CallNamed("draw_set_alpha", 1);
}

}  // namespace

void DrawSprite(const Unit& me, double sprite, double frame, double x, double y, double xscale, double yscale,
                double angle, double colour, double alpha) {
    me.CallNamed("draw_sprite_ext", sprite, frame, x, y, xscale, yscale, angle, colour, alpha);
}

void TintForHit(const Unit& me) {
    // White multiplies the sprite's colours by one, so it means no tint.
    me[slot::color] = me[slot::tocado] == 1 ? Value(me[slot::color_tocado]) : Value(c_white);
}

void DrawDroneRays(const Unit& me, const Player& player, double owner) {
    if (me[slot::disparando] != 1) return;
    // Cleared so that one firing mark gives one frame of rays. FireHeld reads the same flag, so
    // the mark also stops counting as fire from here.
    me[slot::disparando] = 0;
    if (Global(FirstDroneFlag(player)) == 1) DrawDroneRay(me, slot::drone1, slot::objetivoDrone1, owner);
    if (Global(SecondDroneFlag(player)) == 1) DrawDroneRay(me, slot::drone2, slot::objetivoDrone2, owner);
}

void DrawTeslaLightning(const Unit& me, double startX, double startY, double fromX, double fromY, double flashFrame,
                        double owner) {
    // A positive objetivoX stands for a target; DischargeTeslaRay stores -1 when the nearest one
    // is out of view. Building comes first because the drawing reads the tables it fills.
    if (me[slot::objetivoX] > 0) BuildStrands(me, startX, startY, fromX, fromY);
    if (me[slot::rayoAlfa] > 0) DrawStrands(me, startX, startY, flashFrame, owner);
}

}  // namespace fwl::craft
