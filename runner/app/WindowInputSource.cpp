/*
 * Answers the event stages' input questions by forwarding each one to the input state or to the
 * current joystick source. It keeps no copy of what it reads, so every answer comes from those
 * layers at the moment of the call.
 */
#include "app/internal/WindowInputSource.h"

#include "input/InputState.h"
#include "input/Joysticks.h"
#include "input/ViewTransform.h"

namespace {

class InputStateSource final : public IStageInput {
public:
    bool KeyHeld(int32_t code) const override { return Input_KeyDown(code); }
    bool KeyPressed(int32_t code) const override { return Input_KeyPressed(code); }
    bool KeyReleased(int32_t code) const override { return Input_KeyReleased(code); }
    bool MouseHeld(int32_t button) const override { return Input_MouseDown(button, 0); }
    bool MousePressed(int32_t button) const override { return Input_MousePressed(button, 0); }
    bool MouseReleased(int32_t button) const override { return Input_MouseReleased(button, 0); }
    bool WheelUp() const override { return Input_WheelUp(0); }
    bool WheelDown() const override { return Input_WheelDown(0); }
    void MouseRoomPosition(int32_t* x, int32_t* y) const override { Input_MouseRoomPos(x, y, 0); }
    bool WindowVisible() const override { return true; }
    bool JoystickPresent(int32_t index) const override {
        JoystickPosition position;
        // The null test comes first, so with no joystick source the answer is false; the position
        // read here is dropped, as only the success of the read counts.
        return Joysticks_Source() != nullptr && Joysticks_Source()->Position(index, &position);
    }
    bool JoystickRead(int32_t index, JoystickReading* out) const override {
        JoystickPosition position;
        // On failure `*out` is left untouched, so the caller must look at the result before using
        // the reading.
        if (Joysticks_Source() == nullptr || !Joysticks_Source()->Position(index, &position)) return false;
        *out = JoystickReading{position.axis[0], position.axis[1], position.buttons};
        return true;
    }
};

}  // namespace

const IStageInput& WindowInputSource() {
    static const InputStateSource source;
    return source;
}
