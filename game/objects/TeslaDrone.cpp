// TeslaDrone: a craft's companion drone. It only holds its life and tag and
// draws itself spinning, smoking once badly damaged; its owner moves it, fires
// its ray and retires it (common/TeslaDrones.h).
#include "common/TeslaDrones.h"

using namespace fwl;
using namespace fwl::tesla;

namespace {

constexpr double kSmokingBelowLife = 100;

}  // namespace

void fwl_Object_TeslaDrone_Create_0(CLiveInstance* self, CLiveInstance* other) {
    CommonCreate(Unit(self, other), 300);
}

void fwl_Object_TeslaDrone_Draw_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    DrawSpinning(me, me[slot::vida] < kSmokingBelowLife);
}
