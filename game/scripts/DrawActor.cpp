// DrawActor(): the actor rig's debugging overlay, drawn only while
// global.DibujaDebug is 1: each part's circle, then the bounding box with the
// position, angles and speeds, a black shadow under the white text.
#include "layer/GameLayer.h"

using namespace fwl;

namespace {

struct Label {
    const char* text;
    int variable;   // a built-in variable's position, or -1 for anguloDeg
    bool right;     // at the box's right edge, else 15 pixels left of its left edge
    double above;   // pixels above the box's top
};
constexpr Label kLabels[] = {
    {"X: ", var::x, false, 60},         {"Y: ", var::y, false, 45},          {"Oa: ", -1, false, 30},
    {"Od: ", var::direction, false, 15}, {"Vx: ", var::hspeed, true, 60},     {"Vy: ", var::vspeed, true, 45},
};

void DrawPass(const Unit& me, double colour, double shift) {
    me.CallNamed("draw_set_colour", colour);
    const double left = me.Get(var::bbox_left), top = me.Get(var::bbox_top);
    const double right = me.Get(var::bbox_right), bottom = me.Get(var::bbox_bottom);
    me.CallNamed("draw_rectangle", left - shift, top - shift, right - shift, bottom - shift, true);
    for (const Label& label : kLabels) {
        const Value value = label.variable < 0 ? Value(*me[slot::anguloDeg].Raw()) : me.Get(label.variable);
        const double x = (label.right ? right : left - 15) - shift;
        me.Call(fn::draw_text, x, top - label.above - shift, Concat(Value(label.text), me.Call(fn::string, value)));
    }
}

}  // namespace

CTaggedValue* fwl_Script_DrawActor(CLiveInstance* self, CLiveInstance* other, CTaggedValue* result, int argc,
                              CTaggedValue** argv) {
    const Unit me(self, other);
    if (Global(global::DibujaDebug) != 1) return result;
    for (int k = 0; k < me.Call(fn::array_height_2d, me[slot::capa]).Int(); ++k) {
        const Value part = me[slot::capa];
        if (part.At(k, 6) == 0) continue;
        me.CallNamed("draw_set_alpha", 0.5);
        me.CallNamed("draw_set_colour", 16711680);
        me.Call(fn::draw_circle, part.At(k, 4), part.At(k, 5), part.At(k, 6), false);
        me.CallNamed("draw_set_alpha", 1);
    }
    DrawPass(me, c_black, 0);
    DrawPass(me, c_white, 1);
    return result;
}
