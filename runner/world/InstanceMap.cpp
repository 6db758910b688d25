#include "world/LiveInstance.h"

namespace {

constexpr uint32_t kInstanceMapBuckets = 512;
// Buckets grow fourfold once the instances outnumber them twice over, so a
// lookup walks a couple of entries however many instances there are.
constexpr uint32_t kInstancesPerBucket = 2;
constexpr uint32_t kGrowthFactor = 4;

}  // namespace

Hash<CLiveInstance>& InstanceMap() {
    static Hash<CLiveInstance>& map = [] () -> Hash<CLiveInstance>& {
        static Hash<CLiveInstance> made(kInstanceMapBuckets);
        made.UseEntryPool(&InstanceMapEntryPool());
        return made;
    }();
    return map;
}

// Nothing depends on the map's walk order but the order of deletion, so it may
// grow; an empty map starts again at its first size.
void InstanceMap_Insert(int32_t id, CLiveInstance* instance) {
    Hash<CLiveInstance>& map = InstanceMap();
    if (map.Count() == 0 && map.BucketCount() != kInstanceMapBuckets) map.Rehash(kInstanceMapBuckets);
    instance->map_entry = map.Insert(id, instance);
    if (static_cast<uint32_t>(map.Count()) > kInstancesPerBucket * map.BucketCount()) {
        map.Rehash(map.BucketCount() * kGrowthFactor);
    }
}

CLiveInstance* Instance_FindById(int32_t id) { return id >= 0 ? InstanceMap().Find(id) : nullptr; }

namespace {

void ForgetEntryOf(HashEntry<CLiveInstance>* entry) {
    if (entry->value != nullptr && entry->value->map_entry == entry) entry->value->map_entry = nullptr;
}

}  // namespace

bool InstanceMap_Delete(int32_t id, ContainerDisposal disposal) {
    HashEntry<CLiveInstance>* entry = InstanceMap().FindEntry(id);
    if (entry == nullptr) return false;
    ForgetEntryOf(entry);
    InstanceMap().DeleteEntry(entry, disposal);
    return true;
}

// Another instance may carry the same id (a room assigned from the current
// one): it keeps its entry.
void InstanceMap_Forget(CLiveInstance* instance) {
    Hash<CLiveInstance>& map = InstanceMap();
    HashEntry<CLiveInstance>* entry = instance->map_entry;
    instance->map_entry = nullptr;
    if (entry == nullptr) {
        entry = map.Bucket(static_cast<uint32_t>(instance->id) & map.Mask()).first;
        while (entry != nullptr && entry->value != instance) entry = entry->next;
    }
    if (entry != nullptr) map.DeleteEntry(entry, ContainerDisposal::Keep);
}

void InstanceMap_Clear(ContainerDisposal disposal) {
    Hash<CLiveInstance>& map = InstanceMap();
    for (uint32_t bucket = 0; bucket < map.BucketCount(); ++bucket) {
        for (HashEntry<CLiveInstance>* entry = map.Bucket(bucket).first; entry != nullptr; entry = entry->next) {
            ForgetEntryOf(entry);
        }
    }
    map.Clear(disposal);
}

// Each bucket's oldest entry is also the oldest with its key, so deleting by the
// key of a bucket's first entry removes exactly that entry.
void DeleteAllInstances() {
    Hash<CLiveInstance>& map = InstanceMap();
    for (uint32_t bucket = 0; bucket < map.BucketCount(); ++bucket) {
        while (HashEntry<CLiveInstance>* entry = map.Bucket(bucket).first) {
            ForgetEntryOf(entry);
            map.Delete(entry->key, ContainerDisposal::DeleteObject);
        }
    }
    map.Clear(ContainerDisposal::DeleteObject);
}
