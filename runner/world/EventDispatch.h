// Raising events: finding the handler an instance runs for an event (through
// the parent chain), and performing it with the right self, other and event
// context under a nesting limit.
#pragma once

#include <cstdint>

#include "world/EventFind.h"
#include "world/LiveInstance.h"

class CEvent;

// Performs nested deeper than this stop with a fatal run-time error instead of
// exhausting the stack (a handler re-raising its own event, a parent cycle).
inline constexpr int32_t kEventNestingLimit = 32;

// Finds the handler of (type, sub) for object `objectIndex` and runs it with
// self and other; nothing happens when there is no handler.
void PerformEvent(CLiveInstance* self, CLiveInstance* other, int32_t objectIndex, int32_t type, int32_t sub);

// The handler of self's own object; nothing when self is null.
void Event_RunOnInstance(CLiveInstance* self, CLiveInstance* other, int32_t type, int32_t sub);

// A walk that must know whether an instance has a handler before running it
// finds it once: Event_RunFoundOnInstance(self, other, Event_FindForInstance(self,
// type, sub), type, sub) does what Event_RunOnInstance does.
struct FoundEventHandler {
    CEvent* handler;
    int32_t handlerObject;
};
FoundEventHandler Event_FindForInstance(const CLiveInstance* self, int32_t type, int32_t sub);
void Event_RunFoundOnInstance(CLiveInstance* self, CLiveInstance* other, const FoundEventHandler& found, int32_t type,
                              int32_t sub);

// One event raised on instance after instance, each as its own self and
// other, as Event_RunOnInstance does. The handler is searched for again only
// when an instance's object differs from the one before or the handlers may
// have changed, so a walk over one object's instances searches once.
class RepeatedEvent {
public:
    RepeatedEvent(int32_t type, int32_t sub) : m_type(type), m_sub(sub) {}

    void RaiseOn(CLiveInstance* instance) {
        if (instance->object_index != m_objectIndex || Event_HandlerChanges() != m_changes) Find(instance);
        if (m_found.handler != nullptr) Event_RunFoundOnInstance(instance, instance, m_found, m_type, m_sub);
    }

private:
    void Find(const CLiveInstance* instance) {
        m_found = Event_FindForInstance(instance, m_type, m_sub);
        m_objectIndex = instance->object_index;
        m_changes = Event_HandlerChanges();
    }

    int32_t m_type;
    int32_t m_sub;
    FoundEventHandler m_found{nullptr, -1};
    int32_t m_objectIndex = -1;
    uint64_t m_changes = 0;
};

// The handler of object `objectIndex`, run on self (event_perform_object,
// event_inherited, the Create events of a room being entered).
void Event_RunObjectEvent(CLiveInstance* self, CLiveInstance* other, int32_t objectIndex, int32_t type, int32_t sub);

// Every active instance of the current room, each as its own self and other.
void Event_RunOnAll(int32_t type, int32_t sub);

// Performs in progress (0 outside any event).
int32_t Event_NestingDepth();
