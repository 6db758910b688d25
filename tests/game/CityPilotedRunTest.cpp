// The city as a player flies it, on the embedded container: fire held, the
// craft weaving. Over its first 18,000 pixels every placed enemy comes into the
// view and the craft's shots reach enemies of every kind met there through the
// shipped collision masks; carried before its boss, the aiming pilot's shots
// and bombs take the boss's life through the boss's body and hit parts.
#include "PilotedLevelRun.h"

#include <set>

namespace {

using namespace piloted_run;

constexpr int32_t kStretchFrames = 3000;
constexpr int32_t kBossFrames = 900;
constexpr float kBossX = 64608;  // the boss's placed x

class CityPilotedRun : public PilotedLevelRun {};

TEST_F(CityPilotedRun, ThePlacedEnemiesComeIntoViewAndTheShotsReachThem) {
    Start(fwl::room::city, fwl::object::CoaLobster, kStretchFrames);
    const RunResult result = RunFrom(fwl::room::city, 0, Pilot(kStretchFrames, 60));
    if (SkippedForMissingBuiltins()) GTEST_SKIP() << "built-ins the game calls are not registered";
    EXPECT_EQ(result.status, 0) << Describe(result);
    EXPECT_EQ(From(result.rooms, fwl::room::city), std::vector<int32_t>{fwl::room::city}) << Describe(result);
    ASSERT_EQ(s_watch.levelFrames, kStretchFrames - 1);
    const float flown = s_watch.viewX.back();
    EXPECT_GT(flown, 17900) << "the view scrolls 6 pixels a step";
    int32_t passed = 0;
    std::set<int32_t> kindsHit;
    for (const Placed& enemy : s_watch.placed) {
        if (enemy.placedX < -1000 || enemy.placedX > flown) continue;  // pools, and what lies ahead
        // A parachuter is dropped inside the view by an airship; the one placed
        // in the room wakes outside it and leaves at once, by its own rule.
        if (enemy.object == fwl::object::Parachuter) continue;
        ++passed;
        // Seen, or shot down at the view's right edge before it came in.
        EXPECT_TRUE(enemy.seenAt >= 0 || enemy.hitAt >= 0) << "object " << enemy.object << " placed at " << enemy.placedX << ','
                                   << enemy.placedY << " never came into view";
        if (enemy.hitAt >= 0) kindsHit.insert(enemy.object);
    }
    EXPECT_GE(passed, 29) << "the first stretches' drones, helicopters, mines and parachuter";
    EXPECT_EQ(kindsHit, (std::set<int32_t>{fwl::object::Drone1, fwl::object::Drone2, fwl::object::HeliKop,
                                          fwl::object::Mina1}))
        << "a shot reaches each kind of enemy met";
}

TEST_F(CityPilotedRun, CarriedBeforeTheBossTheCraftsFireTakesItsLife) {
    Start(fwl::room::city, fwl::object::CoaLobster, kBossFrames, kBossX - 2000);
    s_watch.bossParts = {fwl::object::CoalMorro, fwl::object::PinzaUP, fwl::object::PinzaDW, fwl::object::CoalCola};
    Fly(&AimingPilot);
    const RunResult result = RunFrom(fwl::room::city, 0, PlaybackScript());
    if (SkippedForMissingBuiltins()) GTEST_SKIP() << "built-ins the game calls are not registered";
    EXPECT_EQ(result.status, 0) << Describe(result);
    EXPECT_EQ(errors.Text(), "") << Describe(result);
    ASSERT_GE(s_watch.bossWokenAt, 0) << "the boss sleeps from the level's start until the view nears it";
    const auto woken = static_cast<size_t>(s_watch.bossWokenAt);
    ASSERT_LT(woken, 200u) << "the boss wakes as the view nears it";
    EXPECT_EQ(s_watch.bossLife.front(), 1200) << "the boss is placed with its full life";
    // A shot already on its way may meet it in the frame it wakes.
    const double start = s_watch.bossLife[woken];
    EXPECT_GE(start, 1180) << "the boss wakes with its full life";
    const double lost = start - s_watch.bossLife.back();
    EXPECT_GT(s_watch.bossWeaponHits, 10) << "shots and bombs reach the boss";
    EXPECT_GE(s_watch.bossLifeByWeapons, 100) << "of " << lost << " lost";
    EXPECT_GE(s_watch.bossLifeByWeapons, lost * 0.75) << "mostly by shots and bombs";
    EXPECT_GT(s_watch.craftLife.back(), -90) << "the craft lives through the boss's first passes";
    for (int32_t part : {fwl::object::CoalMorro, fwl::object::PinzaDW, fwl::object::CoalCola}) {
        EXPECT_GT(s_watch.partsReached[part], 0) << "no shot or bomb reached a part of object " << part
                                                 << " and left it damage to hand on";
    }
}

}  // namespace
