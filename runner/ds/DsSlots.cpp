#include "ds/DsSlots.h"

#include "core/MemoryManager.h"
#include "core/OutOfMemory.h"

void DsSlots_Grow(CTaggedValue** items, int64_t slots) {
    if (!DsSlots_Fit(slots)) OutOfMemory_Fatal();
    if (slots == 0) return;
    MM_RESIZE_SLOT(items, static_cast<uint32_t>(slots * static_cast<int64_t>(sizeof(CTaggedValue))));
}

void DsSlots_Release(CTaggedValue* items, int32_t from, int32_t to) {
    for (int32_t i = from; i < to; ++i) TaggedValue_Release(&items[i]);
}

void DsSlots_CopyFrom(CTaggedValue* destination, const CTaggedValue* source, int32_t count) {
    for (int32_t i = 0; i < count; ++i) TaggedValue_Copy(&destination[i], &source[i]);
}

void DsSlots_Free(CTaggedValue** items) {
    MemoryManager_FreeBlock(*items);
    *items = nullptr;
}
