// MaderFader: a black layer over the whole picture. "in" darkens it and then
// goes to room `nextroom` (unless that is -1); anything else uncovers the
// picture and removes the fader. `velocidad` picks the speed.
#include "layer/GameLayer.h"
#include "world/InstanceFunctions.h"

using namespace fwl;

namespace {

struct Speed {
    const char* word;
    double perStep;
};
// Applied to alfa once a step, so a full fade takes about 200 steps for "lento", 100 for "medio"
// and 20 for "rapido".
constexpr Speed kSpeeds[] = {{"lento", 0.005}, {"medio", 0.01}, {"rapido", 0.05}};

}  // namespace

void fwl_Object_MaderFader_Create_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me[slot::alfa] = 0;
    me[slot::activado] = 0;
    me[slot::nextroom] = -1;
    me[slot::plus] = 0.01;
}

void fwl_Object_MaderFader_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    const bool fadingIn = me[slot::fade] == "in";
    // `fade` is set by the creator after Create has run, so the starting alfa can only be picked
    // here, on the first Step.
    if (me[slot::activado] == 0) {
        me[slot::activado] = 1;
        me[slot::alfa] = fadingIn ? 0 : 1;
    }
    // A velocidad that matches none of the words leaves plus at the 0.01 from Create.
    for (const Speed& speed : kSpeeds) {
        if (me[slot::velocidad] == speed.word) me[slot::plus] = speed.perStep;
    }
    if (fadingIn) {
        // The cap makes the equality test below reachable: alfa stops at exactly 1.
        me[slot::alfa] = me.Call(fn::min, 1, me[slot::alfa].Real() + me[slot::plus].Real());
        // With nextroom at -1 the fader is kept and the picture stays black.
        if (me[slot::alfa] == 1 && me[slot::nextroom] > -1) {
            instance_destroy_direct(self);
            me.Call(fn::draw_texture_flush);
            me.Call(fn::room_goto, me[slot::nextroom]);
        }
        return;
    }
    me[slot::alfa] -= me[slot::plus].Real();
    if (!(me[slot::alfa] > 0)) instance_destroy_direct(self);
}

void fwl_Object_MaderFader_Draw_75(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me.CallNamed("draw_set_colour", c_black);
    me.CallNamed("draw_set_alpha", me[slot::alfa]);
    const Value surface = me.Get(var::application_surface);
    me.CallNamed("draw_rectangle", 0, 0,
                 me.Call(fn::surface_get_width, surface).Real() * Global(global::escalaX).Real(),
                 me.Call(fn::surface_get_height, surface).Real() * Global(global::escalaY).Real(), false);
    // Colour and alpha are shared drawing state, so they are put back for whatever is drawn next.
    me.CallNamed("draw_set_colour", c_white);
    me.CallNamed("draw_set_alpha", 1);
}
