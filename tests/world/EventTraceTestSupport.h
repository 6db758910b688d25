// The event trace of the world tests whose objects log every event they
// receive: one line per event, "<self id> <event>", and " (other <id>)" when
// other is not self; and handlers that run a compiled unit.
#pragma once

#include "code/Code.h"
#include "world/EventCode.h"
#include "world/LiveInstance.h"
#include "world/ObjectType.h"

#include "gtest/gtest.h"

#include <string>
#include <utility>
#include <vector>

namespace eventtrace {

// The event names of the trace: Create, Destroy, Alarm<n>, BeginStep, Step,
// EndStep, Collision<object>, Key<code>, Mouse<sub>, Other<sub>, Draw<sub>,
// Press<code>, Release<code>, Moment<step> (a time line's moment).
inline std::string EventTag(int32_t type, int32_t sub) {
    const std::string n = std::to_string(sub);
    switch (type) {
        case ev_create: return "Create";
        case ev_destroy: return "Destroy";
        case ev_alarm: return "Alarm" + n;
        case ev_step: return sub == 1 ? "BeginStep" : sub == 2 ? "EndStep" : "Step";
        case ev_collision: return "Collision" + n;
        case ev_keyboard: return "Key" + n;
        case ev_mouse: return "Mouse" + n;
        case ev_other: return "Other" + n;
        case ev_draw: return "Draw" + n;
        case ev_keypress: return "Press" + n;
        case ev_keyrelease: return "Release" + n;
        case kTimeLineEventType: return "Moment" + n;
        default: return "Type" + std::to_string(type) + "." + n;
    }
}

inline std::vector<std::string>& Trace() {
    static std::vector<std::string> trace;
    return trace;
}

// The trace so far, and a fresh one.
inline std::vector<std::string> TakeTrace() {
    std::vector<std::string> trace = std::move(Trace());
    Trace().clear();
    return trace;
}

inline void LogEvent(const CLiveInstance* self, const CLiveInstance* other, const std::string& tag) {
    std::string line = std::to_string(self != nullptr ? self->id : -1) + " " + tag;
    if (other != self) line += " (other " + std::to_string(other != nullptr ? other->id : -1) + ")";
    Trace().push_back(line);
}

// A handler of the object that runs compiled unit `unit`.
inline void HandleWithUnit(CObjectType* object, int32_t type, int32_t sub, int32_t unit) {
    auto* event = new CEvent();
    event->code = new CCode(unit, 0);
    ASSERT_TRUE(event->code->HasCompiledFunction());
    object->SetEvent(type, sub, event);
}

}  // namespace eventtrace
