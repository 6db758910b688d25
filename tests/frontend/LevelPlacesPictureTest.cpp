// Every level drawn for real (SDL offscreen, OpenGL on Mesa llvmpipe) after its
// 100-step fade-in, at three places along it: its start, its middle and before
// its boss (the view carried there as the scrolling would carry it, with the
// scenery that keeps up with the view), against
// golden images of the game picture: the gradient, the scenery layers, the
// tile layers, the placed enemies and the craft with its HUD. Neither the
// picture drawn nor its golden image shows a seam along the tile edges, nor
// does the picture in high quality (drawn at the display's size, the view
// magnified where fast quality shrinks it).
// TRV2_WRITE_GOLDEN=1 writes the images anew.
#include "GameUnits.h"
#include "TileSeams.h"
#include "game/PilotedLevelRun.h"
#include "graphics/RenderStateCache.h"

#include <cstdlib>

namespace {

using namespace piloted_run;

constexpr int32_t kPictureFrame = 115;  // run frames: the level starts at the second

struct Place {
    const char* golden;
    int32_t level;
    float carryTo;  // where the view is carried on the level's third frame (0: it stays at the start)
};

void PrintTo(const Place& place, std::ostream* out) { *out << place.golden; }

// The tile lines of the frame the picture is taken of.
tile_seams::Lines s_tileLines;

void NoteTileLines() {
    const CRoomView& view = Run_Room->views[0];
    s_tileLines = tile_seams::SharedTileLines(*Run_Room, view, static_cast<float>(s_picture.width) / view.wview,
                                              static_cast<float>(s_picture.height) / view.hview);
}

// Every frame of the run samples textures without interpolation.
void SampleByPoint() {
    Graphics_DrawingFlags().startupInterpolation = false;
    Graphics_SetInterpolation(false);
}

// Along the edges the tiles of a run share, the picture differs from the
// frame drawn without interpolation at most this much more than along the
// tiles' middles, on the mean over the edges (luminance levels): a picture
// without seams stays below 0.2, the bled-in seams went over 1.
constexpr double kSeamAllowance = 0.4;

void ExpectNoSeams(const tile_seams::Luminance& picture, const tile_seams::Luminance& byPoint,
                   const std::string& which) {
    const tile_seams::Measure m = tile_seams::Measured(tile_seams::Difference(picture, byPoint), s_tileLines);
    // The jungle's floor lies below the view at these places: its runs show no shared edge.
    if (m.edges == 0) return;
    EXPECT_LE(m.atEdges, m.atMiddles + kSeamAllowance)
        << which << ": along " << m.edges << " tile edges the picture differs from the frame drawn without "
        << "interpolation by " << m.atEdges << " luminance levels more than beside them, along the tiles' middles by "
        << m.atMiddles;
}

// High quality, chosen as the quality screen chooses it, once the start
// screen has set fast quality.
void ChooseHighQuality() {
    if (s_frame != 1 || Run_Room == nullptr || Run_Room->active.first == nullptr) return;
    fwl::Global(fwl::global::hq) = 1;
    CTaggedValue result{};
    fwl_Script_setHQ(Run_Room->active.first, Run_Room->active.first, &result, 0, nullptr);
}

void SampleByPointInHighQuality() {
    ChooseHighQuality();
    SampleByPoint();
}

class LevelPlacePicture : public PilotedLevelRun, public ::testing::WithParamInterface<Place> {
protected:
    void TearDown() override {
        s_onPicture = nullptr;
        s_beforeFrame = nullptr;
        PilotedLevelRun::TearDown();
    }

    // The place's picture from a run, drawn as the game draws it or with
    // interpolation off, in fast or high quality.
    void TakePicture(const Place& place, bool byPoint, bool highQuality = false) {
        Start(place.level, -1, kPictureFrame + 1, place.carryTo);
        s_carryTheScenery = true;
        s_beforeFrame = highQuality ? (byPoint ? &SampleByPointInHighQuality : &ChooseHighQuality)
                                    : (byPoint ? &SampleByPoint : nullptr);
        s_pictureFrame = kPictureFrame;
        RunFrom(place.level, 0, PlaybackScript());
        s_pictureFrame = -1;
        s_beforeFrame = nullptr;
    }
};

TEST_P(LevelPlacePicture, LooksAsItsGoldenImageWithoutSeams) {
    const Place& place = GetParam();
    Start(place.level, -1, kPictureFrame + 1, place.carryTo);
    s_carryTheScenery = true;
    s_onPicture = &NoteTileLines;
    s_tileLines = {};
    ExpectGoldenPicture(place.level, 0, kPictureFrame, place.golden);
    if (HasFatalFailure() || IsSkipped()) return;
    s_onPicture = nullptr;
    const tile_seams::Luminance drawn =
        tile_seams::LuminanceOf(s_picture.rgba.data(), s_picture.width, s_picture.height, 0, 1, 2);
    TakePicture(place, true);
    ASSERT_EQ(s_picture.width, drawn.width);
    ASSERT_EQ(s_picture.height, drawn.height);
    const tile_seams::Luminance byPoint =
        tile_seams::LuminanceOf(s_picture.rgba.data(), s_picture.width, s_picture.height, 0, 1, 2);
    ExpectNoSeams(drawn, byPoint, "the picture drawn");
    const std::string path = std::string(kGoldenFolder) + "/" + place.golden;
    DecodedImage golden;
    ASSERT_TRUE(ReadGolden(path, &golden)) << path;
    ASSERT_EQ(golden.width, drawn.width);
    ASSERT_EQ(golden.height, drawn.height);
    // The decoded golden image is B, G, R, A.
    ExpectNoSeams(tile_seams::LuminanceOf(golden.pixels.data(), golden.width, golden.height, 2, 1, 0), byPoint, path);
}

// In high quality only the picture drawn is looked at (the goldens are of fast quality).
TEST_P(LevelPlacePicture, ShowsNoSeamInHighQuality) {
    const Place& place = GetParam();
    s_onPicture = &NoteTileLines;
    s_tileLines = {};
    TakePicture(place, false, true);
    s_onPicture = nullptr;
    ASSERT_GT(s_picture.width, 1000) << "the picture is drawn at the display's size; " << errors.Text();
    const Picture shown = s_picture;
    const tile_seams::Luminance drawn =
        tile_seams::LuminanceOf(shown.rgba.data(), shown.width, shown.height, 0, 1, 2);
    TakePicture(place, true, true);
    ASSERT_EQ(s_picture.width, drawn.width);
    const tile_seams::Luminance byPoint =
        tile_seams::LuminanceOf(s_picture.rgba.data(), s_picture.width, s_picture.height, 0, 1, 2);
    ExpectNoSeams(drawn, byPoint, "the picture drawn in high quality");
    if (std::getenv("TRV2_KEEP_PICTURES") != nullptr) {
        const std::string path = std::string(std::getenv("TRV2_KEEP_PICTURES")) + "/hq-" + place.golden;
        Png_WriteFile(path.c_str(), shown.rgba.data(), shown.width, shown.height);
    }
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
