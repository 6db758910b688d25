// ShowControls: the head-up display on the GUI layer. Two tinted panels with
// the health gauge's needles, the score drums, each player's weapon levels,
// the spinning gear of the touch pause button, and, with touch controls on,
// the virtual stick and the three round buttons. Nothing shows while paused.
#include "layer/GameLayer.h"
#include "world/InstanceFunctions.h"

#include <string>

using namespace fwl;

namespace {

constexpr int kScoreDigits = 6;
// Left edge of the first drum; with cells 20 pixels wide the sixth starts at 307.
constexpr double kScoreX = 207;
constexpr double kScoreCell = 20;
constexpr double kScoreY = 15;
// Common centre of both players' needles and of the gloss drawn over them, so they must move
// together.
constexpr double kGaugeX = 68;
constexpr double kGaugeY = 53;
constexpr double kGearX = 1005;
constexpr double kGearY = 47;

// The globals of one player's weapon levels, in the counters' order.
struct WeaponGlobals {
    // These are indices of globals, not levels; DrawWeaponRow looks each one up at every draw.
    int32_t superDisparo, triShoot, minas, vortex, cobete, sbombas, teslaRay, teslaDrone1, teslaDrone2;
};
// Filled by position, so the order has to match the members. All are plain int32_t, and a swap
// would compile and show one weapon's level in another's column.
constexpr WeaponGlobals kPlayer1Weapons = {global::superDisparo1, global::triShoot1, global::minas1,
                                           global::vortex1,       global::cobete1,   global::sbombas1,
                                           global::teslaRay1,     global::teslaDrone11, global::teslaDrone21};
constexpr WeaponGlobals kPlayer2Weapons = {global::superDisparo2, global::triShoot2, global::minas2,
                                           global::vortex2,       global::cobete2,   global::sbombas2,
                                           global::teslaRay2,     global::teslaDrone12, global::teslaDrone22};

// The second player may be absent, so Draw_64 asks this before it reads any slot through that id.
bool Exists(const Unit& me, const ValueView& id) { return instance_exists_direct(me.self, me.other, id.Int()); }

// Lines are 10 apart and wrap at a width of 100, both before scaling; the angle is 0.
void DrawCounter(const Unit& me, double x, double y, const ValueView& text, double xscale = 0.7, double yscale = 0.6) {
    me.Call(fn::draw_text_ext_transformed, x, y, text, 10, 100, xscale, yscale, 0);
}

// Each weapon has a fixed column, so a missing one leaves a gap instead of shifting the others.
// The first column takes its own y because player 2's first counter sits 3 pixels lower than the
// rest of the row.
void DrawWeaponRow(const Unit& me, const WeaponGlobals& weapons, const ValueView& player, double y, double firstY) {
    const auto level = [](int32_t slot) { return Global(slot); };
    // The test uses the unrounded level, so a rest of 0.3 still shows a counter, reading 0.
    if (level(weapons.superDisparo) > 0) DrawCounter(me, 625, firstY, me.Call(fn::round, level(weapons.superDisparo)));
    if (level(weapons.triShoot) > 0) DrawCounter(me, 665, y, me.Call(fn::round, level(weapons.triShoot)));
    if (level(weapons.minas) > 0) DrawCounter(me, 705, y, level(weapons.minas));
    if (level(weapons.vortex) == 1) {
        // The vortex shows its remaining life, read from the instance the player refers to, and
        // only while the global is 1. A life of 437 gives 43.7, shown as 44%.
        const Value vortexLife = SlotOf(SlotOf(player, slot::teslaVortex), slot::vida);
        const Value percent = me.Call(fn::string, me.Call(fn::round, vortexLife.Real() / 10));
        DrawCounter(me, 745, y, Concat(percent, "%"), 0.6, 0.6);
    }
    if (level(weapons.cobete) > 0) DrawCounter(me, 785, y, level(weapons.cobete));
    if (level(weapons.sbombas) > 0) DrawCounter(me, 825, y, level(weapons.sbombas));
    if (level(weapons.teslaRay) > 0) DrawCounter(me, 865, y, level(weapons.teslaRay));
    // Each drone counts only when its global is exactly 1: one gives "1/2", both give "2/2", none
    // draws nothing.
    const int drones = (level(weapons.teslaDrone1) == 1 ? 1 : 0) + (level(weapons.teslaDrone2) == 1 ? 1 : 0);
    if (drones > 0) DrawCounter(me, 903, y, Concat(me.Call(fn::string, drones), "/2"));
}

void DrawTinted(const Unit& me, int32_t sprite, double x, double y, double scale, double angle, double colour,
                double alpha) {
    me.CallNamed("draw_sprite_ext", sprite, -1, x, y, scale, scale, angle, colour, alpha);
}

// The virtual stick where the thumb first touched, the knob under it, and the three buttons.
void DrawTouchControls(const Unit& me, const ValueView& player) {
    const double viewY = me.Get(var::view_yview, 0);
    const double direction = SlotOf(player, slot::dirJoy);
    // The smaller limit is the left end of the button group. At 900 the three buttons stand at x
    // 950, 1000 and 1050.
    const double left = me.Call(fn::min, SlotOf(player, slot::limiteBomba1), SlotOf(player, slot::limiteDisparo1));
    DrawTinted(me, sprite::joystick_SPR, SlotOf(player, slot::firstPressX),
               SlotOf(player, slot::firstPressY).Real() + viewY, 1, direction, c_white, 0.3);
    DrawTinted(me, sprite::joystick_SPR, SlotOf(player, slot::joyX), SlotOf(player, slot::joyY).Real() + viewY, 1, 0,
               c_white, 0.3);
    DrawTinted(me, sprite::boton_SPR, left + 50, 650, 1, direction, c_white, 0.6);
    // The middle button sits 51 pixels lower and turns against its neighbours: at a stick
    // direction of 90 it is at -75 degrees.
    DrawTinted(me, sprite::boton_SPR, left + 100, 701, 1, 15 - direction, c_white, 0.6);
    DrawTinted(me, sprite::boton_SPR, left + 150, 650, 1, direction, c_white, 0.6);
}

// The score right-aligned in six drums, zeros in front; a longer score rolls over like an odometer.
void DrawScore(const Unit& me) {
    // Padding to at least six characters also keeps the index below from going under zero.
    std::string digits = me.Call(fn::string, me.Get(var::score)).Text();
    while (digits.size() < kScoreDigits) digits.insert(digits.begin(), '0');
    me.CallNamed("draw_set_font", font::puntos_FNT);
    me.CallNamed("draw_set_colour", c_black);
    for (int cell = 0; cell < kScoreDigits; ++cell) {
        // Counts from the end of the text: 1234 shows as 001234, and 1234567 starts at index 1 and
        // shows 234567.
        const char digit[2] = {digits[digits.size() - kScoreDigits + cell], '\0'};
        me.Call(fn::draw_text, kScoreX + kScoreCell * cell, kScoreY, digit);
    }
}

void TurnGear(const ValueView& player) {
    double angle = SlotOf(player, slot::rotaOpcion).Real() + 0.5;
    if (angle > 359.9) angle = 0;
    SetSlotOf(player, slot::rotaOpcion, angle);
}

}  // namespace

void fwl_Object_ShowControls_Create_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me[slot::jugador] = Global(global::JugadorId);
    // Looked up once, here; later draws only check whether that instance still exists.
    me[slot::jugador2] = SlotOf(me[slot::jugador], slot::deduRodi);
}

void fwl_Object_ShowControls_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me.Set(var::x, me.Get(var::view_xview, 0).Real() + 1);
    me.Set(var::y, me.Get(var::view_yview, 0).Real() + 1);
}

// The Draw GUI event. Later calls paint over earlier ones, so the order is touch controls,
// counters, panels, gear, needles, score and gloss.
void fwl_Object_ShowControls_Draw_64(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    if (SlotOf(Global(global::Kontrol), slot::pausa) != 0) return;
    const Value player = me[slot::jugador];
    const Value player2 = me[slot::jugador2];
    if (Global(global::controles) == 1) DrawTouchControls(me, player);

    // Draw settings carry over from whatever was drawn before, so font, alignment, colour and
    // alpha are all set before the counters.
    me.CallNamed("draw_set_font", font::puntos_FNT);
    me.CallNamed("draw_set_halign", fa_left);
    me.CallNamed("draw_set_colour", c_white);
    me.CallNamed("draw_set_alpha", 1);
    DrawWeaponRow(me, kPlayer1Weapons, player, 52, 52);
    const Value colour = SlotOf(player, slot::color);
    if (!Exists(me, player2)) {
        DrawTinted(me, sprite::hud_iz_SPR, 0, -2, 1, 0, colour, 0.5);
    } else {
        DrawWeaponRow(me, kPlayer2Weapons, player2, 115, 118);
        const Value colour2 = SlotOf(player2, slot::color);
        DrawTinted(me, sprite::hud_de2_SPR, 580, 60, 1, 0, colour2, 0.5);
        // With two players the left panel is shared. The minimum picks the numerically lower of
        // the two colours; it does not mix them.
        DrawTinted(me, sprite::hud_iz_SPR, 0, -2, 1, 0, me.Call(fn::min, colour, colour2), 0.5);
    }
    DrawTinted(me, sprite::hud_de_SPR, 580, -2, 1, 0, colour, 0.5);
    DrawTinted(me, sprite::boton_SPR, kGearX, kGearY, 0.7, SlotOf(player, slot::rotaOpcion), colour, 0.5);
    TurnGear(player);

    if (Exists(me, player2)) {
        // Less life means a larger angle: 100 gives 375, the same as 15 degrees, and 0 gives 475,
        // or 115 degrees. Player 2's needle is drawn first and so lies under player 1's.
        DrawTinted(me, sprite::aguja2_SPR, kGaugeX, kGaugeY, 1, 475 - SlotOf(player2, slot::vida).Real(), c_white, 0.8);
    }
    DrawTinted(me, sprite::aguja_SPR, kGaugeX, kGaugeY, 1, 475 - SlotOf(player, slot::vida).Real(), c_white, 0.8);
    DrawScore(me);

    // DrawScore leaves the draw colour black, so it is put back to white here.
    me.CallNamed("draw_set_colour", c_white);
    me.CallNamed("draw_set_blend_mode", bm_add);
    // The gloss comes last and is added, so it shines over needles and gear instead of hiding
    // them.
    DrawTinted(me, sprite::brilloEsfera_SPR, kGaugeX, kGaugeY, 1, 0, c_white, 0.8);
    DrawTinted(me, sprite::brilloEsfera_SPR, kGearX, kGearY, 0.85, 0, c_white, 0.8);
    me.CallNamed("draw_set_blend_mode", bm_normal);
}
