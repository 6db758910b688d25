// Waves6: one of the sea level's wave strips (common/SeaLayers.h).
#include "common/SeaLayers.h"

using namespace fwl;
using namespace fwl::sea;

namespace {

// Forwards one wave strip's events to the shared wave functions, with c_silver as the colour in
// its record; create and draw both take that record, step the unit alone.
constexpr WaveLayer kWaves6{0.1, 350, 5, 0.35, c_silver, Extra::None};

}  // namespace

void fwl_Object_Waves6_Create_0(CLiveInstance* self, CLiveInstance* other) { CreateWave(Unit(self, other), kWaves6); }
void fwl_Object_Waves6_Step_0(CLiveInstance* self, CLiveInstance* other) { StepWave(Unit(self, other)); }
void fwl_Object_Waves6_Draw_0(CLiveInstance* self, CLiveInstance* other) { DrawWave(Unit(self, other), kWaves6); }
