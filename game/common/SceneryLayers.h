// Shared helpers of the levels' scenery layers (the sea's wave and cloud
// strips, the jungle's river and light rays): the craft-relative parallax and
// the wrap-around of a horizontally repeating strip.
#pragma once

#include "layer/GameLayer.h"

namespace fwl {

// The player-1 craft's y, or, while no craft exists, the middle of the view
// (where the room places the craft), so a layer stays where it was made.
double CraftYOrViewMiddle(const Unit& me);

// DesfaseY, skipped while no craft exists: the layer then holds its place.
void FollowCraftHeight(const Unit& me);

// A strip that has fallen more than one sprite width behind the view's left
// edge jumps past the view's right edge; one ahead of the view is left alone.
void WrapBehindView(const Unit& me);

}  // namespace fwl
