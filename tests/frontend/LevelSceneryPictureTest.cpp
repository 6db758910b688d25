// The sea and jungle levels' scenery drawn for real (SDL offscreen, OpenGL on
// Mesa llvmpipe) a second after the level starts, against golden images of
// the game picture: the wave and cloud strips with the sun and the horizon's
// waves, and the jungle's light rays, over the level's background and under
// the craft. TRV2_WRITE_GOLDEN=1 writes the images anew.
#include "game/FrontEndRunSupport.h"

namespace {

using namespace front_end_run;

TEST_F(FrontEndRun, TheSeaLevelsWavesCloudsAndSunLookAsTheirGoldenImage) {
    ExpectGoldenPicture(fwl::room::mar, 0, 60, "sea-level.png");
}

TEST_F(FrontEndRun, TheJunglesLightRaysLookAsTheirGoldenImage) {
    ExpectGoldenPicture(fwl::room::jungle, 0, 60, "jungle-level.png");
}

}  // namespace
