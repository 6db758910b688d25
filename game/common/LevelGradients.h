// The level gradients: which background a level's degradado draws.
#pragma once

#include "layer/GameLayer.h"

namespace fwl {

// The gradient background of a level by its name (global.fase), or -1 for a
// name that has none (such a level gets no gradient).
int32_t GradientOfLevel(const ValueView& levelName);

}  // namespace fwl
