// The game's texture pages across room changes, drawn for real (SDL
// offscreen, OpenGL on Mesa llvmpipe): the start screen's page is given back
// once the city has drawn its first frame, the city's own pages are kept, and
// the start screen entered again draws the same picture from its page decoded
// anew.
#include "game/FrontEndRunSupport.h"
#include "graphics/Textures.h"
#include "resources/Background.h"
#include "resources/Sprite.h"

#include <cstdlib>

namespace {

using namespace front_end_run;

struct Observed {
    Picture startScreen, startScreenAgain;
    int32_t cityFrames = 0;
    int32_t framesAgain = 0;  // observations in the start screen after the city
    bool startPageHeldInTheCity = true;
    bool cityPageHeldInTheCity = false;
    bool startPageHeldAgain = false;
};
Observed s_seen;

int32_t StartPage() { return Sprite_Get(fwl::sprite::logo1_SPR)->pageEntries[0]->page; }
int32_t CityPage() { return Background_Get(fwl::background::fondo6)->pageEntry->page; }

// Before each frame, so after the one before it (a room entered at a frame's
// end is first drawn by the next): the first frame of the start screen, two
// frames of the city (then back), the start screen's first frame again.
void Observe() {
    const int32_t room = Room_CurrentIndex();
    if (room == fwl::room::pantallaInicial && s_seen.startScreen.width == 0 && s_frame >= 1) {
        TakePicture();
        s_seen.startScreen = s_picture;
    } else if (room == fwl::room::city && ++s_seen.cityFrames == 2) {
        s_seen.startPageHeldInTheCity = !Texture_IsPending(StartPage());
        s_seen.cityPageHeldInTheCity = !Texture_IsPending(CityPage());
        RequestRoomGoto(fwl::room::pantallaInicial);
    } else if (room == fwl::room::pantallaInicial && s_seen.cityFrames > 0 && ++s_seen.framesAgain == 2) {
        TakePicture();
        s_seen.startScreenAgain = s_picture;
        s_seen.startPageHeldAgain = !Texture_IsPending(StartPage());
    }
}

// Pixels of which some channel differs by more than the golden images' tolerance.
size_t PixelsOff(const Picture& a, const Picture& b) {
    size_t off = 0;
    for (size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4) {
        int most = 0;
        for (size_t c = 0; c < 3; ++c) most = std::max(most, std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])));
        off += most > kChannelTolerance;
    }
    return off;
}

TEST_F(FrontEndRun, TheStartScreensPageIsGivenBackInTheCityAndDrawsTheSameWhenItComesBack) {
    s_seen = Observed{};
    s_beforeFrame = &Observe;
    LimitFrames(12);
    const RunResult result = RunFrom(fwl::room::city, 0, PlaybackScript());
    s_beforeFrame = nullptr;
    if (SkippedForMissingBuiltins()) GTEST_SKIP() << "built-ins the game calls are not registered";
    ASSERT_EQ(From(result.rooms, fwl::room::pantallaInicial).size(), 3u) << Describe(result);
    EXPECT_FALSE(s_seen.startPageHeldInTheCity) << "the city draws nothing of the start screen's page";
    EXPECT_TRUE(s_seen.cityPageHeldInTheCity);
    EXPECT_TRUE(s_seen.startPageHeldAgain) << "drawn again";
    ASSERT_GT(s_seen.startScreen.width, 0);
    ASSERT_EQ(s_seen.startScreenAgain.width, s_seen.startScreen.width);
    ASSERT_EQ(s_seen.startScreenAgain.height, s_seen.startScreen.height);
    const size_t pixels = s_seen.startScreen.rgba.size() / 4;
    EXPECT_LE(PixelsOff(s_seen.startScreen, s_seen.startScreenAgain), pixels / 200);
    size_t lit = 0;
    for (size_t i = 0; i < s_seen.startScreen.rgba.size(); i += 4) {
        lit += s_seen.startScreen.rgba[i] + s_seen.startScreen.rgba[i + 1] + s_seen.startScreen.rgba[i + 2] > 60;
    }
    EXPECT_GT(lit, pixels / 20) << "the start screen shows its images";
}

}  // namespace
