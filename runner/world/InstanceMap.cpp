#include "world/LiveInstance.h"

namespace {

constexpr uint32_t kInstanceMapBuckets = 512;

}  // namespace

Hash<CLiveInstance>& InstanceMap() {
    static Hash<CLiveInstance> map(kInstanceMapBuckets);
    return map;
}

void InstanceMap_Insert(int32_t id, CLiveInstance* instance) { InstanceMap().Insert(id, instance); }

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
