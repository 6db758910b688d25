// The mouse in the game's menus, run for real (SDL offscreen, OpenGL on Mesa
// llvmpipe): the game draws its picture at the display's size with the
// application surface at half of it, and the menus' ports at the design size
// 1080 x 720 scaled onto that surface. A mouse position in the picture maps to
// the room point drawn under it, where the menus draw their pointer cog: in
// the title menu (a view) as in the quality screen (no view), on displays of
// two sizes.
#include "game/FrontEndRunSupport.h"
#include "input/ViewTransform.h"
#include "platform/HeadlessDisplay.h"

namespace {

using namespace front_end_run;

constexpr int32_t kMouseFrame = 100;
constexpr int32_t kLookFrame = 110;
int32_t s_roomX = -1, s_roomY = -1;

int32_t PointerFrame() {
    const int32_t speed = SteeredFrame();
    if (s_frame == kLookFrame) {
        s_roomX = Input_MouseRoomX(0);
        s_roomY = Input_MouseRoomY(0);
    }
    return speed;
}

struct PointerCase {
    const char* display;
    int32_t pictureWidth, pictureHeight;  // the display's size: the picture the mouse moves over
};
constexpr PointerCase kDisplays[] = {{"1920x1080", 1920, 1080}, {"2560x1440", 2560, 1440}};

TEST_F(FrontEndRun, TheMenusMouseLandsOnTheRoomPointDrawnUnderIt) {
    Runner_SetFrameRoutine(&PointerFrame);
    LimitFrames(kLookFrame + 1);
    for (const PointerCase& display : kDisplays) {
        for (const int32_t room : {fwl::room::portada, fwl::room::calidad}) {
            // The picture's centre and a point near its lower right corner.
            for (const auto& [fx, fy] : {std::pair{0.5, 0.5}, std::pair{0.9, 0.8}}) {
                SCOPED_TRACE(std::string(display.display) + (room == fwl::room::portada ? " title menu" : " quality") +
                             " at " + std::to_string(fx) + ", " + std::to_string(fy));
                const ScopedEnv size{kHeadlessDisplaySizeVariable, std::string(display.display)};
                PlaybackScript script;
                script.MouseAt(static_cast<int32_t>(display.pictureWidth * fx),
                               static_cast<int32_t>(display.pictureHeight * fy), kMouseFrame);
                s_roomX = s_roomY = -1;
                const RunResult result = RunFrom(room, 0, script);
                if (SkippedForMissingBuiltins()) GTEST_SKIP() << "built-ins the game calls are not registered";
                ASSERT_EQ(result.rooms.back(), room) << Describe(result);
                EXPECT_NEAR(s_roomX, 1080 * fx, 2);
                EXPECT_NEAR(s_roomY, 720 * fy, 2);
            }
        }
    }
}

}  // namespace
