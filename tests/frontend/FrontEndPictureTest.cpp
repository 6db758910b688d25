// The game's screens drawn for real (SDL offscreen, OpenGL on Mesa llvmpipe)
// against golden images, with a small tolerance.
#include "game/FrontEndRunSupport.h"

namespace {

using namespace front_end_run;

// The title menu at rest after its opening, and the score entry's keyboard,
// both with the random generator's fixed seed.
TEST_F(FrontEndRun, TheTitleMenuLooksAsItsGoldenImage) {
    ExpectGoldenPicture(fwl::room::portada, 0, 320, "title-menu.png");
}

TEST_F(FrontEndRun, TheScoreEntryKeyboardLooksAsItsGoldenImage) {
    ExpectGoldenPicture(fwl::room::enterScores, 4321, 60, "score-entry.png");
}

}  // namespace
