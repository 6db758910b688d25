/*
 * Translates SDL events, one at a time, into window messages and hands each to Window_Proc before
 * returning. Characters take two routes: text input events carry typed text, while Backspace, Tab,
 * Return and Escape get their character message from the key press, because SDL does not report
 * them as text. Key events also record which side's modifier is down in g_Held, the one piece of
 * state here, which outlives each event until a release or a reset.
 */
#include "platform/sdl/SdlEvents.h"

#include "platform/PlatformWindow.h"
#include "platform/VirtualKeys.h"
#include "platform/sdl/SdlKeyTable.h"

namespace {

// Indexed by virtual-key code; the six codes SideKey returns are the only entries that get set.
bool g_Held[256] = {};
constexpr int32_t kWheelStep = 120;

void Send(WindowMessageKind kind, int32_t a = 0, int32_t b = 0) { Window_Proc(WindowMessage{kind, a, b}); }

int32_t SideKey(SDL_Scancode scancode) {
    switch (scancode) {
        case SDL_SCANCODE_LSHIFT: return VirtualKey::kLeftShift;
        case SDL_SCANCODE_RSHIFT: return VirtualKey::kRightShift;
        case SDL_SCANCODE_LCTRL: return VirtualKey::kLeftControl;
        case SDL_SCANCODE_RCTRL: return VirtualKey::kRightControl;
        case SDL_SCANCODE_LALT: return VirtualKey::kLeftAlt;
        case SDL_SCANCODE_RALT: return VirtualKey::kRightAlt;
        default: return 0;
    }
}

// The control units the classic character message gives for these keys.
int32_t ControlUnit(int32_t virtualKey) {
    switch (virtualKey) {
        case VirtualKey::kBack:
        case VirtualKey::kTab:
        case VirtualKey::kReturn:
        case VirtualKey::kEscape:
            return virtualKey;
        default:
            return 0;
    }
}

void Key(const SDL_KeyboardEvent& event) {
    const bool down = event.type == SDL_KEYDOWN;
    const int32_t side = SideKey(event.keysym.scancode);
    // Recorded before any message goes out, so a handler that asks SdlEvents_KeyHeld while
    // processing this key sees the new state.
    if (side != 0) g_Held[side] = down;
    const SdlKeyMapping mapping = SdlKeyTable_Map(event.keysym.scancode, event.keysym.sym);
    if (mapping.virtualKey == 0) return;
    uint32_t data = (static_cast<uint32_t>(event.keysym.scancode) & 0xFFu) << kKeyDataScanShift;
    if (mapping.extended) data |= kKeyDataExtended;
    if (event.repeat != 0) data |= kKeyDataWasDown;
    // Alt is also tested as the key itself, since the modifier state may no longer include it when
    // Alt is the key being released.
    const bool altHeld = (event.keysym.mod & KMOD_ALT) != 0 || mapping.virtualKey == VirtualKey::kAlt;
    // kF1 + 9 is F10, which classic window messages treat as a system key even without Alt.
    const bool system = altHeld || mapping.virtualKey == VirtualKey::kF1 + 9;
    if (!down) {
        Send(system ? WindowMessageKind::SysKeyUp : WindowMessageKind::KeyUp, mapping.virtualKey, static_cast<int32_t>(data));
        return;
    }
    Send(system ? WindowMessageKind::SysKeyDown : WindowMessageKind::KeyDown, mapping.virtualKey, static_cast<int32_t>(data));
    // Alt+Enter also raises the menu command, with 13 (carriage return) as its character. The
    // repeat test keeps a held Enter from raising it again.
    if (system && mapping.virtualKey == VirtualKey::kReturn && event.repeat == 0) {
        Send(WindowMessageKind::SysCommand, kSysCommandKeyMenu, 13);
        return;
    }
    const int32_t unit = ControlUnit(mapping.virtualKey);
    if (unit != 0 && !system) Send(WindowMessageKind::Char, unit);
}

// Decodes UTF-8 and sends UTF-16 units, one message each. The bytes F0 9F 98 80 build 0x1F600,
// which is past 0xFFFF and so goes out as the pair 0xD83D, 0xDE00.
void Text(const char* utf8) {
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p != 0) {
        uint32_t code = *p;
        int extra = 0;
        // The lead byte tells how many bytes follow, and the mask keeps its payload bits. A
        // continuation byte with no lead before it is skipped.
        if (code >= 0xF0) { code &= 0x07; extra = 3; }
        else if (code >= 0xE0) { code &= 0x0F; extra = 2; }
        else if (code >= 0xC0) { code &= 0x1F; extra = 1; }
        else if (code >= 0x80) { ++p; continue; }
        ++p;
        for (int i = 0; i < extra; ++i) {
            // A broken sequence becomes U+FFFD. The offending byte is not consumed, so it is
            // decoded next as a start of its own; the closing zero also fails this test, which
            // keeps the loop inside the text.
            if ((*p & 0xC0) != 0x80) { code = 0xFFFD; break; }
            code = (code << 6) | (*p & 0x3F);
            ++p;
        }
        if (code >= 0x10000) {
            code -= 0x10000;
            Send(WindowMessageKind::Char, static_cast<int32_t>(0xD800 + (code >> 10)));
            Send(WindowMessageKind::Char, static_cast<int32_t>(0xDC00 + (code & 0x3FF)));
        } else {
            Send(WindowMessageKind::Char, static_cast<int32_t>(code));
        }
    }
}

void WindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            Send(WindowMessageKind::Size, kSizeRestored);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            Send(WindowMessageKind::Size, kSizeMinimized);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            Send(WindowMessageKind::SetFocus);
            Send(WindowMessageKind::ActivateApp, 1);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            Send(WindowMessageKind::KillFocus);
            Send(WindowMessageKind::ActivateApp, 0);
            Send(WindowMessageKind::Activate, 0, 0);
            break;
        case SDL_WINDOWEVENT_ENTER:
            Send(WindowMessageKind::SetCursor, kHitClient);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            Send(WindowMessageKind::Close);
            break;
        default:
            break;
    }
}

// SDL counts the middle button as 2 and the right as 3; the messages have them the other way
// round. Other buttons give 0, which the dispatcher drops.
int32_t Button(uint8_t button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return 1;
        case SDL_BUTTON_RIGHT: return 2;
        case SDL_BUTTON_MIDDLE: return 3;
        default: return 0;
    }
}

}  // namespace

bool SdlEvents_Dispatch(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            // A quit sends no message and is left to the caller, whereas a window's close event
            // becomes a Close message and returns false.
            return true;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            Key(event.key);
            break;
        case SDL_TEXTINPUT:
            Text(event.text.text);
            break;
        case SDL_WINDOWEVENT:
            WindowEvent(event.window);
            break;
        case SDL_MOUSEMOTION:
            Send(WindowMessageKind::MouseMove, event.motion.x, event.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const int32_t button = Button(event.button.button);
            if (button != 0) {
                Send(event.type == SDL_MOUSEBUTTONDOWN ? WindowMessageKind::ButtonDown : WindowMessageKind::ButtonUp, button);
            }
            break;
        }
        case SDL_MOUSEWHEEL:
            // Two notches away from the user give 240, two towards the user -240; horizontal
            // scrolling is ignored.
            Send(WindowMessageKind::MouseWheel, event.wheel.y * kWheelStep);
            break;
        case SDL_JOYDEVICEADDED:
        case SDL_JOYDEVICEREMOVED:
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
            // One controller can raise both a joystick and a controller event, so plugging it in
            // may send this message twice.
            Send(WindowMessageKind::DeviceChange);
            break;
        default:
            break;
    }
    return false;
}

bool SdlEvents_KeyHeld(int32_t virtualKey) { return virtualKey >= 0 && virtualKey < 256 && g_Held[virtualKey]; }

void SdlEvents_Reset() {
    for (bool& held : g_Held) held = false;
}
