// Slot blocks of the sequence containers (stack, queue, list, priority queue):
// one memory-manager block of values that grows, zero-filled, and never shrinks.
// The containers keep the rule that a slot at or above their capacity owns
// nothing, so releasing the slots below the capacity releases everything.
#pragma once

#include "core/TaggedValue.h"

#include <cstdint>

// The most slots one block can hold (the manager's block limit).
inline constexpr int64_t kDsMaxSlots = 0x7FFFFFFF / static_cast<int64_t>(sizeof(CTaggedValue));

// Whether a block of that many slots can be had.
constexpr bool DsSlots_Fit(int64_t slots) { return slots >= 0 && slots <= kDsMaxSlots; }

// Makes the block at least `slots` slots long; new slots are the real 0 (zero
// bytes). A size beyond kDsMaxSlots is out of memory, as any block the manager
// cannot give.
void DsSlots_Grow(CTaggedValue** items, int64_t slots);

// Releases slots [from, to): each becomes undefined.
void DsSlots_Release(CTaggedValue* items, int32_t from, int32_t to);

// Slot i of the destination becomes a copy of slot i of the source, for i below
// count (each destination slot released first).
void DsSlots_CopyFrom(CTaggedValue* destination, const CTaggedValue* source, int32_t count);

// Frees the block (its slots must own nothing any more); the pointer becomes null.
void DsSlots_Free(CTaggedValue** items);
