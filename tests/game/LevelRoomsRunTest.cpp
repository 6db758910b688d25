// The level rooms in the running game, on the null platform: each plays its
// first 900 steps, with the enemies the level controller wakes, without
// leaving the room and without a run-time error.
#include "FrontEndRunSupport.h"
#include "layer/GameLayer.h"

namespace {

using namespace front_end_run;

TEST_F(FrontEndRun, EveryLevelRoomPlaysItsFirstStepsWithoutAnError) {
    for (int32_t room : {fwl::room::city, fwl::room::mar, fwl::room::jungle, fwl::room::caverns, fwl::room::final}) {
        const RunResult result = RunFrom(room, 0, PlaybackScript());
        if (SkippedForMissingBuiltins()) GTEST_SKIP() << "built-ins the game calls are not registered";
        ASSERT_FALSE(result.rooms.empty());
        EXPECT_EQ(result.rooms.back(), room) << Describe(result);
        EXPECT_EQ(errors.Text(), "") << Describe(result);
    }
}

}  // namespace
