// What the crafts' bombs (Bomba) and a super bomb's fragments (Bomba2) share:
// their start as a pooled weapon, the fall under their own gravity, the
// explosion on a target or a cave wall, leaving the view, the fuse sparks and
// the drawing.
#pragma once

#include "common/PlayerWeapons.h"

namespace fwl::bombs {

void CommonCreate(const Unit& me, const char* tag);
bool Exploding(const Unit& me);
// The explosion's sound and burst, and for a super bomb its two fragments.
void Explode(const Unit& me, bool intoFragments);
bool LeftTheView(const Unit& me);
void Fall(const Unit& me);
void FuseTrail(const Unit& me);
void DrawBomb(const Unit& me, int32_t sprite);

}  // namespace fwl::bombs
