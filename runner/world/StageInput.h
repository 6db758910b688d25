// The input state that the event stages read: keys and mouse buttons held,
// pressed and released this step, the wheel, the mouse position in the room,
// whether the game window is visible, and the joysticks. The input layer
// installs its state here; played-back input (recorded sessions, tests) is
// another source behind the same interface. Without a source nothing is down,
// the window counts as visible and no joystick is present.
#pragma once

#include <cstdint>

// Mouse buttons as the stages number them.
inline constexpr int32_t kMouseLeft = 1;
inline constexpr int32_t kMouseRight = 2;
inline constexpr int32_t kMouseMiddle = 3;

// Key codes the keyboard stage reads (the virtual-key codes 8..255).
inline constexpr int32_t kFirstStageKey = 8;
inline constexpr int32_t kLastStageKey = 255;

struct JoystickReading {
    int32_t x;  // 0..65535, centre 32767
    int32_t y;
    uint32_t buttons;  // bit n - 1: button n is down
};

class IStageInput {
public:
    virtual ~IStageInput() = default;
    virtual bool KeyHeld(int32_t code) const = 0;
    virtual bool KeyPressed(int32_t code) const = 0;
    virtual bool KeyReleased(int32_t code) const = 0;
    virtual bool MouseHeld(int32_t button) const = 0;
    virtual bool MousePressed(int32_t button) const = 0;
    virtual bool MouseReleased(int32_t button) const = 0;
    virtual bool WheelUp() const = 0;
    virtual bool WheelDown() const = 0;
    // The mouse of device 0 in room coordinates.
    virtual void MouseRoomPosition(int32_t* x, int32_t* y) const = 0;
    virtual bool WindowVisible() const = 0;
    // Whether joystick `index` (0 or 1) answers at all.
    virtual bool JoystickPresent(int32_t index) const = 0;
    // Its position and buttons; false when it cannot be read.
    virtual bool JoystickRead(int32_t index, JoystickReading* out) const = 0;
};

// The source the stages read; null restores the one with no input.
void StageInput_Set(const IStageInput* input);
const IStageInput& StageInput_Get();
