/*
 * Answers the event stages' input questions from the window's current input state. Each query
 * fetches that state anew and keeps no copy, so answers change as soon as the window's state does.
 * Codes outside the arrays read as not pressed.
 */
#include "world/WindowInputSource.h"

#include "input/WindowInput.h"
#include "platform/PlatformWindow.h"

namespace {

bool KeyIn(const bool (&keys)[kWindowInputKeys], int32_t code) {
    // The range is tested first, so a code outside the array never indexes it.
    return code >= 0 && code < kWindowInputKeys && keys[code];
}

bool ButtonIn(const bool (&buttons)[kWindowInputButtons], int32_t button) {
    // Buttons count from 1 and the array from 0: button 1 reads element 0, and button 0 is
    // refused.
    return button >= 1 && button <= kWindowInputButtons && buttons[button - 1];
}

class WindowStageInput final : public IStageInput {
public:
    bool KeyHeld(int32_t code) const override { return KeyIn(WindowInput_Current().keyHeld, code); }
    bool KeyPressed(int32_t code) const override { return KeyIn(WindowInput_Current().keyPressed, code); }
    bool KeyReleased(int32_t code) const override { return KeyIn(WindowInput_Current().keyReleased, code); }
    bool MouseHeld(int32_t button) const override { return ButtonIn(WindowInput_Current().buttonHeld, button); }
    bool MousePressed(int32_t button) const override { return ButtonIn(WindowInput_Current().buttonPressed, button); }
    bool MouseReleased(int32_t button) const override { return ButtonIn(WindowInput_Current().buttonReleased, button); }
    bool WheelUp() const override { return WindowInput_Current().wheelUp; }
    bool WheelDown() const override { return WindowInput_Current().wheelDown; }
    void MouseRoomPosition(int32_t* x, int32_t* y) const override {
        *x = Window_MouseX();
        *y = Window_MouseY();
    }
    bool WindowVisible() const override { return true; }
    bool JoystickPresent(int32_t) const override { return false; }
    bool JoystickRead(int32_t, JoystickReading*) const override { return false; }
};

}  // namespace

const IStageInput& WindowInputSource() {
    // One stateless object serves all callers and lives until the program ends.
    static const WindowStageInput source;
    return source;
}
