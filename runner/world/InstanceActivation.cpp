// Deactivation and activation: the flag changes at once and the instance is
// listed in ActivationList; the room moves it between its chains in one batch
// when the pending lists are applied. An instance (de)activated earlier in the
// same stage is still in its old chain, so both chains are walked and the flag
// decides.
#include "world/InstanceLifecycle.h"

#include "resources/SpriteQueries.h"
#include "world/Collision.h"
#include "world/ObjectType.h"
#include "world/PendingLists.h"
#include "world/Room.h"

namespace {

InstanceRegion g_Region;

void SetDeactivated(CLiveInstance* instance, bool deactivated) {
    const uint8_t flag = deactivated ? 1 : 0;
    if (instance->deactivated == flag) return;
    instance->deactivated = flag;
    ActivationList.Add(instance);
}

bool IsDeactivatedUnmarked(const CLiveInstance* instance) {
    return instance->marked == 0 && instance->deactivated != 0;
}

// Every instance of both chains, the active chain first. No event runs during
// the walk and a flag change moves nothing, so each instance is visited once.
template <class Visit>
void ForEachInstance(Visit visit) {
    if (Run_Room == nullptr) return;
    for (InstanceChain* chain : {&Run_Room->active, &Run_Room->deactivated}) chain->ForEach(visit);
}

bool IsOrDescendsFrom(const CLiveInstance* instance, int32_t objectIndex) {
    if (instance->object_index == objectIndex) return true;
    return instance->object != nullptr && instance->object->IsDescendantOf(objectIndex);
}

// A value from the id range names one instance; a smaller one an object, which
// takes in the instances of its descendants. Only the instances `eligible`
// accepts have their flag changed.
void SetDeactivatedByIdOrObject(int32_t value, bool deactivated, bool (*eligible)(const CLiveInstance*)) {
    if (value < 0) return;
    if (value >= kFirstInstanceId) {
        CLiveInstance* instance = Instance_FindById(value);
        if (instance != nullptr && eligible(instance)) SetDeactivated(instance, deactivated);
        return;
    }
    ForEachInstance([value, deactivated, eligible](CLiveInstance* instance) {
        if (eligible(instance) && IsOrDescendsFrom(instance, value)) SetDeactivated(instance, deactivated);
    });
}

void SetRegion(float left, float top, float width, float height, bool inside) {
    g_Region.inside = inside;
    g_Region.left = left;
    g_Region.top = top;
    g_Region.right = left + width;
    g_Region.bottom = top + height;
}

// An instance without a valid sprite and mask is its point; any other its box,
// which counts as inside when it only touches the region.
bool OutsideRegion(CLiveInstance* instance) {
    const InstanceRegion& r = g_Region;
    if (!Sprite_Exists(instance->sprite_index) && !Sprite_Exists(instance->mask_index)) {
        return instance->x < r.left || instance->x > r.right || instance->y < r.top || instance->y > r.bottom;
    }
    Instance_UpdateBoundingBox(instance);
    return r.left > static_cast<float>(instance->bbox_right) || static_cast<float>(instance->bbox_left) > r.right ||
           r.top > static_cast<float>(instance->bbox_bottom) || static_cast<float>(instance->bbox_top) > r.bottom;
}

// The region's choice: with inside set the instances in the region, else those outside.
bool ChosenByRegion(CLiveInstance* instance) { return OutsideRegion(instance) != g_Region.inside; }

}  // namespace

const InstanceRegion& Instance_LastRegion() { return g_Region; }

void Instance_DeactivateAll(CLiveInstance* self, bool notMe) {
    ForEachInstance([](CLiveInstance* instance) {
        if (Instance_IsAlive(instance)) SetDeactivated(instance, true);
    });
    if (notMe && self != nullptr && self->marked == 0) SetDeactivated(self, false);
}

void Instance_DeactivateObject(CLiveInstance* self, CLiveInstance* other, int32_t value) {
    switch (value) {
        case kInstanceSelf:
            if (self != nullptr) SetDeactivated(self, true);
            return;
        case kInstanceOther:
            if (other != nullptr) SetDeactivated(other, true);
            return;
        case kInstanceAll:
            ForEachInstance([](CLiveInstance* instance) {
                if (Instance_IsAlive(instance)) SetDeactivated(instance, true);
            });
            return;
        default:
            break;
    }
    if (value >= 0 && value < kFirstInstanceId && Object_FindByIndex(value) == nullptr) return;
    SetDeactivatedByIdOrObject(value, true, Instance_IsAlive);
}

void Instance_DeactivateRegion(CLiveInstance* self, float left, float top, float width, float height, bool inside,
                               bool notMe) {
    SetRegion(left, top, width, height, inside);
    ForEachInstance([](CLiveInstance* instance) {
        if (Instance_IsAlive(instance) && ChosenByRegion(instance)) SetDeactivated(instance, true);
    });
    if (notMe && self != nullptr && self->marked == 0 && self->deactivated != 0) SetDeactivated(self, false);
}

void Instance_ActivateAll() {
    ForEachInstance([](CLiveInstance* instance) {
        if (IsDeactivatedUnmarked(instance)) SetDeactivated(instance, false);
    });
}

void Instance_ActivateObject(CLiveInstance* self, CLiveInstance* other, int32_t value) {
    switch (value) {
        case kInstanceSelf:
            if (self != nullptr && self->marked == 0) SetDeactivated(self, false);
            return;
        case kInstanceOther:
            if (other != nullptr && other->marked == 0) SetDeactivated(other, false);
            return;
        case kInstanceAll:
            Instance_ActivateAll();
            return;
        default:
            break;
    }
    SetDeactivatedByIdOrObject(value, false, IsDeactivatedUnmarked);
}

void Instance_ActivateRegion(float left, float top, float width, float height, bool inside) {
    SetRegion(left, top, width, height, inside);
    ForEachInstance([](CLiveInstance* instance) {
        if (IsDeactivatedUnmarked(instance) && ChosenByRegion(instance)) SetDeactivated(instance, false);
    });
}
