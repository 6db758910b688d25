#include "world/SkeletonDraw.h"

#include "code/EventNumbers.h"
#include "core/NumberConversion.h"
#include "resources/Sprite.h"
#include "world/EventDispatch.h"
#include "world/LiveInstance.h"
#include "world/Room.h"

namespace {

// Skeleton states belong to skeleton sprites that hold their data.
bool IsSkeletonSprite(const CSprite* sprite) {
    return sprite != nullptr && sprite->kind == kSpriteKindSkeleton && sprite->skeleton != nullptr;
}

}  // namespace

CInstanceSkeleton* Instance_GetSkeletonInstance(const CLiveInstance* instance) {
    if (instance == nullptr) return nullptr;
    const CSprite* sprite = Sprite_Get(instance->sprite_index);
    const bool skeletal = sprite != nullptr && sprite->kind == kSpriteKindSkeleton && sprite->skeleton != nullptr &&
                          sprite->skeleton->data != nullptr;
    // A state made from data the sprite no longer holds (replaced or deleted) is dropped.
    if (instance->skeleton != nullptr && (!skeletal || instance->skeleton->data != sprite->skeleton->data.get())) {
        Instance_FreeSkeleton(instance);
    }
    if (!skeletal) return nullptr;
    if (instance->skeleton == nullptr) instance->skeleton = Skeleton_NewInstance(*sprite->skeleton);
    return instance->skeleton;
}

void Instance_FreeSkeleton(const CLiveInstance* instance) {
    Skeleton_FreeInstance(instance->skeleton);
    instance->skeleton = nullptr;
}

SkeletonPlacement Instance_SkeletonPlacement(const CLiveInstance* instance) {
    return {DoubleToInt32(instance->image_index), instance->x, instance->y, instance->image_xscale,
            instance->image_yscale, instance->image_angle};
}

SkeletonDrawSource Instance_SkeletonDrawSource(CLiveInstance* instance) {
    // The state is looked up for a skeleton sprite only: drawing another
    // sprite leaves it as it is.
    if (instance == nullptr || !IsSkeletonSprite(Sprite_Get(instance->sprite_index))) return {};
    return {Instance_GetSkeletonInstance(instance), instance};
}

float Room_SpeedForSkeletons() {
    constexpr float kSpeedWithoutRoom = 30.0f;
    return Run_Room != nullptr ? static_cast<float>(Run_Room->speed) : kSpeedWithoutRoom;
}

void Instance_RunAnimationUpdate(void* instance) {
    auto* live = static_cast<CLiveInstance*>(instance);
    Event_RunOnInstance(live, live, ev_other, kOtherAnimationUpdate);
}
