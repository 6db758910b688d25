// IronChicken's drawing: fifteen sprites make the hen (two flapping wings of
// feathers, legs, turning cogs with their rod, body, turret, neck, head and
// the two muzzle flashes), all in the frame's hit tint. Drawing also bobs the
// body, turns the cogs and places the head and turret hit parts, so those
// move only on drawn frames. After the victory the Draw End writes a growing
// "victory!" in the middle of the screen.
#include "common/EnemyPattern.h"
#include "code/MathFunctions.h"

#include <cmath>

using namespace fwl;

namespace {

constexpr double kWhite = 16777215;
constexpr double kBlack = 0;
constexpr double kSwing = 19;
constexpr double kBob = 10;           // the body moves by the swing over this
constexpr double kCogTurn = 2;
constexpr double kCogLast = 359;      // a turn past this starts over at 0
constexpr int kFeathers = 9;          // per row of a wing
constexpr int kCogLayers = 4;
constexpr double kFlipped = -1;

constexpr double kCentre = 1, kMiddle = 1, kTop = 0;
constexpr double kTextX = 540, kTextY = 440;  // the y is a room y: the final room is one view high
constexpr double kShadowShift = 2;
constexpr double kLineSeparation = 100, kLineWidth = 1500;
constexpr double kTextGrowth = 500;   // victory frames per unit of scale

// The swing of this frame: ly2 is the mirror of ly for the far wing.
struct Swing {
    double lx, ly, ly2;
};

struct Pen {
    const Unit& me;
    double colour;
    double x, y;  // the body, after the bob

    void Sprite(int32_t sprite, double px, double py, double scale, double angle) const {
        me.CallNamed("draw_sprite_ext", sprite, -1, px, py, scale, scale, angle, colour, 1);
    }
};

double LengthDirX(double length, double direction) {
    return lengthdir_x_direct(static_cast<float>(length), static_cast<float>(direction));
}
double LengthDirY(double length, double direction) {
    return lengthdir_y_direct(static_cast<float>(length), static_cast<float>(direction));
}

Swing SwingAndBob(const Unit& me) {
    const double turn = 2 * me[slot::rotacog].Real();
    Swing swing{LengthDirX(kSwing, turn), LengthDirY(kSwing, turn), 0};
    me.Set(var::y, me.Get(var::y).Real() + swing.ly / kBob);
    swing.ly2 = LengthDirY(kSwing, -turn);
    return swing;
}

void TurnCogs(const Unit& me) {
    me[slot::rotacog] += kCogTurn;
    if (me[slot::rotacog] > kCogLast) me[slot::rotacog] = 0;
}

void PlacePart(const Unit& me, int32_t part, double px, double py) {
    SetVarOf(me[part].Real(), var::x, px);
    SetVarOf(me[part].Real(), var::y, py);
}

// The far wing, hip and leg, behind the body.
void FarSide(const Pen& pen, const Swing& s) {
    const double x = pen.x, y = pen.y, w = s.ly2;
    for (int i = 0; i < kFeathers; ++i) {
        pen.Sprite(sprite::ChickenPluma, x - 85 - 10 * i + std::abs(0.5 * w), y - 15 + 1.8 * w, kFlipped, w);
        pen.Sprite(sprite::ChickenPluma, x - 145 - 10 * i + std::abs(w), y - 15 + 2.5 * w, kFlipped, 2 * w);
        pen.Sprite(sprite::ChickenPluma, x - 190 - 10 * i + std::abs(w), y - 15 + 4.2 * w, kFlipped, 3 * w);
    }
    pen.Sprite(sprite::ChickenBar, x - 120 + std::abs(0.5 * w), y - 15 + 1.8 * w, 1, 0);
    pen.Sprite(sprite::ChickenJunta1, x - 105, y + 70, 1, 0);
    pen.Sprite(sprite::ChickenPataD, x - 90, y + 70, 1, 0.5 * s.ly);
}

void CogsRodAndBody(const Pen& pen, const Swing& s, double rotacog) {
    const double x = pen.x, y = pen.y;
    for (int i = 0; i < kCogLayers; ++i) {
        pen.Sprite(sprite::cog1_SPR, x + 55 + 3 * i, y + 35, 1, 3 * rotacog);
        pen.Sprite(sprite::cog2_SPR, x + 60 + 2 * i, y + 95, 1, 2 * rotacog);
    }
    const double rodX = x + 65 + s.lx, rodY = y + 95 + s.ly;
    const double rodAngle = point_direction_direct(static_cast<float>(rodX), static_cast<float>(rodY),
                                                   static_cast<float>(x), static_cast<float>(y + 80));
    pen.Sprite(sprite::biela_SPR, rodX, rodY, kFlipped, rodAngle);
    pen.Sprite(sprite::ChickenBody_SPR, x, y, 1, 0);
}

void NearLegAndNeck(const Pen& pen, const Swing& s) {
    const double x = pen.x, y = pen.y;
    pen.Sprite(sprite::ChickenPataI, x - 15, y + 70, 1, 0.5 * s.ly);
    pen.Sprite(sprite::ChickenJunta2, x - 13, y + 70, 1, 0);
    pen.Sprite(sprite::ChickenNeck, x - 85, y - 25 - 0.5 * s.ly, 1, 0);
    pen.Sprite(sprite::ChickenNeck, x - 105, y - 45 - 0.8 * s.ly, 1, 0);
    pen.Sprite(sprite::ChickenNeck, x - 125, y - 65 - 1.4 * s.ly, 1, 0);
}

// The near wing, the head and the flashes of the guns that fired lately.
void NearWingAndHead(const Pen& pen, const Swing& s, double headX, double headY) {
    const double x = pen.x, y = pen.y, w = s.ly;
    pen.Sprite(sprite::ChickenBar, x + 120 - std::abs(0.5 * w), y - 15 - 1.8 * w, 1, 0);
    for (int i = 0; i < kFeathers; ++i) {
        pen.Sprite(sprite::ChickenPluma, x + 165 - 10 * i - std::abs(0.5 * w), y - 15 - 1.8 * w, 1, w);
        pen.Sprite(sprite::ChickenPluma, x + 225 - 10 * i - std::abs(w), y - 15 - 2.5 * w, 1, 2 * w);
        pen.Sprite(sprite::ChickenPluma, x + 270 - 10 * i - std::abs(w), y - 15 - 4.2 * w, 1, 3 * w);
    }
    pen.Sprite(sprite::ChickenHead, headX, headY, 1, 0);
    if (pen.me[slot::disparo1] == 1) pen.Sprite(sprite::ChickenShootD, headX - 64, headY + 21, 1, 0);
    if (pen.me[slot::disparo2] == 1) pen.Sprite(sprite::ChickenShootI, headX + 8, headY + 21, 1, 0);
}

void VictoryText(const Unit& me, const char* text, double x, double y, double scale) {
    me.Call(fn::draw_text_ext_transformed, x, y, text, kLineSeparation, kLineWidth, scale, scale, 0);
}

}  // namespace

void fwl_Object_IronChicken_Draw_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    const double colour = enemy::TakeHitTint(me);
    const Swing swing = SwingAndBob(me);
    const Pen pen{me, colour, me.Get(var::x), me.Get(var::y)};
    FarSide(pen, swing);
    TurnCogs(me);
    CogsRodAndBody(pen, swing, me[slot::rotacog].Real());
    PlacePart(me, slot::torreta, pen.x - 50, pen.y + 135);
    pen.Sprite(sprite::ChickenTorret, pen.x - 50, pen.y + 135, 1, 0);
    NearLegAndNeck(pen, swing);
    const double headX = pen.x - 160, headY = pen.y - 90 - 2 * swing.ly;
    PlacePart(me, slot::cabeza, headX, headY);
    NearWingAndHead(pen, swing, headX, headY);
}

// The victory text grows from scale 1 by 1/500 a frame, white on a black
// shadow; the vertical alignment goes back to the top in every frame.
void fwl_Object_IronChicken_Draw_73(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    if (me[slot::victoria] > 0) {
        me[slot::victoria] += 1;
        me.CallNamed("draw_set_alpha", 1);
        me.CallNamed("draw_set_font", font::menu_FNT);
        me.CallNamed("draw_set_halign", kCentre);
        me.CallNamed("draw_set_valign", kMiddle);
        me.CallNamed("draw_set_colour", kBlack);
        const char* text = Global(global::idioma) == 1 ? "victoria!" : "victory!";
        const double scale = me[slot::victoria].Real() / kTextGrowth + 1;
        const double left = me.Get(var::view_xview, 0);
        VictoryText(me, text, left + kTextX - kShadowShift, kTextY - kShadowShift, scale);
        VictoryText(me, text, left + kTextX + kShadowShift, kTextY + kShadowShift, scale);
        me.CallNamed("draw_set_colour", kWhite);
        VictoryText(me, text, left + kTextX, kTextY, scale);
    }
    me.CallNamed("draw_set_valign", kTop);
}
