/*
 * Finds the handler an object runs for an event and remembers the answer. Event_Find tries a table
 * of recent answers first and falls back on Event_FindFrom, which climbs the parent chain. The
 * table keeps plain event pointers, so Event_ForgetFoundHandlers has to run whenever handlers or
 * parents change.
 */
#include "world/EventFind.h"

#include "world/ObjectType.h"

namespace {

CObjectType* ParentOf(const CObjectType* object) {
    return object->parent_index >= 0 ? Object_FindByIndex(object->parent_index) : nullptr;
}

CEvent* FindInParentChain(const CObjectType* object, int32_t type, int32_t sub, int32_t* handlerObject) {
    *handlerObject = object->index;
    // The step limit ends the walk even if the parents form a cycle.
    for (int32_t steps = Object_AncestorWalkLimit(); object != nullptr && steps > 0; --steps) {
        if (CEvent* event = object->GetEvent(type, sub)) return event;
        object = ParentOf(object);
        if (object != nullptr) *handlerObject = object->index;
    }
    return nullptr;
}

}  // namespace

CEvent* Event_FindFrom(const CObjectType* object, int32_t type, int32_t sub, int32_t* handlerObject) {
    int32_t unusedHandlerObject = -1;
    if (handlerObject == nullptr) handlerObject = &unusedHandlerObject;
    if (object == nullptr) return nullptr;

    if (CEvent* event = FindInParentChain(object, type, sub, handlerObject)) return event;
    if (type != ev_collision) return nullptr;

    // For collisions sub is the other object's index. If A (parent P) meets B (parent Q), the
    // order is A/B, P/B, A/Q, P/Q.
    const CObjectType* other = Object_FindByIndex(sub);
    if (other == nullptr) return nullptr;
    const CObjectType* ancestor = ParentOf(other);
    for (int32_t steps = Object_AncestorWalkLimit(); ancestor != nullptr && steps > 0; --steps) {
        if (CEvent* event = FindInParentChain(object, type, ancestor->index, handlerObject)) return event;
        ancestor = ParentOf(ancestor);
    }
    return nullptr;
}

namespace {

// The answers of recent searches, one slot per hash of (object, type, sub).
// A slot is good while it carries the current generation.
struct FoundHandler {
    int32_t objectIndex;
    int32_t type;
    int32_t sub;
    int32_t handlerObject;
    // Zero marks an unused slot, since the current generation is never left at 0.
    uint32_t generation;
    // Null is stored too, so a fruitless search is not repeated.
    CEvent* event;
};

constexpr uint32_t kFoundHandlerSlots = 256;
FoundHandler g_FoundHandlers[kFoundHandlerSlots];
uint32_t g_HandlerGeneration = 1;

FoundHandler& SlotFor(int32_t objectIndex, int32_t type, int32_t sub) {
    // The mask below needs a power-of-two slot count.
    const uint32_t hash = static_cast<uint32_t>(objectIndex) * 0x9E3779B1u ^ static_cast<uint32_t>(type) * 0x85EBCA77u ^
                          static_cast<uint32_t>(sub) * 0xC2B2AE3Du;
    return g_FoundHandlers[(hash ^ (hash >> 15)) & (kFoundHandlerSlots - 1)];
}

}  // namespace

uint64_t g_HandlerChanges = 0;

void Event_ForgetFoundHandlers() {
    ++g_HandlerChanges;
    // After wrapping round, old slots could match again: they are cleared.
    if (++g_HandlerGeneration == 0) {
        for (FoundHandler& slot : g_FoundHandlers) slot = FoundHandler{};
        g_HandlerGeneration = 1;
    }
}


CEvent* Event_Find(int32_t objectIndex, int32_t type, int32_t sub, int32_t* handlerObject) {
    FoundHandler& slot = SlotFor(objectIndex, type, sub);
    // Different keys can share a slot, so the whole key is compared; the newer answer replaces the
    // older.
    if (slot.generation != g_HandlerGeneration || slot.objectIndex != objectIndex || slot.type != type ||
        slot.sub != sub) {
        // Stays the object asked for when no such object exists.
        int32_t found = objectIndex;
        CEvent* event = Event_FindFrom(Object_FindByIndex(objectIndex), type, sub, &found);
        slot = FoundHandler{objectIndex, type, sub, found, g_HandlerGeneration, event};
    }
    if (handlerObject != nullptr) *handlerObject = slot.handlerObject;
    return slot.event;
}
