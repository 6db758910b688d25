// degradado: the level's translucent colour gradient, stretched over the
// whole view behind every instance.
#include "layer/GameLayer.h"

using namespace fwl;

void fwl_Object_degradado_Create_0(CLiveInstance* self, CLiveInstance* other) { Unit(self, other)[slot::deg] = background::degCity; }

void fwl_Object_degradado_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me.Set(var::x, me.Get(var::view_xview, 0).Real() + 10);
    me.Set(var::y, me.Get(var::view_yview, 0).Real() + 10);
}

void fwl_Object_degradado_Draw_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me.Call(fn::draw_background_ext, me[slot::deg], me.Get(var::view_xview, 0).Real() - 10, me.Get(var::view_yview, 0),
            110, 1, 0, c_white, 1);
}
