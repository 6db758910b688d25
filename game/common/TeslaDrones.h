// What a craft's companion drone (TeslaDrone) and the wreck a retired drone
// leaves (TeslaDroneDead) share: the tag "TeslaDrone", a life, and the
// drawing, spinning once in 90 frames and smoking when asked.
#pragma once

#include "common/PlayerWeapons.h"

namespace fwl::tesla {

void CommonCreate(const Unit& me, double life);
// One turn in 90 frames: 4, 8, ... 356, 0, 4 ...
void DrawSpinning(const Unit& me, bool smoking);

}  // namespace fwl::tesla
