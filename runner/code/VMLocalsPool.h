// The pool of local-variable lists of the bytecode interpreter: one list per
// call depth, reused by every call at that depth. Inline: every script call
// takes one and gives it back.
#pragma once

#include <cstdint>

#include "code/VariableList.h"

struct VMLocalsPool {
    CVariableList** lists = nullptr;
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
    CVariableList* list = pool.lists[pool.depth++];
    if (list->Count() > 0) list->Clear();
    return list;
}

// Empties the most recently acquired list and returns it to the pool.
inline void VM_ReleaseLocals() {
    VMLocalsPool& pool = g_VMLocalsPool;
    if (pool.depth == 0) return;
    CVariableList* list = pool.lists[--pool.depth];
    if (list->Count() > 0) list->Clear();
}
