/*
 * Keeps input in two copies: message handlers write the pending one, and Input_Update moves it
 * into the current one that the queries read. Held states are overwritten by that move, while
 * pressed, released and wheel flags last one update: cleared in the current copy, taken over from
 * pending, then emptied there. A value set from outside must therefore go into both copies to
 * outlast the next move. During playback a recorded frame takes the place of the move, and
 * recording stores the current copy after all other steps.
 */
#include "input/InputState.h"

#include <array>
#include <cstring>

#include "core/Utf8.h"
#include "input/Gamepads.h"
#include "input/InputRecording.h"
#include "input/VirtualKeyTable.h"
#include "platform/PlatformWindow.h"
#include "platform/WindowSystem.h"


namespace {

// The pending copy: device 0 only.
struct InputPending {
    uint16_t lastChar;
    uint16_t keyboardString[kKeyboardStringUnits];
    int32_t stringLength;
    int32_t lastKey;
    int32_t currentKey;
    int32_t previousKey;  // current before the last key-down
    uint8_t keyDown[kInputKeys];
    uint8_t keyReleased[kInputKeys];
    uint8_t keyPressed[kInputKeys];
    int32_t mouseButton;
    int32_t mouseLastButton;
    uint8_t mouseDown[kInputButtons];
    uint8_t mousePressed[kInputButtons];
    uint8_t mouseReleased[kInputButtons];
    // A flag, not a count: several wheel steps between two updates look like one.
    uint8_t wheelUp;
    uint8_t wheelDown;
};

InputCurrent g_Current{};
InputPending g_Pending{};
// The touch point mirrors mouse button 1 and the window's mouse position.
InputTouchPoint g_Touch{};
constexpr std::array<int32_t, kInputKeys> IdentityKeyMap() {
    std::array<int32_t, kInputKeys> map{};
    for (int32_t key = 0; key < kInputKeys; ++key) map[key] = key;
    return map;
}
// Indexed by the incoming key. The stored values are not range-checked, so users of a mapped code
// must check it.
std::array<int32_t, kInputKeys> g_KeyMap = IdentityKeyMap();
// True until the first copy after a reset, which fills pending from current before anything else.
bool g_FirstUpdate = true;
// UTF-8 of the string: three bytes at most per unit.
char g_StringUtf8[kKeyboardStringUnits * 3 + 1];

bool ValidKey(int32_t key) { return key >= 0 && key < kInputKeys; }
bool ValidButton(int32_t button) { return button >= 1 && button <= kInputButtons; }
bool ValidDevice(int32_t device) { return device >= 0 && device < kInputDevices; }
// Entries are grouped by device with buttons counted from 1: with three buttons, device 2's button
// 1 is entry 2 * 3 + 1 - 1 = 6. The caller checks both ranges first.
int32_t MouseEntry(int32_t button, int32_t device) { return device * kInputButtons + button - 1; }

// The mapped code of a key message; -1 when it lies beyond the key arrays.
int32_t MappedKeyOfMessage(int32_t key) {
    // The check follows the mapping because the map can turn a valid key into any number, and a
    // key outside the map comes back unchanged.
    const int32_t mapped = Input_MapKey(key);
    return ValidKey(mapped) ? mapped : -1;
}

void CopyPendingMouseToCurrent() {
    g_Current.mouseButton[0] = g_Pending.mouseButton;
    g_Current.mouseLastButton[0] = g_Pending.mouseLastButton;
    for (int32_t b = 0; b < kInputButtons; ++b) {
        // Index b without a device offset is right here, since device 0's entries come first.
        g_Current.mouseDown[b] = g_Pending.mouseDown[b];
        // Edges are only added, so a second copy before the next clearing keeps those already
        // taken over.
        if (g_Pending.mousePressed[b] != 0) g_Current.mousePressed[b] = 1;
        if (g_Pending.mouseReleased[b] != 0) g_Current.mouseReleased[b] = 1;
    }
    g_Current.wheelUp[0] = g_Pending.wheelUp;
    g_Current.wheelDown[0] = g_Pending.wheelDown;
}

void CopyCurrentToPending() {
    g_Pending.lastChar = g_Current.lastChar;
    std::memcpy(g_Pending.keyboardString, g_Current.keyboardString, sizeof g_Pending.keyboardString);
    g_Pending.stringLength = g_Current.stringLength;
    g_Pending.lastKey = g_Current.lastKey;
    g_Pending.currentKey = g_Current.currentKey;
    std::memcpy(g_Pending.keyDown, g_Current.keyDown, kInputKeys);
    std::memcpy(g_Pending.keyReleased, g_Current.keyReleased, kInputKeys);
    std::memcpy(g_Pending.keyPressed, g_Current.keyPressed, kInputKeys);
    g_Pending.mouseButton = g_Current.mouseButton[0];
    g_Pending.mouseLastButton = g_Current.mouseLastButton[0];
    std::memcpy(g_Pending.mouseDown, g_Current.mouseDown, kInputButtons);
    std::memcpy(g_Pending.mousePressed, g_Current.mousePressed, kInputButtons);
    std::memcpy(g_Pending.mouseReleased, g_Current.mouseReleased, kInputButtons);
    g_Pending.wheelUp = g_Current.wheelUp[0];
    g_Pending.wheelDown = g_Current.wheelDown[0];
}

void ClearFrameEdges() {
    // Only the one-frame flags go, for all devices; the held arrays stay, as a held key sends no
    // new press.
    std::memset(g_Current.keyReleased, 0, kInputKeys);
    std::memset(g_Current.keyPressed, 0, kInputKeys);
    std::memset(g_Current.wheelUp, 0, kInputDevices);
    std::memset(g_Current.wheelDown, 0, kInputDevices);
    std::memset(g_Current.mousePressed, 0, kInputMouseEntries);
    std::memset(g_Current.mouseReleased, 0, kInputMouseEntries);
}

void ReadSystemCursor() {
    int32_t x = 0;
    int32_t y = 0;
    // When the system gives no position, the last known one stays.
    if (Platform_WindowSystem().GlobalMouse(&x, &y)) {
        g_Current.cursorX = x;
        g_Current.cursorY = y;
    }
}

}  // namespace

void Input_OnKeyDown(int32_t key, bool repeat) {
    const int32_t mapped = MappedKeyOfMessage(key);
    if (mapped < 0) return;
    // Remembered so that Input_OnKeyUp can fall back to the key held before this one.
    g_Pending.previousKey = g_Pending.currentKey;
    g_Pending.lastKey = mapped;
    g_Pending.currentKey = mapped;
    // Auto-repeat gives no new press. The repeat test also matters after Input_ClearKey: the key's
    // entry is 0 although it is still held, and the next repeat marks it down again without a
    // pressed edge.
    if (g_Pending.keyDown[mapped] == 0 && !repeat) g_Pending.keyPressed[mapped] = 1;
    g_Pending.keyDown[mapped] = 1;
}

void Input_OnKeyUp(int32_t key) {
    const int32_t mapped = MappedKeyOfMessage(key);
    if (mapped < 0) return;
    // Hold 65, press 66, then release 66 with no repeat in between: the current key returns to 65
    // if that is still down, else to 0. Releasing a key that is not the current one leaves the
    // current key alone.
    if (mapped == g_Pending.currentKey) {
        const int32_t previous = g_Pending.previousKey;
        const bool previousHeld = ValidKey(previous) && g_Pending.keyDown[previous] != 0 && previous != mapped;
        g_Pending.currentKey = previousHeld ? previous : 0;
    }
    g_Pending.keyDown[mapped] = 0;
    // Set even if the key was not marked down, for example after a clear. The pressed edge is left
    // alone, so a quick tap shows both.
    g_Pending.keyReleased[mapped] = 1;
}

void Input_OnChar(uint16_t unit) {
    g_Pending.lastChar = unit;
    // Keeps the string inside its buffer: at the limit it starts again with just its last unit,
    // before the new unit is handled.
    if (g_Pending.stringLength >= kKeyboardStringRestart) {
        const uint16_t last = g_Pending.keyboardString[g_Pending.stringLength - 1];
        g_Pending.keyboardString[0] = last;
        g_Pending.keyboardString[1] = 0;
        g_Pending.stringLength = 1;
    }
    // Backspace takes off one 16-bit unit and does nothing on an empty string; lastChar has
    // already recorded it.
    if (unit == 8) {
        if (g_Pending.stringLength > 0) g_Pending.keyboardString[--g_Pending.stringLength] = 0;
        return;
    }
    // Other control characters reach lastChar but not the string.
    if (unit < 32) return;
    g_Pending.keyboardString[g_Pending.stringLength++] = unit;
    // Readers stop at the NUL instead of using the length, so it must follow each change.
    g_Pending.keyboardString[g_Pending.stringLength] = 0;
}

void Input_OnMouseDown(int32_t button) {
    if (!ValidButton(button)) return;
    g_Pending.mouseButton = button;
    g_Pending.mouseLastButton = button;
    // A second down without an up in between gives no second pressed edge.
    if (g_Pending.mouseDown[button - 1] == 0) g_Pending.mousePressed[button - 1] = 1;
    g_Pending.mouseDown[button - 1] = 1;
    if (button == 1) g_Touch = InputTouchPoint{kTouchDown, Window_MouseX(), Window_MouseY(), 0};
}

// The pressed edge stays: a press and release between two frames (a quick
// touchpad tap) is seen pressed and released in the next frame.
void Input_OnMouseUp(int32_t button) {
    if (!ValidButton(button)) return;
    // Drops to 0 whichever button goes up; mouseDown still shows the others that are held.
    g_Pending.mouseButton = 0;
    g_Pending.mouseDown[button - 1] = 0;
    g_Pending.mouseReleased[button - 1] = 1;
    if (button == 1) g_Touch = InputTouchPoint{0, Window_MouseX(), Window_MouseY(), 0};
}

void Input_OnMouseWheel(int32_t delta) {
    // Only the sign counts. Both flags can be set in one frame, and a delta of 0 sets neither.
    if (delta > 0) g_Pending.wheelUp = 1;
    if (delta < 0) g_Pending.wheelDown = 1;
}

void Input_CopyPendingToCurrent() {
    // On the first update the current copy wins, so events that arrived before it are dropped.
    if (g_FirstUpdate) {
        CopyCurrentToPending();
        g_FirstUpdate = false;
    }
    ReadSystemCursor();
    // The position is read at copy time, not gathered from move events, so a frame sees just the
    // latest one.
    const int32_t x = Window_MouseX();
    const int32_t y = Window_MouseY();
    g_Current.mouseX[0] = g_Current.recordedMouseX = x;
    g_Current.mouseY[0] = g_Current.recordedMouseY = y;
    g_Touch.x = x;
    g_Touch.y = y;
    g_Touch.last = 0;
    g_Current.lastChar = g_Pending.lastChar;
    std::memcpy(g_Current.keyboardString, g_Pending.keyboardString, sizeof g_Current.keyboardString);
    g_Current.stringLength = g_Pending.stringLength;
    g_Current.currentKey = g_Pending.currentKey;
    std::memcpy(g_Current.keyDown, g_Pending.keyDown, kInputKeys);
    g_Current.lastKey = g_Pending.lastKey;
    for (int32_t key = 0; key < kInputKeys; ++key) {
        if (g_Pending.keyPressed[key] != 0) g_Current.keyPressed[key] = 1;
        if (g_Pending.keyReleased[key] != 0) g_Current.keyReleased[key] = 1;
    }
    CopyPendingMouseToCurrent();
    // Emptied once taken over, or the same press would be reported again in the next frame. The
    // held arrays stay, as they describe a lasting state.
    std::memset(g_Pending.keyPressed, 0, kInputKeys);
    std::memset(g_Pending.keyReleased, 0, kInputKeys);
    g_Pending.wheelUp = g_Pending.wheelDown = 0;
    std::memset(g_Pending.mousePressed, 0, kInputButtons);
    std::memset(g_Pending.mouseReleased, 0, kInputButtons);
}

void Input_Update() {
    // Must come before both branches: the copy only adds key and button edges, and at the end of a
    // playback file PlayFrame changes nothing, so old edges would otherwise repeat forever.
    ClearFrameEdges();
    // In playback the pending copy is not consumed, and pads and virtual keys are not polled.
    if (InputRecording_Playing()) {
        InputRecording_PlayFrame(g_Current);
    } else {
        Input_CopyPendingToCurrent();
        Gamepad_Poll();
        VirtualKey_Update();
    }
    // Comes last so that the file holds the state this frame's checks will see.
    if (InputRecording_Recording()) InputRecording_RecordFrame(g_Current);
}

void Input_ClearAll() {
    // A NUL in the first unit empties the string; the units behind it keep their old contents.
    g_Current.keyboardString[0] = g_Pending.keyboardString[0] = 0;
    g_Current.stringLength = g_Pending.stringLength = 0;
    Input_ClearKeys();
    g_Current.mouseButton[0] = g_Pending.mouseButton = 0;
    g_Current.mouseLastButton[0] = g_Pending.mouseLastButton = 0;
    g_Current.wheelUp[0] = g_Current.wheelDown[0] = g_Pending.wheelUp = g_Pending.wheelDown = 0;
    // Covers device 0 only, the one device that has a pending copy; mouse positions and the key
    // map are left as they are.
    for (int32_t b = 0; b < kInputButtons; ++b) {
        g_Current.mouseDown[b] = g_Current.mousePressed[b] = g_Current.mouseReleased[b] = 0;
        g_Pending.mouseDown[b] = g_Pending.mousePressed[b] = g_Pending.mouseReleased[b] = 0;
    }
}

void Input_ResetState() {
    g_Current = InputCurrent{};
    g_Pending = InputPending{};
    g_Touch = InputTouchPoint{};
    g_FirstUpdate = true;
    Input_ResetKeyMap();
}

const InputCurrent& Input_Current() { return g_Current; }
// Writable access for code that takes part in the update. Fields that also exist in pending are
// overwritten by the next copy.
InputCurrent& Input_CurrentForUpdate() { return g_Current; }
InputTouchPoint& Input_TouchPoint() { return g_Touch; }

uint16_t Input_GetLastChar() { return g_Current.lastChar; }
void Input_SetLastChar(uint16_t unit) { g_Current.lastChar = g_Pending.lastChar = unit; }

// Returns a shared static buffer, so the text is valid only until the next call. Three bytes per
// unit suffice, because a surrogate pair takes four bytes for two units.
const char* Input_GetKeyboardString() {
    char* out = g_StringUtf8;
    const uint16_t* units = g_Current.keyboardString;
    for (int32_t i = 0; i < kKeyboardStringUnits && units[i] != 0; ++i) {
        uint32_t code = units[i];
        // A surrogate pair is one character; a lone surrogate is encoded as it is.
        const bool pair = code >= 0xD800 && code < 0xDC00 && i + 1 < kKeyboardStringUnits && units[i + 1] >= 0xDC00 &&
                          units[i + 1] < 0xE000;
        // For the units 0xD83D and 0xDE00 this gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The ++i
        // consumes the second unit, so the loop does not encode it again.
        if (pair) code = 0x10000 + ((code - 0xD800) << 10) + (units[++i] - 0xDC00u);
        Utf8_EncodeChar(out, code);
    }
    *out = '\0';
    return g_StringUtf8;
}

void Input_SetKeyboardString(const char* utf8) {
    int32_t length = 0;
    if (utf8 != nullptr) {
        const char* p = utf8;
        // One unit is held back for the closing NUL.
        while (*p != '\0' && length < kKeyboardStringUnits - 1) {
            const uint32_t code = Utf8_DecodeChar(p);
            if (code < 0x10000) {
                g_Current.keyboardString[length++] = static_cast<uint16_t>(code);
                continue;
            }
            // Above 16 bits: a surrogate pair, when both units fit.
            if (length + 2 > kKeyboardStringUnits - 1) break;
            // The reverse of the step in Input_GetKeyboardString: 0x1F600 less 0x10000 is 0xF600,
            // whose upper part 0x3D gives 0xD83D and whose low ten bits 0x200 give 0xDE00.
            g_Current.keyboardString[length++] = static_cast<uint16_t>(0xD800 + ((code - 0x10000) >> 10));
            g_Current.keyboardString[length++] = static_cast<uint16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        }
    }
    g_Current.keyboardString[length] = 0;
    g_Current.stringLength = length;
    // Without this the next copy would bring back the old string; it also lets typed characters
    // continue the new one.
    std::memcpy(g_Pending.keyboardString, g_Current.keyboardString, sizeof g_Pending.keyboardString);
    g_Pending.stringLength = length;
}

void Input_ForgetLastButton() { g_Current.mouseLastButton[0] = g_Pending.mouseLastButton = 0; }

// For the wait built-ins, which must see a key before any update has copied it.
int32_t Input_PendingLastKey() { return g_Pending.lastKey; }
int32_t Input_PendingLastButton() { return g_Pending.mouseLastButton; }

int32_t Input_GetLastKey() { return g_Current.lastKey; }
void Input_SetLastKey(int32_t key) {
    g_Current.lastKey = g_Pending.lastKey = key;
    // The current key reads as 0 from the next copy on; until then the current copy keeps its
    // value.
    g_Pending.currentKey = 0;
}
int32_t Input_GetCurrentKey() { return g_Current.currentKey; }
void Input_SetCurrentKey(int32_t key) {
    // Written to the current copy only, so it lasts until the next copy from pending.
    if (key < kInputKeys) g_Current.currentKey = key;
}

bool Input_KeyDown(int32_t key) { return ValidKey(key) && g_Current.keyDown[key] != 0; }
bool Input_KeyPressed(int32_t key) { return ValidKey(key) && g_Current.keyPressed[key] != 0; }
bool Input_KeyReleased(int32_t key) { return ValidKey(key) && g_Current.keyReleased[key] != 0; }

void Input_ClearKey(int32_t key) {
    if (!ValidKey(key)) return;
    // Both copies are cleared, or the next update would restore the held state. The key then
    // counts as up until another key-down message arrives.
    g_Current.keyDown[key] = g_Current.keyPressed[key] = g_Current.keyReleased[key] = 0;
    g_Pending.keyDown[key] = g_Pending.keyPressed[key] = g_Pending.keyReleased[key] = 0;
}

void Input_ClearKeys() {
    g_Current.lastKey = g_Current.currentKey = 0;
    g_Pending.lastKey = g_Pending.currentKey = g_Pending.previousKey = 0;
    g_Current.lastChar = g_Pending.lastChar = 0;
    for (int32_t key = 0; key < kInputKeys; ++key) Input_ClearKey(key);
}

int32_t Input_GetMouseLastButton(int32_t device) { return ValidDevice(device) ? g_Current.mouseLastButton[device] : 0; }
int32_t Input_GetMouseButton(int32_t device) { return ValidDevice(device) ? g_Current.mouseButton[device] : 0; }
void Input_SetMouseLastButton(int32_t button, int32_t device) {
    // Button 0 is refused, so this cannot reset the value; Input_ForgetLastButton does that.
    if (ValidButton(button) && ValidDevice(device)) g_Current.mouseLastButton[device] = button;
}
void Input_SetMouseButton(int32_t button, int32_t device) {
    if (ValidButton(button) && ValidDevice(device)) g_Current.mouseButton[device] = button;
}

bool Input_MouseDown(int32_t button, int32_t device) {
    return ValidButton(button) && ValidDevice(device) && g_Current.mouseDown[MouseEntry(button, device)] != 0;
}
bool Input_MousePressed(int32_t button, int32_t device) {
    return ValidButton(button) && ValidDevice(device) && g_Current.mousePressed[MouseEntry(button, device)] != 0;
}
bool Input_MouseReleased(int32_t button, int32_t device) {
    return ValidButton(button) && ValidDevice(device) && g_Current.mouseReleased[MouseEntry(button, device)] != 0;
}
bool Input_WheelUp(int32_t device) { return ValidDevice(device) && g_Current.wheelUp[device] != 0; }
bool Input_WheelDown(int32_t device) { return ValidDevice(device) && g_Current.wheelDown[device] != 0; }

void Input_ClearMouseButton(int32_t button, int32_t device) {
    if (!ValidButton(button) || !ValidDevice(device)) return;
    const int32_t entry = MouseEntry(button, device);
    g_Current.mouseDown[entry] = g_Current.mousePressed[entry] = g_Current.mouseReleased[entry] = 0;
    // Pending has no entries for other devices, so their clear ends here.
    if (device != 0) return;
    g_Pending.mouseDown[button - 1] = g_Pending.mousePressed[button - 1] = g_Pending.mouseReleased[button - 1] = 0;
}

int32_t Input_MouseClientX(int32_t device) { return ValidDevice(device) ? g_Current.mouseX[device] : 0; }
int32_t Input_MouseClientY(int32_t device) { return ValidDevice(device) ? g_Current.mouseY[device] : 0; }

int32_t Input_MapKey(int32_t key) { return ValidKey(key) ? g_KeyMap[key] : key; }
void Input_SetKeyMap(int32_t key, int32_t value) {
    // The value is stored unchecked: mapping 65 to -1 makes the message handlers ignore key 65.
    if (ValidKey(key)) g_KeyMap[key] = value;
}
void Input_ResetKeyMap() { g_KeyMap = IdentityKeyMap(); }
