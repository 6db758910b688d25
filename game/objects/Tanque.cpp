// Tanque: a ground tank rolling right with a cannon turret on its roof and two
// machine guns on its hull. Hits on the turret count as hits on the tank. With
// its life gone it explodes once, silences its guns and coasts to a halt under
// smoke and sparks; it leaves once outside the view, with 300 points if it was
// destroyed.
#include "common/MountedGuns.h"
#include "world/InstanceFunctions.h"

using namespace fwl;

namespace {

constexpr double kLife = 200;
constexpr double kPoints = 300;
constexpr double kRollSpeed = 3;
constexpr double kRollAnimation = 0.28;
constexpr double kCoastSlowDown = 0.02;
constexpr double kAnimationSlowDown = 0.01;
constexpr double kHandledDeath = 10000;
constexpr double kSilencedTurretLife = 1000;

// Gun mounts: offsets from the tank's position.
constexpr mount::Point kTurretMount{65, -42};
constexpr mount::Point kFrontGunMount{65, 8};
constexpr mount::Point kRearGunMount{15, 8};

void CarryGuns(const Unit& me) {
    const double x = me.Get(var::x);
    const double y = me.Get(var::y);
    mount::PlaceGun(me[slot::torreta], x + kTurretMount.x, y + kTurretMount.y);
    mount::PlaceGun(me[slot::machin1], x + kFrontGunMount.x, y + kFrontGunMount.y);
    mount::PlaceGun(me[slot::machin2], x + kRearGunMount.x, y + kRearGunMount.y);
}

// Track dust behind and under the hull, alive or not.
void TrailSmoke(const Unit& me) {
    const double x = me.Get(var::x);
    const double y = me.Get(var::y);
    const Value trail = mount::CraftType(slot::humoTrail);
    mount::BurstIn(me, slot::ParticulasBajo, x - 200, y + 60 + me.CallNamed("random", 20).Real(), trail, 1);
    for (int puff = 0; puff < 3; ++puff) {
        const double px = x + me.CallNamed("random_range", -100, 60).Real();
        const double py = y + 60 + me.CallNamed("random", 20).Real();
        mount::BurstIn(me, slot::ParticulasSobre, px, py, trail, 1);
    }
}

void Wreck(const Unit& me) {
    if (me[slot::vida] > -kHandledDeath) {
        mount::PlayWreckExplosion(me);
        me[slot::vida] -= kHandledDeath;
    }
    mount::SetGunSlot(me[slot::torreta], slot::vida, kSilencedTurretLife);
    mount::SetGunSlot(me[slot::machin1], slot::permiso, 0);
    mount::SetGunSlot(me[slot::machin2], slot::permiso, 0);
    me.Set(var::hspeed, std::max(0.0, me.Get(var::hspeed).Real() - kCoastSlowDown));
    if (me.Get(var::image_speed) > 0) me.Set(var::image_speed, me.Get(var::image_speed).Real() - kAnimationSlowDown);
    const double px = me.Get(var::x).Real() + me.CallNamed("random_range", -100, 100).Real();
    const double py = me.Get(var::y).Real() + me.CallNamed("random_range", -50, 50).Real();
    const Value type = mount::ChooseType(me, {slot::simpleHumo, slot::balazo, slot::roce, slot::simpleHumo});
    mount::BurstIn(me, slot::ParticulasSobre, px, py, type, 1);
}

}  // namespace

void fwl_Object_Tanque_Create_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    enemy::StartTintedBody(me, kLife);
    enemy::TakeParallaxBase(me);
    me.Set(var::direction, 0);
    me.Set(var::speed, kRollSpeed);
    me.Set(var::image_speed, kRollAnimation);
    me[slot::torreta] = mount::MakeGun(me, object::Torreta, 0);
    me[slot::machin1] = mount::MakeGun(me, object::Machingun, -1);
    me[slot::machin2] = mount::MakeGun(me, object::Machingun, 1);
}

void fwl_Object_Tanque_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    enemy::FollowParallax(me);
    CarryGuns(me);
    TrailSmoke(me);
    mount::CollectDamage(me, me[slot::torreta]);
    if (me[slot::vida] < 1) Wreck(me);
    if (me.Run(fwl_Script_EnPantalla360) == 0) {
        if (me[slot::vida] < 1) enemy::AddScore(me, kPoints);
        instance_destroy_direct(self);
    }
}

void fwl_Object_Tanque_Destroy_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    mount::RemoveGun(me, me[slot::torreta]);
    mount::RemoveGun(me, me[slot::machin1]);
    mount::RemoveGun(me, me[slot::machin2]);
}

void fwl_Object_Tanque_Draw_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    const double colour = enemy::TakeHitTint(me);
    me.CallNamed("draw_sprite_ext", sprite::tanque_SPR, me.Get(var::image_index), me.Get(var::x), me.Get(var::y), 1, 1,
                 0, colour, 1);
}
