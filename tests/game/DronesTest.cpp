// The marker-steered drones: their start, the headings the markers give, the
// turn towards a heading, leaving and dying, Drone2's shots, and the drawing.
#include "FlyingEnemyFixture.h"

#include <cmath>

namespace {

using namespace fwl;

// Most tests call the drones' event units directly, without a motion stage, so headings and speeds
// are checked on the instance's fields and a drone stays where the test puts it.
class DronesTest : public FlyingEnemyTest {
protected:
    CLiveInstance* Drone1(float x = 600, float y = 360) { return Make(object::Drone1, x, y, fwl_Object_Drone1_Create_0); }
    CLiveInstance* Drone2(float x = 600, float y = 360) { return Make(object::Drone2, x, y, fwl_Object_Drone2_Create_0); }
    // The collision units are called directly with the marker, so only its tag matters and its
    // position plays no part.
    CLiveInstance* Marker(const char* tag) {
        CLiveInstance* marker = Spawn(600, 360, object::M_0);
        Slot(marker, slot::nombre) = tag;
        return marker;
    }
};

TEST_F(DronesTest, BothStartFlyingRightAtFiveWithTheirTagAndLife) {
    for (CLiveInstance* drone : {Drone1(), Drone2()}) {
        EXPECT_EQ(Real(drone, slot::vida), 5);
        EXPECT_STREQ(Slot(drone, slot::nombre).Text(), "enemigo");
        EXPECT_FLOAT_EQ(drone->hspeed, 5);
        EXPECT_FLOAT_EQ(drone->speed, 5);
        EXPECT_FLOAT_EQ(drone->direction, 0);
        EXPECT_FLOAT_EQ(drone->image_speed, 0.6f);
        EXPECT_EQ(Real(drone, slot::objetivoDir), 0);
        EXPECT_EQ(Real(drone, slot::desfaseY), kCraftY);
        EXPECT_EQ(Real(drone, slot::color_tocado), kHitTint);
    }
}

TEST_F(DronesTest, AMarkerTagGivesTheHeadingInTheDronesOwnSense) {
    struct Case {
        const char* tag;
        double heading;
    };
    // Tags count the other way round from directions, so 45 becomes 360 - 45 = 315. Tag 180 is
    // stored as -180, the same direction with another sign, and an unknown tag leaves the earlier
    // heading of 77 alone.
    for (const Case& test : {Case{"0", 0}, Case{"45", 315}, Case{"90", 270}, Case{"135", 225}, Case{"180", -180},
                             Case{"225", 135}, Case{"270", 90}, Case{"315", 45}, Case{"other", 77}}) {
        for (EventUnit touch : {fwl_Object_Drone1_Collision_24, fwl_Object_Drone2_Collision_24}) {
            CLiveInstance* drone = Drone1();
            Slot(drone, slot::objetivoDir) = 77;
            CLiveInstance* marker = Marker(test.tag);
            // A drone can overlap a marker for several frames, so a second touch must give the
            // same heading. Turning the stored value over again would send 315 back to 45.
            touch(drone, marker);
            touch(drone, marker);
            EXPECT_EQ(Real(drone, slot::objetivoDir), test.heading) << test.tag;
        }
    }
}

TEST_F(DronesTest, TheTurnTakesTheShorterArcAtTwoAndAHalfDegreesPerStep) {
    struct Case {
        double from;
        const char* tag;
        double firstStep;
        int steps;
        double end;
    };
    // Steps are the arc divided by 2.5: from 270 to 45 is 135 degrees through 0, hence 54 steps.
    // Half turns, where both arcs are equal, go towards smaller angles, as from 0 to 357.5 and
    // from 180 to 177.5.
    for (const Case& test : {Case{0, "180", 357.5, 72, 180}, Case{90, "180", 92.5, 36, 180},
                             Case{180, "0", 177.5, 72, 0}, Case{0, "90", 357.5, 36, 270},
                             Case{270, "315", 272.5, 54, 45}, Case{45, "45", 42.5, 36, 315}}) {
        CLiveInstance* drone = Drone1();
        drone->SetDirection(static_cast<float>(test.from));
        fwl_Object_Drone1_Collision_24(drone, Marker(test.tag));
        fwl_Object_Drone1_Step_0(drone, drone);
        EXPECT_NEAR(drone->direction, test.firstStep, 1e-4) << test.from << " to " << test.tag;
        // The count starts at 1 because the step checked above was already the first of the turn.
        for (int step = 1; step < test.steps; ++step) fwl_Object_Drone1_Step_0(drone, drone);
        EXPECT_NEAR(drone->direction, test.end, 1e-4) << test.from << " to " << test.tag;
        EXPECT_NEAR(drone->speed, 5, 1e-4);
        fwl_Object_Drone1_Step_0(drone, drone);
        EXPECT_NEAR(drone->direction, test.end, 1e-4) << "holds the heading once there";
    }
}

TEST_F(DronesTest, WithoutAMarkerItKeepsFlyingRightTrailingSparks) {
    CLiveInstance* drone = Drone2(600, 300);
    Slot(drone, slot::vida) = 5;
    // Drone1's Step runs on a Drone2 instance, so the flight is tested without Drone2's random
    // shots. The heading is still the 0 set at creation, so there is nothing to turn towards.
    fwl_Object_Drone1_Step_0(drone, drone);
    EXPECT_FLOAT_EQ(drone->direction, 0);
    // One step gives exactly one burst, at the drone's own position.
    EXPECT_EQ(Bursts(), (std::vector<std::vector<double>>{{600, 300, kChispa3, 1}}));
}

TEST_F(DronesTest, ItLeavesOnlyMoreThanTwoHundredPixelsOutsideTheView) {
    struct Case {
        float x, y;
        bool gone;
    };
    // The bounds are strict and lie 200 pixels beyond a view of 1080 by 720: x = 1280 and y = 920
    // stay, 1281 and 921 go.
    for (const Case& test : {Case{-200, 300, false}, Case{-201, 300, true}, Case{1280, 300, false},
                             Case{1281, 300, true}, Case{600, -200, false}, Case{600, -201, true},
                             Case{600, 920, false}, Case{600, 921, true}}) {
        CLiveInstance* drone = Drone1(test.x, test.y);
        fwl_Object_Drone1_Step_0(drone, drone);
        EXPECT_EQ(Gone(drone), test.gone) << test.x << "," << test.y;
    }
}

TEST_F(DronesTest, ASpentDroneGivesItsPointsAndOneExplosion) {
    struct Case {
        EventUnit create, step;
        double life;
        double points;
    };
    // A drone is spent below a life of 1, not only at 0: 0.5 kills it and 1 does not. Zero points
    // in a case also stand for a drone that survives.
    for (const Case& test : {Case{fwl_Object_Drone1_Create_0, fwl_Object_Drone1_Step_0, 0.5, 30},
                             Case{fwl_Object_Drone2_Create_0, fwl_Object_Drone2_Step_0, 0, 50},
                             Case{fwl_Object_Drone1_Create_0, fwl_Object_Drone1_Step_0, 1, 0}}) {
        // Marking the explosions of the previous case leaves them out of this case's count.
        for (CLiveInstance* explosion : InstancesOf(object::Explosion)) explosion->marked = true;
        SetScore(100);
        // The object is Drone1 in each case. The points follow from the Create and Step units that
        // are run, not from the object.
        CLiveInstance* drone = Make(object::Drone1, 500, 300, test.create);
        Slot(drone, slot::vida) = test.life;
        test.step(drone, drone);
        EXPECT_EQ(Score(), 100 + test.points);
        EXPECT_EQ(Gone(drone), test.points > 0);
        EXPECT_EQ(InstancesOf(object::Explosion).size(), test.points > 0 ? 1u : 0u);
    }
}

TEST_F(DronesTest, Drone2FiresAboutOnceInFiftyStepsAndDrone1Never) {
    CLiveInstance* quiet = Drone1(600, 300);
    CLiveInstance* armed = Drone2(600, 300);
    for (int step = 0; step < 5000; ++step) {
        fwl_Object_Drone1_Step_0(quiet, quiet);
        fwl_Object_Drone2_Step_0(armed, armed);
        // Both drones are put back each step, so neither can leave the view during the long run.
        armed->SetPosition(600, 300);
        quiet->SetPosition(600, 300);
    }
    const size_t shots = InstancesOf(object::Disparo2).size();
    // At one chance in 50, 5000 steps give about 100 shots with a spread of about 10. The limits
    // lie at least four spreads away, so chance alone hardly ever breaks them.
    EXPECT_GT(shots, 60u);
    EXPECT_LT(shots, 150u);
}

TEST_F(DronesTest, Drone2AimsAheadOfTheNearerCraftFasterWhenItIsToTheRight) {
    struct Case {
        float droneX;
        double toOne, toTwo;
        bool atTwo;
        double speed;
    };
    // Equal gaps choose the first craft; the second is chosen only when strictly nearer, as with
    // 300 against 500. The last two cases have the same gaps and differ only in the drone's x,
    // which alone changes the speed from 14 to 8.
    for (const Case& test : {Case{600, 500, 800, false, 8}, Case{600, 500, 500, false, 8},
                             Case{600, 500, 300, true, 8}, Case{100, 100, 900, false, 14}, Case{200, 100, 900, false, 8}}) {
        for (CLiveInstance* shot : InstancesOf(object::Disparo2)) shot->marked = true;
        // The gaps decide which craft is chosen, while the aim below uses that craft's actual
        // position.
        SetGaps(test.toOne, test.toTwo);
        CLiveInstance* drone = Drone2(test.droneX, 300);
        // Firing is random, so the loop runs until a shot appears. Putting the drone back after
        // each step keeps the launch point known.
        while (InstancesOf(object::Disparo2).empty()) {
            fwl_Object_Drone2_Step_0(drone, drone);
            drone->SetPosition(test.droneX, 300);
        }
        CLiveInstance* shot = InstancesOf(object::Disparo2)[0];
        CLiveInstance* target = test.atTwo ? second : craft;
        // The aim point lies 200 pixels to the right of the craft. The y difference is negated
        // because y grows downwards while directions turn anticlockwise, and adding 360 before
        // fmod brings a negative angle into range, as -90 to 270.
        const double expected = std::fmod(
            360 + std::atan2(-(target->y - 300.0), target->x + 200.0 - test.droneX) * 180 / M_PI, 360);
        EXPECT_FLOAT_EQ(shot->x, test.droneX);
        EXPECT_NEAR(shot->direction, expected, 1e-3) << test.droneX << " " << test.toTwo;
        EXPECT_FLOAT_EQ(shot->speed, static_cast<float>(test.speed)) << test.droneX;
    }
}

TEST_F(DronesTest, DrawingShowsTheHitTintForOneFrameAndTurnsWithTheDirection) {
    CLiveInstance* drone = Drone1(400, 300);
    drone->SetDirection(135);
    drone->image_alpha = 0.5;
    Slot(drone, slot::tocado) = 1;
    fwl_Object_Drone1_Draw_0(drone, drone);
    // The second draw, with nothing set in between, shows that the first one cleared the hit flag.
    fwl_Object_Drone1_Draw_0(drone, drone);
    const std::vector<std::vector<double>> drawn = Drawn();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0], (std::vector<double>{sprite::drone1_SPR, 0, 400, 300, 1, 1, 135, kHitTint, 0.5}));
    EXPECT_EQ(drawn[1][7], kWhite);
    EXPECT_EQ(Real(drone, slot::tocado), 0);
}

}  // namespace

namespace {

using namespace fwl;

TEST_F(DronesTest, WithoutAPlayerCraftDrone2HoldsItsFire) {
    // The id -4 names no instance, so Drone2 has no craft to aim at.
    Global(global::JugadorId) = -4;
    CLiveInstance* drone = Drone2(600, 300);
    // At one chance in 50, 1000 steps would bring about 20 shots, so finding none is not luck. No
    // motion stage runs, so the drone does not fly out of the view meanwhile.
    for (int step = 0; step < 1000; ++step) fwl_Object_Drone2_Step_0(drone, drone);
    EXPECT_TRUE(InstancesOf(object::Disparo2).empty());
    EXPECT_FALSE(Gone(drone));
}

}  // namespace
