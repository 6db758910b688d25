// Disparo3: one of the enemies' bullets (common/EnemyBullets.h).
#include "common/EnemyBullets.h"

using namespace fwl;
using namespace fwl::bullets;

namespace {

// The false skips the cave-wall check, so walls do not stop this shot.
constexpr BulletKind kDisparo3{0.5, sound::smallgun_SFX, false, OffScreenRule::kNearOutside, slot::balazo};

}  // namespace

void fwl_Object_Disparo3_Create_0(CLiveInstance* self, CLiveInstance* other) { CreateBullet(Unit(self, other), kDisparo3); }
// Needs the same kind as Create, which stores fase and tile only for kinds that stop at walls.
void fwl_Object_Disparo3_Step_0(CLiveInstance* self, CLiveInstance* other) { StepBullet(Unit(self, other), kDisparo3); }
void fwl_Object_Disparo3_Draw_0(CLiveInstance* self, CLiveInstance* other) { DrawBullet(Unit(self, other)); }
