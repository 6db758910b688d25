/*
 * Delivers made-up key changes and answers key state questions, preferring the hooks in
 * g_KeyInjection where they are set.
 */
#include "platform/KeyInjection.h"

#include "platform/PlatformWindow.h"
#include "platform/WindowSystem.h"
#include "core/HookCensus.h"

KeyInjection g_KeyInjection;
HOOK_CENSUS_TABLE(g_KeyInjection, "platform.KeyInjection", send, numLockOn, heldNow);

void KeyInjection_Send(int32_t virtualKey, bool down) {
    if (g_KeyInjection.send != nullptr) {
        g_KeyInjection.send(virtualKey, down);
        return;
    }
    // Without a hook the key enters Window_Proc directly, as a key message.
    Window_Proc(WindowMessage{down ? WindowMessageKind::KeyDown : WindowMessageKind::KeyUp, virtualKey, 0});
}

// Without a hook, Num Lock counts as off.
bool KeyInjection_NumLockOn() { return g_KeyInjection.numLockOn != nullptr && g_KeyInjection.numLockOn(); }

bool KeyInjection_HeldNow(int32_t virtualKey) {
    if (g_KeyInjection.heldNow != nullptr) return g_KeyInjection.heldNow(virtualKey);
    return Platform_WindowSystem().KeyHeld(virtualKey);
}
