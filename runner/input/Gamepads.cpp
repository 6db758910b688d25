/*
 * Keeps one record per pad slot and fills it from the backend. Gamepad_Init opens the backend and
 * creates the records, Gamepad_Scan finds pads that come and go, and Gamepad_Poll moves the
 * current values to the previous ones, stores a new reading and sends the motor speeds. Queries
 * work on those stored values alone: script constants are first mapped to slots or indices, which
 * then select a button, a trigger or an axis. Connection changes pass through MarkConnected, which
 * posts the event to game code.
 */
#include "input/Gamepads.h"

#include <cmath>
#include <cstring>

#include "core/Console.h"
#include "ds/AsyncRequests.h"
#include "ds/DsResultMaps.h"
#include "input/GamepadBackend.h"

namespace {

// Set it before Gamepad_Init. While g_Supported is true this pointer is used without a null check,
// so it must stay the backend that was opened.
IGamepadBackend* g_Backend = nullptr;
bool g_Supported = false;
bool g_Scanning = true;
Gamepad* g_Pads[kGamepadSlots] = {};

constexpr int32_t kTriggerSlotLeft = 10;
constexpr int32_t kTriggerSlotRight = 11;
// Flag bits carried in slots and indices. In a button slot 0x1000 means "read an axis", while in
// an axis index the same bit means "read a button".
constexpr int32_t kAxisAsButton = 0x1000;
constexpr int32_t kAxisNegative = 0x2000;
constexpr int32_t kAxisNegated = 0x8000;

const char* DescriptionOfSubtype(int32_t subtype) {
    switch (subtype) {
        case 1: return "Xbox 360 Controller (XInput STANDARD GAMEPAD)";
        case 2: return "Xbox 360 Controller (XInput WHEEL)";
        case 3: return "Xbox 360 Controller (XInput ARCADE STICK)";
        case 4: return "Xbox 360 Controller (XInput FLIGHT STICK)";
        case 5: return "Xbox 360 Controller (XInput DANCE PAD)";
        case 6: return "Xbox 360 Controller (XInput GUITAR)";
        case 8: return "Xbox 360 Controller (XInput DRUM KIT)";
        default: return nullptr;
    }
}

// The one place a pad event leaves for game code: a result map posted on the
// asynchronous request list as the system event.
void PostPadEvent(const char* eventType, int32_t pad) {
    // Each entry is a key, a number and a string; the string is null for the entry that carries a
    // number.
    const int32_t map = DsMap_CreateFromPairs(2, "event_type", 0.0, eventType, "pad_index",
                                              static_cast<double>(pad), static_cast<const char*>(nullptr));
    AsyncEvent_Post(map, kAsyncSystemEvent);
}

void ClearValues(Gamepad& pad) {
    std::memset(pad.buttons, 0, sizeof pad.buttons);
    std::memset(pad.previousButtons, 0, sizeof pad.previousButtons);
    std::memset(pad.axes, 0, sizeof pad.axes);
    std::memset(pad.previousAxes, 0, sizeof pad.previousAxes);
}

void MarkConnected(int32_t slot, bool connected) {
    Gamepad& pad = *g_Pads[slot];
    // Scans report every present pad each time, so this test is what limits the events to real
    // changes.
    if (pad.connected == connected) return;
    pad.connected = connected;
    // Clears the previous values as well, so a lost pad leaves no held button behind. Threshold,
    // dead zone and motor speeds are kept for when it returns.
    if (!connected) ClearValues(pad);
    PostPadEvent(connected ? "gamepad discovered" : "gamepad lost", slot);
}

void Disconnect(int32_t slot) {
    g_Pads[slot]->description[0] = '\0';
    MarkConnected(slot, false);
}

void TakeReading(Gamepad& pad, const GamepadReading& reading) {
    float buttons[kGamepadButtons];
    for (int32_t i = 0; i < kGamepadButtons; ++i) buttons[i] = ((reading.buttons >> i) & 1u) != 0 ? 1.0f : 0.0f;
    // Bits 10 and 11 of the buttons word are unused, so these slots carry the analogue triggers. A
    // full pull gives 255 / 256, about 0.996, and never reaches 1.
    buttons[kTriggerSlotLeft] = static_cast<float>(reading.leftTrigger) / 256.0f;
    buttons[kTriggerSlotRight] = static_cast<float>(reading.rightTrigger) / 256.0f;
    // Dividing by 32768 maps -32768 to exactly -1, while 32767 ends just below 1.
    const float axes[kGamepadAxes] = {reading.leftX / 32768.0f, reading.leftY / 32768.0f, reading.rightX / 32768.0f,
                                      reading.rightY / 32768.0f};
    // The old values must be saved before they are overwritten, since the pressed and released
    // checks compare the two sets.
    std::memcpy(pad.previousButtons, pad.buttons, sizeof pad.buttons);
    std::memcpy(pad.previousAxes, pad.axes, sizeof pad.axes);
    std::memcpy(pad.buttons, buttons, sizeof buttons);
    std::memcpy(pad.axes, axes, sizeof axes);
}

float AfterDeadZone(float v, float deadZone) {
    if (deadZone <= 0.0f) return v;
    if (std::fabs(v) < deadZone) return 0.0f;
    // Rescales what lies beyond the dead zone so that the output starts from 0 without a jump.
    // With a dead zone of 0.2, -0.6 becomes -(0.4 / 0.8) = -0.5.
    return std::copysign((std::fabs(v) - deadZone) / (1.0f - deadZone), v);
}

float AxisOf(const Gamepad& pad, int32_t index, bool previous) {
    if (index < 0) return 0.0f;
    if ((index & kAxisAsButton) != 0) {
        // A button read as an axis skips the dead zone: index 0x100C gives slot 12, kPadA, as 0 or
        // 1.
        const int32_t slot = index & ~kAxisAsButton;
        if (slot >= pad.buttonCount || slot >= kGamepadButtons) return 0.0f;
        return previous ? pad.previousButtons[slot] : pad.buttons[slot];
    }
    float sign = 1.0f;
    if ((index & kAxisNegated) != 0) {
        sign = -1.0f;
        index &= ~kAxisNegated;
    }
    if (index >= pad.axisCount || index >= kGamepadAxes) return 0.0f;
    return AfterDeadZone(previous ? pad.previousAxes[index] : pad.axes[index], pad.deadZone) * sign;
}

}  // namespace

void Gamepad_SetBackend(IGamepadBackend* backend) { g_Backend = backend; }
IGamepadBackend* Gamepad_Backend() { return g_Backend; }
bool Gamepad_Supported() { return g_Supported; }
void Gamepad_SetScanning(bool on) { g_Scanning = on; }
bool Gamepad_Scanning() { return g_Scanning; }

void Gamepad_Init() {
    // Makes a repeated Init harmless: the old records are freed and an open backend is closed
    // first.
    Gamepad_Quit();
    g_Supported = g_Backend != nullptr && g_Backend->Open();
    // Records are created even without support, so Gamepad_Get still returns a pad, which simply
    // stays disconnected.
    for (Gamepad*& pad : g_Pads) {
        pad = new Gamepad();
        g_NormalConsole->Output("GAMEPAD: %d axis values (last) at 0x%x\n", pad->axisCount,
                                static_cast<unsigned>(reinterpret_cast<uintptr_t>(pad->previousAxes)));
    }
    Gamepad_Scan();
}

void Gamepad_Quit() {
    for (Gamepad*& pad : g_Pads) {
        delete pad;
        pad = nullptr;
    }
    if (g_Supported) g_Backend->Close();
    g_Supported = false;
}

Gamepad* Gamepad_Get(int32_t pad) { return pad >= 0 && pad < kGamepadSlots ? g_Pads[pad] : nullptr; }

void Gamepad_Scan() {
    // Init and Quit fill and empty the whole table, so the first entry stands for all.
    if (!g_Supported || !g_Scanning || g_Pads[0] == nullptr) return;
    for (int32_t slot = 0; slot < kGamepadSlots; ++slot) {
        GamepadReading reading;
        // Only the return value counts here; the reading is dropped, and values change in
        // Gamepad_Poll.
        if (!g_Backend->State(slot, &reading)) {
            if (g_Pads[slot]->connected) Disconnect(slot);
            continue;
        }
        MarkConnected(slot, true);
        int32_t subtype = 0;
        const char* name = g_Backend->Capabilities(slot, &subtype) ? DescriptionOfSubtype(subtype) : nullptr;
        char* description = g_Pads[slot]->description;
        // An unknown subtype or a failed query keeps the description already there.
        if (name != nullptr && std::strcmp(description, name) != 0) {
            std::strncpy(description, name, kGamepadDescriptionBytes - 1);
            // strncpy adds no terminator when the name fills the space.
            description[kGamepadDescriptionBytes - 1] = '\0';
        }
    }
}

void Gamepad_Poll() {
    if (!g_Supported || !g_Scanning || g_Pads[0] == nullptr) return;
    for (int32_t slot = 0; slot < kGamepadSlots; ++slot) {
        Gamepad& pad = *g_Pads[slot];
        if (!pad.connected) continue;
        GamepadReading reading;
        if (!g_Backend->State(slot, &reading)) {
            Disconnect(slot);
            continue;
        }
        TakeReading(pad, reading);
        // Sent on every poll, so a speed of 0 also stops a motor. 0.5 gives 32767 after
        // truncation.
        g_Backend->SetMotors(slot, static_cast<uint16_t>(pad.leftMotor * 65535.0f),
                             static_cast<uint16_t>(pad.rightMotor * 65535.0f));
    }
}

int32_t Gamepad_ButtonSlot(int32_t button) {
    static constexpr int32_t kSlotOfConstant[] = {12, 13, 14, 15, 8, 9, 10, 11, 5, 4, 6, 7, 0, 1, 2, 3};
    if (button < 32768) return button;
    // Constant 32769 gives slot 12, the bit of kPadA, and 32775 gives slot 10, the left trigger.
    if (button >= 32769 && button <= 32784) return kSlotOfConstant[button - 32769];
    return 0;
}

int32_t Gamepad_AxisIndex(int32_t axis) {
    // The backend reports up as positive; the flag on both vertical axes makes down positive for
    // game code. Constant 32786 with the left stick half up (0.5) and no dead zone reads -0.5.
    static constexpr int32_t kIndexOfConstant[] = {0, 1 | kAxisNegated, 2, 3 | kAxisNegated};
    if (axis < 32768) return axis;
    if (axis >= 32785 && axis <= 32788) return kIndexOfConstant[axis - 32785];
    return 0;
}

float Gamepad_AxisValue(const Gamepad& pad, int32_t index) { return AxisOf(pad, index, false); }

float Gamepad_ButtonValue(const Gamepad& pad, int32_t slot, bool previous) {
    if (slot < 0) return 0.0f;
    if ((slot & kAxisAsButton) != 0) {
        // The low 12 bits hold the axis index. Slot 0x3001 asks for the negative half of axis 1:
        // with no dead zone, a stick at -0.6 gives 0.6.
        const int32_t axis = slot & 0x0FFF;
        const float value = AxisOf(pad, axis, previous);
        if ((slot & kAxisNegative) == 0) return value > -pad.deadZone ? value : 0.0f;
        return value < -pad.deadZone ? std::fabs(value) : 0.0f;
    }
    if (slot >= pad.buttonCount || slot >= kGamepadButtons) return 0.0f;
    return previous ? pad.previousButtons[slot] : pad.buttons[slot];
}
