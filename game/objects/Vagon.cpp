// Vagon: a wagon of a caverns train. A hit part (common/HitPart.h): its
// locomotive places, steers and draws it and takes its damage.
#include "common/HitPart.h"

using namespace fwl;

void fwl_Object_Vagon_Create_0(CLiveInstance* self, CLiveInstance* other) { StartHitPart(Unit(self, other)); }
void fwl_Object_Vagon_Draw_0(CLiveInstance*, CLiveInstance*) {}
