// Waves0: the sea level's nearest wave strip, with the sun's glint on the water
// (common/SeaLayers.h).
#include "common/SeaLayers.h"

using namespace fwl;
using namespace fwl::sea;

namespace {

constexpr WaveLayer kWaves0{0.3, 250, -6, -0.2, c_white, Extra::NearGlint};

}  // namespace

void fwl_Object_Waves0_Create_0(CLiveInstance* self, CLiveInstance* other) { CreateWave(Unit(self, other), kWaves0); }
void fwl_Object_Waves0_Step_0(CLiveInstance* self, CLiveInstance* other) { StepWave(Unit(self, other)); }
void fwl_Object_Waves0_Draw_0(CLiveInstance* self, CLiveInstance* other) { DrawWave(Unit(self, other), kWaves0); }
