/*
 * Keeps one pointer to the current input source and hands it out by reference. The pointer starts
 * at a built-in source that reports no input and is never null, so readers need no check of their
 * own.
 */
#include "world/StageInput.h"

namespace {

class NoStageInput final : public IStageInput {
public:
    bool KeyHeld(int32_t) const override { return false; }
    bool KeyPressed(int32_t) const override { return false; }
    bool KeyReleased(int32_t) const override { return false; }
    bool MouseHeld(int32_t) const override { return false; }
    bool MousePressed(int32_t) const override { return false; }
    bool MouseReleased(int32_t) const override { return false; }
    bool WheelUp() const override { return false; }
    bool WheelDown() const override { return false; }
    void MouseRoomPosition(int32_t* x, int32_t* y) const override {
        *x = 0;
        *y = 0;
    }
    bool WindowVisible() const override { return true; }
    bool JoystickPresent(int32_t) const override { return false; }
    bool JoystickRead(int32_t, JoystickReading*) const override { return false; }
};

const NoStageInput g_NoInput;
const IStageInput* g_Input = &g_NoInput;

}  // namespace

// Only the pointer is stored: the caller keeps ownership and must keep the source alive until
// another one, or null, is set.
void StageInput_Set(const IStageInput* input) { g_Input = input != nullptr ? input : &g_NoInput; }

const IStageInput& StageInput_Get() { return *g_Input; }
