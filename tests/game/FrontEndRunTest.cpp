// The title menu and the score screens in the running game, on the null
// platform: the paths a player takes by keys, the rooms they reach and the
// save file they leave (every path runs twice and must go the same way), and
// the steps in which the title menu loses a press.
#include "FrontEndRunSupport.h"
#include "layer/GameLayer.h"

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

// A score entered and the program closed at the score tables, before the
// title menu (which saves too) came back: the table is in the save file and
// the start screen loads it at the next start.
TEST_F(FrontEndRun, AScoreEnteredThenTheProgramClosedAtTheTablesIsFoundAtTheNextStart) {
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
    tap(kEnter);
    tap(kLeft);  // 39, "ok"
    tap(kEnter);
    const TempFolder home;
    const RunResult result = RunFrom(fwl::room::enterScores, 777, script, &home);
    if (SkippedForMissingBuiltins()) GTEST_SKIP() << "built-ins the game calls are not registered:\n" << errors.Text();
    ASSERT_EQ(result.status, 0) << errors.Text();
    const std::vector<int32_t> expected = {fwl::room::enterScores, fwl::room::scorex};
    ASSERT_EQ(From(result.rooms, fwl::room::enterScores), expected)
        << "the run ends (as if the window were closed) on the tables; " << Describe(result);
    ASSERT_TRUE(result.saved) << "the entered score was saved at once";
    EXPECT_EQ(result.names[0], "A");
    EXPECT_EQ(result.scores[0], 777);

    const RunResult next = RunFrom(fwl::room::pantallaInicial, 0, PlaybackScript(), &home);
    ASSERT_EQ(next.status, 0) << errors.Text();
    ASSERT_EQ(s_tableAtStart.size(), 10u);
    EXPECT_EQ(s_tableAtStart[0], "A 777") << "the start screen loaded the new row";
    EXPECT_EQ(s_tableAtStart[1], "mr.nobody 0");
}

// The title menu's state after each step of a run (index: the playback frame
// the step consumed).
struct TitleStep {
    bool present = false;
    double pistonCounter = 0;  // row 2 of the animation table; 1 right after a row ended
    double openingCounter = 0;  // row 5: -1 once the opening is over and the menu reads input
    int32_t padScanAlarm = -1;
    double contador = 0;       // 6 or -6 while a scroll runs
};
std::vector<TitleStep> s_titleSteps;

int32_t TitleTracingFrame() {
    const int32_t speed = SteeredFrame();
    TitleStep step;
    for (CLiveInstance* i = Run_Room != nullptr ? Run_Room->active.first : nullptr; i != nullptr; i = i->chain_next) {
        if (i->object_index != fwl::object::MainMenu || i->marked) continue;
        step.present = true;
        step.pistonCounter = fwl::SlotOf(i->id, fwl::slot::tweens).At(2, 0).Real();
        step.openingCounter = fwl::SlotOf(i->id, fwl::slot::tweens).At(5, 0).Real();
        step.padScanAlarm = i->alarm[0];
        step.contador = fwl::SlotOf(i->id, fwl::slot::contador).Real();
    }
    s_titleSteps.push_back(step);
    return speed;
}

// A press is lost in exactly the steps in which a piston row of the title's
// animation table ends (every 19 steps; each end clears the input state, as
// the game does on purpose); the gamepad rescan every 120 steps loses none,
// neither in its own step nor in the steps around it.
TEST_F(FrontEndRun, TitlePressesAreLostOnlyWhenAPistonRowEndsNotAroundThePadScan) {
    constexpr int32_t kDown = 40;
    Runner_SetFrameRoutine(&TitleTracingFrame);
    s_titleSteps.clear();
    RunFrom(fwl::room::portada, 0, PlaybackScript());
    if (SkippedForMissingBuiltins()) GTEST_SKIP() << "built-ins the game calls are not registered";
    const std::vector<TitleStep> idle = s_titleSteps;
    const auto ready = [&](size_t f) {
        return f > 0 && idle[f - 1].present && idle[f - 1].openingCounter == -1 && idle[f - 1].contador == 0;
    };
    const auto pistonEnd = [&](size_t f) { return idle[f].pistonCounter == 1; };
    const auto scan = [&](size_t f) { return idle[f].padScanAlarm == 120 && idle[f - 1].padScanAlarm == 1; };
    // Down presses: for each pad scan of the ready menu one at a different
    // distance from it (in its step, 10 and 16 steps before, 3 after), and
    // one in the next step where a piston row ends, after that press's scroll.
    constexpr int32_t kAroundScan[] = {0, -10, 3, -16};
    struct ScanPress {
        size_t frame;
        int32_t fromScan;
    };
    std::vector<ScanPress> scanPresses;
    std::vector<size_t> pistonPresses;
    size_t kind = 0, earliest = 0;
    for (size_t f = 1; f + 40 < idle.size(); ++f) {
        if (!scan(f)) continue;
        const int32_t fromScan = kAroundScan[kind % 4];
        const size_t at = static_cast<size_t>(static_cast<int64_t>(f) + fromScan);
        if (at < earliest || !ready(at) || pistonEnd(at)) continue;
        ++kind;
        scanPresses.push_back({at, fromScan});
        size_t lost = at + 20;  // the scroll of the press above lasts 19 steps
        while (!pistonEnd(lost)) ++lost;
        pistonPresses.push_back(lost);
        earliest = lost + 1;
    }
    ASSERT_GE(scanPresses.size(), 3u) << "the run leaves room for presses around three pad scans";
    PlaybackScript script;
    for (const ScanPress& press : scanPresses) script.Tap(kDown, static_cast<int32_t>(press.frame));
    for (size_t f : pistonPresses) script.Tap(kDown, static_cast<int32_t>(f));
    s_titleSteps.clear();
    RunFrom(fwl::room::portada, 0, script);
    ASSERT_EQ(s_titleSteps.size(), idle.size());
    for (const ScanPress& press : scanPresses) {
        EXPECT_EQ(s_titleSteps[press.frame].contador, 6)
            << "the press at " << press.frame << ", " << press.fromScan << " steps from a pad scan, moves the list";
    }
    for (size_t f : pistonPresses) {
        EXPECT_EQ(s_titleSteps[f].contador, 0) << "the press at " << f << ", where a piston row ended, was cleared";
        EXPECT_EQ(s_titleSteps[f].pistonCounter, 1);
    }
}

}  // namespace
