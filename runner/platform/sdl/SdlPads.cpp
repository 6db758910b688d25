/*
 * Two polled sources of controller input: gamepads, which get lasting slots, and plain joysticks,
 * which are addressed by the system's index. Each starts its own SDL subsystem, holds the devices
 * it opened and gives both back in Close. Gamepad slots are brought up to date only when slot 0 is
 * polled, so a round of polling should begin there; joysticks are opened on first use. Readings
 * are converted from SDL's ranges and directions on the way out.
 */
#include "platform/sdl/SdlPads.h"

#include <SDL.h>

#include <algorithm>

#include "core/Console.h"

namespace {

// How long one rumble request lasts: it is sent again at every poll, so the
// motors stop soon after the game stops polling.
constexpr Uint32 kRumbleMs = 100;

// A button missing from the table below is never reported, as State goes by these rows alone.
struct ButtonBit {
    SDL_GameControllerButton button;
    uint16_t bit;
};
constexpr ButtonBit kButtonBits[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, kPadUp},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kPadDown},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kPadLeft},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kPadRight},
    {SDL_CONTROLLER_BUTTON_START, kPadStart},
    {SDL_CONTROLLER_BUTTON_BACK, kPadBack},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, kPadLeftStick},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, kPadRightStick},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, kPadLeftShoulder},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, kPadRightShoulder},
    {SDL_CONTROLLER_BUTTON_A, kPadA},
    {SDL_CONTROLLER_BUTTON_B, kPadB},
    {SDL_CONTROLLER_BUTTON_X, kPadX},
    {SDL_CONTROLLER_BUTTON_Y, kPadY},
};

// SDL's Y axes grow downwards, the reading's upwards. Negating -32768 gives 32768, which does not
// fit 16 bits, so it is held to 32767.
int16_t Negated(Sint16 value) { return static_cast<int16_t>(std::min(32767, -static_cast<int32_t>(value))); }

// Scales 0..32767 to 0..255, rounding down: 16384 gives 127 and 32767 gives 255. Negative values
// count as released.
uint8_t TriggerByte(Sint16 value) { return static_cast<uint8_t>(std::clamp<int32_t>(value, 0, 32767) * 255 / 32767); }

// The slot arguments are not range-checked; callers must stay within 0 and kGamepadSlots - 1.
class SdlGamepads final : public IGamepadBackend {
public:
    bool Open() override {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            g_NormalConsole->Output("Game controllers are not available: %s\n", SDL_GetError());
            return false;
        }
        m_open = true;
        return true;
    }

    // Controllers are closed before their subsystem is shut down. SDL counts subsystem starts, and
    // m_open makes sure that a repeated Close does not give back one that someone else holds.
    void Close() override {
        for (SDL_GameController*& controller : m_slots) {
            if (controller != nullptr) SDL_GameControllerClose(controller);
            controller = nullptr;
        }
        if (m_open) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        m_open = false;
    }

    bool State(int32_t slot, GamepadReading* reading) override {
        // Looking for attached and detached devices happens once per round of polls; the other
        // slots see what the last poll of slot 0 left.
        if (slot == 0) Refresh();
        SDL_GameController* controller = m_slots[slot];
        if (controller == nullptr) return false;
        // Collected in a local first, so a poll of an empty slot leaves the caller's reading as it
        // was.
        GamepadReading r;
        for (const ButtonBit& entry : kButtonBits) {
            if (SDL_GameControllerGetButton(controller, entry.button) != 0) r.buttons |= entry.bit;
        }
        r.leftTrigger = TriggerByte(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
        r.rightTrigger = TriggerByte(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
        r.leftX = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX);
        r.leftY = Negated(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY));
        r.rightX = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTX);
        r.rightY = Negated(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTY));
        *reading = r;
        return true;
    }

    bool Capabilities(int32_t slot, int32_t* subtype) override {
        // Goes by the slots as last refreshed, so nothing is found before slot 0 has been polled.
        if (m_slots[slot] == nullptr) return false;
        *subtype = kPadSubtypeGamepad;
        return true;
    }

    void SetMotors(int32_t slot, uint16_t left, uint16_t right) override {
        if (m_slots[slot] != nullptr) SDL_GameControllerRumble(m_slots[slot], left, right, kRumbleMs);
    }

private:
    // Detached controllers free their slot; a new controller takes the first
    // free slot and keeps it while it stays connected.
    void Refresh() {
        if (!m_open) return;
        SDL_GameControllerUpdate();
        // Detached controllers go first, so a slot freed here can be taken again in the same pass.
        for (SDL_GameController*& controller : m_slots) {
            if (controller != nullptr && SDL_GameControllerGetAttached(controller) == SDL_FALSE) {
                SDL_GameControllerClose(controller);
                controller = nullptr;
            }
        }
        for (int index = 0; index < SDL_NumJoysticks(); ++index) {
            // Device indices shift as devices come and go, while the instance id stays with a
            // connection. Without the Holds test a controller already open would take a second
            // slot at the next poll.
            if (SDL_IsGameController(index) == SDL_FALSE || Holds(SDL_JoystickGetDeviceInstanceID(index))) continue;
            auto* freeSlot = std::find(std::begin(m_slots), std::end(m_slots), nullptr);
            // With all slots taken, further controllers wait until one is freed. A failed open
            // below leaves the slot null, so it is tried again at the next refresh.
            if (freeSlot == std::end(m_slots)) return;
            *freeSlot = SDL_GameControllerOpen(index);
        }
    }

    bool Holds(SDL_JoystickID id) const {
        for (SDL_GameController* controller : m_slots) {
            if (controller != nullptr &&
                SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller)) == id) {
                return true;
            }
        }
        return false;
    }

    bool m_open = false;
    SDL_GameController* m_slots[kGamepadSlots] = {};
};

// Hundredths of a degree clockwise from up, so right-down at 135 degrees is 13500; a centred hat
// gives -1.
int32_t HatHundredths(Uint8 hat) {
    switch (hat) {
        case SDL_HAT_UP: return 0;
        case SDL_HAT_RIGHTUP: return 4500;
        case SDL_HAT_RIGHT: return 9000;
        case SDL_HAT_RIGHTDOWN: return 13500;
        case SDL_HAT_DOWN: return 18000;
        case SDL_HAT_LEFTDOWN: return 22500;
        case SDL_HAT_LEFT: return 27000;
        case SDL_HAT_LEFTUP: return 31500;
        default: return -1;
    }
}

// Has no Open step: the first query starts the subsystem. The index is used on a two-element array
// unchecked, so it must be 0 or 1.
class SdlJoysticks final : public IJoystickSource {
public:
    bool Caps(int32_t index, JoystickCaps* caps) override {
        SDL_Joystick* joystick = Opened(index);
        if (joystick == nullptr) return false;
        const char* name = SDL_JoystickName(joystick);
        caps->name = name != nullptr ? name : "";
        caps->axes = SDL_JoystickNumAxes(joystick);
        caps->buttons = SDL_JoystickNumButtons(joystick);
        caps->hasHat = SDL_JoystickNumHats(joystick) > 0;
        return true;
    }

    bool Position(int32_t index, JoystickPosition* position) override {
        SDL_Joystick* joystick = Opened(index);
        if (joystick == nullptr) return false;
        // Fetches fresh device state here, so the reading does not depend on the event pump having
        // run.
        SDL_JoystickUpdate();
        const int axes = std::min(SDL_JoystickNumAxes(joystick), 6);
        // Shifts -32768..32767 to 0..65535, which puts a centred axis at 32768. Axes the device
        // lacks keep the caller's values.
        for (int axis = 0; axis < axes; ++axis) position->axis[axis] = SDL_JoystickGetAxis(joystick, axis) + 32768;
        const int buttons = std::min(SDL_JoystickNumButtons(joystick), 32);
        for (int button = 0; button < buttons; ++button) {
            // Bits are only added, so the caller must pass a position whose buttons start at 0.
            if (SDL_JoystickGetButton(joystick, button) != 0) position->buttons |= 1u << button;
        }
        position->hat = SDL_JoystickNumHats(joystick) > 0 ? HatHundredths(SDL_JoystickGetHat(joystick, 0)) : -1;
        return true;
    }

    void Close() override {
        for (SDL_Joystick*& joystick : m_joysticks) {
            if (joystick != nullptr) SDL_JoystickClose(joystick);
            joystick = nullptr;
        }
        if (m_available) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        // Clearing m_started lets a later query start the subsystem again.
        m_started = m_available = false;
    }

private:
    // The system's joystick `index` (0 or 1), opened on first use; null when absent.
    SDL_Joystick* Opened(int32_t index) {
        // The start is tried once; a failure is remembered until Close, so polling does not repeat
        // it each time.
        if (!m_started) {
            m_started = true;
            m_available = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
        }
        if (!m_available) return nullptr;
        SDL_Joystick*& joystick = m_joysticks[index];
        // A detached joystick is closed first, and the same call then opens whatever device now
        // has this index.
        if (joystick != nullptr && SDL_JoystickGetAttached(joystick) == SDL_FALSE) {
            SDL_JoystickClose(joystick);
            joystick = nullptr;
        }
        if (joystick == nullptr && index < SDL_NumJoysticks()) joystick = SDL_JoystickOpen(index);
        return joystick;
    }

    bool m_started = false;
    bool m_available = false;
    SDL_Joystick* m_joysticks[2] = {};
};

}  // namespace

// Built on the first call and shared from then on. The class has no destructor of its own that
// closes devices, so Close has to be called.
IGamepadBackend& SdlGamepads_Instance() {
    static SdlGamepads instance;
    return instance;
}

IJoystickSource& SdlJoysticks_Instance() {
    static SdlJoysticks instance;
    return instance;
}
