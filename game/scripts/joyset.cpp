// joyset(): the lowest connected gamepad goes to player 1, later ones to
// player 2 (each overwriting the last); 2 marks a pad with axes, 1 one
// without. Pads unsupported (joystick1 -1) are not scanned. The caller's
// alarm 0 is set to rescan in 120 steps.
#include "layer/GameLayer.h"

using namespace fwl;

namespace {

double PadKind(const Unit& me, int device) { return me.Call(fn::gamepad_axis_count, device) != 0 ? 2 : 1; }

}  // namespace

CTaggedValue* fwl_Script_joyset(CLiveInstance* self, CLiveInstance* other, CTaggedValue* result, int argc,
                              CTaggedValue** argv) {
    const Unit me(self, other);
    if (Global(global::joystick1) > -1) {
        Global(global::joystick1) = 0;
        Global(global::port_num1) = -1;
        Global(global::joystick2) = 0;
        Global(global::port_num2) = -1;
        const int count = me.Call(fn::gamepad_get_device_count).Int();
        for (int device = 0; device < count; ++device) {
            if (!(me.Call(fn::gamepad_is_connected, device) > 0.5)) continue;
            if (Global(global::port_num1) < 0) {
                Global(global::port_num1) = device;
                Global(global::joystick1) = PadKind(me, device);
            } else {
                Global(global::port_num2) = device;
                Global(global::joystick2) = PadKind(me, device);
            }
        }
    }
    me.Set(var::alarm, 120, 0);
    return result;
}
