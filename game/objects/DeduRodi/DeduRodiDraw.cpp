// DeduRodi, Draw: player 2's craft as the player sees it. The weapon muzzles
// for the next step, the body and its weapon sprites (tinted while hit), the
// drones' rays on firing frames, a flame after a flame touch, explosions while
// dying, and the tesla lightning (the pieces shared with player 1's craft are
// in PlayerCraftDraw.cpp).
#include "common/PlayerCraft.h"

#include "code/RandomFunctions.h"

#include <cmath>

using namespace fwl;
using namespace fwl::craft;

namespace {

constexpr double kDyingBelow = -90;
constexpr double kFlameScale = 3;
constexpr double kFlameAlpha = 0.75;
constexpr double kNearCraft = 20;

// Muzzle offsets from the craft's origin, not turned with the body.
struct Muzzle {
    int32_t xSlot, ySlot;
    double dx, dy;
};
constexpr Muzzle kTeslaMuzzle = {slot::origenTeslaX, slot::origenTeslaY, 45, 35};
constexpr Muzzle kGunMuzzle = {slot::origenDisX, slot::origenDisY, 53, 12};
constexpr Muzzle kRocketMuzzle = {slot::origenRocketX, slot::origenRocketY, 0, 23};

double Near() { return random_range_direct(-kNearCraft, kNearCraft); }

void SetMuzzles(const Unit& me) {
    const double x = me.Get(var::x), y = me.Get(var::y);
    for (const Muzzle& muzzle : {kTeslaMuzzle, kGunMuzzle, kRocketMuzzle}) {
        me[muzzle.xSlot] = x + muzzle.dx;
        me[muzzle.ySlot] = y + muzzle.dy;
    }
}

// A gun sprite at its muzzle, unrotated, tinted with the body.
void DrawGun(const Unit& me, double sprite, double frame, const Muzzle& muzzle) {
    DrawSprite(me, sprite, frame, me[muzzle.xSlot], me[muzzle.ySlot], 1, 1, 0, me[slot::color],
               me.Get(var::image_alpha));
}

void DrawFlame(const Unit& me, double x, double y) {
    if (me[slot::enllamas] != 1) return;
    const double flameY = y + Near();
    const double flameX = x + Near();
    DrawSprite(me, sprite::llama_SPR, me.Get(var::image_index), flameX, flameY, kFlameScale, kFlameScale, 0, c_white,
               kFlameAlpha);
    me[slot::enllamas] = 0;
}

void DrawBlast(const Unit& me, double x, double y) {
    if (!(me[slot::vida] < kDyingBelow)) return;
    const double angle = random_direct(359);
    const double blastY = y + Near();
    const double blastX = x + Near();
    DrawSprite(me, sprite::explo_SPR, me.Get(var::image_index), blastX, blastY, 1, 1, angle, c_white, 1);
}

}  // namespace

void fwl_Object_DeduRodi_Draw_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    SetMuzzles(me);
    me.CallNamed("draw_set_halign", fa_center);
    TintForHit(me);
    const double x = me.Get(var::x), y = me.Get(var::y);
    DrawSprite(me, me.Get(var::sprite_index), me.Get(var::image_index), x, y, me.Get(var::image_xscale),
               me.Get(var::image_yscale), me[slot::anguloDeg], me[slot::color], me.Get(var::image_alpha));
    if (Global(global::teslaRay2) > 0 || Global(global::vortex2) == 1) DrawGun(me, sprite::liliyTesla_SPR, 0, kTeslaMuzzle);
    if (Global(global::cobete2) > 0) DrawGun(me, sprite::lilyRocket_SPR, 0, kRocketMuzzle);
    DrawGun(me, sprite::lilyGun_SPR, std::floor(me[slot::contaDis].Real()), kGunMuzzle);
    const double owner = Global(global::JugadorId);
    DrawDroneRays(me, kPlayer2, owner);
    DrawFlame(me, x, y);
    DrawBlast(me, x, y);
    if (!(Global(global::teslaRay2) > 0)) return;
    const double fromX = me[slot::origenTeslaX], fromY = me[slot::origenTeslaY];
    DrawTeslaLightning(me, fromX, fromY, fromX, fromY, me.Get(var::image_index), owner);
}
