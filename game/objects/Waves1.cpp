// Waves1: one of the sea level's wave strips (common/SeaLayers.h).
#include "common/SeaLayers.h"

using namespace fwl;
using namespace fwl::sea;

namespace {

// Forwards the create, step and draw events of one wave strip to the shared wave functions; create
// and draw read the same constant record, while step receives the unit alone.
constexpr WaveLayer kWaves1{0.27, 190, -2, -0.1, c_white, Extra::None};

}  // namespace

void fwl_Object_Waves1_Create_0(CLiveInstance* self, CLiveInstance* other) { CreateWave(Unit(self, other), kWaves1); }
void fwl_Object_Waves1_Step_0(CLiveInstance* self, CLiveInstance* other) { StepWave(Unit(self, other)); }
void fwl_Object_Waves1_Draw_0(CLiveInstance* self, CLiveInstance* other) { DrawWave(Unit(self, other), kWaves1); }
