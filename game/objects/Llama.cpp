// Llama: one tongue of fire. A breath flame ("normal") rushes left, grows and
// fades, then parks itself far outside the room, deactivated, for its owner to
// launch again. A burst flame ("raruno") flies up, falls, tumbles, shrinks and
// fades, and is destroyed. The players' collision handler burns the crafts it
// touches.
#include "common/EnemyPattern.h"
#include "world/InstanceFunctions.h"

using namespace fwl;

namespace {

constexpr double kParkedX = -10000;
constexpr double kBreathScale = 0.5;
constexpr double kFaded = 0.25;

bool IsBreathFlame(const Unit& me) { return me[slot::status] == "normal"; }

// Ready to be launched again: alpha, scale and life as new.
void Park(const Unit& me) {
    me.Set(var::x, kParkedX);
    me.Set(var::image_alpha, 1);
    me[slot::escala] = kBreathScale;
    me[slot::vida] = 1;
    me.Call(fn::instance_deactivate_object, me.Id());
}

void BurnBreathFlame(const Unit& me) {
    me.Set(var::image_alpha, me.Get(var::image_alpha).Real() - 0.05);
    me.Set(var::hspeed, me.Get(var::hspeed).Real() - 1.5);
    me[slot::escala] += 0.2;
}

void BurnBurstFlame(const Unit& me) {
    me.Set(var::image_alpha, me.Get(var::image_alpha).Real() - 0.01);
    me.Set(var::vspeed, me.Get(var::vspeed).Real() + 0.2);
    me[slot::escala] -= 0.01;
    me.Set(var::image_angle, me.Get(var::image_angle).Real() + me.CallNamed("random", 45).Real());
}

}  // namespace

void fwl_Object_Llama_Create_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me[slot::vida] = 1;
    me[slot::escala] = kBreathScale;
    me[slot::nombre] = "Llama";
    me[slot::status] = "normal";
}

void fwl_Object_Llama_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    const bool breath = IsBreathFlame(me);
    if (me.Get(var::image_alpha) <= kFaded) {
        if (breath) Park(me);
        else instance_destroy_direct(self);
    } else if (breath) {
        BurnBreathFlame(me);
    } else {
        BurnBurstFlame(me);
    }
    // A touched breath flame goes dark now and parks in its next step.
    if (enemy::LifeUsedUp(me)) {
        if (breath) me.Set(var::image_alpha, 0);
        else instance_destroy_direct(self);
    }
}

// A random frame of the two in every drawn frame: the flicker. No hit tint.
void fwl_Object_Llama_Draw_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    const Value frame = me.Call(fn::round, me.CallNamed("random", 1));
    me.CallNamed("draw_sprite_ext", sprite::llama_SPR, frame, me.Get(var::x), me.Get(var::y), me[slot::escala],
                 me[slot::escala], me.Get(var::image_angle), enemy::kWhite, me.Get(var::image_alpha));
}
