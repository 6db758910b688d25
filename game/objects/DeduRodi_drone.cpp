// DeduRodi_drone: the supply drone. Once the view reaches its place it enters
// from the left edge of the view, overtakes the scrolling view while it bobs up
// and down, drops one pickup 500 steps after it entered, and goes once it has
// left the view. With one player it looks like the second craft; with two, it
// carries a cycling pickup icon.
#include "layer/GameLayer.h"
#include "world/InstanceFunctions.h"

using namespace fwl;

namespace {

constexpr double kEntrySpeed = 8;
constexpr double kDropAfterSteps = 500;
constexpr double kBob = 0.05;
constexpr double kBobFlipAfter = 30;
constexpr double kFirstVspeed = -0.75;
constexpr double kRocketEvery = 25;
constexpr double kIconFrames = 8;
constexpr double kIconFramePerStep = 0.2;

bool TwoPlayers() { return Global(global::jugadores) != 1; }

void Enter(const Unit& me) {
    me[slot::activado] = 1;
    me.Set(var::hspeed, kEntrySpeed);
    me.Set(var::x, me.Get(var::view_xview, 0).Real() - me.Get(var::sprite_width).Real());
    me.Set(var::alarm, kDropAfterSteps, 0);
}

void FireRocketWhenDue(const Unit& me) {
    if (me[slot::disparador] != 1) return;
    me[slot::contador] += 1;
    if (me[slot::contador] > kRocketEvery) {
        me[slot::contador] = 0;
        instance_create_direct(static_cast<float>(me.Get(var::x).Real()), static_cast<float>(me.Get(var::y).Real()),
                               object::Cobete);
    }
}

void Bob(const Unit& me) {
    me[slot::contaBamboleo] += 1;
    if (me[slot::contaBamboleo] > kBobFlipAfter) {
        me[slot::contaBamboleo] = 0;
        me[slot::bamboleo] = -me[slot::bamboleo].Real();
    }
    me.Set(var::vspeed, me.Get(var::vspeed).Real() + me[slot::bamboleo].Real());
}

// One player: one plasma stream; two: two exhaust flames, above and below.
void Exhaust(const Unit& me) {
    const double player1 = Global(global::JugadorId);
    const Value system = SlotOf(player1, slot::ParticulasSobre);
    const double x = me.Get(var::x), y = me.Get(var::y);
    if (Global(global::jugadores) == 1) {
        me.Call(fn::part_particles_create, system, x - 40, y + 29, SlotOf(player1, slot::plasmaDrone), 1);
        return;
    }
    const Value flame = SlotOf(player1, slot::mecha);
    me.Call(fn::part_particles_create, system, x - 18, y - 34, flame, 1);
    me.Call(fn::part_particles_create, system, x - 18, y + 34, flame, 1);
}

}  // namespace

void fwl_Object_DeduRodi_drone_Create_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me[slot::desfaseY] = VarOf(Global(global::JugadorId), var::y);
    me[slot::activado] = 0;
    me.Set(var::image_speed, 0.3);
    me[slot::contador] = 0;
    me[slot::bamboleo] = kBob;
    me.Set(var::vspeed, kFirstVspeed);
    me[slot::contaBamboleo] = 0;
    me[slot::disparador] = 0;
    me[slot::conta] = 0;
}

void fwl_Object_DeduRodi_drone_Alarm_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    instance_create_direct(static_cast<float>(me.Get(var::x).Real()), static_cast<float>(me.Get(var::y).Real()),
                           object::PowerUps);
}

void fwl_Object_DeduRodi_drone_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me.Run(fwl_Script_DesfaseY);
    if (me[slot::activado] == 0) {
        Enter(me);
        return;
    }
    // Once outside the view it goes; the rest of this step still runs.
    if (me.Run(fwl_Script_EnPantalla360) == 0) instance_destroy_direct(self);
    FireRocketWhenDue(me);
    Bob(me);
    Exhaust(me);
}

void fwl_Object_DeduRodi_drone_Draw_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    if (!TwoPlayers()) {
        me.CallNamed("draw_self");
        return;
    }
    me[slot::conta] += kIconFramePerStep;
    if (me[slot::conta] >= kIconFrames) me[slot::conta] = 0;
    me.CallNamed("draw_sprite_ext", sprite::powerups_SPR, me.Call(fn::floor, me[slot::conta]), me.Get(var::x).Real() + 6,
                 me.Get(var::y), 1, 1, 0, c_white, 1);
    me.Call(fn::draw_sprite, sprite::dedovDrone_SPR, -1, me.Get(var::x), me.Get(var::y));
}
