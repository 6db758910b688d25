// Gamepads over SDL game controllers and joysticks over SDL joysticks.
#pragma once

#include "input/GamepadBackend.h"
#include "input/Joysticks.h"

IGamepadBackend& SdlGamepads_Instance();
IJoystickSource& SdlJoysticks_Instance();
