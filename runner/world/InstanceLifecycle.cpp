#include "world/InstanceLifecycle.h"

#include "code/RuntimeError.h"
#include "core/NumberConversion.h"
#include "world/Collision.h"
#include "world/EventDispatch.h"
#include "world/ObjectType.h"
#include "world/PendingLists.h"
#include "world/Room.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr int32_t kMessageSize = 128;

void ReportMissingObject(const char* text, int32_t objectIndex) {
    char message[kMessageSize];
    std::snprintf(message, sizeof message, "%s%d", text, objectIndex);
    Code_Error_Report(message, false);
}

void RaiseCreate(CLiveInstance* instance) { Event_RunOnInstance(instance, instance, ev_create, 0); }

void RaiseDestroy(CLiveInstance* instance) { Event_RunOnInstance(instance, instance, ev_destroy, 0); }

// The object's own fields that an instance takes over with the object.
void TakeObjectFields(CLiveInstance* instance, const CObjectType* object) {
    instance->mask_index = object->mask_index;
    instance->depth = static_cast<float>(object->depth);
    instance->solid = (object->flags & kObjectFlagSolid) != 0;
    instance->visible = (object->flags & kObjectFlagVisible) != 0;
    instance->persistent = (object->flags & kObjectFlagPersistent) != 0;
    instance->SetSpriteIndex(object->sprite_index);
}

// Whether the instance is linked into the current room's active chain: the
// chain it is in is found from its head.
bool InActiveChain(const CLiveInstance* instance) {
    if (Run_Room == nullptr) return false;
    const CLiveInstance* head = instance;
    while (head->chain_prev != nullptr) head = head->chain_prev;
    return head == Run_Room->active.first;
}

// The precise point test of collisions. Instance boxes are whole pixels, so
// testing the floor of the point gives the same answer as the point itself.
bool ContainsPoint(CLiveInstance* instance, float x, float y) {
    return Instance_ContainsPoint(instance, static_cast<float>(DoubleToInt32(std::floor(x))),
                                  static_cast<float>(DoubleToInt32(std::floor(y))), true);
}

template <class Visit>
void ForEachInChain(const InstanceChain& chain, Visit visit) {
    CLiveInstance* next = nullptr;
    for (CLiveInstance* instance = chain.first; instance != nullptr; instance = next) {
        next = instance->chain_next;
        visit(instance);
    }
}

}  // namespace

CLiveInstance* CreateInstance(int32_t objectIndex, float x, float y) {
    if (Object_FindByIndex(objectIndex) == nullptr) {
        ReportMissingObject("Creating instance for non-existing object: ", objectIndex);
        return nullptr;
    }
    if (Run_Room == nullptr) return nullptr;
    CLiveInstance* instance = Run_Room->CreateInstance(x, y, objectIndex);
    instance->CreatePhysicsBody(Run_Room);
    RaiseCreate(instance);
    instance->created = 1;
    return instance;
}

void DestroyInstance(CLiveInstance* instance) {
    if (instance == nullptr || instance->destroyed != 0) return;
    instance->destroyed = 1;
    RaiseDestroy(instance);
    Instance_Mark(instance);
}

void Instance_Mark(CLiveInstance* instance) {
    instance->marked = 1;
    if (Run_Room != nullptr) Run_Room->active.mayHoldMarked = true;
}

void ChangeInstance(CLiveInstance* instance, int32_t objectIndex, bool performEvents) {
    if (Object_FindByIndex(objectIndex) == nullptr) {
        ReportMissingObject("Asking to change into non-existing object: ", objectIndex);
        return;
    }
    if (instance == nullptr || objectIndex == instance->object_index) return;
    if (performEvents && instance->destroyed == 0) RaiseDestroy(instance);
    Instance_ChangeObject(instance, objectIndex);
    if (performEvents) RaiseCreate(instance);
}

// The body is rebuilt at once so that it has the new object's shape.
void Instance_ChangeObject(CLiveInstance* instance, int32_t objectIndex) {
    ObjectChangeList.Add(instance);
    if (instance->pending_object == nullptr) instance->pending_object = instance->object;
    instance->object_index = objectIndex;
    instance->object = Object_FindByIndex(objectIndex);
    if (instance->object != nullptr) TakeObjectFields(instance, instance->object);
    DepthChangeList.Add(instance);
    instance->RebuildPhysicsBody(Run_Room);
    instance->MarkBoxDirty();
}

// Only an instance of the active chain belongs in object lists: one that waits
// in the deactivated chain joins them when it is activated. Its old object's
// own list tells whether it was in the lists (an instance is in them exactly
// while it is in the active chain).
void Instance_ApplyObjectChange(CLiveInstance* instance) {
    bool inActiveChain = false;
    if (instance->pending_object != nullptr) {
        inActiveChain = instance->pending_object->RemoveInstance(instance);
        instance->pending_object = nullptr;
    } else {
        inActiveChain = InActiveChain(instance);
    }
    if (!inActiveChain) return;
    if (instance->object != nullptr) instance->object->AddInstance(instance);
    if (instance->deactivated == 0 && Run_Room != nullptr) {
        Run_Room->active.Remove(instance);
        Run_Room->active.Insert(instance);
    }
}

int32_t CopyInstance(CLiveInstance* self, bool performCreate) {
    if (self == nullptr || Run_Room == nullptr) return kInstanceNoone;
    CLiveInstance* copy = Run_Room->CreateInstance(self->x, self->y, self->object_index);
    copy->CreatePhysicsBody(Run_Room);
    const int32_t newId = copy->id;
    copy->CopyFrom(self, true);
    copy->id = newId;
    DepthChangeList.Add(copy);
    if (performCreate) {
        RaiseCreate(copy);
        copy->created = 1;
    }
    return newId;
}

void DestroyAtPosition(float x, float y) {
    if (Run_Room == nullptr) return;
    ForEachInChain(Run_Room->active, [&](CLiveInstance* instance) {
        if (instance->destroyed == 0 && ContainsPoint(instance, x, y)) DestroyInstance(instance);
    });
}

void ChangeAtPosition(float x, float y, int32_t objectIndex, bool performEvents) {
    if (Object_FindByIndex(objectIndex) == nullptr) {
        ReportMissingObject("Asking to change into non-existing object: ", objectIndex);
        return;
    }
    if (Run_Room == nullptr) return;
    ForEachInChain(Run_Room->active, [&](CLiveInstance* instance) {
        if (ContainsPoint(instance, x, y)) ChangeInstance(instance, objectIndex, performEvents);
    });
}

namespace {

bool AnyAliveInActiveChain() {
    if (Run_Room == nullptr) return false;
    for (const CLiveInstance* instance = Run_Room->active.first; instance != nullptr; instance = instance->chain_next) {
        if (Instance_IsAlive(instance)) return true;
    }
    return false;
}

bool AliveById(int32_t id) {
    const CLiveInstance* instance = Instance_FindById(id);
    return instance != nullptr && Instance_IsAlive(instance);
}

int32_t CountAlive(const PendingList& list, int32_t objectIndex) {
    int32_t count = 0;
    for (int32_t index = 0; index < list.Count(); ++index) {
        const CLiveInstance* instance = list.Get(index);
        if (instance->object_index == objectIndex && Instance_IsAlive(instance)) ++count;
    }
    return count;
}

// The n-th alive instance (from 0) of an object's own-and-descendants list.
CLiveInstance* NthAliveOfObject(const CObjectType* object, int32_t n) {
    for (auto* node = object->tree_instances.First(); node != nullptr; node = node->next) {
        if (!Instance_IsAlive(node->item)) continue;
        if (n-- == 0) return node->item;
    }
    return nullptr;
}

CLiveInstance* NthAliveInActiveChain(int32_t n) {
    if (Run_Room == nullptr) return nullptr;
    for (CLiveInstance* instance = Run_Room->active.first; instance != nullptr; instance = instance->chain_next) {
        if (!Instance_IsAlive(instance)) continue;
        if (n-- == 0) return instance;
    }
    return nullptr;
}

}  // namespace

bool InstanceExists(CLiveInstance* self, CLiveInstance* other, int32_t value) {
    switch (value) {
        case kInstanceAll:
            return AnyAliveInActiveChain();
        case kInstanceOther:
            return other != nullptr && Instance_IsAlive(other);
        case kInstanceSelf:
            return self != nullptr && Instance_IsAlive(self);
        default:
            break;
    }
    if (value < 0) return false;
    if (value >= kFirstInstanceId) return AliveById(value);
    const CObjectType* object = Object_FindByIndex(value);
    if (object == nullptr) return false;
    if (NthAliveOfObject(object, 0) != nullptr) return true;
    // Activated during this stage: still in the deactivated chain, not yet in the lists.
    return CountAlive(ActivationList, value) != 0;
}

int32_t CountInstances(int32_t value) {
    if (value == kInstanceAll) {
        int32_t count = 0;
        if (Run_Room == nullptr) return 0;
        for (const CLiveInstance* i = Run_Room->active.first; i != nullptr; i = i->chain_next) {
            if (Instance_IsAlive(i)) ++count;
        }
        return count;
    }
    if (value < 0) return 0;
    if (value >= kFirstInstanceId) return AliveById(value) ? 1 : 0;
    const CObjectType* object = Object_FindByIndex(value);
    if (object == nullptr) return 0;
    int32_t count = 0;
    for (auto* node = object->tree_instances.First(); node != nullptr; node = node->next) {
        if (Instance_IsAlive(node->item)) ++count;
    }
    // Changed into this object during this stage: not yet in its lists.
    return count + CountAlive(ObjectChangeList, value);
}

int32_t FindInstance(int32_t value, int32_t n) {
    if (n < 0) return kInstanceNoone;
    const CLiveInstance* found = nullptr;
    if (value == kInstanceAll) {
        found = NthAliveInActiveChain(n);
    } else if (value >= kFirstInstanceId) {
        if (n == 0 && AliveById(value)) return value;
    } else if (value >= 0) {
        if (const CObjectType* object = Object_FindByIndex(value)) found = NthAliveOfObject(object, n);
    }
    return found != nullptr ? found->id : kInstanceNoone;
}

void Room_SweepMarkedInstances() {
    if (Run_Room == nullptr || !Run_Room->active.mayHoldMarked) return;
    Run_Room->active.mayHoldMarked = false;
    // Every marked instance of the active chain goes. The pending lists are
    // read before any record is freed; with no marked instance they keep all.
    auto survives = [](const CLiveInstance* instance) {
        return instance->marked == 0 || instance->chain_kind != kChainOrdered;
    };
    // A change still pending leaves the instance on its old object's lists,
    // which its deletion would not clear.
    for (int32_t index = 0; index < ObjectChangeList.Count(); ++index) {
        CLiveInstance* instance = ObjectChangeList.Get(index);
        if (survives(instance) || instance->pending_object == nullptr) continue;
        instance->pending_object->RemoveInstance(instance);
        instance->pending_object = nullptr;
    }
    PendingList_Compact(ObjectChangeList, survives);
    PendingList_Compact(ActivationList, survives);
    // The room drops the depth changes of the instances it deletes.
    Run_Room->RemoveMarkedInstances();
}

void Room_ApplyPendingActivation() {
    if (Run_Room != nullptr) Run_Room->ApplyActivation();
}
