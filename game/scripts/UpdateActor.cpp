// UpdateActor(): one step of the actor rig, in its order: the frame
// animation, the running tweens, the rotated part offsets when the angle
// changed, and the parts' room positions.
#include "layer/GameLayer.h"
#include "code/MathFunctions.h"
#include "TweenRow.h"

using namespace fwl;

namespace {

using tween::kDuration;
using tween::kState;
using tween::kTarget;

// Part table columns.
constexpr int kOffsetX = 0;
constexpr int kOffsetY = 1;
// Filled by RotateParts from the offset columns, then read by PlaceParts on every step.
constexpr int kRotatedX = 2;
constexpr int kRotatedY = 3;
constexpr int kRoomX = 4;
constexpr int kRoomY = 5;

// Frame f stays current for animacion[f] + 1 updates.
void AdvanceFrame(const Unit& me) {
    // With animacion[f] = 2 the counter passes 1 and 2 without a change; on the third update 3 > 2
    // moves on to the next frame and restarts the count.
    me[slot::contaFrame] += 1;
    if (me[slot::contaFrame] > me[slot::animacion].At(me[slot::frameActual].Int()).Real()) {
        me[slot::contaFrame] = 0;
        me[slot::frameActual] += 1;
        // Past the last entry the animation starts over, which keeps the index inside animacion
        // for the next read.
        if (me[slot::frameActual] >= me.Call(fn::array_length_1d, me[slot::animacion]).Real()) {
            me[slot::frameActual] = 0;
        }
    }
}

void RecomputeColour(const Unit& me) {
    me[slot::color] = MakeColourRgb(me[slot::colR], me[slot::colG], me[slot::colB]);
}

// Stores an eased value into the variable the tween drives.
void StoreTweenValue(const Unit& me, int target, double value) {
    switch (target) {
        case 1: me.Set(var::x, value); break;
        case 2: me.Set(var::y, value); break;
        case 3: me.Set(var::hspeed, value); break;
        case 4: me.Set(var::vspeed, value); break;
        // The tween runs in degrees, while RotateParts takes the sine and cosine of angulo in
        // radians.
        case 5: me[slot::angulo] = degtorad_direct(value); break;
        case 6: me.Set(var::direction, value); break;
        case 7: me.Set(var::image_xscale, value); break;
        case 8: me.Set(var::image_yscale, value); break;
        case 9: me.Set(var::image_alpha, value); break;
        case 10: me[slot::colR] = value; RecomputeColour(me); break;
        case 11: me[slot::colG] = value; RecomputeColour(me); break;
        case 12: me[slot::colB] = value; RecomputeColour(me); break;
        default: break;
    }
}

// Rows at 0 (idle) or -1 (finished) are passed over. A row started at 1 with duration 10 stores
// values for steps 2 to 9; at step 10 it is marked -1 and the variable keeps the value of step 9.
void RunTweens(const Unit& me) {
    for (int row = 0; row < me.Call(fn::array_height_2d, me[slot::tweens]).Int(); ++row) {
        if (!(me[slot::tweens].At(row, kState) > 0)) continue;
        Cell state = me[slot::tweens].Element(row, kState);
        state += 1;
        const Value table = me[slot::tweens];
        // A duration that is not a number ends the tween at once.
        if (state < table.At(row, kDuration).Real() && table.At(row, kDuration).IsNumber()) {
            const Value eased = tween::EasedValue(me, row);
            StoreTweenValue(me, table.At(row, kTarget).Int(), eased.Real());
        } else {
            me[slot::tweens].Element(row, kState) = -1;
        }
    }
}

int PartCount(const Unit& me) { return me.Call(fn::array_height_2d, me[slot::capa]).Int(); }

void RotateParts(const Unit& me) {
    // The rotated offsets of the last angle stay valid here; a changed base offset shows up at the
    // next change of angle.
    if (me[slot::angulo] == me[slot::anguloAnterior]) return;
    const double p = cos_direct(me[slot::angulo]);
    const double q = me.Call(fn::sin, me[slot::angulo]).Real();
    for (int k = 0; k < PartCount(me); ++k) {
        const Value part = me[slot::capa];
        const double offsetX = part.At(k, kOffsetX).Real();
        const double offsetY = part.At(k, kOffsetY).Real();
        // Room y grows downward, so at 90 degrees p = 0 and q = 1 take the offset (10, 0) to (0,
        // -10), straight up.
        me[slot::capa].Element(k, kRotatedX) = offsetX * p + offsetY * q;
        me[slot::capa].Element(k, kRotatedY) = offsetY * p - offsetX * q;
    }
    me[slot::anguloAnterior] = me[slot::angulo];
    // Swing takes this degree copy as the start of its next swing.
    me[slot::anguloDeg] = me.Call(fn::radtodeg, me[slot::angulo]);
}

void PlaceParts(const Unit& me) {
    const double x = me.Get(var::x);
    const double y = me.Get(var::y);
    for (int k = 0; k < PartCount(me); ++k) {
        const Value part = me[slot::capa];
        me[slot::capa].Element(k, kRoomX) = part.At(k, kRotatedX).Real() + x;
        me[slot::capa].Element(k, kRoomY) = part.At(k, kRotatedY).Real() + y;
    }
}

}  // namespace

CTaggedValue* fwl_Script_UpdateActor(CLiveInstance* self, CLiveInstance* other, CTaggedValue* result, int argc,
                              CTaggedValue** argv) {
    const Unit me(self, other);
    AdvanceFrame(me);
    RunTweens(me);
    // The tweens run first so that an angle or position they store reaches the parts in the same
    // step.
    RotateParts(me);
    PlaceParts(me);
    return result;
}
