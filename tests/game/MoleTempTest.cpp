// The escort trains of the caverns: running ahead of the view and slowing
// while far ahead, leaving once the view catches up, removal with the cars
// parked well beyond the view, and damage that only stops the mines.
#include "CavernsTrainFixture.h"

namespace {

using namespace train_test;

class MoleTempTest : public CavernsTrainTest {
protected:
    static constexpr float kY = 300;
    CLiveInstance* StartedTrain(float x, float y = kY) {
        CLiveInstance* train = Create(object::MoleTemp, x, y);
        Slot(train, slot::iniciado) = 1;
        return train;
    }
    static void Step(CLiveInstance* train) { fwl_Object_MoleTemp_Step_0(train, train); }
    using CavernsTrainTest::Step;
};

// Running: far ahead it slows toward 4, in the band it keeps its speed, caught
// up by the view it starts leaving. Leaving: ever faster, without limit.
TEST_F(MoleTempTest, ItRunsAheadOfTheViewUntilCaughtUpThenSpeedsAway) {
    ScrollViewTo(5000);
    struct Case {
        double leaving;
        float ahead;
        double hspeed;
        double leavingAfter, hspeedAfter;
    };
    const Case cases[] = {
        {0, 1201, 5, 0, 4.95}, {0, 1201, 4.02, 0, 4}, {0, 1200, 5, 0, 5},     {0, 600, 5, 0, 5},
        {0, 599, 5, 1, 5},     {1, 599, 5, 1, 5.05},  {1, 1900, 9, 1, 9.05}, {2, 100, 5, 2, 5.05},
    };
    for (const Case& test : cases) {
        CLiveInstance* train = StartedTrain(5000 + test.ahead);
        train->hspeed = static_cast<float>(test.hspeed);
        Slot(train, slot::saldescene) = test.leaving;
        Step(train);
        EXPECT_EQ(Real(train, slot::saldescene), test.leavingAfter) << test.ahead << " " << test.leaving;
        EXPECT_NEAR(train->hspeed, test.hspeedAfter, 1e-5) << test.ahead << " " << test.leaving;
        EXPECT_FALSE(train->marked);
        train->marked = true;
    }
}

// Beyond 2000 pixels ahead while leaving: the cars are parked far left and
// deactivated, the train is destroyed; the rest of its step still runs.
TEST_F(MoleTempTest, LeavingFarBeyondTheViewItGoesAndParksItsCars) {
    struct Case {
        double leaving;
        float ahead;
        bool removed;
    };
    for (const Case& test : {Case{1, 2000, false}, Case{1, 2001, true}, Case{0, 2500, false}}) {
        g_StandIns.calls.clear();
        CLiveInstance* train = StartedTrain(test.ahead);
        Slot(train, slot::saldescene) = test.leaving;
        Slot(train, slot::contaDisparo) = 5;
        const std::vector<CLiveInstance*> cars = Cars(train);
        Step(train);
        EXPECT_EQ(train->marked != 0, test.removed) << test.ahead;
        for (size_t i = 0; i < cars.size(); ++i) {
            EXPECT_FALSE(cars[i]->marked) << "the cars are not destroyed";
            EXPECT_EQ(Deactivated(cars[i]), test.removed) << test.ahead << " " << i;
            EXPECT_FLOAT_EQ(cars[i]->x, test.removed ? -10000.0f : test.ahead - kCarsBehind[i]) << test.ahead;
        }
        EXPECT_EQ(BurstsOfType(TypeOf(slot::humoTrail)).size(), 5u) << "its smoke still goes up";
        EXPECT_EQ(Real(train, slot::contaDisparo), 0) << "and it may still lay a mine";
        train->marked = true;
    }
}

// Damage never destroys an escort train; a spent one runs on without mines and
// still takes the damage of its cars.
TEST_F(MoleTempTest, DamageOnlyStopsTheMines) {
    CLiveInstance* train = StartedTrain(900);
    train->hspeed = 0;
    Slot(train, slot::vida) = 3;
    Slot(Cars(train)[3], slot::vida) = -5;
    Step(train);
    EXPECT_EQ(Real(train, slot::vida), -2);
    EXPECT_EQ(Mines(), 0u) << "the damage comes before the mine";
    for (int i = 0; i < 300; ++i) Step(train);
    EXPECT_EQ(Mines(), 0u);
    EXPECT_FALSE(train->marked);
    Slot(Cars(train)[0], slot::vida) = -1;
    Step(train);
    EXPECT_EQ(Real(train, slot::vida), -3);
    EXPECT_EQ(Real(train, slot::contaDisparo), 302);
}

// In the running world the train runs ahead, the view overtakes it and it
// leaves for good, its cars parked; it touches neither boss global.
TEST_F(MoleTempTest, TheViewCatchesUpAndTheTrainLeavesForGood) {
    FloorUnder(0, 19000, 400);
    Global(global::jefeID) = -4;
    Global(global::jefeactivado) = 0;
    CLiveInstance* train = Create(object::MoleTemp, 1500, 330);
    const int32_t id = train->id;
    const std::vector<CLiveInstance*> cars = Cars(train);
    double viewX = 0;
    int caughtUp = -1, step = 0;
    for (; step < 3000 && Alive(id); ++step) {
        Step();
        ScrollViewTo(viewX += 6);
        if (caughtUp < 0 && Alive(id) && Real(train, slot::saldescene) == 1) caughtUp = step;
    }
    ASSERT_FALSE(Alive(id)) << "still there after " << step << " steps";
    EXPECT_GT(caughtUp, 0);
    for (CLiveInstance* car : cars) {
        EXPECT_TRUE(Deactivated(car));
        EXPECT_FLOAT_EQ(car->x, -10000);
    }
    EXPECT_EQ(Global(global::jefeID).Real(), -4);
    EXPECT_EQ(Global(global::jefeactivado).Real(), 0);
    EXPECT_GE(Mines(), 2u);
}

}  // namespace
