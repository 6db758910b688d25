// Up to four gamepads, read once per live frame and offered to game code
// through the gamepad_* built-ins. Connecting and disconnecting a pad raises
// Async event 75 with {"event_type", "pad_index"}.
#pragma once

#include <cstdint>

#include "code/EventNumbers.h"

inline constexpr int32_t kGamepadButtons = 16;
inline constexpr int32_t kGamepadAxes = 4;
inline constexpr int32_t kGamepadDescriptionBytes = 512;

struct Gamepad {
    bool connected = false;
    int32_t buttonCount = kGamepadButtons;
    int32_t axisCount = kGamepadAxes;
    float previousButtons[kGamepadButtons] = {};
    float buttons[kGamepadButtons] = {};
    float axes[kGamepadAxes] = {};
    float previousAxes[kGamepadAxes] = {};
    float threshold = 0.5f;
    float deadZone = 0.0f;
    float leftMotor = 0.0f, rightMotor = 0.0f;
    char description[kGamepadDescriptionBytes] = {};
};

void Gamepad_Init();
void Gamepad_Scan();
void Gamepad_Poll();
void Gamepad_Quit();
// The pad record of a slot, or null (no table, or outside 0-3).
Gamepad* Gamepad_Get(int32_t pad);

// Whether the pad support is on (a backend was there at Gamepad_Init).
bool Gamepad_Supported();

// Whether the game asks for pads at all: the container header's feature mask
// decides, once it has been read (older containers enable everything).
void Gamepad_SetScanning(bool on);
bool Gamepad_Scanning();

// A button constant or slot number as a slot (bit 12: an axis read as a button).
int32_t Gamepad_ButtonSlot(int32_t button);
// An axis constant as an axis index (bit 15: negated).
int32_t Gamepad_AxisIndex(int32_t axis);
float Gamepad_AxisValue(const Gamepad& pad, int32_t index);
float Gamepad_ButtonValue(const Gamepad& pad, int32_t slot, bool previous);

void Function_Gamepad_Register();
