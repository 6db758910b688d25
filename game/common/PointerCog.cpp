/*
 * Steps a twelve-frame counter on each call and draws one sprite twice, the dark copy first so
 * that the bright one lies over it; Android returns before counting.
 */
#include "common/PointerCog.h"

namespace fwl {

void DrawPointerCog(const Unit& me) {
    if (me.Get(var::os_type) == os_android) return;
    me[slot::rotamouse] += 1;
    if (me[slot::rotamouse] > 11) me[slot::rotamouse] = 0;
    const double frame = me[slot::rotamouse];
    const double mouseX = me.Get(var::mouse_x);
    const double mouseY = me.Get(var::mouse_y);
    me.CallNamed("draw_sprite_ext", sprite::cog_SPR, frame, mouseX - 10, mouseY + 10, 0.5, 0.5, 0, c_black, 0.4);
    me.CallNamed("draw_sprite_ext", sprite::cog_SPR, frame, mouseX, mouseY, 0.5, 0.5, 0, c_white, 1);
}

}  // namespace fwl
