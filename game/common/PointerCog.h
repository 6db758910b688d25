// The spinning cog the menus draw at the mouse pointer, with its shadow.
#pragma once

#include "layer/GameLayer.h"

namespace fwl {

// Advances the instance's rotamouse frame (0 to 11) and draws the cog and its
// shadow at the pointer; nothing on a touch device, which has no pointer.
void DrawPointerCog(const Unit& me);

}  // namespace fwl
