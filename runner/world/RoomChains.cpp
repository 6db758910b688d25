// A room's two instance chains: making instances (one at a time, from the
// definitions, or as copies of another room's), deleting them, the sweep of
// marked instances and the application of pending (de)activations.
#include "world/Room.h"

#include "code/Code.h"
#include "world/ObjectType.h"
#include "world/PendingLists.h"


namespace {

void ClearChain(InstanceChain& chain) {
    while (CLiveInstance* instance = chain.first) {
        InstanceMap_Forget(instance);
        chain.Remove(instance);
        delete instance;
    }
    chain = InstanceChain{};
}

// The pending depth changes go with the marked instances of `chain`, in one
// pass over the list.
void DropDepthChangesOfMarked(const InstanceChain& chain) {
    if (DepthChangeList.Count() == 0 || chain.first == nullptr) return;
    const uint8_t kind = chain.first->chain_kind;
    PendingList_Compact(DepthChangeList, [kind](const CLiveInstance* instance) {
        return instance->marked == 0 || instance->chain_kind != kind;
    });
}

// Deleting an instance touches its record, its id-map entry and bucket, its
// object-list nodes and the records beside it in the chain. Deleting many,
// each is asked for a few deletions ahead in two steps (the second reads what
// the first asked for), so the memory of several deletions is on its way at
// once instead of each waiting for its own in turn.
constexpr size_t kAskForRecord = 12;
constexpr size_t kAskForLinks = 6;

// Of the record past its first 128 bytes, deleting reads only the id-map
// entry, the owned blocks and the object-list memberships.
void AskForRecord(const CLiveInstance* instance) {
    InstanceChain::Prefetch(instance);
    __builtin_prefetch(&instance->map_entry);
    __builtin_prefetch(&instance->variables);
    __builtin_prefetch(&instance->object_lists);
    __builtin_prefetch(reinterpret_cast<const char*>(&instance->object_lists + 1) - 1);
}

void AskForLinks(const CLiveInstance* instance, const Hash<CLiveInstance>& map) {
    if (instance->map_entry != nullptr) __builtin_prefetch(instance->map_entry, 1);
    __builtin_prefetch(&map.Bucket(static_cast<uint32_t>(instance->id) & map.Mask()), 1);
    if (instance->chain_next != nullptr) __builtin_prefetch(instance->chain_next, 1);
    if (instance->chain_prev != nullptr) __builtin_prefetch(instance->chain_prev, 1);
    for (const ObjectListMembership& membership : instance->object_lists) __builtin_prefetch(membership.node, 1);
}

uint32_t BlendOf(uint32_t colour) { return colour & 0xFFFFFFu; }

float AlphaOf(uint32_t colour) { return static_cast<float>(static_cast<double>(colour >> 24) / 255.0); }

}  // namespace

// No event runs here: the callers run Create. Bodies come with the physics
// subsystem; until then no room has a world to make them in.
CLiveInstance* CRoomData::CreateInstance(float x, float y, int32_t objectIndex) {
    const int32_t id = ++g_LastInstanceId;
    auto* instance = new CLiveInstance(x, y, id, objectIndex, true);
    active.Insert(instance);
    InstanceMap_Insert(id, instance);
    return instance;
}

void CRoomData::DeleteInstance(CLiveInstance* instance) {
    if (instance == nullptr) return;
    InstanceMap_Forget(instance);
    (instance->deactivated != 0 ? deactivated : active).Remove(instance);
    delete instance;
}

// The marked instances are gathered first (no record is freed during the
// walk), then deleted in chain order.
void CRoomData::RemoveMarkedInstances() {
    DropDepthChangesOfMarked(active);
    std::vector<CLiveInstance*> doomed;
    active.ForEach([&doomed](CLiveInstance* instance) {
        if (instance->marked != 0) doomed.push_back(instance);
    });
    const Hash<CLiveInstance>& map = InstanceMap();
    const size_t count = doomed.size();
    for (size_t index = 0; index < count; ++index) {
        if (index + kAskForRecord < count) AskForRecord(doomed[index + kAskForRecord]);
        if (index + kAskForLinks < count) AskForLinks(doomed[index + kAskForLinks], map);
        CLiveInstance* instance = doomed[index];
        // Deactivated during this stage but still in this chain: the deletion
        // takes the chain by the flag.
        instance->deactivated = 0;
        DeleteInstance(instance);
    }
}

void CRoomData::ApplyActivation() {
    deactivated.ForEach([this](CLiveInstance* instance) {
        if (instance->deactivated != 0) return;
        deactivated.Remove(instance);
        active.Insert(instance);
        if (instance->object != nullptr) instance->object->AddInstance(instance);
    });
    active.ForEach([this](CLiveInstance* instance) {
        if (instance->deactivated == 0) return;
        active.Remove(instance);
        deactivated.Append(instance);
        if (instance->object != nullptr) instance->object->RemoveInstance(instance);
    });
}

void CRoomData::ClearActiveInstances() { ClearChain(active); }

void CRoomData::ClearDeactivatedInstances() { ClearChain(deactivated); }

void CRoomData::MakeInstancesFrom(const CRoomData& source) {
    if (!source.hasInstanceDefinitions || !source.EntryHasInstanceList()) return;
    newInstanceIds.clear();
    newInstanceIds.reserve(static_cast<size_t>(source.instanceDefinitions.Count()));
    for (const RoomInstanceDef* definition : source.instanceDefinitions.Items()) {
        if (definition->objectIndex < 0) continue;
        auto* instance = new CLiveInstance(static_cast<float>(definition->x), static_cast<float>(definition->y),
                                           definition->id, definition->objectIndex, true);
        instance->creation_code = Code_GetByIndex(static_cast<int32_t>(definition->creationCode));
        instance->SetImageXScale(definition->xscale);
        instance->SetImageYScale(definition->yscale);
        instance->SetImageAngle(definition->angle);
        instance->image_blend = BlendOf(definition->colour);
        instance->image_alpha = AlphaOf(definition->colour);
        instance->CreatePhysicsBody(this);
        active.Insert(instance);
        InstanceMap_Insert(instance->id, instance);
        newInstanceIds.push_back(instance->id);
    }
}

void CRoomData::CopyChainsFrom(const CRoomData& source) {
    for (const CLiveInstance* original = source.active.first; original != nullptr; original = original->chain_next) {
        auto* copy = new CLiveInstance(original->x, original->y, original->id, original->object_index, false);
        copy->CopyFrom(original, true);
        active.Insert(copy);
        InstanceMap_Insert(copy->id, copy);
    }
    for (const CLiveInstance* original = source.deactivated.first; original != nullptr;
         original = original->chain_next) {
        auto* copy = new CLiveInstance(original->x, original->y, original->id, original->object_index, false);
        copy->CopyFrom(original, false);
        deactivated.Append(copy);
        InstanceMap_Insert(copy->id, copy);
    }
}
