// Dragon: cruises across the view with its body rocking in eased swings, and
// every 700 steps breathes fire for 199 steps, one flame per step from a pool
// of 21 flames it makes at its birth and keeps deactivated. Dying, it bursts
// into 20 falling flames and two explosions. Common enemy pattern, no bounce.
#include "common/EnemyPattern.h"
#include "scripts/TweenRow.h"
#include "world/InstanceFunctions.h"

using namespace fwl;

namespace {

constexpr int kMouth = 0;
constexpr int kHead = 1;

constexpr double kLife = 20;
constexpr double kPoints = 150;
constexpr double kStartSpeed = 5;
constexpr double kCruiseSpeed = 4.5;
constexpr double kPoolTop = 20;          // the pool holds flames 0..20
constexpr double kFirstCount = 300;      // the first cruise is 200 steps shorter
constexpr double kBreathFrom = 500;      // breathing while the counter is above this...
constexpr double kBreathEnd = 700;       // ...and below this
constexpr double kParkedAt = -10000;
constexpr double kFlameSpeed = -4;
constexpr double kFlameTurn = 4;         // flame direction per degree of body angle
constexpr int kBurstFlames = 20;
constexpr int kDeathExplosions = 2;
constexpr double kDeadFlameLife = 100;   // the pool flames burning on outlive their contacts

// The swing tween: easing kind 2 (stored plus one), 50 steps, target 5 (the rig angle in degrees).
constexpr double kSwingKindPlusOne = 3;
constexpr double kSwingSteps = 50;
constexpr double kSwingTarget = 5;

float AsPosition(double value) { return static_cast<float>(value); }

// A flame that could not be made is kept as noone: -1 would name the dragon itself.
double NewFlame(double x, double y) {
    const double flame = instance_create_direct(AsPosition(x), AsPosition(y), object::Llama);
    return flame < 0 ? kNoone : flame;
}

void FillFlamePool(const Unit& me) {
    for (int i = static_cast<int>(kPoolTop); i >= 0; --i) {
        me[slot::llamas].Element(i) = NewFlame(kParkedAt, kParkedAt);
        me.Call(fn::instance_deactivate_object, me[slot::llamas].At(i));
    }
}

// A finished swing turns back from the angle it reached; an idle row starts the next one.
void Swing(const Unit& me) {
    tween::Swing(me, kSwingKindPlusOne, kSwingSteps, kSwingTarget, [](const Value& end) { return -end.Real(); });
}

void LaunchFlame(const Unit& me) {
    me.Set(var::hspeed, me.Get(var::hspeed).Real() + 0.025);
    const Value flame = me[slot::llamas].At(me[slot::contaLlamas].Int());
    me.Call(fn::instance_activate_object, flame);
    SetVarOf(flame, var::x, enemy::PartX(me, kMouth));
    SetVarOf(flame, var::y, enemy::PartY(me, kMouth));
    SetVarOf(flame, var::speed, kFlameSpeed);
    SetVarOf(flame, var::direction, kFlameTurn * me[slot::anguloDeg].Real());
    SetSlotOf(flame, slot::vida, 1);
    me[slot::contaLlamas] += 1;
    if (me[slot::contaLlamas] > me[slot::maxLlamas]) me[slot::contaLlamas] = 0;
}

void Breathe(const Unit& me) {
    if (!(me[slot::contaDisparo] > kBreathFrom)) return;
    if (me[slot::contaDisparo] == kBreathFrom + 1) enemy::PlayEffect(me, sound::flama_SFX);
    if (me[slot::contaDisparo] >= kBreathEnd) {
        me[slot::contaDisparo] = 0;
        return;
    }
    LaunchFlame(me);
}

void ThrowBurstFlame(const Unit& me) {
    const double flame = NewFlame(me.Get(var::x), me.Get(var::y));
    SetVarOf(flame, var::image_alpha, 1);
    SetSlotOf(flame, slot::escala, 1);
    SetVarOf(flame, var::hspeed, me.CallNamed("random_range", 2, 4));
    SetVarOf(flame, var::vspeed, me.CallNamed("random_range", -2, -8));
    SetSlotOf(flame, slot::status, "raruno");
}

void Die(const Unit& me) {
    for (int i = 0; i < kBurstFlames; ++i) ThrowBurstFlame(me);
    enemy::AddScore(me, kPoints);
    for (int i = 0; i < kDeathExplosions; ++i) {
        const double x = me.Get(var::x).Real() + me.CallNamed("random_range", -30, 30).Real();
        const double y = me.Get(var::y).Real() + me.CallNamed("random_range", -30, 30).Real();
        instance_create_direct(AsPosition(x), AsPosition(y), object::Explosion);
    }
    instance_destroy_direct(me.self);
}

bool ShowsHead(const Unit& me) { return me[slot::contaDisparo] > kBreathFrom && me[slot::contaDisparo] < kBreathEnd; }

}  // namespace

void fwl_Object_Dragon_Create_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    enemy::SetPartOffset(me, kMouth, -35, 110);
    enemy::SetPartOffset(me, kHead, -40, -3);
    me[slot::animacion].SetRow(0, {3, 3});
    me[slot::inicio] = -10;
    me[slot::fin] = 30;
    me.Set(var::hspeed, kStartSpeed);
    enemy::StartEnemyBody(me, kLife);
    me[slot::contaDisparo] = kFirstCount;
    me[slot::maxLlamas] = kPoolTop;
    FillFlamePool(me);
    me[slot::contaLlamas] = 0;
    me.Run(fwl_Script_IniciaActor);
}

void fwl_Object_Dragon_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    enemy::FollowParallax(me);
    me[slot::contaDisparo] += 1;
    if (me.Get(var::hspeed) > kCruiseSpeed) me.Set(var::hspeed, me.Get(var::hspeed).Real() - 0.01);
    Swing(me);
    Breathe(me);
    if (enemy::LifeUsedUp(me)) Die(me);
    enemy::LeaveAtLeftEdge(me);
}

// Dead or gone, the dragon leaves its flames in the room: those burning now
// burn out and park; none is launched again.
void fwl_Object_Dragon_Destroy_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    for (int i = me[slot::maxLlamas].Int(); i >= 0; --i) {
        SetSlotOf(me[slot::llamas].At(i), slot::vida, kDeadFlameLife);
    }
}

void fwl_Object_Dragon_Step_2(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me.Run(fwl_Script_UpdateActor);
}

// Drawn at scale 1 and at the rig's angle, whatever the instance's own.
void fwl_Object_Dragon_Draw_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    const enemy::RigPen pen = enemy::RigPen::Unscaled(me);
    pen.Body(-1);
    if (!ShowsHead(me)) return;
    pen.Part(sprite::dragonDisp_SPR, me[slot::frameActual], kHead);
}
