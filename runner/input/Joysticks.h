// The system's joysticks as the joystick built-ins ask for them: capabilities
// and a position. A backend installs its source; without one no joystick answers.
#pragma once

#include <cstdint>
#include <string>

struct JoystickCaps {
    std::string name;
    int32_t axes = 0;
    int32_t buttons = 0;
    bool hasHat = false;
};

// Axes 0..65535 (centre 32767) in the order x, y, z, r, u, v; the hat in
// hundredths of degrees, -1 when centred.
struct JoystickPosition {
    int32_t axis[6] = {32767, 32767, 32767, 32767, 32767, 32767};
    uint32_t buttons = 0;
    int32_t hat = -1;
};

class IJoystickSource {
public:
    virtual ~IJoystickSource() = default;
    // Joystick 0 is the system's first, 1 its second.
    virtual bool Caps(int32_t index, JoystickCaps* caps) = 0;
    virtual bool Position(int32_t index, JoystickPosition* position) = 0;
    // Lets go of the system's joysticks (end of a pass); the next call opens them again.
    virtual void Close() {}
};

// The source the built-ins ask; null: none.
void Joysticks_SetSource(IJoystickSource* source);
IJoystickSource* Joysticks_Source();
// Joystick 2 is the second; any other number means the first.
int32_t Joystick_IndexOf(int32_t id);
// The numeric keypad code of the stick (97-105), 101 when centred.
int32_t Joystick_Direction(int32_t x, int32_t y);
