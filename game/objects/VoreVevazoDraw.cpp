// VoreVevazo, Draw: player 1's craft as the player sees it. The body and the
// weapon layers on it (tinted while hit), the lightning of its drones while it
// fires, flames and explosions when it burns or dies, the tesla ray's three
// jagged bolts, and the headlights in the dark levels. Besides drawing it only
// advances purely visual values: the bolts, their fading and drift, and the
// per-frame flags it consumes.
#include <array>

#include "code/MathFunctions.h"
#include "code/RandomFunctions.h"
#include "layer/GameLayer.h"

using namespace fwl;

namespace {

// Blue sits in the highest byte and red in the lowest, so kBlue is 255 times 65536, or 16711680,
// and kRed is plain 255.
constexpr double kPurple = 8388736;
constexpr double kBlue = 16711680;
constexpr double kRed = 255;
constexpr double kCyan = 16776960;

// Rows of the actor rig's part table and its room-position columns.
constexpr int kGunPart = 1;
constexpr int kBombBayPart = 2;
constexpr int kCoilPart = 4;
constexpr int kMuzzlePart = 5;
// These columns already hold room positions, so what is drawn at a part needs no offset from the
// craft's x and y.
constexpr int kPartX = 4;
constexpr int kPartY = 5;

constexpr double kBombBayOpening = 30;
constexpr double kBombBayClosed = 60;
constexpr double kDyingBelow = -90;
// Where the Step puts a drone beam's end when it hit nothing.
constexpr double kBeamPastView = 100;

constexpr double kBoltSpacing = 10;
constexpr double kBoltJitter = 5;
constexpr double kMuzzleBack = 6;
constexpr double kBoltDrift = 6;  // with the scroll, per frame
// Taken off on each draw, so a ray starting at an alpha of 1 would be gone after about ten draws.
constexpr double kRayFade = 0.1;
constexpr int kImpactPlasma = 3;
constexpr int kImpactSparks = 12;
constexpr double kImpactSparkOffset = 30;

// BoltStroke::bolt indexes this array, so the order here decides which table each stroke follows.
constexpr std::array<int32_t, 3> kBolts = {slot::rayoTabla1, slot::rayoTabla2, slot::rayoTabla3};

// One stroke of a bolt: which table, its colour and width.
struct BoltStroke {
    int bolt;
    double colour;
    double width;
};
// Drawn in this order for each segment, later strokes on top: wide blue, then narrower cyan, then
// a white core on bolt 0. Bolt 2 gets only a thin cyan line.
constexpr BoltStroke kBoltStrokes[] = {
    {0, kBlue, 6}, {1, kBlue, 4}, {0, kCyan, 4}, {1, kCyan, 2}, {2, kCyan, 1}, {0, c_white, 2},
};

double PartAt(const Unit& me, int part, int column) { return me[slot::capa].At(part, column); }

// A frame of -1 makes GameMaker use the instance's own current image_index.
void DrawSprite(const Unit& me, double sprite, double frame, double x, double y, double xscale, double yscale,
                double angle, double colour, double alpha) {
    me.CallNamed("draw_sprite_ext", sprite, frame, x, y, xscale, yscale, angle, colour, alpha);
}

// A weapon layer at a part of the rig, turned and tinted with the body.
void DrawLayer(const Unit& me, double sprite, double frame, int part) {
    // The tint is read from the slot, so the Draw event has to set slot::color before any layer is
    // drawn.
    DrawSprite(me, sprite, frame, PartAt(me, part, kPartX), PartAt(me, part, kPartY), 1, 1, me[slot::anguloDeg],
               me[slot::color], me.Get(var::image_alpha));
}

void Particles(const Unit& me, const ValueView& system, double x, double y, const ValueView& type, int count) {
    me.Call(fn::part_particles_create, system, x, y, type, count);
}

// A drone's lightning: a horizontal stroke from the drone to where its beam ends.
void DrawDroneLightning(const Unit& me, int32_t droneSlot, int32_t endSlot) {
    const Value drone = me[droneSlot];
    const double x = VarOf(drone, var::x), y = VarOf(drone, var::y);
    const double endX = me[endSlot];
    // Alpha, blend mode and colours are drawn anew on each call, which makes the lightning
    // flicker. The 2-pixel line goes over the 6-pixel one as its bright core.
    me.CallNamed("draw_set_alpha", random_range_direct(0.2, 0.7));
    me.CallNamed("draw_set_blend_mode", me.CallNamed("choose", bm_add, bm_normal));
    me.CallNamed("draw_set_colour", me.CallNamed("choose", kPurple, kBlue));
    me.Call(fn::draw_line_width, x, y, endX, y, 6);
    me.CallNamed("draw_set_colour", me.CallNamed("choose", kRed, c_white));
    me.Call(fn::draw_line_width, x, y, endX, y, 2);
    // Blend mode and alpha are shared drawing state, and whatever is drawn next would inherit them
    // if they weren't put back.
    me.CallNamed("draw_set_blend_mode", bm_normal);
    me.CallNamed("draw_set_alpha", 1);
    const double viewRight = me.Get(var::view_xview, 0).Real() + me.Get(var::view_wview, 0).Real();
    // Impact sparks appear only for a beam that stopped on something. With the view's right edge
    // at 2000, an end at 1500 sparks and one at 2100, a miss, does not.
    if (RealLess(endX, viewRight + kBeamPastView)) {
        const Value system = me[slot::ParticulasSobre];
        Particles(me, system, endX, y, me[slot::chispazo], 1);
        Particles(me, system, endX, y, me[slot::chispa], 1);
    }
}

void DrawFiring(const Unit& me) {
    if (me[slot::disparando] != 1) return;
    DrawLayer(me, sprite::ST_capa_disparo_SPR, -1, kGunPart);
    // The flag is used up by the draw, so the firing layer and the lightning last only while the
    // Step event keeps setting it.
    me[slot::disparando] = 0;
    if (Global(global::teslaDrone11) == 1) DrawDroneLightning(me, slot::drone1, slot::objetivoDrone1);
    if (Global(global::teslaDrone21) == 1) DrawDroneLightning(me, slot::drone2, slot::objetivoDrone2);
}

void DrawBombBay(const Unit& me) {
    const Value t = me[slot::contAnimBomb];
    // At 0 the bay is idle and nothing is drawn. Counts of 1 to 29 show frame 0, 30 to 59 show
    // frame 1, and from 60 on the layer is gone.
    if (t > 0 && t < kBombBayOpening) {
        DrawLayer(me, sprite::ST_capa_bomba_SPR, 0, kBombBayPart);
    } else if (t >= kBombBayOpening && t < kBombBayClosed) {
        DrawLayer(me, sprite::ST_capa_bomba_SPR, 1, kBombBayPart);
    }
}

double Jitter(double reach) { return random_range_direct(-reach, reach); }

// Each bolt a fresh polyline from the muzzle towards the target, a point every
// 10 pixels jittered by up to 5, its last point on the target itself.
void BuildBolts(const Unit& me) {
    // The three bolts share one direction and distance and so get the same number of rows, which
    // DrawBolts relies on. Only their jitter differs.
    const double muzzleX = PartAt(me, kMuzzlePart, kPartX), muzzleY = PartAt(me, kMuzzlePart, kPartY);
    const double targetX = me[slot::objetivoX], targetY = me[slot::objetivoY];
    const double direction = point_direction_direct(static_cast<float>(muzzleX), static_cast<float>(muzzleY),
                                                    static_cast<float>(targetX), static_cast<float>(targetY));
    const double distance = me.Call(fn::point_distance, muzzleX, muzzleY, targetX, targetY);
    const double radians = degtorad_direct(direction);
    const double stepX = cos_direct(radians);
    // Negated because angles run counter-clockwise while y grows downwards.
    const double stepY = -me.Call(fn::sin, radians).Real();
    for (int32_t boltSlot : kBolts) {
        Cell bolt = me[boltSlot];
        // Clears the old table first. Otherwise a bolt shorter than the last one would keep the
        // old tail, and the row count would include it.
        bolt = 0;
        // Starts 6 pixels behind the muzzle, the same point at which DrawBolts puts the electric
        // sprite.
        bolt.SetRow(0, {muzzleX - kMuzzleBack, muzzleY});
        // A distance of 35 gives points at 10, 20 and 30, so with the start there are four rows.
        for (int point = 1; RealLess(point * kBoltSpacing, distance); ++point) {
            const double along = point * kBoltSpacing;
            const double x = muzzleX + stepX * along + Jitter(kBoltJitter);
            const double y = muzzleY + stepY * along + Jitter(kBoltJitter);
            bolt.SetRow(point, {x, y});
        }
        // The target replaces the last point and isn't added after it: in that example row 3 moves
        // from 30 to 35. At a distance of 10 or less row 0 is the only one, becomes the target,
        // and no segment is drawn.
        const int last = me.Call(fn::array_height_2d, bolt).Int() - 1;
        bolt.SetRow(last, {targetX, targetY});
    }
}

void ShiftPoint(const Unit& me, int32_t boltSlot, int row) {
    // An empty table gives a row of -1 from DrawBolts, which must not reach Element.
    if (row < 0) return;
    Cell x = me[boltSlot].Element(row, 0);
    x += kBoltDrift;
}

void DrawBolts(const Unit& me) {
    me.CallNamed("draw_set_blend_mode", me.CallNamed("choose", bm_normal, bm_add));
    DrawSprite(me, sprite::electro_SPR, -1, PartAt(me, kMuzzlePart, kPartX) - kMuzzleBack,
               PartAt(me, kMuzzlePart, kPartY), 2, 2, 0, c_white, 1);
    // The present alpha is used for this draw and only then lowered, so the first draw shows the
    // ray at its full starting value.
    me.CallNamed("draw_set_alpha", me[slot::rayoAlfa]);
    me[slot::rayoAlfa] -= kRayFade;
    // Counted on the first bolt and used for all three, which holds because BuildBolts gives them
    // equal lengths.
    const int rows = me.Call(fn::array_height_2d, me[slot::rayoTabla1]).Int();
    for (int i = 0; i <= rows - 2; ++i) {
        for (const BoltStroke& stroke : kBoltStrokes) {
            const Value bolt = me[kBolts[stroke.bolt]];
            me.CallNamed("draw_set_colour", stroke.colour);
            me.Call(fn::draw_line_width, bolt.At(i, 0), bolt.At(i, 1), bolt.At(i + 1, 0), bolt.At(i + 1, 1),
                    stroke.width);
        }
        // A point is moved only after it has served as the end of one segment and the start of the
        // next. Moving it earlier would tear the line apart between segments.
        for (int32_t boltSlot : kBolts) ShiftPoint(me, boltSlot, i);
    }
    me.CallNamed("draw_set_blend_mode", bm_normal);
    const double player1 = Global(global::JugadorId);
    const Value system = SlotOf(player1, slot::ParticulasSobre);
    const double targetX = me[slot::objetivoX], targetY = me[slot::objetivoY];
    for (int plasma = 0; plasma < kImpactPlasma; ++plasma) {
        const double x = targetX + Jitter(10);
        const double y = targetY + Jitter(10);
        Particles(me, system, x, y, me[slot::plasmaDrone], 1);
    }
    Particles(me, system, targetX + kImpactSparkOffset, targetY, me[slot::chispa], kImpactSparks);
    // The loop moves the start of each segment, so the very last point is still to be shifted.
    // This keeps the whole bolt drifting together.
    for (int32_t boltSlot : kBolts) ShiftPoint(me, boltSlot, rows - 1);
    me.CallNamed("draw_set_alpha", 1);
}

void DrawTeslaRay(const Unit& me) {
    if (!(Global(global::teslaRay1) > 0)) return;
    // Without a target the tables are left alone, so the last bolts stay, drift and fade out until
    // rayoAlfa is used up.
    if (me[slot::objetivoX] > 0) BuildBolts(me);
    if (me[slot::rayoAlfa] > 0) DrawBolts(me);
}

void DrawHeadlights(const Unit& me) {
    if (!(me[slot::fase] == "cavernas" || me[slot::fase] == "city")) return;
    const double x = me.Get(var::x), y = me.Get(var::y);
    DrawSprite(me, sprite::luces2_SPR, -1, x + 13, y - 50, 1, 1, 0, c_white, 1);
    // The second light gets a new alpha between 0.3 and 0.8 on each draw and so flickers over the
    // steady first one.
    DrawSprite(me, sprite::luces_SPR, -1, x + 15, y - 55, 1, 1, 0, c_white, random_range_direct(0.3, 0.8));
}

}  // namespace

void fwl_Object_VoreVevazo_Draw_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me.CallNamed("draw_set_halign", fa_center);
    // Set before anything else is drawn, because the body and every weapon layer after it read
    // this tint.
    me[slot::color] = me[slot::tocado] == 1 ? Value(me[slot::color_tocado]) : Value(c_white);
    const double x = me.Get(var::x), y = me.Get(var::y);
    DrawSprite(me, me.Get(var::sprite_index), me[slot::frameActual], x, y, me.Get(var::image_xscale),
               me.Get(var::image_yscale), me[slot::anguloDeg], me[slot::color], me.Get(var::image_alpha));
    // The coil shows whenever the tesla ray is above level 0 or the vortex is on, whether or not
    // the ray is firing.
    if (Global(global::teslaRay1) > 0 || Global(global::vortex1) == 1) {
        DrawLayer(me, sprite::ST_capa_tesla_SPR, 0, kCoilPart);
    }
    DrawFiring(me);
    DrawBombBay(me);
    if (me[slot::enllamas] == 1) {
        const double flameX = x + Jitter(20);
        const double flameY = y + Jitter(20);
        DrawSprite(me, sprite::llama_SPR, -1, flameX, flameY, 3, 3, 0, c_white, 0.75);
        // Used up like the firing flag: the flame shows for one draw each time enllamas is set to
        // 1.
        me[slot::enllamas] = 0;
    }
    // Still true after the death sequence has put its large negative marker into vida, so the
    // explosions go on around the wreck, each at a random place and angle.
    if (me[slot::vida] < kDyingBelow) {
        const double blastX = x + Jitter(20);
        const double blastY = y + Jitter(20);
        DrawSprite(me, sprite::explo_SPR, -1, blastX, blastY, 1, 1, random_direct(359), c_white, 1);
    }
    DrawTeslaRay(me);
    DrawHeadlights(me);
}
