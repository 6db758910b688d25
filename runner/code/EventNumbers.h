// Event type and sub-event numbers: the one home of the numbers that object
// event tables, the event stages and error reports share.
#pragma once

#include <cstdint>

inline constexpr int32_t kEventTypeCount = 12;

enum EventType : int32_t {
    ev_create = 0,
    ev_destroy = 1,
    ev_alarm = 2,
    ev_step = 3,
    ev_collision = 4,
    ev_keyboard = 5,
    ev_mouse = 6,
    ev_other = 7,
    ev_draw = 8,
    ev_keypress = 9,
    ev_keyrelease = 10,
    ev_trigger = 11,
};

// A time line moment runs with this event type.
inline constexpr int32_t kTimeLineEventType = 100000;
