// What the jungle and sea bosses share: their table of running tweens (one
// row per tween: state, easing kind, start, change, duration, target) and the
// end of the level once the wreck has left the screen.
#pragma once

#include <functional>

#include "layer/GameLayer.h"

namespace fwl::boss {

// Columns of a tween row. State: 0 idle, above 0 the running step counter
// (starting at 1), -1 finished.
enum TweenColumn { kTweenState, kTweenKind, kTweenStart, kTweenChange, kTweenDuration, kTweenTarget, kTweenColumns };

// Advances every running row of `tweens` by one step: a row that reaches its
// duration is marked finished and delivers nothing; any other running row
// hands its eased value (at t = counter - 1) and its target to `deliver`.
void RunTweens(const Unit& me, const std::function<void(double target, const Value& value)>& deliver);

// Points, a fast change to the story screen's music, a fader to the next room
// in the room order; the boss is destroyed (its Destroy event runs now).
void EndTheLevel(const Unit& me);

}  // namespace fwl::boss
