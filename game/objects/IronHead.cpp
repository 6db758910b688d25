// IronHead: the iron hen's head, which carries its two beak guns. A hit part (common/HitPart.h): its boss
// places it and takes its damage; it draws nothing.
#include "common/HitPart.h"

using namespace fwl;

void fwl_Object_IronHead_Create_0(CLiveInstance* self, CLiveInstance* other) { StartHitPart(Unit(self, other)); }
void fwl_Object_IronHead_Draw_0(CLiveInstance*, CLiveInstance*) {}
