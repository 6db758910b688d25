// Disparo1: one of the enemies' bullets (common/EnemyBullets.h).
#include "common/EnemyBullets.h"

using namespace fwl;
using namespace fwl::bullets;

namespace {

// With no image speed given, the runtime's default stays. The shot is removed only once it is more
// than 100 pixels beyond the view widened by the sprite's size.
constexpr BulletKind kDisparo1{std::nullopt, sound::mediumgun_SFX, true, OffScreenRule::kFarOutside, slot::balazo};

}  // namespace

void fwl_Object_Disparo1_Create_0(CLiveInstance* self, CLiveInstance* other) { CreateBullet(Unit(self, other), kDisparo1); }
void fwl_Object_Disparo1_Step_0(CLiveInstance* self, CLiveInstance* other) { StepBullet(Unit(self, other), kDisparo1); }
void fwl_Object_Disparo1_Draw_0(CLiveInstance* self, CLiveInstance* other) { DrawBullet(Unit(self, other)); }
