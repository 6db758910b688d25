#include "world/EventDispatch.h"

#include "code/RuntimeError.h"
#include "world/EventCode.h"
#include "world/EventContext.h"
#include "world/EventFind.h"
#include "world/LiveInstance.h"
#include "world/ObjectType.h"
#include "world/Room.h"

namespace {

constexpr char kRecursionFailure[] =
    "PerformEvent recursion depth failure - check for infinite loops, check objects for parenting";

int32_t g_NestingDepth = 0;

// While a room change is pending only the Create events of persistent
// instances still run: they travel to the next room, the others are left behind.
bool RoomChangeAllows(const CLiveInstance* self, int32_t type) {
    if (New_Room == kNewRoomNone) return true;
    return type == ev_create && self != nullptr && self->persistent != 0;
}

// Restores the outer event's context however the handler returns.
class EventContextScope {
public:
    EventContextScope(int32_t object, int32_t type, int32_t number) : m_saved(g_EventContext) {
        g_EventContext.object = object;
        g_EventContext.type = type;
        g_EventContext.number = number;
    }
    ~EventContextScope() { g_EventContext = m_saved; }
    EventContextScope(const EventContextScope&) = delete;
    EventContextScope& operator=(const EventContextScope&) = delete;

private:
    EventContext m_saved;
};

[[gnu::always_inline]] inline void RunHandler(CLiveInstance* self, CLiveInstance* other, CEvent* handler,
                                             int32_t handlerObject, int32_t type, int32_t sub);

}  // namespace

void PerformEvent(CLiveInstance* self, CLiveInstance* other, int32_t objectIndex, int32_t type, int32_t sub) {
    int32_t handlerObject = objectIndex;
    CEvent* handler = Event_Find(objectIndex, type, sub, &handlerObject);
    if (handler == nullptr) return;
    RunHandler(self, other, handler, handlerObject, type, sub);
}

void Event_RunFoundOnInstance(CLiveInstance* self, CLiveInstance* other, const FoundEventHandler& found, int32_t type,
                              int32_t sub) {
    if (self == nullptr || found.handler == nullptr || !RoomChangeAllows(self, type)) return;
    RunHandler(self, other, found.handler, found.handlerObject, type, sub);
}

FoundEventHandler Event_FindForInstance(const CLiveInstance* self, int32_t type, int32_t sub) {
    FoundEventHandler found{nullptr, self->object_index};
    found.handler = Event_Find(self->object_index, type, sub, &found.handlerObject);
    return found;
}

namespace {

// Inline into its two callers: an event raised on every instance runs it each time.
void RunHandler(CLiveInstance* self, CLiveInstance* other, CEvent* handler, int32_t handlerObject, int32_t type,
                int32_t sub) {
    ++g_NestingDepth;
    if (g_NestingDepth > kEventNestingLimit) {
        Code_Error_Report(kRecursionFailure, true);
        --g_NestingDepth;
        return;
    }
    {
        EventContextScope context(handlerObject, type, sub);
        handler->Execute(self, other);
    }
    --g_NestingDepth;
}

}  // namespace

void Event_RunOnInstance(CLiveInstance* self, CLiveInstance* other, int32_t type, int32_t sub) {
    if (self == nullptr || !RoomChangeAllows(self, type)) return;
    PerformEvent(self, other, self->object_index, type, sub);
}

void Event_RunObjectEvent(CLiveInstance* self, CLiveInstance* other, int32_t objectIndex, int32_t type, int32_t sub) {
    if (!RoomChangeAllows(self, type)) return;
    PerformEvent(self, other, objectIndex, type, sub);
}

void Event_RunOnAll(int32_t type, int32_t sub) {
    if (New_Room != kNewRoomNone || Run_Room == nullptr) return;
    // A handler may move or remove the instance: the walk goes on from the link taken before.
    Run_Room->active.ForEach([type, sub](CLiveInstance* instance) {
        if (instance->marked != 0 || instance->deactivated != 0) return;
        // A handler on the way may have asked for a room change.
        if (!RoomChangeAllows(instance, type)) return;
        PerformEvent(instance, instance, instance->object_index, type, sub);
    });
}

int32_t Event_NestingDepth() { return g_NestingDepth; }
