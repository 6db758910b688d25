// Waves44: one of the sea level's wave strips (common/SeaLayers.h).
#include "common/SeaLayers.h"

using namespace fwl;
using namespace fwl::sea;

namespace {

// Passes one wave strip's events on to the shared wave functions; the strip's own settings sit in
// this record, read by create and draw, while step is called without it.
constexpr WaveLayer kWaves44{0.25, 315, 4, 0.25, c_white, Extra::None};

}  // namespace

void fwl_Object_Waves44_Create_0(CLiveInstance* self, CLiveInstance* other) { CreateWave(Unit(self, other), kWaves44); }
void fwl_Object_Waves44_Step_0(CLiveInstance* self, CLiveInstance* other) { StepWave(Unit(self, other)); }
void fwl_Object_Waves44_Draw_0(CLiveInstance* self, CLiveInstance* other) { DrawWave(Unit(self, other), kWaves44); }
