// setHQ(): the view, its port and the application surface at the display's
// size in high quality, at half of it otherwise; the scale between the design
// size 1080 x 720 and the view; the GUI scaled to the display.
#include "layer/GameLayer.h"

using namespace fwl;

CTaggedValue* fwl_Script_setHQ(CLiveInstance* self, CLiveInstance* other, CTaggedValue* result, int argc,
                              CTaggedValue** argv) {
    const Unit me(self, other);
    const double divisor = Global(global::hq) == 0 ? 2 : 1;
    me.Set(var::view_wview, me.Call(fn::round, me.Call(fn::display_get_width).Real() / divisor), 0);
    me.Set(var::view_hview, me.Call(fn::round, me.Call(fn::display_get_height).Real() / divisor), 0);
    me.Set(var::view_wport, me.Get(var::view_wview, 0), 0);
    me.Set(var::view_hport, me.Get(var::view_hview, 0), 0);
    me.Call(fn::surface_resize, me.Get(var::application_surface), me.Get(var::view_wview, 0), me.Get(var::view_hview, 0));
    Global(global::escalaX) = 1080 / me.Get(var::view_wview, 0).Real();
    Global(global::escalaY) = 720 / me.Get(var::view_hview, 0).Real();
    me.Call(fn::display_set_gui_maximise, divisor / Global(global::escalaX).Real(),
            divisor / Global(global::escalaY).Real(), 0, 0);
    return result;
}
