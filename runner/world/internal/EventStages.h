// The event stages of the step: each raises one family of events (step events,
// alarms, keyboard, mouse and joystick events, the room and view boundary
// events, collisions). A stage walks the per-event object lists (only objects
// that have or inherit the handler, in object-index order) and, for each
// object, its own instances in the order they joined it.
//
// Every stage and sub-stage first increases the event-stage counter; it visits
// only instances constructed before that, so instances created during a stage
// wait for the next one. Instances marked for deletion or deactivated are
// passed over.
#pragma once

#include <cstdint>

#include "world/LiveInstance.h"
#include "world/ObjectListReadAhead.h"
#include "world/ObjectLists.h"
#include "world/ObjectType.h"

// Starts a stage: increases the event-stage counter and answers its value
// before the increase, the newest creation stamp the stage visits.
inline uint64_t Stage_Begin() { return g_EventStageCounter++; }

inline bool Stage_Visits(const CLiveInstance* instance, uint64_t stageStamp) {
    return instance->marked == 0 && instance->deactivated == 0 && instance->creation_stamp <= stageStamp;
}

// Calls visit(instance) for each visited instance of the object's own list. The
// next node is taken before the visit; a null item ends the list. The records
// of the instances some nodes ahead are asked for on the way (a hint only).
template <class Visit>
void Stage_ForEachVisited(const CObjectType* object, uint64_t stageStamp, Visit visit) {
    auto* node = object->own_instances.First();
    ObjectListReadAhead ahead(object->own_instances, node);
    while (node != nullptr) {
        auto* next = node->next;
        CLiveInstance* instance = node->item;
        if (instance == nullptr) break;
        ahead.Step(next);
        if (Stage_Visits(instance, stageStamp)) visit(instance);
        node = next;
    }
}

// Calls each(object) for every object listed for (type, sub), in index order.
// The list is read afresh at every step of the walk: a handler may rebuild the
// lists (object_set_parent, object_event_clear).
template <class Each>
void Stage_ForEachListedObject(int32_t type, int32_t sub, Each each) {
    for (int32_t position = 0; position < ObjectLists_Count(type, sub); ++position) {
        CObjectType* object = Object_FindByIndex(ObjectLists_Objects(type, sub)[position]);
        if (object != nullptr) each(object);
    }
}

// Step events: sub 0 normal, 1 begin, 2 end.
void HandleStep(int32_t sub);
// Alarms 0..11 count down on the instances whose object handles them; an alarm
// that reaches 0 raises its event.
void HandleAlarm();
// Keyboard, key press and key release events for the keys of this step, then
// the "any key" (1) or "no key" (0) events of each kind.
void HandleKeyboardEvents();
// Mouse button, enter, leave and wheel events; nothing while the game window
// is hidden.
void HandleMouse();
// Joystick direction and button events of joysticks 1 and 2.
void HandleJoystickEvents();
// Outside room, intersect boundary, outside view and boundary view events.
void HandleOther();
// Collision events of every object pair with a collision handler; solid
// instances are moved back out of each other.
void HandleCollision();

// Raises (type, sub) on every visited instance of every listed object.
void Stage_RaiseOnListed(int32_t type, int32_t sub);
// The same, only for instances under the mouse.
void Stage_RaiseMouseOver(int32_t sub);

// The mouse position the mouse stage read this step and the one before (room
// coordinates).
struct StageMousePosition {
    int32_t x = 0, y = 0;
    int32_t previousX = 0, previousY = 0;
};
const StageMousePosition& Stage_MousePosition();

// Joystick presence: bit 0 joystick 1, bit 1 joystick 2, and a bit asking the
// joystick stage to probe again (set at start, and when devices change).
inline constexpr uint32_t kJoystickOnePresent = 0x1;
inline constexpr uint32_t kJoystickTwoPresent = 0x2;
inline constexpr uint32_t kJoystickProbeAgain = 0x10000;
uint32_t Joystick_PresenceBits();
void Joystick_RequestProbe();
// Sets each presence bit from whether its joystick answers.
void Joystick_Probe();

// The stage state (mouse positions, joystick presence) back to its start.
void EventStages_Reset();
