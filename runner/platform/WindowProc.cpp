// The window procedure: what each window message does to the window state,
// and the key messages handed to the input side with their side-specific codes.
#include "platform/DialogPanel.h"
#include "platform/PlatformWindow.h"
#include "platform/VirtualKeys.h"
#include "platform/WindowState.h"
#include "platform/WindowSystem.h"

namespace {

// Private state of the procedure between messages. The default values matter, because
// WindowProc_Reset restores them by assigning a fresh object.
struct ProcState {
    bool sizing = false;
    bool firstSize = true;
    // Scan code noted when a right Shift press is recognised; KeyUp compares a release with it to
    // name the side.
    uint32_t rightShiftScan = 0;
};

ProcState g_Proc;

// Calls a bridge if one is set and does nothing when it is null. Args is deduced from the routine
// and from the values alike, so both must agree exactly; a uint16_t parameter given an int32_t
// does not compile, which is why the character call casts its value.
template <typename... Args>
void Bridge(void (*routine)(Args...), Args... args) {
    if (routine != nullptr) routine(args...);
}

void ReportKeyDown(int32_t key, bool repeat) { Bridge(g_WindowBridges.keyDown, key, repeat); }

void ReportKeyUp(int32_t key) { Bridge(g_WindowBridges.keyUp, key); }

// Reports a press under its general code first, and for Alt, Control and Shift a second time under
// the code of the side. A right Control press thus gives kControl and then kRightControl, both
// with the same repeat flag.
void KeyDown(int32_t key, uint32_t data) {
    const bool repeat = (data & kKeyDataWasDown) != 0;
    const bool extended = (data & kKeyDataExtended) != 0;
    ReportKeyDown(key, repeat);
    switch (key) {
        case VirtualKey::kAlt:
            ReportKeyDown(extended ? VirtualKey::kRightAlt : VirtualKey::kLeftAlt, repeat);
            break;
        case VirtualKey::kControl:
            ReportKeyDown(extended ? VirtualKey::kRightControl : VirtualKey::kLeftControl, repeat);
            break;
        case VirtualKey::kShift:
            // Both Shift keys arrive without the extended flag, so the side comes from asking
            // whether the right one is held now.
            if (Platform_WindowSystem().KeyHeld(VirtualKey::kRightShift)) {
                g_Proc.rightShiftScan = data & kKeyDataScanMask;
                ReportKeyDown(VirtualKey::kRightShift, repeat);
            } else {
                ReportKeyDown(VirtualKey::kLeftShift, repeat);
            }
            break;
        default:
            break;
    }
}

void KeyUp(int32_t key, uint32_t data) {
    const bool extended = (data & kKeyDataExtended) != 0;
    ReportKeyUp(key);
    switch (key) {
        case VirtualKey::kAlt:
            ReportKeyUp(extended ? VirtualKey::kRightAlt : VirtualKey::kLeftAlt);
            break;
        case VirtualKey::kControl:
            ReportKeyUp(extended ? VirtualKey::kRightControl : VirtualKey::kLeftControl);
            break;
        case VirtualKey::kShift:
            // The key is already up here, so KeyHeld could no longer tell the side. The scan code
            // kept by KeyDown decides instead.
            ReportKeyUp((data & kKeyDataScanMask) == g_Proc.rightShiftScan ? VirtualKey::kRightShift
                                                                          : VirtualKey::kLeftShift);
            break;
        default:
            break;
    }
}

// Leaves a size request in the shared state for the display layer. Width and height of -1 mean
// that no particular size is wanted, yet the change is still flagged.
void RequestClientSize(int32_t width, int32_t height) {
    g_WindowDisplay.sizeChanged = true;
    g_WindowDisplay.userSized = true;
    g_WindowDisplay.wantedWidth = width;
    g_WindowDisplay.wantedHeight = height;
    // Ten is the top of the countdown's waiting range, so each new request starts the full wait
    // again, even while an earlier one is running.
    g_ResizeCountdown = 10;
}

void OnSize(int32_t sizeKind) {
    // While the user drags the frame the sizes in between are skipped; OnExitSizeMove requests the
    // final one. In full screen the client size is not the user's choice and must not replace the
    // wanted size.
    if (g_Proc.sizing || g_WindowDisplay.fullscreen) return;
    if (sizeKind != kSizeRestored && sizeKind != kSizeMaximized) return;
    // Only a restored or maximised size outside dragging and full screen gets this far, and the
    // first of them after a reset is dropped without a request.
    if (g_Proc.firstSize) {
        g_Proc.firstSize = false;
        return;
    }
    int32_t width = 0;
    int32_t height = 0;
    Platform_WindowSystem().ClientSize(&width, &height);
    if (width == 0) {
        RequestClientSize(-1, -1);
    } else {
        RequestClientSize(width, height);
    }
}

void OnExitSizeMove() {
    // Moving the window also ends with this message. Without a Sizing message before it there is
    // no new size, and no request is made.
    if (!g_Proc.sizing) return;
    g_Proc.sizing = false;
    int32_t width = 0;
    int32_t height = 0;
    Platform_WindowSystem().ClientSize(&width, &height);
    // Each side is raised to at least 1, so a client area of 0 by 300 is requested as 1 by 300 and
    // never as an empty size.
    RequestClientSize(width < 1 ? 1 : width, height < 1 ? 1 : height);
}

}  // namespace

// After this the next qualifying Size message counts as the first again. The shared display state
// is untouched; WindowDisplayState_Reset handles that.
void WindowProc_Reset() { g_Proc = ProcState{}; }

// Handles one message and returns the answer for the system. Input goes out through the bridges,
// size and focus into the shared state; minMax may be null, and a kind without a case answers 0.
int64_t Window_Proc(const WindowMessage& message, MinMaxInfo* minMax) {
    // An open dialog panel takes the keys (and its clicks) before the game.
    if (DialogPanel_FilterMessage(message)) return 0;
    switch (message.kind) {
        case WindowMessageKind::Destroy:
            g_SharedSection.word = 0;
            Platform_WindowSystem().PostQuit();
            return 0;
        case WindowMessageKind::Size:
            OnSize(message.a);
            return 0;
        case WindowMessageKind::Activate:
            if (message.a == 0 && message.b == 0) Bridge(g_WindowBridges.systemPause);
            return 0;
        case WindowMessageKind::SetFocus:
            g_SharedSection.focus = 1;
            return 0;
        case WindowMessageKind::KillFocus:
            g_SharedSection.focus = 0;
            return 0;
        case WindowMessageKind::Close:
            // The window itself goes at shutdown, after the device drawing into it.
            Platform_WindowSystem().PostQuit();
            return 0;
        case WindowMessageKind::ActivateApp:
            g_SharedSection.focus = message.a != 0 ? 1 : 0;
            return 0;
        case WindowMessageKind::SetCursor:
            if (message.a != kHitClient) return 0;
            Window_RefreshCursor();
            return 1;
        case WindowMessageKind::GetMinMaxInfo:
            if (minMax != nullptr) Window_FillMinMaxInfo(minMax);
            return 0;
        case WindowMessageKind::NcActivate:
            // The flag is raised before the focus call, so further activations do nothing until
            // KillFocus or ActivateApp clears it.
            if (message.a != 0 && g_SharedSection.focus == 0) {
                g_SharedSection.focus = 1;
                Window_Focus();
            }
            return 0;
        case WindowMessageKind::SysKeyDown:
            // There is no return here: after endGame the F4 press still goes through KeyDown like
            // other keys.
            if (message.a == VirtualKey::kF4 && Window_Options().altF4EndsGame) Bridge(g_WindowBridges.endGame);
            // Alt+Enter belongs to the full-screen switch when the options
            // give it one: the game does not also see an Enter press.
            if (message.a == VirtualKey::kReturn && Window_Options().altEnterSwitch) return 0;
            KeyDown(message.a, static_cast<uint32_t>(message.b));
            return 0;
        case WindowMessageKind::KeyDown:
            KeyDown(message.a, static_cast<uint32_t>(message.b));
            return 0;
        case WindowMessageKind::KeyUp:
        case WindowMessageKind::SysKeyUp:
            KeyUp(message.a, static_cast<uint32_t>(message.b));
            return 0;
        case WindowMessageKind::Char:
            Bridge(g_WindowBridges.character, static_cast<uint16_t>(message.a));
            return 0;
        case WindowMessageKind::SysCommand:
            // The switch itself happens here, under the same option that makes SysKeyDown hold
            // back the key press.
            if (message.a == kSysCommandKeyMenu && message.b == 13 && Window_Options().altEnterSwitch) {
                Window_SetFullscreen(!Window_GetFullscreen());
            }
            return 0;
        case WindowMessageKind::MouseMove:
            // The casts restore the sign of 16-bit coordinates: 65535 becomes -1, a position just
            // left of or above the client area.
            Window_SetPendingMouse(static_cast<int16_t>(message.a), static_cast<int16_t>(message.b));
            return 0;
        case WindowMessageKind::ButtonDown:
            Bridge(g_WindowBridges.mouseDown, message.a);
            return 0;
        case WindowMessageKind::ButtonUp:
            Bridge(g_WindowBridges.mouseUp, message.a);
            return 0;
        case WindowMessageKind::MouseWheel: {
            // The low 16 bits are read as signed, so 65416 becomes -120, a turn the other way.
            const int32_t delta = static_cast<int16_t>(message.a);
            Bridge(g_WindowBridges.mouseWheel, delta);
            return delta != 0 ? 0 : 1;
        }
        case WindowMessageKind::Sizing:
            g_Proc.sizing = true;
            return 0;
        case WindowMessageKind::DeviceChange:
            Bridge(g_WindowBridges.devicesChanged);
            return 0;
        case WindowMessageKind::ExitSizeMove:
            OnExitSizeMove();
            return 0;
    }
    return 0;
}
