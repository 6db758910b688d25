// The event that is running: which object's handler, which event type and
// number, which action. The built-in variables event_object, event_type,
// event_number and event_action read it, and error reports name it.
#pragma once

#include <cstdint>

struct EventContext {
    // Before the first event: no object, and an ordinary event type (type -1 is
    // the shader compiler's mark in error reports).
    int32_t object = -1;
    int32_t type = 0;
    int32_t number = 0;
    int32_t action = 0;
};

extern EventContext g_EventContext;

// Set by action_set_relative; every event starts with absolute actions.
extern bool g_ActionRelative;
