// Everything a compiled unit of the game is written with: the values, the unit
// context and its calls into the runner, the slot numbers of the game's
// variables, the positions of its references and its resource indices, and
// the scripts other units call directly.
#pragma once

#include "GameConstants.h"
#include "GameReferences.h"
#include "GameResourceIds.h"
#include "GameScripts.h"
#include "GameSlots.h"
#include "GameUnit.h"
#include "GameValue.h"

namespace fwl {

// make_colour_rgb: each channel truncated toward zero, no clamping.
inline double MakeColourRgb(double red, double green, double blue) {
    return (static_cast<double>(static_cast<int64_t>(blue)) * 256 + static_cast<double>(static_cast<int64_t>(green))) *
               256 +
           static_cast<double>(static_cast<int64_t>(red));
}

}  // namespace fwl
