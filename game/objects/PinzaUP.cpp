// PinzaUP: the city boss's upper claw. A hit part (common/HitPart.h): its boss
// places it and takes its damage; it draws nothing.
#include "common/HitPart.h"

using namespace fwl;

void fwl_Object_PinzaUP_Create_0(CLiveInstance* self, CLiveInstance* other) { StartHitPart(Unit(self, other)); }
void fwl_Object_PinzaUP_Draw_0(CLiveInstance*, CLiveInstance*) {}
