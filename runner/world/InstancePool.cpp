// The pools behind the instance records, the object lists' nodes and the
// instance-id map's entries. They are made at first use and never destroyed:
// records may still be released while the process ends.
#include "world/LiveInstance.h"

#include <new>

namespace {

// The instance walks read the first 128 bytes of a record (see LiveInstance.h).
constexpr uint32_t kInstanceAlignment = 128;

template <uint32_t BlockSize, uint32_t Alignment>
FixedBlockPool& LastingPool() {
    alignas(FixedBlockPool) static unsigned char storage[sizeof(FixedBlockPool)];
    static FixedBlockPool* pool = new (storage) FixedBlockPool(BlockSize, Alignment);
    return *pool;
}

}  // namespace

FixedBlockPool& InstancePool() { return LastingPool<sizeof(CLiveInstance), kInstanceAlignment>(); }

FixedBlockPool& ObjectListNodePool() { return LastingPool<sizeof(SLinkedListNode<CLiveInstance>), 16>(); }

FixedBlockPool& InstanceMapEntryPool() { return LastingPool<sizeof(HashEntry<CLiveInstance>), 16>(); }

void* CLiveInstance::operator new(size_t size) {
    if (size != sizeof(CLiveInstance)) return ::operator new(size);
    return InstancePool().Allocate();
}

void CLiveInstance::operator delete(void* instance, size_t size) {
    if (size != sizeof(CLiveInstance)) {
        ::operator delete(instance);
    } else {
        InstancePool().Free(instance);
    }
}
