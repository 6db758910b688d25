// Escombro: an unseen piece of debris thrown by an explosion. It falls, leaves
// a smoke trail in the rear particle system, and goes once it has left the view.
#include "code/RandomFunctions.h"
#include "layer/GameLayer.h"
#include "world/InstanceFunctions.h"

using namespace fwl;

namespace {

constexpr double kGravity = 0.15;

}  // namespace

void fwl_Object_Escombro_Create_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me.Set(var::hspeed, random_range_direct(-4, 4));
    me.Set(var::vspeed, random_range_direct(-1, 4));
}

// Nothing to release: the piece owns nothing.
void fwl_Object_Escombro_Destroy_0(CLiveInstance*, CLiveInstance*) {}

void fwl_Object_Escombro_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    if (me.Run(fwl_Script_EnPantalla360) == 0) {
        instance_destroy_direct(self);
    } else {
        me.Set(var::vspeed, me.Get(var::vspeed).Real() + kGravity);
    }
    const double player1 = Global(global::JugadorId);
    me.Call(fn::part_particles_create, SlotOf(player1, slot::ParticulasBajo), me.Get(var::x), me.Get(var::y),
            SlotOf(player1, slot::humoTrail), 1);
}

// The room's end needs nothing of a piece.
void fwl_Object_Escombro_Other_5(CLiveInstance*, CLiveInstance*) {}

// Only its trail is ever seen.
void fwl_Object_Escombro_Draw_0(CLiveInstance*, CLiveInstance*) {}
