// Direction markers: invisible squares laid out in the level rooms, each with
// its heading as text in `nombre`, read by the drones that touch them. They
// keep their room x, follow the vertical parallax, and go once the view has
// passed them. The eight headings share the parent's Step and Draw.
#include "EnemyPattern.h"

using namespace fwl;

namespace {

void StartMarker(CLiveInstance* self, CLiveInstance* other, const char* heading) {
    const Unit me(self, other);
    me[slot::nombre] = heading;
    enemy::TakeParallaxBase(me);
}

}  // namespace

void fwl_Object_M_0_Create_0(CLiveInstance* self, CLiveInstance* other) { StartMarker(self, other, "0"); }
void fwl_Object_M_45_Create_0(CLiveInstance* self, CLiveInstance* other) { StartMarker(self, other, "45"); }
void fwl_Object_M_90_Create_0(CLiveInstance* self, CLiveInstance* other) { StartMarker(self, other, "90"); }
void fwl_Object_M_135_Create_0(CLiveInstance* self, CLiveInstance* other) { StartMarker(self, other, "135"); }
void fwl_Object_M_180_Create_0(CLiveInstance* self, CLiveInstance* other) { StartMarker(self, other, "180"); }
void fwl_Object_M_225_Create_0(CLiveInstance* self, CLiveInstance* other) { StartMarker(self, other, "225"); }
void fwl_Object_M_270_Create_0(CLiveInstance* self, CLiveInstance* other) { StartMarker(self, other, "270"); }
void fwl_Object_M_315_Create_0(CLiveInstance* self, CLiveInstance* other) { StartMarker(self, other, "315"); }

void fwl_Object_Marca_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    enemy::LeaveAtLeftEdge(me);
    enemy::FollowParallax(me);
}

// Markers are never shown: this handler replaces the default drawing.
void fwl_Object_Marca_Draw_0(CLiveInstance*, CLiveInstance*) {}
