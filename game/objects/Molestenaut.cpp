// Molestenaut: the boss of the caverns level, a mining train. It keeps itself
// in a band ahead of the scrolling view, drops floating mines from its cargo
// car, smokes when badly damaged and, once destroyed, slows, rolls back out of
// the view and ends the level: points, the next music, a fade to the next
// room. Its cars carry the hits of their own bodies to it.
#include "common/CavernsTrain.h"
#include "common/MountedGuns.h"
#include "world/InstanceFunctions.h"

using namespace fwl;

namespace {

constexpr double kLife = 1300;
constexpr double kPoints = 2000;
constexpr double kSmokingBelow = 300;
constexpr double kHandledDeath = 10000;
constexpr double kBandNear = 600, kBandFar = 1200;  // pixels right of the view's left edge
constexpr double kBandStep = 0.05;
constexpr double kFastest = 7, kSlowest = 4;
constexpr double kRollBack = 0.02;
constexpr int32_t kNextMusic = sound::intermedio_SND;

double ViewX(const Unit& me) { return me.Get(var::view_xview, 0); }

// The boss flag rises once the locomotive's origin is left of the view's right edge.
void AnnounceWhenInView(const Unit& me) {
    if (me.Get(var::x) < ViewX(me) + me.Get(var::view_wview, 0).Real()) Global(global::jefeactivado) = 1;
}

void KeepInBand(const Unit& me) {
    if (!(me[slot::vida] > 0)) return;
    const Value x = me.Get(var::x);
    const double hspeed = me.Get(var::hspeed);
    if (x < ViewX(me) + kBandNear) me.Set(var::hspeed, std::min(hspeed + kBandStep, kFastest));
    else if (x > ViewX(me) + kBandFar) me.Set(var::hspeed, std::max(hspeed - kBandStep, kSlowest));
}

void DropMines(const Unit& me) {
    if (train::DropMine(me)) me.Call(fn::audio_play_sound, sound::rocketeer_SFX, enemy::kEffectPriority, false);
}

// One particle over the body: x and y drawn first, then the type.
void SparkOver(const Unit& me, double dx1, double dx2, double dy1, double dy2,
               std::initializer_list<int32_t> typeSlots) {
    const double px = me.Get(var::x).Real() + enemy::RandomRange(me, dx1, dx2);
    const double py = me.Get(var::y).Real() + enemy::RandomRange(me, dy1, dy2);
    mount::BurstIn(me, slot::ParticulasSobre, px, py, mount::ChooseType(me, typeSlots), 1);
}

// The level's end: points, a fast change to the story screen's music, a fade
// to black that leads to the next room; the locomotive is gone, its cars stay.
void EndTheLevel(const Unit& me) {
    enemy::AddScore(me, kPoints);
    Global(global::musicaSiguiente) = kNextMusic;
    Global(global::fadeMusicaIN) = "rapido";
    Global(global::fadeMusicaOUT) = "rapido";
    const double fader = enemy::Spawn(ViewX(me), me.Get(var::view_yview, 0), object::MaderFader);
    SetSlotOf(fader, slot::fade, "in");
    SetSlotOf(fader, slot::nextroom, me.Get(var::room).Real() + 1);
    instance_destroy_direct(me.self);
}

void DamageAndDeath(const Unit& me) {
    if (me[slot::vida] >= 1) {
        if (me[slot::vida] < kSmokingBelow) {
            SparkOver(me, -150, 200, -100, 100,
                      {slot::balazo, slot::humoTrail, slot::minaLed, slot::mecha, slot::roce, slot::chispa2,
                       slot::simpleHumo});
        }
        return;
    }
    if (me[slot::vida] > -kHandledDeath) {
        mount::PlayWreckExplosion(me);
        me[slot::vida] -= kHandledDeath;
    }
    SparkOver(me, -250, 170, -10, 60, {slot::simpleExplo, slot::simpleHumo});
    me.Set(var::hspeed, me.Get(var::hspeed).Real() - kRollBack);
    if (!enemy::InView(me)) EndTheLevel(me);
}

}  // namespace

void fwl_Object_Molestenaut_Create_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    enemy::StartTintedBody(me, kLife);
    enemy::TakeParallaxBase(me);
    train::MakeCars(me);
    train::StartCounters(me);
    Global(global::jefeID) = me.Id();
    me.Set(var::hspeed, train::kStartSpeed);
}

void fwl_Object_Molestenaut_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    train::ShiftOnFirstStep(me);
    AnnounceWhenInView(me);
    train::Smoke(me);
    train::PullCars(me);
    KeepInBand(me);
    DropMines(me);
    DamageAndDeath(me);
    train::RideFloor(me);
    enemy::FollowParallax(me);
}

void fwl_Object_Molestenaut_Draw_0(CLiveInstance* self, CLiveInstance* other) { train::DrawTrain(Unit(self, other)); }
