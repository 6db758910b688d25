// TeslaDrone and TeslaDroneDead: a craft's companion drone and the wreck a
// retired drone leaves. The drone only holds its life and tag and draws
// itself spinning, smoking once badly damaged; its owner moves it, fires its
// ray and retires it. The wreck tumbles away in an arc, sparking, and is
// removed 100 pixels outside the view. Both carry the tag "TeslaDrone".
#include "PlayerWeapons.h"
#include "world/InstanceFunctions.h"

using namespace fwl;
using namespace fwl::weapons;

namespace {

constexpr double kSpinStep = 4;
constexpr double kLastSpinAngle = 359;
constexpr double kSmokingBelowLife = 100;
constexpr double kSmokeSpread = 10;
constexpr double kWreckDrift = 0.02;
constexpr double kWreckMargin = 100;

void CommonCreate(const Unit& me, double life) {
    me[slot::nombre] = "TeslaDrone";
    me[slot::vida] = life;
    me[slot::tocado] = 0;
    me[slot::giro] = 0;
    me.Set(var::image_speed, 0.5);
}

// One particle of a type picked at random, within 10 pixels of the centre.
void Smoke(const Unit& me) {
    const double x = me.Get(var::x).Real() + RandomRange(me, -kSmokeSpread, kSmokeSpread);
    const double y = me.Get(var::y).Real() + RandomRange(me, -kSmokeSpread, kSmokeSpread);
    const Value type = me.CallNamed("choose", CraftSlot(slot::balazo), CraftSlot(slot::humoTrail),
                                    CraftSlot(slot::minaLed), CraftSlot(slot::mecha), CraftSlot(slot::roce),
                                    CraftSlot(slot::chispa2));
    BurstOfType(me, slot::ParticulasSobre, x, y, type);
}

// One turn in 90 frames: 4, 8, ... 356, 0, 4 ...
void DrawSpinning(const Unit& me, bool smoking) {
    me[slot::giro] += kSpinStep;
    if (me[slot::giro] > kLastSpinAngle) me[slot::giro] = 0;
    me.CallNamed("draw_sprite_ext", sprite::teslaDrone_SPR, me.Get(var::image_index), me.Get(var::x), me.Get(var::y),
                 1, 1, me[slot::giro], c_white, 1);
    if (smoking) Smoke(me);
}

bool OutsideTheView(const Unit& me) {
    return !ViewRect::Of(me).Holds(me.Get(var::x), me.Get(var::y), kWreckMargin, kWreckMargin, kWreckMargin,
                                   kWreckMargin);
}

}  // namespace

void fwl_Object_TeslaDrone_Create_0(CLiveInstance* self, CLiveInstance* other) {
    CommonCreate(Unit(self, other), 300);
}

void fwl_Object_TeslaDrone_Draw_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    DrawSpinning(me, me[slot::vida] < kSmokingBelowLife);
}

void fwl_Object_TeslaDroneDead_Create_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    CommonCreate(me, 0);
    me.Set(var::hspeed, 7);
    me.Set(var::vspeed, -1);
}

// Rises briefly, then falls ever faster while its forward speed runs down.
void fwl_Object_TeslaDroneDead_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me.Set(var::vspeed, me.Get(var::vspeed).Real() + kWreckDrift);
    me.Set(var::hspeed, me.Get(var::hspeed).Real() - kWreckDrift);
    if (OutsideTheView(me)) instance_destroy_direct(self);
}

void fwl_Object_TeslaDroneDead_Draw_0(CLiveInstance* self, CLiveInstance* other) {
    DrawSpinning(Unit(self, other), true);
}
