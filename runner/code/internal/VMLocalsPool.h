// The pool of local-variable lists of the bytecode interpreter: one list per
// call depth, with the locals kept aside from it and the fast loop's cache,
// reused by every call at that depth. Inline: every script call takes one and
// gives it back.
#pragma once

#include <cstdint>

#include "code/VMInterpreter.h"
#include "code/VariableList.h"

// The locals the fast loop keeps by cache slot: 0 to this count less one.
inline constexpr int32_t kVMLocalSlots = 31;

struct VMFrameLocals;

namespace vm_fast {

// Local entries found by one stretch of fast instructions, by the slot the
// decoded form gave each local of its block: entries stay where they are
// until their list is cleared, which only code outside the fast instructions
// does. A slot not yet looked up holds the shared miss entry, whose kind no
// fast path takes: a handler's one test of the kind it expects also catches
// the miss, and only then looks the local up. Each call depth keeps its own,
// which a call leaves as it is for the return: whatever moves the pending
// locals of a call that waits (or is about to) into its list empties that
// call's cache.
struct LocalCache {
    // The slot of a local without one of its own: never filled, so every
    // lookup of it misses and nothing is kept for it.
    static constexpr int32_t kNoSlot = kVMLocalSlots;
    static constexpr int32_t kSlots = kNoSlot + 1;
    // Neither a local nor writable: only compared with and read.
    static CVariableEntry s_miss;
    // The kind word of a call's pending entry whose slot is fresh: the slots
    // of a call just begun name the call's own pending entries, so marked.
    // Nothing but the fast instructions has run in the call since, so the
    // slot's local is neither pending nor in the list, and its first store
    // makes it pending at once, in the entry the slot names. (Whatever else
    // runs resets the cache to the miss entry.) No value has this kind word
    // (its kind is none of the kinds), so a cached entry of a list never has it.
    static constexpr uint32_t kFreshKind = 0xFFFFFFFFu;
    CVariableEntry* entries[kSlots];
    // The slots from `slotCount` on are never read, but for the no-slot.
    explicit LocalCache(int32_t slotCount = kNoSlot) {
        entries[kNoSlot] = &s_miss;
        Reset(slotCount);
    }
    // Empties the slots a block's code names (it reads no others), the first
    // (its commonest local, often its only one) without a loop.
    void Reset(int32_t slotCount) {
        entries[0] = &s_miss;
        for (int32_t i = 1; i < slotCount; ++i) entries[i] = &s_miss;
    }
    // The same at the start of the call whose pending locals `frame` keeps
    // (the slots' locals are new to it): each slot names its pending entry,
    // marked fresh.
    inline void ResetFresh(int32_t slotCount, VMFrameLocals* frame);
    // The same, but the slots of locals the call keeps pending (reals) hold
    // them at once: a caller's cache after a return.
    inline void Refill(int32_t slotCount, VMFrameLocals* frame);
    // Keeps a local's entry in its slot (none for the no-slot).
    [[gnu::always_inline]] void Keep(uint8_t slot, CVariableEntry* entry) {
        if (slot < kNoSlot) entries[slot] = entry;
    }
};

}  // namespace vm_fast

// The locals of one call depth: its list, and the locals a call's fast
// instructions made that the list does not hold yet: reals, one per cache
// slot. They go into the list (in the order they were made) before any other
// code looks there; until then a call that makes and drops a few locals never
// touches its list.
struct VMFrameLocals {
    // Pending locals: entries[order[0 .. count - 1]], in the order they were
    // made (the slots alone say which: a call makes one or two, and only a
    // lookup that missed its cache looks among them).
    int32_t count = 0;
    uint8_t order[kVMLocalSlots];
    CVariableEntry entries[kVMLocalSlots];

    // The pending local of `slot`, or null (also for the no-slot).
    CVariableEntry* PendingAt(uint8_t slot) {
        for (int32_t i = 0; i < count; ++i)
            if (order[i] == slot) return &entries[slot];
        return nullptr;
    }

    // Makes local `id` pending in `slot` (which holds none), holding `value`.
    [[gnu::always_inline]] CVariableEntry* Make(uint8_t slot, int32_t id, double value) {
        return MakeIn(entries + slot, slot, id, value);
    }
    // The same, `entry` being the slot's own.
    [[gnu::always_inline]] CVariableEntry* MakeIn(CVariableEntry* entry, uint8_t slot, int32_t id, double value) {
        entry->id = id;
        entry->value = TaggedValue_Real(value);
        order[count++] = slot;
        return entry;
    }

    // The cache of the fast instructions at this call's depth.
    vm_fast::LocalCache cache;
    CVariableList list;
    // The called script running at this depth.
    const CCode* unit = nullptr;
    // The distance of its frame from the stack top: each call keeps its own
    // here, so a call saves none of its caller's and a return gives none back.
    int32_t frame = 0;
};

void vm_fast::LocalCache::ResetFresh(int32_t slotCount, VMFrameLocals* frame) {
    frame->entries[0].value.kind = kFreshKind;
    entries[0] = &frame->entries[0];
    for (int32_t i = 1; i < slotCount; ++i) {
        frame->entries[i].value.kind = kFreshKind;
        entries[i] = &frame->entries[i];
    }
}

// Whether a cached entry is a fresh slot's (no local yet).
[[gnu::always_inline]] inline bool VM_IsFreshEntry(const CVariableEntry* entry) {
    return entry->value.kind == vm_fast::LocalCache::kFreshKind;
}

void vm_fast::LocalCache::Refill(int32_t slotCount, VMFrameLocals* frame) {
    Reset(slotCount);
    if (frame == nullptr) return;
    for (int32_t i = 0; i < frame->count; ++i) {
        const uint8_t slot = frame->order[i];
        if (slot < slotCount) entries[slot] = &frame->entries[slot];
    }
}

// Moves a frame's pending locals into its list (its cache then points at
// their old places).
void VM_SpillFrameLocals(VMFrameLocals* frame, CVariableList* list);

struct VMLocalsPool {
    VMFrameLocals** frames = nullptr;  // one per depth, each with its list
    int32_t depth = 0;     // depths in use
    int32_t count = 0;     // depths made
    int32_t capacity = 0;  // room in `frames`
};

extern VMLocalsPool g_VMLocalsPool;

// Makes the locals of one more depth for the pool (its depth has reached the
// depths made) and takes them: none pending, the list empty.
VMFrameLocals* VM_AcquireNewFrameLocals();

// An empty list for one more call depth.
inline CVariableList* VM_AcquireLocals() {
    VMLocalsPool& pool = g_VMLocalsPool;
    if (pool.depth == pool.count) return &VM_AcquireNewFrameLocals()->list;
    CVariableList* list = &pool.frames[pool.depth++]->list;
    if (list->Count() > 0) list->Clear();
    return list;
}

// The same for a script call, with the depth's pending locals (none pending).
// The lists beyond the pool's depth are empty: every release clears its list.
[[gnu::always_inline]] inline VMFrameLocals* VM_AcquireCallLocals() {
    VMLocalsPool& pool = g_VMLocalsPool;
    if (pool.depth == pool.count) [[unlikely]]
        return VM_AcquireNewFrameLocals();
    VMFrameLocals* frame = pool.frames[pool.depth++];
    frame->count = 0;
    return frame;
}

// Empties the most recently acquired list and returns it to the pool.
inline void VM_ReleaseLocals() {
    VMLocalsPool& pool = g_VMLocalsPool;
    if (pool.depth == 0) return;
    CVariableList& list = pool.frames[--pool.depth]->list;
    if (list.Count() > 0) list.Clear();
}

// Gives back the locals of the returning call, the pool's last depth taken
// (its caller's are those the call's frame kept).
[[gnu::always_inline]] inline void VM_ReleaseCallLocals(VMFrameLocals* returning) {
    --g_VMLocalsPool.depth;
    CVariableList& list = returning->list;
    if (list.Count() > 0) [[unlikely]]
        list.Clear();
}

// The list of the running code's locals.
inline CVariableList* VM_Locals(const VM_Context* context) {
    return context->frameLocals != nullptr ? &context->frameLocals->list : context->baseLocals;
}
