// The enemy bullets' shared behaviour (common/EnemyBullets.h).
#include "common/EnemyBullets.h"

#include "world/InstanceFunctions.h"

using namespace fwl;
using namespace fwl::bullets;

namespace {

constexpr double kFarMargin = 100;

// Each side of the view is pushed out by the sprite's size plus 100 pixels. With the view at x 0,
// 640 wide, and a sprite 20 wide, the bullet counts as outside below -120 or above 760.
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

// The near rule is left to the script EnPantalla360, whose result of 0 is taken as outside.
bool OutsideTheView(const Unit& me, OffScreenRule rule) {
    if (rule == OffScreenRule::kFarOutside) return FarOutsideTheView(me);
    return me.Run(fwl_Script_EnPantalla360) == 0;
}

}  // namespace

namespace fwl::bullets {

void CreateBullet(const Unit& me, const BulletKind& kind) {
    enemy::TakeParallaxBase(me);
    me[slot::vida] = 1;
    me[slot::nombre] = "Disparo1";
    if (kind.imageSpeed) me.Set(var::image_speed, *kind.imageSpeed);
    if (kind.stopsAtCaveWalls) {
        // Only bullets that stop at walls get these two slots, because StopAtCaveWall is the one
        // step that reads them. The level name is copied once here; -1 is the value that test
        // treats as "no tile".
        me[slot::fase] = Global(global::fase);
        me[slot::tile] = -1;
    }
    enemy::PlayEffect(me, kind.sound);
}

// The burst and the parallax also run in the step that removed the bullet.
void StepBullet(const Unit& me, const BulletKind& kind) {
    // The wall test has to come before the life test: a hit sets the life to -1, so LifeUsedUp
    // holds in this same step and the spark appears at the position already moved back from the
    // wall.
    if (kind.stopsAtCaveWalls) enemy::StopAtCaveWall(me);
    if (OutsideTheView(me, kind.offScreen)) instance_destroy_direct(me.self);
    if (enemy::LifeUsedUp(me)) {
        enemy::Burst(me, me.Get(var::x), me.Get(var::y), kind.sparkTypeSlot, 1);
        instance_destroy_direct(me.self);
    }
    enemy::FollowParallax(me);
}

void DrawBullet(const Unit& me) { me.CallNamed("draw_self"); }

}  // namespace fwl::bullets
