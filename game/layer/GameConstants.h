// The runner's built-in constants that the game's code names, under their
// names in the game language; each value comes from the runner's table.
#pragma once

#include "code/ConstantTables.h"

namespace fwl {

#define FWL_BUILTIN_CONSTANT(name) inline constexpr double name = BuiltinConstantValue(#name)

// Keys and mouse buttons.
FWL_BUILTIN_CONSTANT(vk_anykey);
FWL_BUILTIN_CONSTANT(vk_enter);
FWL_BUILTIN_CONSTANT(vk_escape);
FWL_BUILTIN_CONSTANT(vk_space);
FWL_BUILTIN_CONSTANT(vk_left);
FWL_BUILTIN_CONSTANT(vk_up);
FWL_BUILTIN_CONSTANT(vk_right);
FWL_BUILTIN_CONSTANT(vk_down);
FWL_BUILTIN_CONSTANT(mb_left);

// Gamepad buttons and axes.
FWL_BUILTIN_CONSTANT(gp_face1);
FWL_BUILTIN_CONSTANT(gp_face2);
FWL_BUILTIN_CONSTANT(gp_face3);
FWL_BUILTIN_CONSTANT(gp_face4);
FWL_BUILTIN_CONSTANT(gp_start);
FWL_BUILTIN_CONSTANT(gp_padu);
FWL_BUILTIN_CONSTANT(gp_padd);
FWL_BUILTIN_CONSTANT(gp_padl);
FWL_BUILTIN_CONSTANT(gp_padr);
FWL_BUILTIN_CONSTANT(gp_axislh);
FWL_BUILTIN_CONSTANT(gp_axislv);

// Platform, text alignment, blend modes.
FWL_BUILTIN_CONSTANT(os_android);
FWL_BUILTIN_CONSTANT(fa_left);
FWL_BUILTIN_CONSTANT(fa_center);
FWL_BUILTIN_CONSTANT(bm_normal);
FWL_BUILTIN_CONSTANT(bm_add);

// Particle shapes.
FWL_BUILTIN_CONSTANT(pt_shape_line);
FWL_BUILTIN_CONSTANT(pt_shape_flare);
FWL_BUILTIN_CONSTANT(pt_shape_cloud);
FWL_BUILTIN_CONSTANT(pt_shape_smoke);

// Colours, packed 0xBBGGRR.
FWL_BUILTIN_CONSTANT(c_black);
FWL_BUILTIN_CONSTANT(c_white);
FWL_BUILTIN_CONSTANT(c_red);
FWL_BUILTIN_CONSTANT(c_yellow);
FWL_BUILTIN_CONSTANT(c_orange);
FWL_BUILTIN_CONSTANT(c_gray);
FWL_BUILTIN_CONSTANT(c_silver);
FWL_BUILTIN_CONSTANT(c_dkgray);

#undef FWL_BUILTIN_CONSTANT

}  // namespace fwl
