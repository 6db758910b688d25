// The event stages' input source over the window's input state: keys and
// buttons as the window's messages left them at the step's input update, the
// mouse in room coordinates as the window position (views are not applied
// yet), no joystick.
#pragma once

#include "world/StageInput.h"

const IStageInput& WindowInputSource();
