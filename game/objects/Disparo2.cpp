// Disparo2: one of the enemies' bullets (common/EnemyBullets.h).
#include "common/EnemyBullets.h"

using namespace fwl;
using namespace fwl::bullets;

namespace {

// Cave walls stop this one too, but it has no extra 100-pixel margin: it goes as soon as
// EnPantalla360 returns 0. Its spark is the player-1 craft's plasmaDrone particle.
constexpr BulletKind kDisparo2{0.6, sound::zap1_SFX, true, OffScreenRule::kNearOutside, slot::plasmaDrone};

}  // namespace

void fwl_Object_Disparo2_Create_0(CLiveInstance* self, CLiveInstance* other) { CreateBullet(Unit(self, other), kDisparo2); }
void fwl_Object_Disparo2_Step_0(CLiveInstance* self, CLiveInstance* other) { StepBullet(Unit(self, other), kDisparo2); }
void fwl_Object_Disparo2_Draw_0(CLiveInstance* self, CLiveInstance* other) { DrawBullet(Unit(self, other)); }
