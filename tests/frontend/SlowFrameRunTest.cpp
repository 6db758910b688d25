// The first level on the real frame clock with one slow frame (the test
// control's stall of a frame's work and of its presentation). The level
// controller stops the Draw events while the real frame rate is under 50; the
// rate of the frames that follow measures their own work, so the level is
// drawn again within a second instead of staying frozen.
#include "GameDescriptor.h"
#include "GameResourceIds.h"
#include "graphics/FrameStats.h"
#include "layer/GameLayer.h"
#include "game/GameRunFixture.h"
#include "app/FrameLoop.h"
#include "app/ProcessEntry.h"
#include "world/Room.h"
#include "world/RoomTransition.h"
#include "world/TestControls.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace fwl;
using Clock = std::chrono::steady_clock;

constexpr int64_t kSlowFrame = 300;  // well into the level, which the run enters after its first frame
constexpr int32_t kFrames = 420;

struct FrameRecord {
    double seconds = 0;  // at the frame's end, since the run's first frame
    int32_t room = -1;
    double gear = -1;  // the player's gear angle, which the HUD turns in each frame it draws
    float fpsReal = 0;
};
std::vector<FrameRecord> s_frames;
Clock::time_point s_first;

int32_t RecordingFrame() {
    if (s_frames.empty()) s_first = Clock::now();
    const int32_t speed = RunFrame();
    if (s_frames.empty()) RequestRoomGoto(room::city);
    FrameRecord record;
    record.seconds = std::chrono::duration<double>(Clock::now() - s_first).count();
    record.room = Room_CurrentIndex();
    if (record.room == room::city) record.gear = SlotOf(Global(global::JugadorId), slot::rotaOpcion);
    record.fpsReal = FrameStats_FpsReal();
    s_frames.push_back(record);
    return speed;
}

class SlowFrameRun : public HomeFolderRunTest {};

TEST_F(SlowFrameRun, TheLevelIsDrawnAgainWithinASecondOfOneSlowFrame) {
    s_frames.clear();
    Runner_SetFrameRoutine(&RecordingFrame);
    TestControls controls = SteadyControls(kFrames);
    controls.virtualClock = false;
    controls.slowFrame = kSlowFrame;
    TestControls_Set(controls);
    const int status = Run({}, &FillCompiledGameInfo);
    ASSERT_EQ(status, 0) << errors.Text();
    ASSERT_EQ(s_frames.size(), static_cast<size_t>(kFrames));
    // The frame loop counts its frames from 1; the records from 0.
    const size_t slow = static_cast<size_t>(kSlowFrame - 1);
    ASSERT_EQ(s_frames[slow].room, room::city);
    auto drawn = [](size_t f) { return s_frames[f].gear != s_frames[f - 1].gear; };
    bool drawnBefore = false;
    for (size_t f = slow - 60; f < slow; ++f) drawnBefore = drawnBefore || drawn(f);
    ASSERT_TRUE(drawnBefore) << "the HUD draws in the second before the slow frame";
    EXPECT_LT(s_frames[slow].fpsReal, 50.0f) << "the slow frame measures slow";
    EXPECT_FALSE(drawn(slow + 1)) << "the level controller stops drawing after it";
    size_t again = 0;
    for (size_t f = slow + 1; f < s_frames.size() && again == 0; ++f) {
        if (drawn(f)) again = f;
    }
    ASSERT_NE(again, 0u) << "the level is drawn again; fps_real stayed at " << s_frames.back().fpsReal;
    EXPECT_LT(s_frames[again].seconds - s_frames[slow].seconds, 1.0)
        << "within a second (frame " << again << ")";
}

}  // namespace
