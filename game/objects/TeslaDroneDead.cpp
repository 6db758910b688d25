// TeslaDroneDead: the wreck a retired companion drone leaves. It tumbles away
// in an arc, sparking, and is removed 100 pixels outside the view; like the
// drone it carries the tag "TeslaDrone" (common/TeslaDrones.h).
#include "common/TeslaDrones.h"
#include "world/InstanceFunctions.h"

using namespace fwl;
using namespace fwl::tesla;
using namespace fwl::weapons;

namespace {

constexpr double kWreckDrift = 0.02;
constexpr double kWreckMargin = 100;

bool OutsideTheView(const Unit& me) {
    return !ViewRect::Of(me).Holds(me.Get(var::x), me.Get(var::y), kWreckMargin, kWreckMargin, kWreckMargin,
                                   kWreckMargin);
}

}  // namespace

void fwl_Object_TeslaDroneDead_Create_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    CommonCreate(me, 0);
    me.Set(var::hspeed, 7);
    me.Set(var::vspeed, -1);
}

// Rises briefly, then falls ever faster while its forward speed runs down.
void fwl_Object_TeslaDroneDead_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me.Set(var::vspeed, me.Get(var::vspeed).Real() + kWreckDrift);
    me.Set(var::hspeed, me.Get(var::hspeed).Real() - kWreckDrift);
    if (OutsideTheView(me)) instance_destroy_direct(self);
}

void fwl_Object_TeslaDroneDead_Draw_0(CLiveInstance* self, CLiveInstance* other) {
    DrawSpinning(Unit(self, other), true);
}
