// Waves5: one of the sea level's wave strips (common/SeaLayers.h).
#include "common/SeaLayers.h"

using namespace fwl;
using namespace fwl::sea;

namespace {

// Supplies one wave strip's settings and forwards its three events to the shared wave code; create
// and draw take the record by name, and step is given just the unit.
constexpr WaveLayer kWaves5{0.15, 327, 4.5, 0.3, c_white, Extra::None};

}  // namespace

void fwl_Object_Waves5_Create_0(CLiveInstance* self, CLiveInstance* other) { CreateWave(Unit(self, other), kWaves5); }
void fwl_Object_Waves5_Step_0(CLiveInstance* self, CLiveInstance* other) { StepWave(Unit(self, other)); }
void fwl_Object_Waves5_Draw_0(CLiveInstance* self, CLiveInstance* other) { DrawWave(Unit(self, other), kWaves5); }
