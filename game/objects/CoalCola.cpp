// CoalCola: one of the city boss's seven tail segments. A hit part (common/HitPart.h): its boss
// places it and takes its damage; it draws nothing.
#include "common/HitPart.h"

using namespace fwl;

void fwl_Object_CoalCola_Create_0(CLiveInstance* self, CLiveInstance* other) { StartHitPart(Unit(self, other)); }
void fwl_Object_CoalCola_Draw_0(CLiveInstance*, CLiveInstance*) {}
