// Waves4: one of the sea level's wave strips (common/SeaLayers.h).
#include "common/SeaLayers.h"

using namespace fwl;
using namespace fwl::sea;

namespace {

// Connects one wave strip's create, step and draw events with the shared wave code; create and
// draw must keep using this one record, and step works from the unit alone.
constexpr WaveLayer kWaves4{0.25, 305, 3, 0.2, c_white, Extra::None};

}  // namespace

void fwl_Object_Waves4_Create_0(CLiveInstance* self, CLiveInstance* other) { CreateWave(Unit(self, other), kWaves4); }
void fwl_Object_Waves4_Step_0(CLiveInstance* self, CLiveInstance* other) { StepWave(Unit(self, other)); }
void fwl_Object_Waves4_Draw_0(CLiveInstance* self, CLiveInstance* other) { DrawWave(Unit(self, other), kWaves4); }
