// FondoMar2: the sea level's far, translucent cloud strip (common/SeaLayers.h).
#include "common/SeaLayers.h"

using namespace fwl;
using namespace fwl::sea;

namespace {

// Gives Create and Draw the same constant layer description, so the strip is drawn with the values
// it was created with, while Step only wraps it behind the view.
constexpr CloudLayer kFondoMar2{5.7, 0.5, false};

}  // namespace

void fwl_Object_FondoMar2_Create_0(CLiveInstance* self, CLiveInstance* other) { CreateCloud(Unit(self, other), kFondoMar2); }
void fwl_Object_FondoMar2_Step_0(CLiveInstance* self, CLiveInstance* other) { WrapBehindView(Unit(self, other)); }
void fwl_Object_FondoMar2_Draw_0(CLiveInstance* self, CLiveInstance* other) { DrawCloud(Unit(self, other), kFondoMar2); }
