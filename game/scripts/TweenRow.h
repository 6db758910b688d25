// A row of an actor's tween table: its columns, the idle row, and the eased
// value the row gives at its current step.
#pragma once

#include "layer/GameLayer.h"

namespace fwl::tween {

// Steps taken (0 idle, -1 finished), easing kind + 1, start value, change,
// duration in steps, and the variable the value drives.
constexpr int kState = 0;
constexpr int kKindPlusOne = 1;
constexpr int kStart = 2;
constexpr int kChange = 3;
constexpr int kDuration = 4;
constexpr int kTarget = 5;

inline void SetIdleRow(const Unit& me, int row) { me[slot::tweens].SetRow(row, {0, 0, 0, 0, 0, 0}); }

inline Value EasedValue(const Unit& me, int row) {
    const Value tweens = me[slot::tweens];
    return me.Run(fwl_Script_Tween, tweens.At(row, kKindPlusOne).Real() - 1, tweens.At(row, kState),
                  tweens.At(row, kStart), tweens.At(row, kChange), tweens.At(row, kDuration));
}

// Swings on row 0 from `inicio` to `fin`: an idle row starts the swing; a
// finished one goes idle, the next swing starting at the rig angle reached
// and ending at nextEnd(fin).
template <class NextEnd>
void Swing(const Unit& me, double kindPlusOne, double steps, double target, NextEnd nextEnd) {
    const Value state = me[slot::tweens].At(0, kState);
    if (state == 0) {
        me[slot::tweens].SetRow(0, {1, kindPlusOne, me[slot::inicio].Real(), me[slot::fin].Real(), steps, target});
    } else if (state == -1) {
        me[slot::inicio] = me[slot::anguloDeg];
        me[slot::fin] = nextEnd(Value(me[slot::fin]));
        me[slot::tweens].Element(0, kState) = 0;
    }
}

}  // namespace fwl::tween
