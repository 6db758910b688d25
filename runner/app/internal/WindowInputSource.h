// The event stages' input source over the input state: keys and buttons of
// the current copy, the mouse in room coordinates through the views, the
// system's joysticks.
#pragma once

#include "world/StageInput.h"

const IStageInput& WindowInputSource();
