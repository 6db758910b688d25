// The sea, jungle, caverns and final stage as a player flies them, on the
// embedded container: fire held, the craft weaving. Over each level's first
// 18,000 pixels (the caverns' first 25,000, past their first train) every
// placed enemy comes into the view (or is shot down at its edge; the caverns'
// walkers and trains are seen on the floor) and the craft's shots reach enemies there through the shipped collision
// masks; carried before a train or a boss, the craft's shots and bombs take
// its life through its body and the parts that hand their damage on; carried
// before a tank, the aiming pilot brings it and its turret down.
#include "PilotedLevelRun.h"

namespace {

using namespace piloted_run;

constexpr int32_t kStretchFrames = 3000;
constexpr int32_t kTargetFrames = 900;

struct LevelCase {
    const char* name;
    int32_t level;
    int32_t leastHit;  // placed enemies a shot reaches over the stretch
    int32_t frames = kStretchFrames;
    std::vector<int32_t> kindsSeen = {};  // kinds of which every one passed must be seen in the view
};

class LevelStretchRun : public PilotedLevelRun, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LevelStretchRun, ThePlacedEnemiesComeIntoViewAndTheShotsReachThem) {
    const LevelCase& level = GetParam();
    Start(level.level, -1, level.frames);
    const RunResult result = RunFrom(level.level, 0, Pilot(level.frames, 60));
    if (SkippedForMissingBuiltins()) GTEST_SKIP() << "built-ins the game calls are not registered";
    EXPECT_EQ(result.status, 0) << Describe(result);
    EXPECT_EQ(From(result.rooms, level.level), std::vector<int32_t>{level.level}) << Describe(result);
    ASSERT_EQ(s_watch.levelFrames, level.frames - 1) << Describe(result);
    const float flown = s_watch.viewX.back();
    EXPECT_GT(flown, 0.9 * 6 * level.frames) << "the view scrolls by the craft's 6 pixels a step";
    int32_t passed = 0, hit = 0;
    for (const Placed& enemy : s_watch.placed) {
        if (enemy.placedX < -1000 || enemy.placedX > flown) continue;  // pools, and what lies ahead
        ++passed;
        if (enemy.hitAt >= 0) ++hit;
        if (std::find(level.kindsSeen.begin(), level.kindsSeen.end(), enemy.object) != level.kindsSeen.end()) {
            EXPECT_GE(enemy.seenAt, 0) << "object " << enemy.object << " placed at " << enemy.placedX
                                       << " rides or walks by out of sight";
        }
        EXPECT_TRUE(enemy.seenAt >= 0 || enemy.hitAt >= 0) << "object " << enemy.object << " placed at "
                                                           << enemy.placedX << ',' << enemy.placedY
                                                           << " never came into view";
    }
    EXPECT_GE(passed, 12);
    EXPECT_GE(hit, level.leastHit) << "of " << passed << " placed enemies passed";
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelStretchRun,
                         ::testing::Values(LevelCase{"sea", fwl::room::mar, 10}, LevelCase{"jungle", fwl::room::jungle, 12},
                                           LevelCase{"caverns", fwl::room::caverns, 6, 4200,
                                                     {fwl::object::Walker, fwl::object::MoleTemp}},
                                           LevelCase{"final", fwl::room::final, 6}),
                         [](const ::testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.name); });

struct TargetCase {
    const char* name;
    int32_t level;
    float placedX;  // where the target waits
    int32_t target;
    std::vector<int32_t> parts;
    int32_t leastHits;  // frames in which a spent shot or bomb on it took its life
    bool aimed = false;  // flown by the aiming pilot, which must bring it down
    std::vector<int32_t> reached = {};  // parts a spent shot or bomb reaches, leaving it damage to hand on
};

class TargetRun : public PilotedLevelRun, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(TargetRun, CarriedBeforeItTheCraftsFireTakesItsLife) {
    const TargetCase& c = GetParam();
    Start(c.level, c.target, kTargetFrames, c.placedX - 2000);
    s_watch.bossParts = c.parts;
    if (c.aimed) Fly(&AimingPilot);
    const RunResult result = RunFrom(c.level, 0, c.aimed ? PlaybackScript() : Pilot(kTargetFrames, 60, true));
    if (SkippedForMissingBuiltins()) GTEST_SKIP() << "built-ins the game calls are not registered";
    EXPECT_EQ(result.status, 0) << Describe(result);
    EXPECT_EQ(From(result.rooms, c.level), std::vector<int32_t>{c.level}) << Describe(result);
    ASSERT_GE(s_watch.bossWokenAt, 0) << "the boss sleeps from the level's start until the view nears it";
    const auto woken = static_cast<size_t>(s_watch.bossWokenAt);
    ASSERT_LT(woken, 200u) << "it wakes as the view nears it";
    EXPECT_GE(s_watch.bossWeaponHits, c.leastHits) << "shots and bombs reach it";
    EXPECT_GE(s_watch.bossLifeByWeapons, c.leastHits);
    for (int32_t part : c.reached) {
        EXPECT_GT(s_watch.partsReached[part], 0) << "no shot or bomb reached a part of object " << part
                                                 << " and left it damage to hand on";
    }
    if (c.aimed) {
        EXPECT_GT(s_watch.bossGoneAt, 0) << "brought down by the craft's fire";
        // The last blow goes unseen: the target is gone in the frame it lands.
        EXPECT_GE(s_watch.bossLifeByWeapons, s_watch.bossLife[woken] * 0.5) << "mostly by its shots and bombs";
    } else {
        EXPECT_LT(s_watch.bossLife.back(), s_watch.bossLife[woken]) << "its life goes down";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Targets, TargetRun,
    ::testing::Values(
        TargetCase{"seaBoss", fwl::room::mar, 63168, fwl::object::Jugger, {fwl::object::Torreta}, 10},
        TargetCase{"jungleBoss", fwl::room::jungle, 64544, fwl::object::Warakant, {}, 10},
        TargetCase{"cavernsTank", fwl::room::caverns, 26856, fwl::object::Tanque, {fwl::object::Torreta}, 10, true,
                   {fwl::object::Torreta}},
        TargetCase{"cavernsTrain", fwl::room::caverns, 21568, fwl::object::MoleTemp,
                   {fwl::object::Carga, fwl::object::Vagon, fwl::object::Cola}, 1, false,
                   {fwl::object::Vagon, fwl::object::Cola}},
        TargetCase{"finalBoss", fwl::room::final, 64480, fwl::object::IronChicken,
                   {fwl::object::IronHead, fwl::object::IronTorret}, 15, false,
                   {fwl::object::IronHead, fwl::object::IronTorret}}),
    [](const ::testing::TestParamInfo<TargetCase>& info) { return std::string(info.param.name); });

}  // namespace
