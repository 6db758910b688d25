// Direction markers: invisible squares laid out in the level rooms, each with
// its heading as text in `nombre`, read by the drones that touch them. They
// keep their room x, follow the vertical parallax, and go once the view has
// passed them. The eight headings (M_0 .. M_315) share this Step and Draw.
#include "common/EnemyPattern.h"

using namespace fwl;

void fwl_Object_Marca_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    enemy::LeaveAtLeftEdge(me);
    enemy::FollowParallax(me);
}

// Markers are never shown: this handler replaces the default drawing.
void fwl_Object_Marca_Draw_0(CLiveInstance*, CLiveInstance*) {}
