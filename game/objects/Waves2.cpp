// Waves2: one of the sea level's wave strips (common/SeaLayers.h).
#include "common/SeaLayers.h"

using namespace fwl;
using namespace fwl::sea;

namespace {

// Ties one wave strip's three events to the shared wave code; this record, with zero as its third
// and fourth values, goes to both create and draw, not to step.
constexpr WaveLayer kWaves2{0.25, 180, 0, 0, c_white, Extra::None};

}  // namespace

void fwl_Object_Waves2_Create_0(CLiveInstance* self, CLiveInstance* other) { CreateWave(Unit(self, other), kWaves2); }
void fwl_Object_Waves2_Step_0(CLiveInstance* self, CLiveInstance* other) { StepWave(Unit(self, other)); }
void fwl_Object_Waves2_Draw_0(CLiveInstance* self, CLiveInstance* other) { DrawWave(Unit(self, other), kWaves2); }
