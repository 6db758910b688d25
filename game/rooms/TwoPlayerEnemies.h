// Enemies placed for two-player games only: their instance creation code
// removes them (Destroy event included) while one player plays.
#pragma once

#include "layer/GameLayer.h"
#include "world/InstanceFunctions.h"

namespace fwl {

inline void RemoveInOnePlayerGame(CLiveInstance* self) {
    if (Global(global::jugadores) == 1) instance_destroy_direct(self);
}

}  // namespace fwl
