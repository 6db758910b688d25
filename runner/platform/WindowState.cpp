/*
 * Defines the window state that the window and display layers share, and puts it back to its start
 * values in one call.
 */
#include "platform/WindowState.h"

WindowDisplayState g_WindowDisplay;
SharedWindowSection g_SharedSection;
int32_t g_ResizeCountdown = 0;

void WindowDisplayState_Reset() {
    g_WindowDisplay = WindowDisplayState{};
    g_SharedSection = SharedWindowSection{};
    g_ResizeCountdown = 0;
}
