// Waves33: one of the sea level's wave strips (common/SeaLayers.h).
#include "common/SeaLayers.h"

using namespace fwl;
using namespace fwl::sea;

namespace {

// Hands one wave strip's events to the shared wave functions; a value changed in this record
// reaches creation and drawing together, because both calls take it, while step takes none.
constexpr WaveLayer kWaves33{0.28, 205, 2, 0.15, c_white, Extra::None};

}  // namespace

void fwl_Object_Waves33_Create_0(CLiveInstance* self, CLiveInstance* other) { CreateWave(Unit(self, other), kWaves33); }
void fwl_Object_Waves33_Step_0(CLiveInstance* self, CLiveInstance* other) { StepWave(Unit(self, other)); }
void fwl_Object_Waves33_Draw_0(CLiveInstance* self, CLiveInstance* other) { DrawWave(Unit(self, other), kWaves33); }
