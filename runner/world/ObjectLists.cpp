/*
 * Turns per-object handler lookups into ready arrays: one of object indexes for each event type
 * and sub-event, and one of collision records. A build empties the arrays but keeps their memory,
 * then refills them by asking each object through FindEvent, so inherited handlers count as well.
 * Readers get counts, pointers or spans straight from these globals, so what they hold is good
 * only until the next build or free.
 */
#include "world/ObjectLists.h"

#include "core/MemoryManager.h"
#include "core/OutOfMemory.h"
#include "world/EventFind.h"
#include "world/ObjectType.h"

#include <algorithm>

namespace {

// Lists grow by this many entries at a time.
constexpr int32_t kListGrowth = 5;

// Has no destructor, so the block stays allocated until Free is called. Append may move it, which
// makes earlier spans and item pointers stale.
template <class Item>
struct GrowingList {
    int32_t count = 0;
    int32_t capacity = 0;
    Item* items = nullptr;

    void Append(const Item& item) {
        if (count == capacity) {
            // Keeps the grown byte size within int32_t. For 4-byte items the largest capacity that
            // may still grow is 536870911 - 5 = 536870906.
            if (capacity > INT32_MAX / static_cast<int32_t>(sizeof(Item)) - kListGrowth) OutOfMemory_Fatal();
            capacity += kListGrowth;
            MemoryManager_ResizeSlot(&items, static_cast<uint32_t>(capacity) * uint32_t{sizeof(Item)}, __FILE__,
                                     __LINE__);
        }
        items[count++] = item;
    }
    // Keeps the block for the next build.
    void Empty() { count = 0; }
    void Free() {
        MemoryManager_FreeBlock(items);
        items = nullptr;
        count = 0;
        capacity = 0;
    }
    std::span<const Item> Span() const { return {items, static_cast<size_t>(count)}; }
};

GrowingList<int32_t> g_EventLists[kObjectListTypeCount][kObjectListSubCount];
GrowingList<CollisionPair> g_CollisionPairs;

// The sub-events listed per type (inclusive); the types not named keep empty lists.
struct ListedRange {
    int32_t type;
    int32_t lastSub;
};

// ev_alarm with 12 fills sub-events 0 to 12, thirteen lists. ev_collision is left out because its
// handlers go to the pair records.
constexpr ListedRange kListedRanges[] = {
    {ev_create, 0},   {ev_destroy, 0},  {ev_alarm, 12},    {ev_step, 16},       {ev_keyboard, 128},
    {ev_mouse, 128},  {ev_other, 128},  {ev_draw, 0},      {ev_keypress, 128},  {ev_keyrelease, 128},
};

bool IsListIndex(int32_t type, int32_t sub) {
    return type >= 0 && type < kObjectListTypeCount && sub >= 0 && sub < kObjectListSubCount;
}

// Every existing object, in index order.
template <class Visit>
void ForEachObjectInIndexOrder(Visit visit) {
    const int32_t count = Object_Count();
    for (int32_t index = 0; index < count; ++index) {
        if (CObjectType* object = Object_FindByIndex(index)) visit(object);
    }
}

void BuildEventLists(const ListedRange& range) {
    for (GrowingList<int32_t>& list : g_EventLists[range.type]) list.Empty();
    ForEachObjectInIndexOrder([&](const CObjectType* object) {
        for (int32_t sub = 0; sub <= range.lastSub; ++sub) {
            if (object->FindEvent(range.type, sub) != nullptr) g_EventLists[range.type][sub].Append(object->index);
        }
    });
}

bool HasPairRecord(int32_t first, int32_t second) {
    std::span<const CollisionPair> pairs = g_CollisionPairs.Span();
    return std::any_of(pairs.begin(), pairs.end(),
                       [&](const CollisionPair& pair) { return pair.a == first && pair.b == second; });
}

void BuildCollisionPairs() {
    g_CollisionPairs.Empty();
    const int32_t count = Object_Count();
    ForEachObjectInIndexOrder([&](CObjectType* objectA) {
        const int32_t a = objectA->index;
        for (int32_t b = 0; b < count; ++b) {
            if (objectA->FindEvent(ev_collision, b) == nullptr) continue;
            // Looks for the pair with the lower index first but stores it as found. If 2 and 5
            // handle each other, (2, 5) is stored and (5, 2) skipped; if only 5 handles 2, the
            // record is (5, 2).
            if (HasPairRecord(std::min(a, b), std::max(a, b))) continue;
            g_CollisionPairs.Append(CollisionPair{a, b, objectA, Object_FindByIndex(b)});
        }
    });
}

}  // namespace

void ObjectLists_Build() {
    // Must run first, or FindEvent could answer from lookups made before the change.
    Event_ForgetFoundHandlers();
    for (const ListedRange& range : kListedRanges) BuildEventLists(range);
    BuildCollisionPairs();
}

void ObjectLists_Free() {
    for (auto& lists : g_EventLists) {
        for (GrowingList<int32_t>& list : lists) list.Free();
    }
    g_CollisionPairs.Free();
}

int32_t ObjectLists_Count(int32_t type, int32_t sub) {
    return IsListIndex(type, sub) ? g_EventLists[type][sub].count : 0;
}

// After a rebuild an empty list can still have a non-null pointer, since its block is kept; go by
// the count.
const int32_t* ObjectLists_Objects(int32_t type, int32_t sub) {
    return IsListIndex(type, sub) ? g_EventLists[type][sub].items : nullptr;
}

std::span<const int32_t> ObjectLists_Get(int32_t type, int32_t sub) {
    if (!IsListIndex(type, sub)) return {};
    return g_EventLists[type][sub].Span();
}

int32_t CollisionPairs_Count() { return g_CollisionPairs.count; }

const CollisionPair* CollisionPairs_Records() { return g_CollisionPairs.items; }

std::span<const CollisionPair> CollisionPairs_Get() { return g_CollisionPairs.Span(); }
