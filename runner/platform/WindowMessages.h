// The messages the window procedure handles. The backend turns its own events
// into these; tests build them directly.
#pragma once

#include <cstdint>

enum class WindowMessageKind : uint8_t {
    Destroy,
    Size,
    Activate,
    SetFocus,
    KillFocus,
    Close,
    ActivateApp,
    SetCursor,
    GetMinMaxInfo,
    NcActivate,
    KeyDown,
    SysKeyDown,
    KeyUp,
    SysKeyUp,
    Char,
    SysCommand,
    MouseMove,
    ButtonDown,
    ButtonUp,
    MouseWheel,
    Sizing,
    DeviceChange,
    ExitSizeMove,
};

// Size message kinds.
inline constexpr int32_t kSizeRestored = 0;
inline constexpr int32_t kSizeMinimized = 1;
inline constexpr int32_t kSizeMaximized = 2;
// The key-menu system command (with the character in `b`).
inline constexpr int32_t kSysCommandKeyMenu = 0xF100;
// Key message data bits.
inline constexpr uint32_t kKeyDataScanShift = 16;
inline constexpr uint32_t kKeyDataScanMask = 0xFFu << kKeyDataScanShift;
inline constexpr uint32_t kKeyDataExtended = 1u << 24;
inline constexpr uint32_t kKeyDataWasDown = 1u << 30;
// Hit-test area of a set-cursor message inside the client area.
inline constexpr int32_t kHitClient = 1;

struct WindowMessage {
    WindowMessageKind kind;
    // Size: size kind; Activate/ActivateApp/NcActivate: active; keys: the
    // virtual key code; Char: the UTF-16 unit; SysCommand: the command;
    // MouseMove: x; buttons: 1 left, 2 right, 3 middle; MouseWheel: delta;
    // SetCursor: the hit-test area.
    int32_t a = 0;
    // Activate: whether another window of ours takes over (1) or none (0);
    // keys: the key data bits; SysCommand: the character; MouseMove: y.
    int32_t b = 0;
};

struct MinMaxInfo {
    int32_t minTrackWidth = 0, minTrackHeight = 0, maxTrackWidth = 0, maxTrackHeight = 0;
    bool minWidthSet = false, minHeightSet = false, maxWidthSet = false, maxHeightSet = false;
};
