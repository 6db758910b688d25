// Waves7: the sea level's farthest wave strip, over a dark horizon band
// (common/SeaLayers.h).
#include "common/SeaLayers.h"

using namespace fwl;
using namespace fwl::sea;

namespace {

constexpr WaveLayer kWaves7{0.05, 375, 5.5, 0.4, c_gray, Extra::HorizonBand};

}  // namespace

void fwl_Object_Waves7_Create_0(CLiveInstance* self, CLiveInstance* other) { CreateWave(Unit(self, other), kWaves7); }
void fwl_Object_Waves7_Step_0(CLiveInstance* self, CLiveInstance* other) { StepWave(Unit(self, other)); }
void fwl_Object_Waves7_Draw_0(CLiveInstance* self, CLiveInstance* other) { DrawWave(Unit(self, other), kWaves7); }
