// Skeleton sprites in the world: each instance's skeleton state, what an
// instance's own drawing poses its skeleton sprite with, and what the skeleton
// layer asks of the world (installed from app's wiring).
#pragma once

#include "resources/SkeletonDraw.h"
#include "resources/SkeletonSprite.h"

struct CLiveInstance;

// The instance's skeleton state, made on first use when its sprite is a
// skeleton sprite; null otherwise.
CInstanceSkeleton* Instance_GetSkeletonInstance(const CLiveInstance* instance);
void Instance_FreeSkeleton(const CLiveInstance* instance);
// The skeleton placement of an instance: its image index, position, scales, angle.
SkeletonPlacement Instance_SkeletonPlacement(const CLiveInstance* instance);

// The instance's own drawing (room drawing, draw_self): its skeleton state and
// the instance, when its sprite is a skeleton sprite; nothing otherwise.
SkeletonDrawSource Instance_SkeletonDrawSource(CLiveInstance* instance);

// The room's speed for skeleton animations (30 with no room) and the
// instance's animation-update event.
float Room_SpeedForSkeletons();
void Instance_RunAnimationUpdate(void* instance);
