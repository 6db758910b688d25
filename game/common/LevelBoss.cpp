/*
 * Drives a boss's running tweens and closes its level. The tween table lives in the boss's
 * `tweens` slot; stepping it changes the state column and passes eased values to the caller's
 * function, which decides what each target means. Ending the level writes the music globals and
 * sets up a fader before the boss is destroyed.
 */
#include "common/LevelBoss.h"

#include "common/EnemyPattern.h"
#include "world/InstanceFunctions.h"

namespace fwl::boss {

namespace {

constexpr double kPoints = 2000;
constexpr int32_t kNextMusic = sound::intermedio_SND;

}  // namespace

void RunTweens(const Unit& me, const std::function<void(double target, const Value& value)>& deliver) {
    for (int32_t row = 0; row < me.Call(fn::array_height_2d, me[slot::tweens]).Real(); ++row) {
        const Value state = me[slot::tweens].At(row, kTweenState);
        if (!(state > 0)) continue;
        me[slot::tweens].Element(row, kTweenState) = state.Real() + 1;
        const Value tweens = me[slot::tweens];
        const Value counter = tweens.At(row, kTweenState);
        // The counter is raised before this test. A row started at 1 with duration 10 delivers t =
        // 1 on its first step and t = 8 on its last; at counter 10 it becomes -1 and delivers
        // nothing.
        if (counter >= tweens.At(row, kTweenDuration).Real()) {
            me[slot::tweens].Element(row, kTweenState) = -1;
            continue;
        }
        const Value value = me.Run(fwl_Script_Tween, tweens.At(row, kTweenKind), counter.Real() - 1,
                                   tweens.At(row, kTweenStart), tweens.At(row, kTweenChange),
                                   tweens.At(row, kTweenDuration));
        deliver(tweens.At(row, kTweenTarget).Real(), value);
    }
}

void EndTheLevel(const Unit& me) {
    enemy::AddScore(me, kPoints);
    Global(global::musicaSiguiente) = kNextMusic;
    Global(global::fadeMusicaOUT) = "rapido";
    Global(global::fadeMusicaIN) = "rapido";
    const double fader = instance_create_direct(static_cast<float>(me.Get(var::view_xview, 0).Real()),
                                                static_cast<float>(me.Get(var::view_yview, 0).Real()),
                                                object::MaderFader);
    SetSlotOf(fader, slot::fade, "in");
    SetSlotOf(fader, slot::nextroom, me.Get(var::room).Real() + 1);
    // Destruction comes last because the fader's position and next room are read from the boss.
    instance_destroy_direct(me.self);
}

}  // namespace fwl::boss
