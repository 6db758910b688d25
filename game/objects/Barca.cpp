// Barca: an armed paddle steamer on the water line. It steams right slower
// than the scroll, rocks between +4 and -4 degrees, throws spray, turns its
// wheel, puffs smoke from two funnels and carries two machine guns on its
// rocking deck. Below 75 life it sparks and smokes, below 0 it explodes once,
// silences its guns and sinks; it leaves once outside the view, with 200
// points if it was destroyed.
#include "common/MountedGuns.h"
#include "code/MathFunctions.h"
#include "world/InstanceFunctions.h"

using namespace fwl;

namespace {

constexpr double kLife = 200;
constexpr double kPoints = 200;
constexpr double kSteamSpeed = 5;
constexpr double kSmokingBelow = 75;
constexpr double kHandledDeath = 10000;
constexpr double kSinkPull = 0.01;
constexpr double kSeaWaterLine = 740;
constexpr double kOtherWaterLine = 710;
constexpr double kWheelTurn = 2;
constexpr double kWheelLastAngle = 359;
constexpr double kSmokySteps = 10;      // the funnels smoke while the count is below this
constexpr double kSmokeCycleEnd = 50;   // the count passing this starts over
constexpr double kRockDuration = 100;
constexpr double kRockKind = 2;         // quadratic ease in and out
constexpr double kRockHalfSwing = 4;

// Rows of the mount table: local offsets on the unrotated hull.
enum MountRow { kFrontGun, kRearGun, kFrontFunnel, kRearFunnel, kMountRows };
constexpr mount::Point kMounts[kMountRows] = {{38, -140}, {0, -140}, {-50, -180}, {-70, -180}};
constexpr int kColumns = 7;
constexpr int kTurnedX = 2, kTurnedY = 3, kRoomX = 4, kRoomY = 5;

// Tween row: elapsed, kind, start, change, duration, target.
enum TweenCell { kElapsed, kKind, kStart, kChange, kDuration, kTarget };

void SetMount(const Unit& me, MountRow row) {
    me[slot::capa].SetRow(row, {kMounts[row].x, kMounts[row].y, 0, 0, 0, 0, 0});
}

void SetSwing(const Unit& me, double start, double change) {
    const double cells[] = {1, kRockKind, start, change, kRockDuration, 1};
    for (int i = 0; i < 6; ++i) me[slot::tweens].Element(i) = cells[i];
}

Value ChooseDamageType(const Unit& me) {
    return mount::ChooseType(me, {slot::balazo, slot::humoTrail, slot::minaLed, slot::mecha, slot::roce,
                                  slot::chispa2, slot::simpleHumo});
}

// A spot somewhere over the hull (x drawn before y).
mount::Point HullSpot(const Unit& me) {
    const double px = me.Get(var::x).Real() + me.CallNamed("random_range", -50, 150).Real();
    const double py = me.Get(var::y).Real() + me.CallNamed("random_range", -100, 0).Real();
    return {px, py};
}

void Sink(const Unit& me) {
    if (me[slot::vida] > -kHandledDeath) {
        mount::PlayWreckExplosion(me);
        me[slot::vida] -= kHandledDeath;
        mount::SetGunSlot(me[slot::machin1], slot::permiso, 0);
        mount::SetGunSlot(me[slot::machin2], slot::permiso, 0);
    }
    const mount::Point spot = HullSpot(me);
    const Value type = mount::ChooseType(me, {slot::simpleExplo, slot::simpleHumo});
    mount::BurstIn(me, slot::ParticulasSobre, spot.x, spot.y, type, 1);
    me.Set(var::vspeed, me.Get(var::vspeed).Real() + kSinkPull);
}

void DamageAndDeath(const Unit& me) {
    if (me[slot::vida] >= 0) {
        if (me[slot::vida] < kSmokingBelow) {
            const mount::Point spot = HullSpot(me);
            mount::BurstIn(me, slot::ParticulasSobre, spot.x, spot.y, ChooseDamageType(me), 1);
        }
    } else {
        Sink(me);
    }
}

void BowWave(const Unit& me) {
    const double x = me.Get(var::x);
    const double y = me.Get(var::y).Real() + 25;
    const Value splash = mount::CraftType(slot::splash);
    mount::BurstIn(me, slot::ParticulasSobre, x + 135, y, splash, 5);
    mount::BurstIn(me, slot::ParticulasSobre, x + me.CallNamed("random", 30).Real(), y, splash, 5);
    mount::BurstIn(me, slot::ParticulasSobre, x + me.CallNamed("random_range", -100, 100).Real(), y, splash, 5);
}

void TurnWheel(const Unit& me) {
    me[slot::rotaAspas] += kWheelTurn;
    if (me[slot::rotaAspas] > kWheelLastAngle) me[slot::rotaAspas] = 0;
}

// Each local offset turned with the hull, then placed in the room.
void PlaceMounts(const Unit& me) {
    const double radians = degtorad_direct(me[slot::vaiven].Real());
    me[slot::localCos] = cos_direct(radians);
    me[slot::localSin] = me.Call(fn::sin, radians);
    const double c = me[slot::localCos].Real();
    const double s = me[slot::localSin].Real();
    const int rows = me.Call(fn::array_height_2d, me[slot::capa]).Int();
    for (int r = 0; r < rows; ++r) {
        const double localX = me[slot::capa].At(r, 0).Real();
        const double localY = me[slot::capa].At(r, 1).Real();
        me[slot::capa].Element(r, kTurnedX) = localX * c + localY * s;
        me[slot::capa].Element(r, kTurnedY) = localY * c - localX * s;
    }
    const double x = me.Get(var::x);
    const double y = me.Get(var::y);
    for (int r = 0; r < rows; ++r) {
        me[slot::capa].Element(r, kRoomX) = x + me[slot::capa].At(r, kTurnedX).Real();
        me[slot::capa].Element(r, kRoomY) = y + me[slot::capa].At(r, kTurnedY).Real();
    }
}

double MountX(const Unit& me, MountRow row) { return me[slot::capa].At(row, kRoomX).Real(); }
double MountY(const Unit& me, MountRow row) { return me[slot::capa].At(row, kRoomY).Real(); }

void CarryGuns(const Unit& me) {
    if (!instance_exists_direct(me.self, me.other, me[slot::machin1].Int())) return;
    mount::PlaceGun(me[slot::machin1], MountX(me, kFrontGun), MountY(me, kFrontGun));
    mount::PlaceGun(me[slot::machin2], MountX(me, kRearGun), MountY(me, kRearGun));
}

void FunnelSmoke(const Unit& me) {
    me[slot::contahumo] += 1;
    if (me[slot::contahumo] < kSmokySteps) {
        const Value smoke = mount::CraftType(slot::humaco);
        mount::BurstIn(me, slot::ParticulasBajo, MountX(me, kFrontFunnel), MountY(me, kFrontFunnel), smoke, 1);
        mount::BurstIn(me, slot::ParticulasBajo, MountX(me, kRearFunnel), MountY(me, kRearFunnel), smoke, 1);
    } else if (me[slot::contahumo] > kSmokeCycleEnd) {
        me[slot::contahumo] = 0;
    }
}

// The hull swings to and fro; the step that ends a swing starts the next one
// without moving.
void Rock(const Unit& me) {
    if (!(me[slot::tweens].At(kElapsed) > 0)) return;
    me[slot::tweens].Element(kElapsed) += 1;
    const Value tween = me[slot::tweens];
    if (tween.At(kElapsed) < tween.At(kDuration).Real()) {
        me[slot::vaiven] = me.Run(fwl_Script_Tween, tween.At(kKind), tween.At(kElapsed).Real() - 1, tween.At(kStart),
                                  tween.At(kChange), tween.At(kDuration));
        return;
    }
    me[slot::switchVaiven] = -me[slot::switchVaiven].Real();
    if (me[slot::switchVaiven] <= 0) SetSwing(me, kRockHalfSwing, -2 * kRockHalfSwing);
    else SetSwing(me, -kRockHalfSwing, 2 * kRockHalfSwing);
}

void DrawPiece(const Unit& me, int32_t sprite, double x, double angle, double colour) {
    me.CallNamed("draw_sprite_ext", sprite, me.Get(var::image_index), x, me.Get(var::y), 1, 1, angle, colour, 1);
}

}  // namespace

void fwl_Object_Barca_Create_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    enemy::StartTintedBody(me, kLife);
    enemy::TakeParallaxBase(me);
    me.Set(var::direction, 0);
    me.Set(var::speed, kSteamSpeed);
    me[slot::rotaAspas] = 0;
    me[slot::localCos] = 0;
    me[slot::localSin] = 0;
    me[slot::machin1] = mount::MakeGun(me, object::Machingun, -1);
    SetMount(me, kFrontGun);
    me[slot::machin2] = mount::MakeGun(me, object::Machingun, 1);
    SetMount(me, kRearGun);
    me[slot::vaiven] = 0;
    me[slot::switchVaiven] = 1;
    SetSwing(me, 0, kRockHalfSwing);
    me[slot::contahumo] = 0;
    SetMount(me, kFrontFunnel);
    SetMount(me, kRearFunnel);
    me.Set(var::alarm, 1, 0);
}

// One step after creation, once the room's code has named the level: the
// boat sits on that level's water line.
void fwl_Object_Barca_Alarm_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me.Set(var::y, Global(global::fase) == "mar" ? kSeaWaterLine : kOtherWaterLine);
}

void fwl_Object_Barca_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    if (me.Run(fwl_Script_EnPantalla360) == 0) {
        if (me[slot::vida] < 1) enemy::AddScore(me, kPoints);
        instance_destroy_direct(self);
    }
    DamageAndDeath(me);
    BowWave(me);
    TurnWheel(me);
    PlaceMounts(me);
    CarryGuns(me);
    FunnelSmoke(me);
    Rock(me);
    enemy::FollowParallax(me);
}

void fwl_Object_Barca_Destroy_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    mount::RemoveGun(me, me[slot::machin1]);
    mount::RemoveGun(me, me[slot::machin2]);
}

void fwl_Object_Barca_Draw_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    const double colour = enemy::TakeHitTint(me);
    const double x = me.Get(var::x);
    const double rocking = me[slot::vaiven].Real();
    DrawPiece(me, sprite::barco_SPR, x, rocking, colour);
    const double wheelAngle = -me[slot::rotaAspas].Real();
    for (int i = 0; i < 4; ++i) DrawPiece(me, sprite::aspasBarco_SPR, x - 3 + 3 * i, wheelAngle, colour);
    DrawPiece(me, sprite::capaBarco_SPR, x, rocking, colour);
}
