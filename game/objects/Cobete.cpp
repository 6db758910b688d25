// Cobete: the players' rocket (also fired by the friendly flyer). It drops
// away slowly for half a second, then ignites: it turns to fly right, trails
// smoke and keeps accelerating without limit while its heading wanders by up
// to a degree per step. It explodes, with a sound, on a target or a cave wall,
// and is removed with a silent burst once well outside the view.
#include "common/PlayerWeapons.h"
#include "world/InstanceFunctions.h"

using namespace fwl;
using namespace fwl::weapons;

namespace {

constexpr double kIgnitionSteps = 30;
constexpr double kThrust = 0.15;
constexpr double kWander = 1;
// The box around the view outside which a rocket is removed.
constexpr double kMarginLeft = 100, kMarginTop = 100, kMarginBottom = 100, kMarginRight = 300;

bool StillFlying(const Unit& me) {
    return me[slot::vida] >= 1 && ViewRect::Of(me).Holds(me.Get(var::x), me.Get(var::y), kMarginLeft, kMarginTop,
                                                         kMarginRight, kMarginBottom);
}

}  // namespace

void fwl_Object_Cobete_Create_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me[slot::vida] = 1;
    me[slot::nombre] = "Cobete";
    me.Set(var::image_speed, 0.5);
    me.Set(var::hspeed, 2);
    me.Set(var::vspeed, 1);
    me.Set(var::alarm, kIgnitionSteps, 0);
    me[slot::activado] = 0;
    me[slot::tile] = kNoTile;
}

// Ignition: straight right at the speed reached so far.
void fwl_Object_Cobete_Alarm_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me.Set(var::direction, 0);
    me[slot::activado] = 1;
}

void fwl_Object_Cobete_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    NoteCaveWallAhead(me, Global(global::fase));
    if (me[slot::activado] == 1) Burst(me, slot::ParticulasBajo, me.Get(var::x), me.Get(var::y), slot::humoTrail);
    me.Set(var::direction, me.Get(var::direction).Real() + RandomRange(me, -kWander, kWander));
    me.Set(var::speed, me.Get(var::speed).Real() + kThrust);
    if (me[slot::tile] != kNoTile) me[slot::vida] = -1;
    if (StillFlying(me)) return;
    if (me[slot::vida] < 1) PlayEffect(me, sound::explo3_SFX);
    Burst(me, slot::ParticulasSobre, me.Get(var::x), me.Get(var::y), slot::simpleExplo);
    instance_destroy_direct(self);
}

// The sprite turns with the flight direction.
void fwl_Object_Cobete_Draw_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me.CallNamed("draw_sprite_ext", sprite::cobete_SPR, me.Get(var::image_index), me.Get(var::x), me.Get(var::y), 1, 1,
                 me.Get(var::direction), c_white, 1);
}
