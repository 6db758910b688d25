// Every level drawn for real (SDL offscreen, OpenGL on Mesa llvmpipe) after its
// 100-step fade-in, at three places along it: its start, its middle and before
// its boss (the view carried there as the scrolling would carry it, with the
// scenery that keeps up with the view), against
// golden images of the game picture: the gradient, the scenery layers, the
// tile layers, the placed enemies and the craft with its HUD.
// TRV2_WRITE_GOLDEN=1 writes the images anew.
#include "game/PilotedLevelRun.h"

#include <cstdlib>

namespace {

using namespace piloted_run;

const bool s_headless = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("ALSOFT_DRIVERS", "null", 0);
    return true;
}();

constexpr int32_t kPictureFrame = 115;  // run frames: the level starts at the second

struct Place {
    const char* golden;
    int32_t level;
    float carryTo;  // where the view is carried on the level's third frame (0: it stays at the start)
};

void PrintTo(const Place& place, std::ostream* out) { *out << place.golden; }

class LevelPlacePicture : public PilotedLevelRun, public ::testing::WithParamInterface<Place> {};

TEST_P(LevelPlacePicture, LooksAsItsGoldenImage) {
    const Place& place = GetParam();
    Start(place.level, -1, kPictureFrame + 1, place.carryTo);
    s_carryTheScenery = true;
    ExpectGoldenPicture(place.level, 0, kPictureFrame, place.golden);
}

INSTANTIATE_TEST_SUITE_P(
    Places, LevelPlacePicture,
    ::testing::Values(Place{"city-start.png", fwl::room::city, 0}, Place{"city-middle.png", fwl::room::city, 32000},
                      Place{"city-boss.png", fwl::room::city, 64608 - 900},
                      Place{"sea-start.png", fwl::room::mar, 0}, Place{"sea-middle.png", fwl::room::mar, 32000},
                      Place{"sea-boss.png", fwl::room::mar, 63168 - 900},
                      Place{"jungle-start.png", fwl::room::jungle, 0}, Place{"jungle-middle.png", fwl::room::jungle, 32000},
                      Place{"jungle-boss.png", fwl::room::jungle, 64544 - 900},
                      Place{"caverns-start.png", fwl::room::caverns, 0},
                      Place{"caverns-middle.png", fwl::room::caverns, 32000},
                      Place{"caverns-boss.png", fwl::room::caverns, 63456 - 900},
                      Place{"final-start.png", fwl::room::final, 0}, Place{"final-middle.png", fwl::room::final, 32000},
                      Place{"final-boss.png", fwl::room::final, 64480 - 900}),
    [](const ::testing::TestParamInfo<Place>& info) {
        std::string name = info.param.golden;
        name = name.substr(0, name.find('.'));
        name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
        return name;
    });

}  // namespace
