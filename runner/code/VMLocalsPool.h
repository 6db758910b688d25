// The pool of local-variable lists of the bytecode interpreter: one list per
// call depth, reused by every call at that depth. Inline: every script call
// takes one and gives it back.
#pragma once

#include <cstdint>

#include "code/VariableList.h"

// Local entries the fast instructions found in one pooled list: entries stay
// where they are until their list is cleared, which empties its cache too, so
// the cache lasts as long as the call that uses the list.
struct VMLocalCache {
    static constexpr int32_t kSize = 8;
    int32_t ids[kSize];
    CVariableEntry* entries[kSize];
    void Reset() {
        for (int32_t& id : ids) id = -1;
    }
};

struct VMLocalsPool {
    CVariableList** lists = nullptr;
    VMLocalCache* caches = nullptr;  // one per list
    int32_t depth = 0;     // lists in use
    int32_t count = 0;     // lists made
    int32_t capacity = 0;  // room in `lists`
};

extern VMLocalsPool g_VMLocalsPool;

// Makes one more list for the pool (its depth has reached the lists made).
CVariableList* VM_AcquireNewLocals();

// An empty list for one more call depth.
inline CVariableList* VM_AcquireLocals() {
    VMLocalsPool& pool = g_VMLocalsPool;
    if (pool.depth == pool.count) return VM_AcquireNewLocals();
    CVariableList* list = pool.lists[pool.depth];
    if (list->Count() > 0) {
        list->Clear();
        pool.caches[pool.depth].Reset();
    }
    ++pool.depth;
    return list;
}

// Empties the most recently acquired list and returns it to the pool.
inline void VM_ReleaseLocals() {
    VMLocalsPool& pool = g_VMLocalsPool;
    if (pool.depth == 0) return;
    CVariableList* list = pool.lists[--pool.depth];
    if (list->Count() > 0) {
        list->Clear();
        pool.caches[pool.depth].Reset();
    }
}

// The cache of `list` when it is the most recently acquired list (the one of
// the running call), else `spare`, emptied.
inline VMLocalCache* VM_LocalCacheOf(const CVariableList* list, VMLocalCache* spare) {
    VMLocalsPool& pool = g_VMLocalsPool;
    if (pool.depth > 0 && pool.lists[pool.depth - 1] == list) return &pool.caches[pool.depth - 1];
    spare->Reset();
    return spare;
}
