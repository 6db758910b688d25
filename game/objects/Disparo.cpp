// Disparo: the bullet of both crafts' main gun. Each craft keeps a pool of
// them parked deactivated far outside the room and fires one by placing and
// activating it; the shot flies as launched and, once spent, out of the view
// or in a cave wall, bursts into a spark and parks itself again. Hits are the
// players' family collision handler's.
#include "common/PlayerWeapons.h"

using namespace fwl;
using namespace fwl::weapons;

namespace {

constexpr double kParkedX = -10000;
// How far past the view's right edge (beyond the sprite's width) a shot flies on.
constexpr double kRightMargin = 50;

bool StillFlying(const Unit& me) {
    const ViewRect view = ViewRect::Of(me);
    const Value x = me.Get(var::x);
    const Value y = me.Get(var::y);
    const double width = me.Get(var::sprite_width);
    const double height = me.Get(var::sprite_height);
    return me[slot::vida] >= 1 && x > view.x - width && x < view.x + view.w + width + kRightMargin &&
           y > view.y - height && y < view.y + view.h + height && me[slot::tile] == kNoTile;
}

}  // namespace

void fwl_Object_Disparo_Create_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me[slot::super] = 0;
    StartPooledWeapon(me, "Disparo");
}

void fwl_Object_Disparo_Alarm_0(CLiveInstance* self, CLiveInstance* other) {
    ReadLevelName(Unit(self, other));
}

void fwl_Object_Disparo_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    const double x = me.Get(var::x);
    const double y = me.Get(var::y);
    NoteCaveWallAhead(me, me[slot::fase]);
    if (StillFlying(me)) return;
    Burst(me, slot::ParticulasSobre, x, y, slot::balazo);
    me.Set(var::x, kParkedX);
    me.Call(fn::instance_deactivate_object, me.Id());
}

void fwl_Object_Disparo_Draw_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me.Set(var::image_index, me[slot::super] == 1 ? 1 : 0);
    me.CallNamed("draw_self");
}
