// The caverns boss: its speed band ahead of the view, the boss flag, the
// smoke of a damaged train, its death (the explosion once, the train rolling
// back) and the end of the level once it is out of view, also when worn down
// in the running world.
#include "CavernsTrainFixture.h"

namespace {

using namespace train_test;

class MolestenautTest : public CavernsTrainTest {
protected:
    static constexpr float kY = 300;
    CLiveInstance* Boss(float x, float y = kY) { return Create(object::Molestenaut, x, y); }
    CLiveInstance* StartedBoss(float x, float y = kY) {
        CLiveInstance* boss = Boss(x, y);
        Slot(boss, slot::iniciado) = 1;
        return boss;
    }
    static void Step(CLiveInstance* boss) { fwl_Object_Molestenaut_Step_0(boss, boss); }
    using CavernsTrainTest::Step;
    // Bursts into the front system beyond the five of the wheel dust.
    static size_t SmokeBursts() {
        size_t front = 0;
        for (const std::vector<double>& burst : Bursts()) front += burst[0] == kSystemFront ? 1 : 0;
        return front - 5;
    }
};

// Between 600 and 1200 pixels ahead of the view's left edge the speed holds;
// nearer it grows up to 7, farther it falls down to 4; a dead boss has no band.
TEST_F(MolestenautTest, ItKeepsItselfInABandAheadOfTheView) {
    ScrollViewTo(2000);
    struct Case {
        float ahead;
        double hspeed, life, after;
    };
    const Case cases[] = {
        {599, 5, 1300, 5.05},   {599, 6.98, 1300, 7},  {600, 5, 1300, 5},     {1200, 5, 1300, 5},
        {1201, 5, 1300, 4.95},  {1201, 4.02, 1300, 4}, {1201, 3, 1300, 4},    {599, 5, 0.5, 5.03},
        {599, 5, 0, 4.98},      {1201, 5, -10001, 4.98},
    };
    for (const Case& test : cases) {
        CLiveInstance* boss = StartedBoss(2000 + test.ahead);
        boss->hspeed = static_cast<float>(test.hspeed);
        Slot(boss, slot::vida) = test.life;
        Step(boss);
        EXPECT_NEAR(boss->hspeed, test.after, 1e-5) << test.ahead << " " << test.hspeed << " " << test.life;
        boss->marked = true;
    }
}

TEST_F(MolestenautTest, TheBossFlagRisesOnceItsOriginIsLeftOfTheViewsRightEdge) {
    struct Case {
        float x;
        double flag;
    };
    for (const Case& test : {Case{1500, 0}, Case{1080, 0}, Case{1079, 1}}) {
        Global(global::jefeactivado) = 0;
        CLiveInstance* boss = StartedBoss(test.x);
        Step(boss);
        EXPECT_EQ(Global(global::jefeactivado).Real(), test.flag) << test.x;
    }
}

TEST_F(MolestenautTest, ItSmokesBelow300AndDiesOnceBelowOne) {
    struct Case {
        double life;
        size_t smoke;
        bool explodes;
        double lifeAfter;
    };
    const Case cases[] = {{300, 0, false, 300}, {299, 1, false, 299}, {1, 1, false, 1},
                          {0.5, 1, true, -9999.5}, {-10010, 1, false, -10010}};
    for (const Case& test : cases) {
        g_StandIns.calls.clear();
        CLiveInstance* boss = StartedBoss(700);
        Slot(boss, slot::vida) = test.life;
        Step(boss);
        EXPECT_EQ(SmokeBursts(), test.smoke) << test.life;
        EXPECT_EQ(SoundsPlayed(sound::bigexplo_SFX), test.explodes ? 1u : 0u) << test.life;
        EXPECT_EQ(Real(boss, slot::vida), test.lifeAfter) << test.life;
        const std::vector<StandInCall> pitches = CallsOf("audio_sound_pitch");
        ASSERT_EQ(pitches.size(), test.explodes ? 1u : 0u);
        if (test.explodes) {
            EXPECT_EQ(pitches[0].numbers[0], 55);
            EXPECT_GE(pitches[0].numbers[1], 0.7);
            EXPECT_LE(pitches[0].numbers[1], 1.3);
        }
        boss->marked = true;
    }
}

TEST_F(MolestenautTest, ADeadTrainSlowsAndRollsBackWithoutLimit) {
    CLiveInstance* boss = StartedBoss(700);
    boss->hspeed = 0.01f;
    Slot(boss, slot::vida) = -10001;
    for (int i = 0; i < 10; ++i) {
        Slot(boss, slot::vida) = Real(boss, slot::vida) - 50;  // hits go on
        Step(boss);
    }
    EXPECT_NEAR(boss->hspeed, 0.01 - 0.2, 1e-5);
    EXPECT_EQ(SoundsPlayed(sound::bigexplo_SFX), 0u) << "the explosion belongs to the first dead step";
    EXPECT_FALSE(boss->marked) << "still in view";
    EXPECT_EQ(Mines(), 0u);
}

TEST_F(MolestenautTest, ADeadBossOutOfTheWidenedViewEndsTheLevelOnce) {
    SetScore(500);
    struct Case {
        float x, y;
        bool ends;
    };
    // The view widened by the sprite's 247 x 122.
    const Case cases[] = {{-247, kY, false}, {-248, kY, true}, {1080 + 247, kY, false}, {1328, kY, true},
                          {700, 720 + 122, false}, {700, 843, true}};
    for (const Case& test : cases) {
        for (CLiveInstance* fader : InstancesOf(object::MaderFader)) fader->marked = true;
        CLiveInstance* boss = StartedBoss(test.x, test.y);
        boss->hspeed = 0;
        Slot(boss, slot::vida) = -10001;
        const std::vector<CLiveInstance*> cars = Cars(boss);
        Step(boss);
        EXPECT_EQ(boss->marked != 0, test.ends) << test.x << ", " << test.y;
        EXPECT_EQ(InstancesOf(object::MaderFader).size(), test.ends ? 1u : 0u) << test.x << ", " << test.y;
        for (CLiveInstance* car : cars) EXPECT_FALSE(car->marked) << "the cars stay";
        boss->marked = true;
    }
    EXPECT_EQ(Score(), 500 + 3 * 2000) << "2000 for each of the three that went";
    EXPECT_EQ(Global(global::musicaSiguiente).Real(), sound::intermedio_SND);
    EXPECT_STREQ(Global(global::fadeMusicaIN).Text(), "rapido");
    EXPECT_STREQ(Global(global::fadeMusicaOUT).Text(), "rapido");
}

TEST_F(MolestenautTest, TheFaderStartsAtTheViewAndLeadsToTheNextRoom) {
    ScrollViewTo(3000);
    room.views[0].yview = 40;
    const double room = Unit(craft, craft).Get(var::room).Real();
    CLiveInstance* boss = StartedBoss(1000);
    Slot(boss, slot::vida) = -10001;
    Step(boss);
    const std::vector<CLiveInstance*> faders = InstancesOf(object::MaderFader);
    ASSERT_EQ(faders.size(), 1u);
    EXPECT_EQ(faders[0]->x, 3000);
    EXPECT_EQ(faders[0]->y, 40);
    EXPECT_STREQ(Slot(faders[0], slot::fade).Text(), "in");
    EXPECT_EQ(Real(faders[0], slot::nextroom), room + 1);
}

// The level ends through its boss: hits on the locomotive and on its cars wear
// it down in the running world while it rides the tunnel floor ahead of the
// view; dead, it rolls back out of the view and the fade to the next room begins.
TEST_F(MolestenautTest, HitsWearTheTrainDownAndItsRollBackStartsTheLevelsEnd) {
    SetScore(0);
    FloorUnder(0, 19000, 400);
    const double room = Unit(craft, craft).Get(var::room).Real();
    CLiveInstance* boss = Boss(500, 330);
    const int32_t bossId = boss->id;
    const std::vector<CLiveInstance*> cars = Cars(boss);
    int step = 0;
    double viewX = 0;
    double lowest = 0, highest = 1000;
    for (; step < 3000 && InstancesOf(object::MaderFader).empty(); ++step) {
        if (Real(boss, slot::vida) > 0) {
            CLiveInstance* car = cars[static_cast<size_t>(step) % cars.size()];
            Slot(car, slot::vida) = Real(car, slot::vida) - 2;
            Slot(boss, slot::vida) = Real(boss, slot::vida) - 2;
        }
        Step();
        ScrollViewTo(viewX += 6);
        if (Alive(bossId)) {
            lowest = std::max(lowest, static_cast<double>(boss->y));
            highest = std::min(highest, static_cast<double>(boss->y));
        }
    }
    ASSERT_EQ(InstancesOf(object::MaderFader).size(), 1u) << "after " << step << " steps";
    EXPECT_FALSE(Alive(bossId));
    EXPECT_EQ(Score(), 2000);
    EXPECT_EQ(Real(InstancesOf(object::MaderFader)[0], slot::nextroom), room + 1);
    EXPECT_EQ(SoundsPlayed(sound::bigexplo_SFX), 1u);
    EXPECT_GE(Mines(), 3u);
    EXPECT_LT(lowest, 400 - 65 + 10) << "it rides on the floor";
    EXPECT_GT(highest, 300) << "and hops only a little";
    for (CLiveInstance* car : cars) EXPECT_TRUE(Alive(car->id));
}

// Through the players' own hit handler: a super shot on the tail car (on its
// rear, clear of the wagon it overlaps) lowers the car's life in the collision
// stage, and the locomotive takes it at its next step.
TEST_F(MolestenautTest, AShotOnTheTailCarThroughTheHitHandlerReachesTheBoss) {
    if (!UseTheHitHandler()) GTEST_SKIP() << "the players' hit handler is not written yet";
    CLiveInstance* boss = StartedBoss(700);
    boss->hspeed = 0;
    CLiveInstance* tail = Cars(boss)[3];
    Step();  // the cars take their places
    CLiveInstance* shot = ShotAt(tail->x - 40, tail->y, 1);
    Step();
    EXPECT_EQ(Real(tail, slot::vida), -2);
    EXPECT_EQ(Real(shot, slot::vida), 0) << "the shot is spent";
    EXPECT_EQ(Real(boss, slot::vida), 1300);
    Step();
    EXPECT_EQ(Real(boss, slot::vida), 1298);
    EXPECT_EQ(Real(tail, slot::vida), 0);
}

}  // namespace
