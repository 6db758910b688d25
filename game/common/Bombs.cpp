// The bombs' shared behaviour (common/Bombs.h).
#include "common/Bombs.h"

#include "world/InstanceFunctions.h"

using namespace fwl;
using namespace fwl::weapons;

namespace {

// Added to vspeed on each call of Fall: ten calls from rest give a speed of 1.5 pixels a step.
constexpr double kGravity = 0.15;
// An absolute room coordinate: the level rooms are 720 high.
constexpr double kFallenBelowY = 800;
constexpr double kFuseAbove = 16;
constexpr int kFragments = 2;

// Two fragments thrown up and forward from the bomb's position.
void ThrowFragments(const Unit& me) {
    const float x = static_cast<float>(me.Get(var::x).Real());
    const float y = static_cast<float>(me.Get(var::y).Real());
    for (int i = 0; i < kFragments; ++i) {
        const double fragment = instance_create_direct(x, y, object::Bomba2);
        // Negative vspeed is upward, so each fragment rises at 2 to 5 pixels a step while moving
        // right at 3 to 9.
        SetVarOf(fragment, var::vspeed, RandomRange(me, -2, -5));
        SetVarOf(fragment, var::hspeed, RandomRange(me, 3, 9));
    }
}

}  // namespace

namespace fwl::bombs {

void CommonCreate(const Unit& me, const char* tag) {
    StartPooledWeapon(me, tag);
    me.Set(var::image_speed, 0.2);
}

// Only reads the two slots: life below 1 or a stored tile sets the bomb off, so the caller must
// have refreshed `tile` beforehand.
bool Exploding(const Unit& me) { return me[slot::vida] < 1 || me[slot::tile] != kNoTile; }

void Explode(const Unit& me, bool intoFragments) {
    PlayEffect(me, sound::explo1_SFX);
    if (intoFragments) ThrowFragments(me);
    Burst(me, slot::ParticulasSobre, me.Get(var::x), me.Get(var::y), slot::simpleExplo);
}

bool LeftTheView(const Unit& me) {
    // The margin of one sprite width lets the bomb disappear fully first: with the view at 1000
    // and a width of 40, this holds below 960. The right and upper edges are not tested.
    return me.Get(var::x) < ViewRect::Of(me).x - me.Get(var::sprite_width).Real() ||
           me.Get(var::y) > kFallenBelowY;
}

void Fall(const Unit& me) { me.Set(var::vspeed, me.Get(var::vspeed).Real() + kGravity); }

void FuseTrail(const Unit& me) {
    // The sparks start 16 pixels above the origin, since y grows downward.
    Burst(me, slot::ParticulasBajo, me.Get(var::x), me.Get(var::y).Real() - kFuseAbove, slot::mecha);
}

void DrawBomb(const Unit& me, int32_t sprite) {
    me.CallNamed("draw_sprite_ext", sprite, me.Get(var::image_index), me.Get(var::x), me.Get(var::y), 1, 1, 0, c_white,
                 1);
}

}  // namespace fwl::bombs
