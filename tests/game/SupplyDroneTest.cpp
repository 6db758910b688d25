// The supply drone: its entry at the view's left edge, its bob, its exhaust
// with one and two players, the rockets it fires only when told, the pickup it
// drops 500 steps after it entered, its end outside the view, and its looks.
#include "PlayerSideFixture.h"

#include <algorithm>

namespace {

using namespace fwl;
using namespace playerside;

// Drives the drone's events one call at a time. Step does not move the drone by its speed, so the
// tests place it themselves wherever position matters.
class SupplyDroneTest : public PlayerSideTest {
protected:
    CLiveInstance* Drone(float x, float y) {
        // The size is 160 by 97 with the origin at 80, 48. The width of 160 matters twice: as the
        // entry distance left of the view and as the margin for leaving it.
        return SpawnSizedAndCreated(x, y, object::DeduRodi_drone, fwl_Object_DeduRodi_drone_Create_0, 160, 97, 80, 48);
    }
    void Step(CLiveInstance* drone) { fwl_Object_DeduRodi_drone_Step_0(drone, drone); }
    // The runner's motion between two steps.
    static void Move(CLiveInstance* drone) { drone->SetPosition(drone->x + drone->hspeed, drone->y + drone->vspeed); }
    // A drone that entered at the left of the view at (viewX, 0).
    CLiveInstance* EnteredDrone(double viewX, float y = 352) {
        // The first step moves the drone to the left edge whatever its starting x, and skips bob
        // and exhaust. Clearing the calls afterwards lets a test start from the first ordinary
        // step.
        SetView(viewX);
        CLiveInstance* drone = Drone(static_cast<float>(viewX + 900), y);
        Step(drone);
        g_StandIns.calls.clear();
        return drone;
    }
};

TEST_F(SupplyDroneTest, CreateSetsItUpInactive) {
    craft->SetPosition(200, 410);
    CLiveInstance* drone = Drone(18336, 352);
    // The craft's height at creation is remembered; the parallax is measured from it.
    EXPECT_EQ(Slot(drone, slot::desfaseY).Real(), 410);
    EXPECT_EQ(Slot(drone, slot::activado).Real(), 0);
    EXPECT_FLOAT_EQ(drone->image_speed, 0.3f);
    EXPECT_EQ(Slot(drone, slot::contador).Real(), 0);
    EXPECT_EQ(Slot(drone, slot::bamboleo).Real(), 0.05);
    EXPECT_EQ(drone->vspeed, -0.75f);
    EXPECT_EQ(Slot(drone, slot::contaBamboleo).Real(), 0);
    EXPECT_EQ(Slot(drone, slot::disparador).Real(), 0);
    EXPECT_EQ(Slot(drone, slot::conta).Real(), 0);
}

TEST_F(SupplyDroneTest, ItsFirstStepBringsItInAtTheLeftOfTheViewAndNothingElse) {
    SetView(17000);
    CLiveInstance* drone = Drone(18336, 352);
    craft->SetPosition(200, 350);  // 10 pixels up since the drone was made
    Step(drone);
    EXPECT_EQ(Slot(drone, slot::activado).Real(), 1);
    EXPECT_EQ(drone->hspeed, 8);
    EXPECT_EQ(drone->x, 17000 - 160);
    // The craft rose 10 pixels and the drone sinks by 0.4 of that: 352 + 4 = 356.
    EXPECT_FLOAT_EQ(drone->y, 356) << "parallax against the craft";
    // The 500 steps until the pickup start at the entry and not at creation, so a drone waiting
    // further along the level does not use them up.
    EXPECT_EQ(drone->alarm[0], 500);
    EXPECT_EQ(drone->vspeed, -0.75f) << "no bob yet";
    EXPECT_TRUE(ParticlesMade().empty()) << "no exhaust yet";
    // It now stands a full sprite width left of the view.
    EXPECT_FALSE(drone->marked) << "not tested against the view yet";
}

TEST_F(SupplyDroneTest, ItBobsUpAndDownInSpellsOfThirtyOneSteps) {
    CLiveInstance* drone = EnteredDrone(0);
    // The test keeps its own model of the bob. Steps 1 to 30 add 0.05 and bring the speed from
    // -0.75 to 0.75; the flip comes on step 31, before that step's change is added, and steps 31
    // to 61 bring it down to -0.80.
    double vspeed = -0.75;
    double bob = 0.05;
    int sinceFlip = 0;
    // Long enough for four flips, at steps 31, 62, 93 and 124.
    for (int step = 1; step <= 130; ++step) {
        Step(drone);
        if (++sinceFlip > 30) {
            sinceFlip = 0;
            bob = -bob;
        }
        vspeed += bob;
        // The drone's speed is a float and the model a double, so small rounding differences are
        // allowed.
        ASSERT_NEAR(drone->vspeed, vspeed, 1e-5) << "step " << step;
        drone->SetPosition(drone->x, 352);  // keep it in view
    }
}

TEST_F(SupplyDroneTest, ItsExhaustIsOnePlasmaStreamOrTwoFlames) {
    struct Case {
        double players;
        std::vector<Particles> expected;
    };
    // With the drone at 500, 352 the single stream starts 40 left and 29 below it; the two flames
    // start 18 left, 34 above and 34 below.
    const Case cases[] = {
        {1, {{kFrontSystem, 460, 381, kPlasmaDrone, 1}}},
        {2, {{kFrontSystem, 482, 318, kMecha, 1}, {kFrontSystem, 482, 386, kMecha, 1}}},
    };
    for (const Case& test : cases) {
        Global(global::jugadores) = test.players;
        CLiveInstance* drone = EnteredDrone(0);
        drone->SetPosition(500, 352);
        // Speed and bob are zeroed so the exhaust offsets are measured from a drone at rest.
        drone->SetVSpeed(0);
        Slot(drone, slot::bamboleo) = 0;
        Step(drone);
        const std::vector<Particles> made = ParticlesMade();
        // A wrong count must stop the test, because the loop below uses the same index for both
        // lists.
        ASSERT_EQ(made.size(), test.expected.size()) << test.players << " players";
        for (size_t i = 0; i < made.size(); ++i) {
            EXPECT_EQ(made[i].system, test.expected[i].system);
            EXPECT_EQ(made[i].x, test.expected[i].x);
            EXPECT_EQ(made[i].y, test.expected[i].y);
            EXPECT_EQ(made[i].type, test.expected[i].type);
            EXPECT_EQ(made[i].count, 1);
        }
    }
}

TEST_F(SupplyDroneTest, ADroneLeavingTheViewGoesButStillBobsAndSmokesThatStep) {
    CLiveInstance* drone = EnteredDrone(0);
    // The limit is the view width plus the sprite width, 1080 + 160 = 1240; one pixel more removes
    // the drone.
    drone->SetPosition(1080 + 161, 352);
    Step(drone);
    EXPECT_TRUE(drone->marked);
    // The first bob still happens on the step that marks it: -0.75 + 0.05.
    EXPECT_FLOAT_EQ(drone->vspeed, -0.70f);
    EXPECT_EQ(ParticlesMade().size(), 1u);

    CLiveInstance* inside = EnteredDrone(0);
    inside->SetPosition(1080 + 160, 352);
    Step(inside);
    EXPECT_FALSE(inside->marked) << "the view's margin is the sprite's width";
}

TEST_F(SupplyDroneTest, OnlyADroneToldToFireLaunchesARocketEveryTwentySixSteps) {
    // Both drones take the same steps, so the trigger in disparador is the difference that counts.
    // They are kept at different x, and the rocket's position tells which one fired.
    CLiveInstance* idle = EnteredDrone(0);
    CLiveInstance* armed = EnteredDrone(0);
    Slot(armed, slot::disparador) = 1;
    std::vector<int> rocketSteps;
    for (int step = 1; step <= 80; ++step) {
        const size_t before = InstancesOf(object::Cobete).size();
        Step(idle);
        Step(armed);
        // Put back after each step, so neither drone can leave the view during the 80 steps.
        idle->SetPosition(500, 352);
        armed->SetPosition(600, 300);
        if (InstancesOf(object::Cobete).size() > before) rocketSteps.push_back(step);
    }
    EXPECT_EQ(rocketSteps, (std::vector<int>{26, 52, 78}));
    // Without the trigger the counter does not even run, so a drone armed later starts its 26
    // steps from zero.
    EXPECT_EQ(Slot(idle, slot::contador).Real(), 0);
    const std::vector<CLiveInstance*> rockets = InstancesOf(object::Cobete);
    ASSERT_FALSE(rockets.empty());
    EXPECT_EQ(rockets[0]->x, 600);
}

TEST_F(SupplyDroneTest, ItsAlarmDropsOnePickupWhereItIs) {
    CLiveInstance* drone = EnteredDrone(0);
    drone->SetPosition(640, 280);
    // The alarm is called directly instead of stepping 500 times; the pickup has to appear exactly
    // at the drone's origin.
    fwl_Object_DeduRodi_drone_Alarm_0(drone, drone);
    const std::vector<CLiveInstance*> pickups = InstancesOf(object::PowerUps);
    ASSERT_EQ(pickups.size(), 1u);
    EXPECT_EQ(pickups[0]->x, 640);
    EXPECT_EQ(pickups[0]->y, 280);
}

TEST_F(SupplyDroneTest, WithOnePlayerItDrawsItselfAndWithTwoACyclingIconUnderTheDrone) {
    CLiveInstance* drone = EnteredDrone(0);
    drone->SetPosition(400, 300);
    fwl_Object_DeduRodi_drone_Draw_0(drone, drone);
    EXPECT_EQ(g_StandIns.Named("draw_self").size(), 1u);
    EXPECT_TRUE(g_StandIns.Named("draw_sprite_ext").empty());

    // The same drone changes its looks without a new Create, so the number of players has to be
    // read at each draw.
    Global(global::jugadores) = 2;
    std::vector<double> frames;
    // Forty draws make one full cycle of eight frames; five more go past the wrap.
    for (int frame = 0; frame < 45; ++frame) {
        g_StandIns.calls.clear();
        fwl_Object_DeduRodi_drone_Draw_0(drone, drone);
        const std::vector<StandInCall> icons = SpriteDraws(sprite::powerups_SPR);
        ASSERT_EQ(icons.size(), 1u);
        // The icon sits 6 pixels right of the drone's origin.
        EXPECT_EQ(icons[0].numbers.at(2), 406);
        EXPECT_EQ(icons[0].numbers.at(3), 300);
        frames.push_back(icons[0].numbers.at(1));
        const std::vector<StandInCall> overlays = g_StandIns.Named("draw_sprite");
        ASSERT_EQ(overlays.size(), 1u);
        // Subimage -1 stands for the instance's current animation frame.
        EXPECT_EQ(overlays[0].numbers, (std::vector<double>{sprite::dedovDrone_SPR, -1, 400, 300}));
        EXPECT_TRUE(g_StandIns.Named("draw_self").empty());
    }
    // Frames 0..7 in turn, about five draws each (the counter adds 0.2 per draw),
    // then round again from 0 at the fortieth draw.
    for (size_t i = 1; i < 39; ++i) EXPECT_GE(frames[i], frames[i - 1]) << "draw " << i;
    EXPECT_EQ(frames[38], 7);
    EXPECT_EQ(frames[39], 0);
    for (double frame = 0; frame < 8; ++frame) {
        const auto shown = std::count(frames.begin(), frames.begin() + 40, frame);
        // Repeated adding of 0.2 is not exact in floating point, so a frame may last a draw more
        // or less than five.
        EXPECT_GE(shown, 4) << "frame " << frame;
        EXPECT_LE(shown, 6) << "frame " << frame;
    }
}

}  // namespace
