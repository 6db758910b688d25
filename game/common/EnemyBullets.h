// The enemies' bullets Disparo1, Disparo2 and Disparo3: one family with one
// tag and a life of 1. Each plays its report when made, flies as its creator
// launched it, drifts with the parallax, leaves silently well outside the view
// and bursts into one spark when its life is used up. They differ only in the
// traits of their BulletKind.
#pragma once

#include "common/EnemyPattern.h"

#include <optional>

namespace fwl::bullets {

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

void CreateBullet(const Unit& me, const BulletKind& kind);
// The burst and the parallax also run in the step that removed the bullet.
void StepBullet(const Unit& me, const BulletKind& kind);
void DrawBullet(const Unit& me);

}  // namespace fwl::bullets
