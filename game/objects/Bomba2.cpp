// Bomba2: a fragment of a super bomb. It is unarmed for its first 30 steps
// (its tag "Bomba2" costs nobody anything, its mask is a single pixel), then
// hits like a bomb; fragments are destroyed when spent or out of the view. It
// trails fuse sparks.
#include "common/Bombs.h"
#include "world/InstanceFunctions.h"

using namespace fwl;
using namespace fwl::bombs;
using namespace fwl::weapons;

namespace {

constexpr double kArmingSteps = 30;

}  // namespace

void fwl_Object_Bomba2_Create_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    CommonCreate(me, "Bomba2");
    me.Set(var::alarm, kArmingSteps, 1);
}

void fwl_Object_Bomba2_Alarm_0(CLiveInstance* self, CLiveInstance* other) {
    ReadLevelName(Unit(self, other));
}

// Armed: hits as a bomb, with the bomb's mask.
void fwl_Object_Bomba2_Alarm_1(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me[slot::nombre] = "Bomba";
    me.Set(var::mask_index, sprite::bomba1_SPR);
}

void fwl_Object_Bomba2_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    NoteCaveWallAhead(me, me[slot::fase]);
    if (Exploding(me)) {
        Explode(me, false);
        instance_destroy_direct(self);
    }
    if (LeftTheView(me)) {
        instance_destroy_direct(self);
    } else {
        Fall(me);
    }
    FuseTrail(me);
}

void fwl_Object_Bomba2_Draw_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    DrawBomb(me, sprite::bomba1_SPR);
}
