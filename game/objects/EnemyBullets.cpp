// The enemies' bullets Disparo1, Disparo2 and Disparo3: one family with one
// tag and a life of 1. Each plays its report when made, flies as its creator
// launched it, drifts with the parallax, leaves silently well outside the view
// and bursts into one spark when its life is used up. They differ only in the
// traits of the table below.
#include "EnemyPattern.h"
#include "world/InstanceFunctions.h"

using namespace fwl;

namespace {

enum class OffScreenRule {
    kFarOutside,   // more than 100 pixels beyond the view widened by the sprite size
    kNearOutside,  // beyond the view widened by the sprite size
};

struct BulletKind {
    std::optional<double> imageSpeed;  // none: the runtime's default
    int32_t sound;
    bool stopsAtCaveWalls;
    OffScreenRule offScreen;
    int32_t sparkTypeSlot;  // a particle type of the player-1 craft
};

constexpr BulletKind kDisparo1{std::nullopt, sound::mediumgun_SFX, true, OffScreenRule::kFarOutside, slot::balazo};
constexpr BulletKind kDisparo2{0.6, sound::zap1_SFX, true, OffScreenRule::kNearOutside, slot::plasmaDrone};
constexpr BulletKind kDisparo3{0.5, sound::smallgun_SFX, false, OffScreenRule::kNearOutside, slot::balazo};

constexpr double kFarMargin = 100;

void CreateBullet(const Unit& me, const BulletKind& kind) {
    enemy::TakeParallaxBase(me);
    me[slot::vida] = 1;
    me[slot::nombre] = "Disparo1";
    if (kind.imageSpeed) me.Set(var::image_speed, *kind.imageSpeed);
    if (kind.stopsAtCaveWalls) {
        me[slot::fase] = Global(global::fase);
        me[slot::tile] = -1;
    }
    enemy::PlayEffect(me, kind.sound);
}

bool FarOutsideTheView(const Unit& me) {
    const Value x = me.Get(var::x);
    const Value y = me.Get(var::y);
    const double viewX = me.Get(var::view_xview, 0);
    const double viewY = me.Get(var::view_yview, 0);
    const double width = me.Get(var::sprite_width);
    const double height = me.Get(var::sprite_height);
    return x < viewX - width - kFarMargin || x > viewX + me.Get(var::view_wview, 0).Real() + width + kFarMargin ||
           y < viewY - height - kFarMargin || y > viewY + me.Get(var::view_hview, 0).Real() + height + kFarMargin;
}

bool OutsideTheView(const Unit& me, OffScreenRule rule) {
    if (rule == OffScreenRule::kFarOutside) return FarOutsideTheView(me);
    return me.Run(fwl_Script_EnPantalla360) == 0;
}

// The burst and the parallax also run in the step that removed the bullet.
void StepBullet(const Unit& me, const BulletKind& kind) {
    if (kind.stopsAtCaveWalls) enemy::StopAtCaveWall(me);
    if (OutsideTheView(me, kind.offScreen)) instance_destroy_direct(me.self);
    if (enemy::LifeUsedUp(me)) {
        enemy::Burst(me, me.Get(var::x), me.Get(var::y), kind.sparkTypeSlot, 1);
        instance_destroy_direct(me.self);
    }
    enemy::FollowParallax(me);
}

void DrawBullet(const Unit& me) { me.CallNamed("draw_self"); }

}  // namespace

void fwl_Object_Disparo1_Create_0(CLiveInstance* self, CLiveInstance* other) { CreateBullet(Unit(self, other), kDisparo1); }
void fwl_Object_Disparo1_Step_0(CLiveInstance* self, CLiveInstance* other) { StepBullet(Unit(self, other), kDisparo1); }
void fwl_Object_Disparo1_Draw_0(CLiveInstance* self, CLiveInstance* other) { DrawBullet(Unit(self, other)); }

void fwl_Object_Disparo2_Create_0(CLiveInstance* self, CLiveInstance* other) { CreateBullet(Unit(self, other), kDisparo2); }
void fwl_Object_Disparo2_Step_0(CLiveInstance* self, CLiveInstance* other) { StepBullet(Unit(self, other), kDisparo2); }
void fwl_Object_Disparo2_Draw_0(CLiveInstance* self, CLiveInstance* other) { DrawBullet(Unit(self, other)); }

void fwl_Object_Disparo3_Create_0(CLiveInstance* self, CLiveInstance* other) { CreateBullet(Unit(self, other), kDisparo3); }
void fwl_Object_Disparo3_Step_0(CLiveInstance* self, CLiveInstance* other) { StepBullet(Unit(self, other), kDisparo3); }
void fwl_Object_Disparo3_Draw_0(CLiveInstance* self, CLiveInstance* other) { DrawBullet(Unit(self, other)); }
