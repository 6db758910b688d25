/*
 * Places scenery relative to the craft or view 0; only the height helpers depend on a craft
 * existing.
 */
#include "common/SceneryLayers.h"

#include "common/PlayerWeapons.h"

namespace fwl {

double CraftYOrViewMiddle(const Unit& me) {
    if (weapons::CraftExists(me)) return VarOf(Global(global::JugadorId).Real(), var::y).Real();
    return me.Get(var::view_yview, 0).Real() + me.Get(var::view_hview, 0).Real() / 2;
}

void FollowCraftHeight(const Unit& me) {
    if (weapons::CraftExists(me)) me.Run(fwl_Script_DesfaseY);
}

void WrapBehindView(const Unit& me) {
    const double viewLeft = me.Get(var::view_xview, 0);
    const double width = me.Get(var::sprite_width);
    // With the view's left at 1000 and its width 640, a 200-wide strip at 799 jumps to 1840.
    if (me.Get(var::x).Real() < viewLeft - width) me.Set(var::x, viewLeft + width + me.Get(var::view_wview, 0).Real());
}

}  // namespace fwl
