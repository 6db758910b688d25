// Bomber: a twin-propeller plane that flies right, drifts up and down inside
// the view and drops a floating mine every 200 steps. Shot down it breaks up
// into three explosions and scatters up to six mines.
#include "common/EnemyFlight.h"
#include "world/InstanceFunctions.h"

using namespace fwl;

namespace {

constexpr double kLife = 100;
constexpr double kPoints = 150;
constexpr double kSpeed = 5.6;
// The first mine comes after half the usual interval: Create arms alarm 0 with this, and the alarm
// then re-arms itself with kDropEvery.
constexpr double kFirstDrop = 100;
constexpr double kDropEvery = 200;
constexpr double kDropX = 20;
constexpr double kDropY = 100;
constexpr double kLeaveMargin = 200;
constexpr double kBreakUpSpread = 100;
constexpr int kBreakUpExplosions = 3;

// The explosions land around the hull; each offset drawn anew (y first).
void BreakUp(const Unit& me) {
    enemy::AddScore(me, kPoints);
    const double x = me.Get(var::x);
    const double y = me.Get(var::y);
    for (int i = 0; i < kBreakUpExplosions; ++i) {
        const double b = enemy::RandomRange(me, -kBreakUpSpread, kBreakUpSpread);
        const double a = enemy::RandomRange(me, -kBreakUpSpread, kBreakUpSpread);
        enemy::Spawn(x + a, y + b, object::Explosion);
    }
    // Rounding a draw from 0 to 6 makes 0 and 6 half as likely as the counts between: 3 takes the
    // draws from 2.5 to 3.5, 0 just those up to 0.5. With 0 the loop is skipped.
    const int mines = me.Call(fn::round, enemy::Random(me, 6)).Int();
    for (int i = 0; i < mines; ++i) {
        const double mine = enemy::Spawn(x, y, object::Mina1);
        SetVarOf(mine, var::vspeed, enemy::Random(me, 8));
        // From -3 to 9 the sideways speed averages 3, so the scatter leans right, the way the
        // plane flies.
        SetVarOf(mine, var::hspeed, enemy::RandomRange(me, -3, 9));
    }
    instance_destroy_direct(me.self);
}

}  // namespace

void fwl_Object_Bomber_Create_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me.Run(fwl_Script_IniciaActor);
    enemy::StartEnemyBody(me, kLife);
    me.Set(var::hspeed, kSpeed);
    me.Set(var::vspeed, enemy::RandomRange(me, -1, 1));
    me.Set(var::image_speed, 0.6);
    me[slot::contaAnim] = 0;
    me.Set(var::alarm, kFirstDrop, 0);
}

// The mine appears 20 right of and 100 below the plane's origin, in three separate puffs of smoke.
// An alarm fires once, so without the last line the drops would stop.
void fwl_Object_Bomber_Alarm_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    const double x = me.Get(var::x).Real() + kDropX;
    const double y = me.Get(var::y).Real() + kDropY;
    for (int puff = 0; puff < 3; ++puff) enemy::Burst(me, x, y, slot::simpleHumo, 1);
    const double mine = enemy::Spawn(x, y, object::Mina1);
    SetVarOf(mine, var::vspeed, enemy::RandomRange(me, 2, 6));
    me.Set(var::alarm, kDropEvery, 0);
}

// instance_destroy does not end the running event, so the parallax and the height script still run
// in the step that removes the plane.
void fwl_Object_Bomber_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    if (enemy::LifeUsedUp(me)) BreakUp(me);
    if (enemy::FarOutsideView(me, kLeaveMargin)) instance_destroy_direct(self);
    enemy::FollowParallax(me);
    me.Run(fwl_Script_RebotaAltura);
}

// The propellers turn against each other, two frames apart.
void fwl_Object_Bomber_Draw_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    const double colour = enemy::TakeHitTint(me);
    const Value x = me.Get(var::x);
    const Value y = me.Get(var::y);
    const Value alpha = me.Get(var::image_alpha);
    // contaAnim climbs from 0 to 4 in quarters and starts over, so turn is 0 to 4 while the second
    // propeller shows 6 - turn, from 6 down to 2. It advances per draw, not per step, so skipped
    // drawing pauses the propellers.
    const double turn = me.Call(fn::floor, me[slot::contaAnim]);
    me.CallNamed("draw_sprite_ext", me.Get(var::sprite_index), me.Get(var::image_index), x, y, 1, 1, 0, colour, alpha);
    me.CallNamed("draw_sprite_ext", sprite::helices2_SPR, turn, x.Real() - 70, y.Real() - 6, 1, 1, 0, colour, alpha);
    me.CallNamed("draw_sprite_ext", sprite::helices2_SPR, 6 - turn, x.Real() - 42, y.Real() - 6, 1, 1, 0, colour,
                 alpha);
    me[slot::contaAnim] += 0.25;
    if (me[slot::contaAnim] > 4) me[slot::contaAnim] = 0;
}
