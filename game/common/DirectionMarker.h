// A direction marker's start: its heading as text in `nombre`, read by the
// drones that touch it, and its room y as the base of the vertical parallax.
#pragma once

#include "common/EnemyPattern.h"

namespace fwl {

inline void StartDirectionMarker(const Unit& me, const char* heading) {
    me[slot::nombre] = heading;
    enemy::TakeParallaxBase(me);
}

}  // namespace fwl
