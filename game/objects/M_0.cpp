// M_0: the direction marker for the heading 0 (a Marca: it shares the
// parent's Step and Draw).
#include "common/DirectionMarker.h"

using namespace fwl;

void fwl_Object_M_0_Create_0(CLiveInstance* self, CLiveInstance* other) { StartDirectionMarker(Unit(self, other), "0"); }
