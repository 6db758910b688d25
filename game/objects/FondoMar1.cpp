// FondoMar1: the sea level's near cloud strip, which also draws the sun
// (common/SeaLayers.h).
#include "common/SeaLayers.h"

using namespace fwl;
using namespace fwl::sea;

namespace {

constexpr CloudLayer kFondoMar1{5.8, 1, true};

}  // namespace

void fwl_Object_FondoMar1_Create_0(CLiveInstance* self, CLiveInstance* other) { CreateCloud(Unit(self, other), kFondoMar1); }
void fwl_Object_FondoMar1_Step_0(CLiveInstance* self, CLiveInstance* other) { WrapBehindView(Unit(self, other)); }
void fwl_Object_FondoMar1_Draw_0(CLiveInstance* self, CLiveInstance* other) { DrawCloud(Unit(self, other), kFondoMar1); }
