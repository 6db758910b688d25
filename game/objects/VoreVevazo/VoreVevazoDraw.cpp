// VoreVevazo, Draw: player 1's craft as the player sees it. The body and the
// weapon layers on it (tinted while hit), the lightning of its drones while it
// fires, flames and explosions when it burns or dies, the tesla ray's three
// jagged bolts, and the headlights in the dark levels. Besides drawing it only
// advances purely visual values: the bolts, their fading and drift, and the
// per-frame flags it consumes.
#include "common/PlayerCraft.h"

#include "code/RandomFunctions.h"

using namespace fwl;
using namespace fwl::craft;

namespace {

// Rows of the actor rig's part table and its room-position columns.
constexpr int kGunPart = 1;
constexpr int kBombBayPart = 2;
constexpr int kCoilPart = 4;
constexpr int kMuzzlePart = 5;
constexpr int kPartX = 4;
constexpr int kPartY = 5;

constexpr double kBombBayOpening = 30;
constexpr double kBombBayClosed = 60;
constexpr double kDyingBelow = -90;
constexpr double kMuzzleBack = 6;

double PartAt(const Unit& me, int part, int column) { return me[slot::capa].At(part, column); }

// A weapon layer at a part of the rig, turned and tinted with the body.
void DrawLayer(const Unit& me, double sprite, double frame, int part) {
    DrawSprite(me, sprite, frame, PartAt(me, part, kPartX), PartAt(me, part, kPartY), 1, 1, me[slot::anguloDeg],
               me[slot::color], me.Get(var::image_alpha));
}

void DrawFiring(const Unit& me) {
    if (me[slot::disparando] != 1) return;
    DrawLayer(me, sprite::ST_capa_disparo_SPR, -1, kGunPart);
    DrawDroneRays(me, kPlayer1, me.Id());
}

// The tesla ray's bolts start a little behind the ray's muzzle part.
void DrawTeslaRay(const Unit& me) {
    if (!(Global(global::teslaRay1) > 0)) return;
    const double muzzleX = PartAt(me, kMuzzlePart, kPartX), muzzleY = PartAt(me, kMuzzlePart, kPartY);
    DrawTeslaLightning(me, muzzleX - kMuzzleBack, muzzleY, muzzleX, muzzleY, -1, Global(global::JugadorId));
}

void DrawBombBay(const Unit& me) {
    const Value t = me[slot::contAnimBomb];
    if (t > 0 && t < kBombBayOpening) {
        DrawLayer(me, sprite::ST_capa_bomba_SPR, 0, kBombBayPart);
    } else if (t >= kBombBayOpening && t < kBombBayClosed) {
        DrawLayer(me, sprite::ST_capa_bomba_SPR, 1, kBombBayPart);
    }
}

void DrawHeadlights(const Unit& me) {
    if (!(me[slot::fase] == "cavernas" || me[slot::fase] == "city")) return;
    const double x = me.Get(var::x), y = me.Get(var::y);
    DrawSprite(me, sprite::luces2_SPR, -1, x + 13, y - 50, 1, 1, 0, c_white, 1);
    DrawSprite(me, sprite::luces_SPR, -1, x + 15, y - 55, 1, 1, 0, c_white, random_range_direct(0.3, 0.8));
}

}  // namespace

void fwl_Object_VoreVevazo_Draw_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me.CallNamed("draw_set_halign", fa_center);
    TintForHit(me);
    const double x = me.Get(var::x), y = me.Get(var::y);
    DrawSprite(me, me.Get(var::sprite_index), me[slot::frameActual], x, y, me.Get(var::image_xscale),
               me.Get(var::image_yscale), me[slot::anguloDeg], me[slot::color], me.Get(var::image_alpha));
    if (Global(global::teslaRay1) > 0 || Global(global::vortex1) == 1) {
        DrawLayer(me, sprite::ST_capa_tesla_SPR, 0, kCoilPart);
    }
    DrawFiring(me);
    DrawBombBay(me);
    if (me[slot::enllamas] == 1) {
        const double flameX = x + random_range_direct(-20, 20);
        const double flameY = y + random_range_direct(-20, 20);
        DrawSprite(me, sprite::llama_SPR, -1, flameX, flameY, 3, 3, 0, c_white, 0.75);
        me[slot::enllamas] = 0;
    }
    if (me[slot::vida] < kDyingBelow) {
        const double blastX = x + random_range_direct(-20, 20);
        const double blastY = y + random_range_direct(-20, 20);
        DrawSprite(me, sprite::explo_SPR, -1, blastX, blastY, 1, 1, random_direct(359), c_white, 1);
    }
    DrawTeslaRay(me);
    DrawHeadlights(me);
}
