// A hit part: an invisible body that a larger enemy places beside itself every
// step. It carries only the enemy tag and a damage account (a life counted
// down from 0) that its owner moves into its own life; it draws nothing.
#pragma once

#include "layer/GameLayer.h"

namespace fwl {

inline void StartHitPart(const Unit& me) {
    me[slot::nombre] = "enemigo";
    me[slot::vida] = 0;
}

}  // namespace fwl
