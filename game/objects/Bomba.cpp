// Bomba and Bomba2: the crafts' bombs and the fragments of a super bomb. A
// bomb is pooled like the shot: its owner places and activates it, it falls
// under its own gravity and explodes on a target or a cave wall (a super bomb,
// tipo other than 1, bursting into two fragments), and parks itself when it
// leaves the view. A fragment is unarmed for its first 30 steps (its tag
// "Bomba2" costs nobody anything, its mask is a single pixel), then hits like
// a bomb; fragments are destroyed when spent. Both trail fuse sparks.
#include "PlayerWeapons.h"
#include "world/InstanceFunctions.h"

using namespace fwl;
using namespace fwl::weapons;

namespace {

constexpr double kExplodedX = -5000;
constexpr double kGravity = 0.15;
// An absolute room coordinate: the level rooms are 720 high.
constexpr double kFallenBelowY = 800;
constexpr double kFuseAbove = 16;
constexpr int kFragments = 2;
constexpr double kArmingSteps = 30;

void CommonCreate(const Unit& me, const char* tag) {
    StartPooledWeapon(me, tag);
    me.Set(var::image_speed, 0.2);
}

bool Exploding(const Unit& me) { return me[slot::vida] < 1 || me[slot::tile] != kNoTile; }

// Two fragments thrown up and forward from the bomb's position.
void ThrowFragments(const Unit& me) {
    const float x = static_cast<float>(me.Get(var::x).Real());
    const float y = static_cast<float>(me.Get(var::y).Real());
    for (int i = 0; i < kFragments; ++i) {
        const double fragment = instance_create_direct(x, y, object::Bomba2);
        SetVarOf(fragment, var::vspeed, RandomRange(me, -2, -5));
        SetVarOf(fragment, var::hspeed, RandomRange(me, 3, 9));
    }
}

void Explode(const Unit& me, bool intoFragments) {
    PlayEffect(me, sound::explo1_SFX);
    if (intoFragments) ThrowFragments(me);
    Burst(me, slot::ParticulasSobre, me.Get(var::x), me.Get(var::y), slot::simpleExplo);
}

bool LeftTheView(const Unit& me) {
    return me.Get(var::x) < ViewRect::Of(me).x - me.Get(var::sprite_width).Real() ||
           me.Get(var::y) > kFallenBelowY;
}

void Fall(const Unit& me) { me.Set(var::vspeed, me.Get(var::vspeed).Real() + kGravity); }

void FuseTrail(const Unit& me) {
    Burst(me, slot::ParticulasBajo, me.Get(var::x), me.Get(var::y).Real() - kFuseAbove, slot::mecha);
}

void DrawBomb(const Unit& me, int32_t sprite) {
    me.CallNamed("draw_sprite_ext", sprite, me.Get(var::image_index), me.Get(var::x), me.Get(var::y), 1, 1, 0, c_white,
                 1);
}

}  // namespace

void fwl_Object_Bomba_Create_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    CommonCreate(me, "Bomba");
    me[slot::tipo] = 1;
}

void fwl_Object_Bomba_Alarm_0(CLiveInstance* self, CLiveInstance* other) {
    ReadLevelName(Unit(self, other));
}

void fwl_Object_Bomba_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    NoteCaveWallAhead(me, me[slot::fase]);
    if (Exploding(me)) {
        Explode(me, me[slot::tipo] != 1);
        me.Set(var::x, kExplodedX);
    }
    if (LeftTheView(me)) {
        me.Set(var::hspeed, 0);
        me.Set(var::vspeed, 0);
        me.Call(fn::instance_deactivate_object, me.Id());
    } else {
        Fall(me);
    }
    FuseTrail(me);
}

void fwl_Object_Bomba_Draw_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    DrawBomb(me, me[slot::tipo] == 1 ? sprite::bomba1_SPR : sprite::bomba2_SPR);
}

void fwl_Object_Bomba2_Create_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    CommonCreate(me, "Bomba2");
    me.Set(var::alarm, kArmingSteps, 1);
}

void fwl_Object_Bomba2_Alarm_0(CLiveInstance* self, CLiveInstance* other) {
    ReadLevelName(Unit(self, other));
}

// Armed: hits as a bomb, with the bomb's mask.
void fwl_Object_Bomba2_Alarm_1(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me[slot::nombre] = "Bomba";
    me.Set(var::mask_index, sprite::bomba1_SPR);
}

void fwl_Object_Bomba2_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    NoteCaveWallAhead(me, me[slot::fase]);
    if (Exploding(me)) {
        Explode(me, false);
        instance_destroy_direct(self);
    }
    if (LeftTheView(me)) {
        instance_destroy_direct(self);
    } else {
        Fall(me);
    }
    FuseTrail(me);
}

void fwl_Object_Bomba2_Draw_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    DrawBomb(me, sprite::bomba1_SPR);
}
