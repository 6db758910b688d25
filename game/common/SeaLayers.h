// The sea level's scenery: ten wave strips (Waves0 .. Waves7) and two cloud
// strips (FondoMar1, FondoMar2), each one placed instance that drifts at its
// own speed while the view scrolls, repeats its sprite side by side around its
// x and jumps ahead once it has fallen behind the view. The wave strips follow
// the craft's height, the nearer ones more; FondoMar1 also draws the sun,
// Waves0 and Waves3 the sun's glint on the water, Waves7 a dark horizon band.
#pragma once

#include "common/SceneryLayers.h"

namespace fwl::sea {

enum class Extra { None, NearGlint, FarGlint, HorizonBand };

struct WaveLayer {
    double imageSpeed;
    double capaY;   // from the instance's y down to the strip's top edge
    double speed;   // along direction 0; negative moves left
    double factor;  // of desfaseY in the strip's drawn y
    double colour;
    Extra extra;
};

struct CloudLayer {
    double speed;
    double alpha;
    bool sun;
};

void CreateWave(const Unit& me, const WaveLayer& layer);
void StepWave(const Unit& me);
void DrawWave(const Unit& me, const WaveLayer& layer);
void CreateCloud(const Unit& me, const CloudLayer& layer);
void DrawCloud(const Unit& me, const CloudLayer& layer);

}  // namespace fwl::sea
