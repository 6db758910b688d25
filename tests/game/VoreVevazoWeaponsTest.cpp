// Player 1's craft fighting: the main gun's cadence, spread, super shots and
// pool, its sounds; rockets, the tesla ray, the drones' beams and orbit; air
// mines, bombs and super bombs; the vortex shield.
#include "VoreVevazoFixture.h"

#include <cmath>

namespace {

using namespace fwl;
using namespace craft_test;

// An angle difference brought into -180..180.
double Turn(double degrees) { return std::remainder(degrees, 360.0); }

// Fires each weapon of player 1's craft by holding a key for a counted number of steps and then
// reads what changed. A test that needs ammunition sets the global counters before it asks
// ArmedCraft for a craft, then holds kFire or kBomb through heldKeys and advances with Step or
// Frame. Results come from the craft's slots, from the instances in the world and from the shared
// log g_StandIns.calls. That log keeps growing, so a test that asks about one step clears it just
// before that step.
class VoreVevazoWeaponsTest : public VoreVevazoTest {
protected:
    // A craft whose parts are placed (its End Step ran once) and that stays where it is.
    CLiveInstance* ArmedCraft() {
        CLiveInstance* craft = MakeCraftIn("mar", 160, 320);
        // With no speed of its own the craft stays at 160, 320, which lets the tests compare
        // against fixed coordinates.
        Slot(craft, slot::velocidad) = 0;
        fwl_Object_VoreVevazo_Step_2(craft, craft);
        // Calls made while the craft was set up would otherwise be counted by Activated and
        // SoundsStarted.
        g_StandIns.calls.clear();
        return craft;
    }
    // The ids taken from a pool (activated) in call order.
    static std::vector<double> Activated() {
        std::vector<double> ids;
        // The first argument of each call is the activated id. The whole log is read, so ids from
        // earlier steps stay in the result until a test clears the calls.
        for (const StandInCall& call : g_StandIns.Named("instance_activate_object")) ids.push_back(call.numbers[0]);
        return ids;
    }
};

TEST_F(VoreVevazoWeaponsTest, HoldingFireShootsOnTheFirstStepAndEverySixthAndResumesWhereItStopped) {
    CLiveInstance* craft = ArmedCraft();
    heldKeys = {kFire};
    std::vector<int> shotSteps;
    for (int step = 1; step <= 13; ++step) {
        // Without this, the shot of step 1 would still be in the log and every later step would
        // look like a shot.
        g_StandIns.calls.clear();
        Frame(craft);
        if (!Activated().empty()) shotSteps.push_back(step);
    }
    EXPECT_EQ(shotSteps, (std::vector<int>{1, 7, 13}));
    // The shot at step 13 leaves the counter at 1, and two more steps of fire bring it to 3.
    Frames(craft, 2);  // the counter now reads 3
    heldKeys = {};
    Frames(craft, 10);
    EXPECT_EQ(Slot(craft, slot::contaDisparo).Real(), 3) << "released: the counter pauses";
    heldKeys = {kFire};
    shotSteps.clear();
    for (int step = 1; step <= 4; ++step) {
        g_StandIns.calls.clear();
        Frame(craft);
        if (!Activated().empty()) shotSteps.push_back(step);
    }
    // The count goes on from 3: three steps finish the cycle of six and the fourth shoots. In
    // steps with fire held that is 13 + 2 + 4 = 19, in line with 1, 7 and 13.
    EXPECT_EQ(shotSteps, (std::vector<int>{4}));
}

TEST_F(VoreVevazoWeaponsTest, AShotLeavesTheMuzzleAtSpeedThirtyFiveAlongTheCraftsTilt) {
    CLiveInstance* craft = ArmedCraft();
    Slot(craft, slot::anguloDeg) = 10;
    heldKeys = {kFire};
    Step(craft);
    const std::vector<double> taken = Activated();
    ASSERT_EQ(taken.size(), 1u);
    // The pool is used in index order, so a fresh craft takes entry 0 first.
    EXPECT_EQ(taken[0], Slot(craft, slot::disparos).At(0).Real());
    CLiveInstance* shot = Find(taken[0]);
    ASSERT_NE(shot, nullptr);
    // The muzzle is 50 to the right of the craft and 20 above it, as y grows downwards.
    EXPECT_EQ(shot->x, 210);
    EXPECT_EQ(shot->y, 300);
    EXPECT_NEAR(Var(shot, var::speed), 35, 1e-4);
    const double direction = Var(shot, var::direction);
    // The direction may differ from the tilt of 10 by up to one degree either way, so only a range
    // can be checked; the picture must turn by exactly the same angle.
    EXPECT_GE(direction, 9);
    EXPECT_LE(direction, 11);
    EXPECT_NEAR(Var(shot, var::image_angle), direction, 1e-4);
    EXPECT_EQ(Slot(shot, slot::super).Real(), 0);
    EXPECT_EQ(Slot(shot, slot::vida).Real(), 1);
    // One plain shot moves the pool index on by one.
    EXPECT_EQ(Slot(craft, slot::contaTabDis).Real(), 1);
    EXPECT_EQ(Slot(craft, slot::disparando).Real(), 1);
    EXPECT_EQ(SoundsStarted(), (std::vector<double>{sound::platgun_SFX}));
    const std::vector<StandInCall> gains = g_StandIns.Named("audio_sound_gain");
    ASSERT_EQ(gains.size(), 1u);
    // The gain is set on 5000 plus the sound's index, while the play call takes the bare index:
    // half volume, with no fade time.
    EXPECT_EQ(gains[0].numbers, (std::vector<double>{5000 + sound::platgun_SFX, 0.5, 0}));
    EXPECT_EQ(g_StandIns.Named("audio_play_sound")[0].numbers, (std::vector<double>{sound::platgun_SFX, 10, 0}));
}

TEST_F(VoreVevazoWeaponsTest, TripleShotsSpreadAndTheEleventhVolleyReusesTheFirstShots) {
    Global(global::triShoot1) = 100;
    CLiveInstance* craft = ArmedCraft();
    Slot(craft, slot::anguloDeg) = 10;
    heldKeys = {kFire};
    Frame(craft);
    const std::vector<double> first = Activated();
    ASSERT_EQ(first.size(), 3u);
    // The central shot comes first in the volley and its direction is slightly random, so the side
    // shots are measured against it and not against the tilt.
    const double aim = Var(Find(first[0]), var::direction);
    // Turn is needed because directions may wrap at 360: an aim of 10 less 40 can be stored as
    // 330, and 330 - 10 = 320 comes back as -40. The side pictures turn 45 degrees although the
    // shots fly at 40.
    EXPECT_NEAR(Turn(Var(Find(first[1]), var::direction) - aim), 40, 1e-4);
    EXPECT_NEAR(Turn(Var(Find(first[1]), var::image_angle) - aim), 45, 1e-4);
    EXPECT_NEAR(Turn(Var(Find(first[2]), var::direction) - aim), -40, 1e-4);
    EXPECT_NEAR(Turn(Var(Find(first[2]), var::image_angle) - aim), -45, 1e-4);
    EXPECT_EQ(Slot(craft, slot::contaTabDis).Real(), 3);
    // Step 1 fired the first volley; steps 2 to 60 add those at 7, 13 and so on up to 55, nine
    // more. Ten volleys of three use up the 30 entries.
    Frames(craft, 59);  // volleys 2 to 10
    EXPECT_EQ(Slot(craft, slot::contaTabDis).Real(), 0) << "30 shots used, the index wrapped";
    g_StandIns.calls.clear();
    Frame(craft);
    // The same ids in the same order: the pool is a ring, and a shot still flying from the first
    // volley would be taken over.
    EXPECT_EQ(Activated(), first);
    // Each volley costs half a unit, so eleven of them take 100 down to 94.5.
    EXPECT_EQ(Global(global::triShoot1).Real(), 94.5);
}

TEST_F(VoreVevazoWeaponsTest, SuperShotsLastTwoVolleysPerUnitAndTheCountersKeepFalling) {
    struct Case {
        double superShots, triple;
        std::vector<double> superFlags;  // of the central shot, volley by volley
        std::vector<double> sounds;
    };
    // A counter of 1 still works and 0.5 no longer does. Starting from 1 it reads 1, 0.5, 0, so
    // just the first volley is special; starting from 2 it reads 2, 1.5, 1 and all three are. The
    // sound follows from which of the two counters are still working.
    const Case cases[] = {
        {1, 0, {1, 0, 0}, {sound::platgun2_SFX, sound::platgun_SFX, sound::platgun_SFX}},
        {0, 1, {0, 0, 0}, {sound::platgun3_SFX, sound::platgun_SFX, sound::platgun_SFX}},
        {2, 2, {1, 1, 1}, {sound::platgun4_SFX, sound::platgun4_SFX, sound::platgun4_SFX}},
    };
    for (const Case& c : cases) {
        Global(global::superDisparo1) = c.superShots;
        Global(global::triShoot1) = c.triple;
        CLiveInstance* craft = ArmedCraft();
        heldKeys = {kFire};
        std::vector<double> flags, sounds;
        for (int volley = 0; volley < 3; ++volley) {
            g_StandIns.calls.clear();
            // A gun sound that is still playing is not started again, so it must be forgotten for
            // SoundsStarted to report each volley.
            playingSounds.clear();
            // Six steps hold exactly one volley, fired on the first of them, so entry 0 of the log
            // is its central shot.
            Frames(craft, 6);
            flags.push_back(Slot(Find(Activated().at(0)), slot::super).Real());
            sounds.push_back(SoundsStarted().at(0));
        }
        EXPECT_EQ(flags, c.superFlags) << c.superShots;
        EXPECT_EQ(sounds, c.sounds) << c.superShots;
        // Both counters lose 0.5 in each of the three volleys whether or not they had anything
        // left: a counter at 0 ends at -1.5.
        EXPECT_EQ(Global(global::superDisparo1).Real(), c.superShots - 1.5);
        EXPECT_EQ(Global(global::triShoot1).Real(), c.triple - 1.5);
        // Marks this craft as done before the next case makes its own.
        craft->marked = 1;
    }
}

TEST_F(VoreVevazoWeaponsTest, AGunSoundStillPlayingIsNotStartedAgain) {
    CLiveInstance* craft = ArmedCraft();
    playingSounds = {static_cast<double>(sound::platgun_SFX)};
    heldKeys = {kFire};
    Step(craft);
    // The check on the sound must not hold back the shot itself.
    EXPECT_EQ(Activated().size(), 1u);
    EXPECT_TRUE(SoundsStarted().empty());
}

TEST_F(VoreVevazoWeaponsTest, ABombLeavesThirtyStepsAfterThePressAndACycleLastsSeventySixSteps) {
    struct Case {
        double superBombs, kind, after;
    };
    // Each bomb takes one from the counter, even from 0 down to -1. The kind becomes 2 when the
    // counter starts at 2; a start of 1 still gives kind 1.
    for (const Case& c : {Case{0, 1, -1}, Case{1, 1, 0}, Case{2, 2, 1}}) {
        Global(global::sbombas1) = c.superBombs;
        CLiveInstance* craft = ArmedCraft();
        heldKeys = {kBomb};
        Frame(craft);
        // One step of the key is enough: the release does not stop the bombing cycle.
        heldKeys = {};
        // With the step of the press this makes 29 steps without a bomb; the next one is the
        // thirtieth.
        Frames(craft, 28);
        EXPECT_TRUE(Activated().empty());
        Frame(craft);
        const std::vector<double> taken = Activated();
        ASSERT_EQ(taken.size(), 1u) << c.superBombs;
        EXPECT_EQ(taken[0], Slot(craft, slot::bombas).At(0).Real());
        CLiveInstance* bomb = Find(taken[0]);
        EXPECT_EQ(Slot(bomb, slot::tipo).Real(), c.kind) << c.superBombs;
        EXPECT_EQ(Global(global::sbombas1).Real(), c.after);
        EXPECT_EQ(Slot(bomb, slot::vida).Real(), 1);
        EXPECT_NEAR(Var(bomb, var::hspeed), 8, 1e-5);
        EXPECT_EQ(bomb->x, Slot(craft, slot::capa).At(2, 4).Real() + 10);
        EXPECT_EQ(SoundsStarted(), (std::vector<double>{sound::bombaway_SFX}));
        EXPECT_EQ(Slot(craft, slot::contaTabBom).Real(), 1);
        // Presses within the cycle start nothing new.
        heldKeys = {kBomb};
        // This reaches step 75 of the cycle. The log was not cleared since the craft was made, so
        // a size of 1 means one bomb over the whole cycle.
        Frames(craft, 45);
        EXPECT_EQ(Activated().size(), 1u);
        EXPECT_EQ(Slot(craft, slot::bombeando).Real(), 1);
        Frame(craft);
        EXPECT_EQ(Slot(craft, slot::bombeando).Real(), 0) << "76 steps after the press";
        // The animation counter returns to 0 together with the flag, ready for the next press.
        EXPECT_EQ(Slot(craft, slot::contAnimBomb).Real(), 0);
        craft->marked = 1;
    }
}

TEST_F(VoreVevazoWeaponsTest, HoldingTheBombButtonDropsAMineEveryFifthStepWhileMinesLast) {
    Global(global::minas1) = 2;
    CLiveInstance* craft = ArmedCraft();
    heldKeys = {kBomb};
    std::vector<int> mineSteps;
    for (int step = 1; step <= 16; ++step) {
        // Mines are new instances and not pool entries, so they are found by counting before and
        // after the step.
        const size_t before = InstancesOf(object::AirMine).size();
        Frame(craft);
        if (InstancesOf(object::AirMine).size() > before) mineSteps.push_back(step);
    }
    // A third mine would be due at step 15, within the loop, but the two in store are spent. The
    // loop ends before step 30, when the bomb of the same press would leave.
    EXPECT_EQ(mineSteps, (std::vector<int>{5, 10}));
    EXPECT_EQ(Global(global::minas1).Real(), 0);
    for (CLiveInstance* mine : InstancesOf(object::AirMine)) {
        EXPECT_GE(Var(mine, var::hspeed), 3);
        EXPECT_LE(Var(mine, var::hspeed), 8);
        EXPECT_GE(Var(mine, var::vspeed), -3);
        EXPECT_LE(Var(mine, var::vspeed), 3);
    }
    EXPECT_EQ(CallsWith("audio_play_sound", sound::whoop1_SFX).size(), 2u);
}

TEST_F(VoreVevazoWeaponsTest, ARocketLeavesAfterEveryHundredAndOneStepsOfFire) {
    Global(global::cobete1) = 2;
    CLiveInstance* craft = ArmedCraft();
    heldKeys = {kFire};
    Frames(craft, 100);
    // One step short of the cycle there must be no rocket yet, which unlike the main gun does not
    // fire on the first step.
    EXPECT_TRUE(InstancesOf(object::Cobete).empty());
    Frame(craft);
    const std::vector<CLiveInstance*> rockets = InstancesOf(object::Cobete);
    ASSERT_EQ(rockets.size(), 1u);
    EXPECT_EQ(rockets[0]->x, craft->x);
    EXPECT_EQ(Global(global::cobete1).Real(), 1);
    EXPECT_EQ(CallsWith("audio_play_sound", sound::rocket1_SFX).size(), 1u);
}

TEST_F(VoreVevazoWeaponsTest, TheTeslaRayDischargesEveryThirtyFirstStepAtATargetInView) {
    Global(global::teslaRay1) = 3;
    CLiveInstance* craft = ArmedCraft();
    CLiveInstance* target = Made(500, 300, object::Objetivos);
    Slot(target, slot::vida) = 10;
    // Sets which instance the search for the nearest target will find.
    nearestTarget = target->id;
    heldKeys = {kFire};
    std::vector<int> discharges;
    for (int step = 1; step <= 32; ++step) {
        g_StandIns.calls.clear();
        Frame(craft);
        if (!CallsWith("audio_play_sound", sound::teslaray_SFX).empty()) {
            discharges.push_back(step);
            EXPECT_EQ(Slot(craft, slot::objetivoX).Real(), 500);
            EXPECT_EQ(Slot(craft, slot::objetivoY).Real(), 300);
            EXPECT_EQ(Slot(craft, slot::rayoAlfa).Real(), 1);
        } else {
            // The ray's end point lasts for a single step and is -1 in between, so the ray is seen
            // only on the step of a discharge.
            EXPECT_EQ(Slot(craft, slot::objetivoX).Real(), -1) << step;
        }
    }
    EXPECT_EQ(discharges, (std::vector<int>{1, 32}));
    EXPECT_EQ(Global(global::teslaRay1).Real(), 1);
    // Two discharges took 10 down to 2, so each deals 4 and costs one unit of the counter.
    EXPECT_EQ(Slot(target, slot::vida).Real(), 2);
}

TEST_F(VoreVevazoWeaponsTest, ATeslaTargetOutsideTheViewCostsNothingAndClearsTheRay) {
    Global(global::teslaRay1) = 3;
    CLiveInstance* craft = ArmedCraft();
    CLiveInstance* target = Made(1500, 300, object::Objetivos);
    Slot(target, slot::vida) = 10;
    nearestTarget = target->id;
    heldKeys = {kFire};
    Step(craft);
    EXPECT_EQ(Slot(craft, slot::objetivoX).Real(), -1);
    EXPECT_EQ(Slot(craft, slot::rayoAlfa).Real(), 0);
    EXPECT_EQ(Global(global::teslaRay1).Real(), 3);
    EXPECT_EQ(Slot(target, slot::vida).Real(), 10);
    // The cycle counter moves on although nothing was fired.
    EXPECT_EQ(Slot(craft, slot::contaRayo).Real(), 1);
}

TEST_F(VoreVevazoWeaponsTest, ADroneBeamStopsAtTheFirstEnemyOnItsRowOrRunsOffTheView) {
    Global(global::teslaDrone11) = 1;
    CLiveInstance* craft = ArmedCraft();
    CLiveInstance* drone = Find(Slot(craft, slot::drone1).Real());
    // A drone's life must be high enough to keep it in play; at 0.5 it is lost.
    Slot(drone, slot::vida) = 300;
    drone->x = 300;
    drone->y = 200;
    heldKeys = {kFire};
    Step(craft);
    // The view ends at 1080, hence 1180.
    EXPECT_EQ(Slot(craft, slot::objetivoDrone1).Real(), 1180) << "no enemy: 100 beyond the view";
    ASSERT_EQ(Bursts(craft, slot::plasmaDrone).size(), 1u);
    // The burst sits at 300, 200, where the test put the drone, so the beam is worked out before
    // this step moves the drone on its orbit.
    EXPECT_EQ(Bursts(craft, slot::plasmaDrone)[0].numbers,
              (std::vector<double>{Slot(craft, slot::ParticulasSobre).Real(), 300, 200,
                                   Slot(craft, slot::plasmaDrone).Real(), 1}));
    EXPECT_EQ(CallsWith("audio_play_sound", sound::drone_SFX).size(), 1u);

    CLiveInstance* enemy = Made(400, 200, object::Enemigo);
    Slot(enemy, slot::vida) = 5;
    // The answer depends on the probed x, so the beam ends at 425 although the enemy's own x is
    // 400.
    enemyAt[425] = enemy->id;
    enemyAt[500] = 999999;  // behind the first one: never reached
    // The previous step moved the drone on its orbit, so it has to be put back on the enemy's row.
    drone->x = 300;
    drone->y = 200;
    g_StandIns.calls.clear();
    Step(craft);
    EXPECT_EQ(Slot(craft, slot::objetivoDrone1).Real(), 425);
    // The beam takes 0.1 of life per step, from 5 to 4.9.
    EXPECT_NEAR(Slot(enemy, slot::vida).Real(), 4.9, 1e-12);
    for (const StandInCall& call : g_StandIns.Named("collision_point")) {
        EXPECT_EQ(call.numbers, (std::vector<double>{call.numbers[0], 200, object::Enemigo, 0, 1}));
        EXPECT_LE(call.numbers[0], 425);
    }
    EXPECT_TRUE(CallsWith("audio_play_sound", sound::drone_SFX).empty()) << "the hum still plays";
}

TEST_F(VoreVevazoWeaponsTest, DronesCircleTheCraftAndALostDroneLeavesAWreck) {
    Global(global::teslaDrone11) = 1;
    Global(global::teslaDrone21) = 1;
    CLiveInstance* craft = ArmedCraft();
    CLiveInstance* drone1 = Find(Slot(craft, slot::drone1).Real());
    CLiveInstance* drone2 = Find(Slot(craft, slot::drone2).Real());
    Slot(drone1, slot::vida) = 300;
    Slot(drone2, slot::vida) = 300;
    Step(craft);
    // The orbit turns by 4 degrees each step. At -4 the first drone is about 99.8 to the right of
    // the craft and 7 below it, as y grows downwards.
    EXPECT_EQ(Slot(craft, slot::spin).Real(), -4);
    EXPECT_NEAR(drone1->x, craft->x + 100 * std::cos(-4 * M_PI / 180), 1e-3);
    EXPECT_NEAR(drone1->y, craft->y + 100 * std::sin(4 * M_PI / 180), 1e-3);
    EXPECT_NEAR(drone2->x, craft->x - 100 * std::cos(-4 * M_PI / 180), 1e-3) << "opposite the first";

    Slot(drone1, slot::vida) = 0.5;
    Step(craft);
    EXPECT_EQ(Global(global::teslaDrone11).Real(), 0);
    EXPECT_EQ(Slot(craft, slot::teslaDrone1).Real(), 0);
    // The drone is kept for reuse: its life is refilled, it is parked at -1000 and deactivated,
    // while the global flag and the craft's own copy both go to 0.
    EXPECT_EQ(Slot(drone1, slot::vida).Real(), 300);
    EXPECT_EQ(drone1->x, -1000);
    EXPECT_EQ(CallsWith("instance_deactivate_object", drone1->id).size(), 1u);
    const std::vector<CLiveInstance*> wrecks = InstancesOf(object::TeslaDroneDead);
    ASSERT_EQ(wrecks.size(), 1u);
    // The wreck lies at the angle of this second step, 8 degrees, so the drone is moved first and
    // found lost afterwards.
    EXPECT_NEAR(wrecks[0]->y, craft->y + 100 * std::sin(8 * M_PI / 180), 1e-3);
    Step(craft);
    EXPECT_EQ(drone1->x, -1000) << "not back until the flag is 1 again";
    EXPECT_EQ(InstancesOf(object::TeslaDroneDead).size(), 1u);
    EXPECT_EQ(Global(global::teslaDrone21).Real(), 1);
}

TEST_F(VoreVevazoWeaponsTest, TheVortexFollowsTheRayMuzzleUntilItsStrengthIsSpent) {
    Global(global::vortex1) = 1;
    CLiveInstance* craft = ArmedCraft();
    CLiveInstance* vortex = Find(Slot(craft, slot::teslaVortex).Real());
    Slot(vortex, slot::vida) = 500;
    Step(craft);
    // Row 5 of the craft's part table holds the muzzle's x in column 4 and its y in column 5.
    EXPECT_EQ(vortex->x, Slot(craft, slot::capa).At(5, 4).Real());
    EXPECT_EQ(vortex->y, Slot(craft, slot::capa).At(5, 5).Real());
    EXPECT_EQ(Global(global::vortex1).Real(), 1);
    Slot(vortex, slot::vida) = 0.5;
    Step(craft);
    EXPECT_EQ(Global(global::vortex1).Real(), 0);
    EXPECT_EQ(Slot(craft, slot::vortex).Real(), 0);
    // As with the drones, the spent shield is refilled and parked so that it can be used again.
    EXPECT_EQ(Slot(vortex, slot::vida).Real(), 1000);
    EXPECT_EQ(vortex->x, -1000);
    EXPECT_EQ(CallsWith("instance_deactivate_object", vortex->id).size(), 1u);
}

}  // namespace
