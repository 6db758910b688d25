// What the companion drone and its wreck share (common/TeslaDrones.h).
#include "common/TeslaDrones.h"

using namespace fwl;
using namespace fwl::weapons;

namespace {

constexpr double kSpinStep = 4;
constexpr double kLastSpinAngle = 359;
constexpr double kSmokeSpread = 10;

// One particle of a type picked at random, within 10 pixels of the centre.
void Smoke(const Unit& me) {
    const double x = me.Get(var::x).Real() + RandomRange(me, -kSmokeSpread, kSmokeSpread);
    const double y = me.Get(var::y).Real() + RandomRange(me, -kSmokeSpread, kSmokeSpread);
    const Value type = me.CallNamed("choose", CraftSlot(slot::balazo), CraftSlot(slot::humoTrail),
                                    CraftSlot(slot::minaLed), CraftSlot(slot::mecha), CraftSlot(slot::roce),
                                    CraftSlot(slot::chispa2));
    BurstOfType(me, slot::ParticulasSobre, x, y, type);
}

}  // namespace

namespace fwl::tesla {

void CommonCreate(const Unit& me, double life) {
    me[slot::nombre] = "TeslaDrone";
    me[slot::vida] = life;
    me[slot::tocado] = 0;
    me[slot::giro] = 0;
    me.Set(var::image_speed, 0.5);
}

// One turn in 90 frames: 4, 8, ... 356, 0, 4 ...
void DrawSpinning(const Unit& me, bool smoking) {
    me[slot::giro] += kSpinStep;
    if (me[slot::giro] > kLastSpinAngle) me[slot::giro] = 0;
    me.CallNamed("draw_sprite_ext", sprite::teslaDrone_SPR, me.Get(var::image_index), me.Get(var::x), me.Get(var::y),
                 1, 1, me[slot::giro], c_white, 1);
    if (smoking) Smoke(me);
}

}  // namespace fwl::tesla
