// Bomba: the crafts' bomb. It is pooled like the shot: its owner places and
// activates it, it falls under its own gravity and explodes on a target or a
// cave wall (a super bomb, tipo other than 1, bursting into two fragments,
// Bomba2), and parks itself when it leaves the view. It trails fuse sparks.
#include "common/Bombs.h"
#include "world/InstanceFunctions.h"

using namespace fwl;
using namespace fwl::bombs;
using namespace fwl::weapons;

namespace {

constexpr double kExplodedX = -5000;

}  // namespace

void fwl_Object_Bomba_Create_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    CommonCreate(me, "Bomba");
    me[slot::tipo] = 1;
}

void fwl_Object_Bomba_Alarm_0(CLiveInstance* self, CLiveInstance* other) {
    ReadLevelName(Unit(self, other));
}

void fwl_Object_Bomba_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    NoteCaveWallAhead(me, me[slot::fase]);
    if (Exploding(me)) {
        Explode(me, me[slot::tipo] != 1);
        me.Set(var::x, kExplodedX);
    }
    if (LeftTheView(me)) {
        me.Set(var::hspeed, 0);
        me.Set(var::vspeed, 0);
        me.Call(fn::instance_deactivate_object, me.Id());
    } else {
        Fall(me);
    }
    FuseTrail(me);
}

void fwl_Object_Bomba_Draw_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    DrawBomb(me, me[slot::tipo] == 1 ? sprite::bomba1_SPR : sprite::bomba2_SPR);
}
