// The title menu and the score screens in the running game, on the null
// platform: the paths a player takes by keys, the rooms they reach and the
// save file they leave. Every path runs twice and must go the same way.
#include "FrontEndRunSupport.h"

namespace {

using namespace front_end_run;

TEST_F(FrontEndRun, TheTitleMenuLeadsToTheScoreTablesAndBack) {
    // Two ups (exit, then scoreboard) and a choice once the opening is over;
    // every press is repeated two frames later in case a piston row's end
    // cleared it (a repeat during the scroll is ignored).
    PlaybackScript script;
    for (int32_t frame : {400, 440}) script.Tap(kUp, frame).Tap(kUp, frame + 2);
    script.Tap(kEnter, 480).Tap(kEnter, 482);
    script.Tap(kLetterA, 640);  // any key leaves the tables
    RunResult first;
    for (int run = 0; run < 2; ++run) {
        const RunResult result = RunFrom(fwl::room::portada, 0, script);
        if (SkippedForMissingBuiltins()) GTEST_SKIP() << "built-ins the game calls are not registered:\n" << errors.Text();
        EXPECT_EQ(result.status, 0) << errors.Text();
        const std::vector<int32_t> expected = {fwl::room::portada, fwl::room::scorex, fwl::room::portada};
        EXPECT_EQ(From(result.rooms, fwl::room::portada), expected) << Describe(result);
        EXPECT_TRUE(result.saved) << "the title menu writes the save file";
        if (run == 0) first = result;
        else EXPECT_EQ(result.rooms, first.rooms) << "the second run goes the same way";
    }
}

TEST_F(FrontEndRun, AGameOverScoreWithATwelveCharacterNameReachesTheTableAndTheSaveFile) {
    PlaybackScript script;
    int32_t frame = 60;
    const auto tap = [&](int32_t key) {
        script.Tap(key, frame);
        frame += 3;
    };
    tap(kLeft);  // 39
    tap(kLeft);  // 38, delete
    for (int i = 0; i < 8; ++i) tap(kEnter);  // "MrNobody" is deleted
    tap(kRight);
    tap(kRight);  // 0: A
    for (int i = 0; i < 12; ++i) {
        tap(kEnter);
        tap(kRight);
    }
    // At cell 12 now; eleven lefts and one more wrap to 39, "ok".
    for (int i = 0; i < 13; ++i) tap(kLeft);
    tap(kEnter);
    const int32_t confirmed = frame;
    script.Tap(kLetterA, confirmed + 120);  // leave the tables for the title menu, which saves
    RunResult first;
    for (int run = 0; run < 2; ++run) {
        const RunResult result = RunFrom(fwl::room::enterScores, 4321, script);
        if (SkippedForMissingBuiltins()) GTEST_SKIP() << "built-ins the game calls are not registered:\n" << errors.Text();
        EXPECT_EQ(result.status, 0) << errors.Text();
        const std::vector<int32_t> expected = {fwl::room::enterScores, fwl::room::scorex, fwl::room::portada};
        EXPECT_EQ(From(result.rooms, fwl::room::enterScores), expected) << Describe(result);
        ASSERT_TRUE(result.saved);
        ASSERT_EQ(result.names.size(), 10u);
        EXPECT_EQ(result.names[0], "ABCDEFGHIJKL");
        EXPECT_EQ(result.scores[0], 4321);
        for (size_t row = 1; row < result.names.size(); ++row) EXPECT_EQ(result.names[row], "mr.nobody") << row;
        if (run == 0) first = result;
        else EXPECT_EQ(result.rooms, first.rooms);
    }
}

}  // namespace
