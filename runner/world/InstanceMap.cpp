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

bool InstanceMap_Delete(int32_t id, ContainerDisposal disposal) { return InstanceMap().Delete(id, disposal); }

void InstanceMap_Clear(ContainerDisposal disposal) { InstanceMap().Clear(disposal); }

// Each bucket's oldest entry is also the oldest with its key, so deleting by the
// key of a bucket's first entry removes exactly that entry.
void DeleteAllInstances() {
    Hash<CLiveInstance>& map = InstanceMap();
    for (uint32_t bucket = 0; bucket < map.BucketCount(); ++bucket) {
        while (const HashEntry<CLiveInstance>* entry = map.Bucket(bucket).first) {
            map.Delete(entry->key, ContainerDisposal::DeleteObject);
        }
    }
    map.Clear(ContainerDisposal::DeleteObject);
}
