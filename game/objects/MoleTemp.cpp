// MoleTemp: a mining train of the caverns that runs ahead of the players,
// laying mines from its cargo car, until the view catches up with it; then it
// speeds away and, well beyond the view, is removed with its cars. Damage only
// stops its mines: it is never destroyed by hits.
#include "common/CavernsTrain.h"
#include "world/InstanceFunctions.h"

using namespace fwl;

namespace {

constexpr double kLife = 10000;
constexpr double kCaughtUp = 600, kFarAhead = 1200;  // pixels right of the view's left edge
constexpr double kGoneAhead = 2000;
constexpr double kSlowest = 4;
constexpr double kSpeedStep = 0.05;

double ViewX(const Unit& me) { return me.Get(var::view_xview, 0); }

// Far ahead of the view while leaving: the cars are parked out of the room's
// way and put to sleep, the train goes. The step goes on.
void RemoveWhenGone(const Unit& me) {
    if (me[slot::saldescene] != 1 || !(me.Get(var::x) > ViewX(me) + kGoneAhead)) return;
    train::ParkCars(me);
    instance_destroy_direct(me.self);
}

// Leaving: ever faster. Running: caught up by the view it starts leaving; far
// ahead of it it slows toward 4 pixels a step.
void Pace(const Unit& me) {
    const double hspeed = me.Get(var::hspeed);
    if (me[slot::saldescene] != 0) {
        me.Set(var::hspeed, hspeed + kSpeedStep);
        return;
    }
    const Value x = me.Get(var::x);
    if (x < ViewX(me) + kCaughtUp) me[slot::saldescene] = 1;
    else if (x > ViewX(me) + kFarAhead) me.Set(var::hspeed, std::max(kSlowest, hspeed - kSpeedStep));
}

}  // namespace

void fwl_Object_MoleTemp_Create_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me[slot::tocado] = 0;
    me[slot::color] = enemy::kWhite;
    me[slot::color_tocado] = MakeColourRgb(255, 160, 160);
    me[slot::nombre] = "enemigo";
    me[slot::vida] = kLife;
    enemy::TakeParallaxBase(me);
    train::MakeCars(me);
    me.Set(var::hspeed, train::kStartSpeed);
    train::StartCounters(me);
    me[slot::saldescene] = 0;
}

void fwl_Object_MoleTemp_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    train::ShiftOnFirstStep(me);
    RemoveWhenGone(me);
    train::Smoke(me);
    train::PullCars(me);
    Pace(me);
    train::DropMine(me);
    train::RideFloor(me);
    enemy::FollowParallax(me);
}

void fwl_Object_MoleTemp_Draw_0(CLiveInstance* self, CLiveInstance* other) { train::DrawTrain(Unit(self, other)); }
