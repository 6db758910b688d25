// Waves3: one of the sea level's wave strips, with the sun's glint on the water
// (common/SeaLayers.h).
#include "common/SeaLayers.h"

using namespace fwl;
using namespace fwl::sea;

namespace {

constexpr WaveLayer kWaves3{0.25, 175, 1, 0.1, c_white, Extra::FarGlint};

}  // namespace

void fwl_Object_Waves3_Create_0(CLiveInstance* self, CLiveInstance* other) { CreateWave(Unit(self, other), kWaves3); }
void fwl_Object_Waves3_Step_0(CLiveInstance* self, CLiveInstance* other) { StepWave(Unit(self, other)); }
void fwl_Object_Waves3_Draw_0(CLiveInstance* self, CLiveInstance* other) { DrawWave(Unit(self, other), kWaves3); }
