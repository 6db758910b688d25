// The pad device layer under the gamepads: three calls shaped like the pads'
// own interface (state, capabilities, motors) for pad slots 0-3. The SDL
// backend serves it over game controllers; tests script one.
#pragma once

#include <cstdint>

inline constexpr int32_t kGamepadSlots = 4;

// Bits of the buttons word, one per button slot 0-15 (10 and 11 unused: triggers).
inline constexpr uint16_t kPadUp = 0x0001, kPadDown = 0x0002, kPadLeft = 0x0004, kPadRight = 0x0008,
                          kPadStart = 0x0010, kPadBack = 0x0020, kPadLeftStick = 0x0040, kPadRightStick = 0x0080,
                          kPadLeftShoulder = 0x0100, kPadRightShoulder = 0x0200, kPadA = 0x1000, kPadB = 0x2000,
                          kPadX = 0x4000, kPadY = 0x8000;

struct GamepadReading {
    uint16_t buttons = 0;
    uint8_t leftTrigger = 0, rightTrigger = 0;  // 0-255
    int16_t leftX = 0, leftY = 0, rightX = 0, rightY = 0;  // up is positive
};

// Capability subtypes that name a pad.
inline constexpr int32_t kPadSubtypeGamepad = 1;

class IGamepadBackend {
public:
    virtual ~IGamepadBackend() = default;
    // Starts the device layer (Gamepad_Init); false: no pad support this run.
    virtual bool Open() { return true; }
    virtual void Close() {}
    // False when the slot has no pad.
    virtual bool State(int32_t slot, GamepadReading* reading) = 0;
    virtual bool Capabilities(int32_t slot, int32_t* subtype) = 0;
    // Motor speeds 0-65535.
    virtual void SetMotors(int32_t slot, uint16_t left, uint16_t right) = 0;
};

// The backend Gamepad_Init uses; null: no pad support (every pad disconnected).
void Gamepad_SetBackend(IGamepadBackend* backend);
IGamepadBackend* Gamepad_Backend();
