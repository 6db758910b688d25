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

// The event type of error reports while a shader's compile error is reported.
inline constexpr int32_t kShaderEventType = -1;

// Step sub-events (ev_step).
inline constexpr int32_t kStepNormal = 0;
inline constexpr int32_t kStepBegin = 1;
inline constexpr int32_t kStepEnd = 2;

// Mouse sub-events (ev_mouse).
inline constexpr int32_t kMouseNoButton = 3;
inline constexpr int32_t kMouseFirstPressed = 4;   // + button - 1
inline constexpr int32_t kMouseFirstReleased = 7;  // + button - 1
inline constexpr int32_t kMouseEnter = 10;
inline constexpr int32_t kMouseLeave = 11;
inline constexpr int32_t kMouseGlobalPress = 12;
inline constexpr int32_t kMouseGlobalRelease = 13;
inline constexpr int32_t kMouseGlobalFirstButton = 50;    // + button - 1
inline constexpr int32_t kMouseGlobalFirstPressed = 53;   // + button - 1
inline constexpr int32_t kMouseGlobalFirstReleased = 56;  // + button - 1
inline constexpr int32_t kMouseWheelUp = 60;
inline constexpr int32_t kMouseWheelDown = 61;

// Other sub-events (ev_other).
inline constexpr int32_t kOtherOutsideRoom = 0;
inline constexpr int32_t kOtherIntersectBoundary = 1;
inline constexpr int32_t kOtherGameStart = 2;
inline constexpr int32_t kOtherGameEnd = 3;
inline constexpr int32_t kOtherRoomStart = 4;
inline constexpr int32_t kOtherRoomEnd = 5;
inline constexpr int32_t kOtherNoMoreLives = 6;
inline constexpr int32_t kOtherAnimationEnd = 7;
inline constexpr int32_t kOtherEndOfPath = 8;
inline constexpr int32_t kOtherNoMoreHealth = 9;
inline constexpr int32_t kOtherFirstUser = 10;
inline constexpr int32_t kOtherFirstOutsideView = 40;
inline constexpr int32_t kOtherFirstBoundaryView = 50;
// Raised on an instance each time its skeleton is posed for drawing.
inline constexpr int32_t kOtherAnimationUpdate = 58;
// Asynchronous events: from here on every ev_other sub-event is one.
inline constexpr int32_t kOtherFirstAsync = 60;
inline constexpr int32_t kAsyncImageLoaded = 60;
inline constexpr int32_t kAsyncSoundLoaded = 61;
inline constexpr int32_t kAsyncHttp = 62;
inline constexpr int32_t kAsyncDialog = 63;
inline constexpr int32_t kAsyncCloud = 67;
inline constexpr int32_t kAsyncNetworking = 68;
inline constexpr int32_t kAsyncDedov = 69;
inline constexpr int32_t kAsyncSocial = 70;
inline constexpr int32_t kAsyncPushNotification = 71;
inline constexpr int32_t kAsyncSaveLoad = 72;
inline constexpr int32_t kAsyncAudioRecording = 73;
inline constexpr int32_t kAsyncAudioPlayback = 74;
inline constexpr int32_t kAsyncSystemEvent = 75;

// Draw sub-events (ev_draw).
inline constexpr int32_t kDrawNormal = 0;
inline constexpr int32_t kDrawGui = 64;
inline constexpr int32_t kDrawWindowResized = 65;
inline constexpr int32_t kDrawBegin = 72;
inline constexpr int32_t kDrawEnd = 73;
inline constexpr int32_t kDrawGuiBegin = 74;
inline constexpr int32_t kDrawGuiEnd = 75;
inline constexpr int32_t kDrawPre = 76;
inline constexpr int32_t kDrawPost = 77;
