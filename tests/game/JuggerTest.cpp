// The sea boss: its start with six mounted guns, the guns kept on the hull,
// the dive-and-surface cycle against the view, bubbles, foam and rockets, the
// turning core and fin, the turrets' damage relay, smoke, death, the end of
// the level with its guns, and its mirrored drawing.
#include "BossFixture.h"

namespace {

using namespace boss_test;

// One gun as the boss should mount it: the boss slot that holds it, its object type, its drawing
// depth, and its offset in pixels from the boss's own position.
struct MountCase {
    int32_t slot;
    int32_t object;
    double depth;
    double dx, dy;
};
// In the order the guns are made.
constexpr MountCase kMounts[] = {
    {slot::machin1, object::Machingun, -1, 272, 52}, {slot::machin2, object::Machingun, 1, 302, 52},
    {slot::cannon1, object::Torreta, 0, 294, 20},    {slot::machin3, object::Machingun, -1, -372, 103},
    {slot::machin4, object::Machingun, 1, -347, 103}, {slot::cannon2, object::Torreta, 0, -352, 70},
};

// Fixes the sea reference before a boss is made, and offers two ways to move time on: StepOnce for
// the step event alone, and the fixture's Step for a whole step with motion, collisions and the
// end step.
class JuggerTest : public BossTest {
protected:
    // Where a boss is asked to appear, not where it ends up. Its Create adds 500 to x and replaces
    // y with the sea reference plus 585, so these values lead to (1500, 625).
    static constexpr float kX = 1000, kY = 352;
    static constexpr float kSea = 40;  // the sea reference: background 4's y
    // The base SetUp must run first. The background has to be set before any boss is created,
    // because Create, diving, surfacing and the bubbles all take their heights from it.
    void SetUp() override {
        BossTest::SetUp();
        room.backgrounds[4].y = kSea;
    }
    // Runs the boss's Create, so the returned instance already has its guns and a speed of 5 to
    // the right.
    CLiveInstance* Boss(float x = kX, float y = kY) { return Create(object::Jugger, x, y); }
    // A boss standing at (x, y) after its Create, its guns in place.
    CLiveInstance* BossAt(float x, float y) {
        // The boss is moved after its creation because Create shifts x and overrides y, so passing
        // the wanted point to Boss would not land there. The end step then brings the guns along,
        // as they were placed around the old position. The speed of 5 from Create remains, and
        // tests that check motion clear it first.
        CLiveInstance* boss = Boss();
        boss->SetPosition(x, y);
        Run(fwl_Object_Jugger_Step_2, boss);
        return boss;
    }
    // Runs only the step event, with no motion and no end step, so positions stay exact and the
    // guns don't follow the boss until the end step is run.
    static void StepOnce(CLiveInstance* boss) { Run(fwl_Object_Jugger_Step_0, boss); }
    static CLiveInstance* Gun(CLiveInstance* boss, int32_t slot) { return Held(boss, slot); }
    // Gives the permits in the order of kMounts, which puts the two turrets at indexes 2 and 5.
    // Expected lists in the tests depend on that order.
    static std::vector<double> Permits(CLiveInstance* boss) {
        std::vector<double> permits;
        for (const MountCase& mount : kMounts) permits.push_back(Real(Gun(boss, mount.slot), slot::permiso));
        return permits;
    }
    // Sets the starting state of all six guns by hand, so a test can tell a permit the step wrote
    // from one it left as it was.
    static void SetPermits(CLiveInstance* boss, double value) {
        for (const MountCase& mount : kMounts) Slot(Gun(boss, mount.slot), slot::permiso) = value;
    }
    size_t Rockets() const { return InstancesOf(object::Rocket).size(); }
};

// Also pins what later tests build on: the start height comes from the sea (40 + 585 = 625, not
// the 352 passed in), and the fin's first swing is set up to go from 0 to 2 over 30.
TEST_F(JuggerTest, CreateSetsItsLifeFinAndCourseAndMountsSixGuns) {
    CLiveInstance* boss = Boss();
    EXPECT_EQ(Real(boss, slot::vida), 2000);
    EXPECT_STREQ(Slot(boss, slot::nombre).Text(), "enemigo");
    EXPECT_EQ(Real(boss, slot::tocado), 0);
    EXPECT_EQ(Real(boss, slot::color), kWhite);
    EXPECT_EQ(Real(boss, slot::color_tocado), kHitTint);
    EXPECT_EQ(Real(boss, slot::desfaseY), craft->y);
    EXPECT_EQ(Real(boss, slot::rotaNucleo), 0);
    EXPECT_EQ(Real(boss, slot::contadorCobete), 0);
    EXPECT_EQ(Real(boss, slot::rotaAleta1), 0);
    EXPECT_EQ(Real(boss, slot::switchAleta1), 1);
    EXPECT_EQ(Real(boss, slot::sumergido), 0);
    EXPECT_EQ(Global(global::jefeID).Real(), boss->id);
    // The first value is the swing's time, which starts at 1 and not 0. This is why a swing of
    // length 30 lasts 29 steps in the fin test.
    const double row[] = {1, 2, 0, 2, 30, 1};
    for (int column = 0; column < 6; ++column) EXPECT_EQ(Slot(boss, slot::tweens).At(0, column).Real(), row[column]);
    EXPECT_FLOAT_EQ(boss->x, kX + 500);
    EXPECT_FLOAT_EQ(boss->y, kSea + 585);
    EXPECT_FLOAT_EQ(boss->speed, 5);
    EXPECT_FLOAT_EQ(boss->direction, 0);
    std::vector<int32_t> ids;
    for (const MountCase& mount : kMounts) {
        CLiveInstance* gun = Gun(boss, mount.slot);
        ASSERT_NE(gun, nullptr) << mount.slot;
        ids.push_back(gun->id);
        EXPECT_EQ(gun->object_index, mount.object) << mount.slot;
        EXPECT_EQ(gun->depth, mount.depth) << mount.slot;
        EXPECT_EQ(Real(gun, slot::permiso), 1) << mount.slot;
        EXPECT_FLOAT_EQ(gun->x, boss->x + mount.dx) << mount.slot;
        EXPECT_FLOAT_EQ(gun->y, boss->y + mount.dy) << mount.slot;
    }
    // Ids grow as instances are created, so an ascending list proves the guns were made in table
    // order.
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end())) << "made in the mounts' order";
}

// The guns must be placed after the boss has moved. Placed in the step event, they would sit
// around (800, 500) while the hull is already at (803, 498), one step behind.
TEST_F(JuggerTest, TheEndStepKeepsTheGunsOnTheHullAfterItsMotion) {
    CLiveInstance* boss = BossAt(800, 500);
    // Clears the speed from Create first, so the two components set next are the whole motion.
    boss->SetSpeed(0);
    boss->SetHSpeed(3);
    boss->SetVSpeed(-2);
    Step();
    EXPECT_FLOAT_EQ(boss->x, 803);
    EXPECT_FLOAT_EQ(boss->y, 498);
    for (const MountCase& mount : kMounts) {
        EXPECT_FLOAT_EQ(Gun(boss, mount.slot)->x, 803 + mount.dx) << mount.slot;
        EXPECT_FLOAT_EQ(Gun(boss, mount.slot)->y, 498 + mount.dy) << mount.slot;
    }
}

// The angle is wrapped as soon as it reaches 360, so 360 itself is not seen: step 35 gives 350,
// step 36 gives 0 and step 37 gives 10.
TEST_F(JuggerTest, TheCoreTurnsTenDegreesAStepAndStartsOverAt360) {
    CLiveInstance* boss = BossAt(800, 500);
    std::vector<double> angles;
    for (int step = 0; step < 37; ++step) {
        StepOnce(boss);
        angles.push_back(Real(boss, slot::rotaNucleo));
    }
    EXPECT_EQ(angles[0], 10);
    EXPECT_EQ(angles[34], 350);
    EXPECT_EQ(angles[35], 0);
    EXPECT_EQ(angles[36], 10);
}

// The first swing goes from 0 to 2 degrees; from then on they alternate
// between -2 to 2 and 2 to -2, 29 steps each.
TEST_F(JuggerTest, TheFinSwingsBetweenMinusTwoAndTwoDegrees) {
    CLiveInstance* boss = BossAt(800, 500);
    std::vector<double> fin;
    std::vector<int> restarts;
    for (int step = 1; step <= 90; ++step) {
        StepOnce(boss);
        fin.push_back(Real(boss, slot::rotaAleta1));
        // A time of 1 after a step means the swing has just been set up again. The very first
        // setup is not counted, because the first step has already moved its time on to 2.
        if (Slot(boss, slot::tweens).At(0, 0).Real() == 1) restarts.push_back(step);
    }
    EXPECT_EQ(restarts, (std::vector<int>{29, 58, 87}));
    EXPECT_NEAR(fin[0], 2.0 / 2 * (1.0 / 15) * (1.0 / 15), 1e-9);
    EXPECT_NEAR(fin[27], 2 - 2.0 / 2 * (2.0 / 15) * (2.0 / 15), 1e-9) << "t = 28 of 30";
    // The step that restarts a swing computes no new angle, so the value of t = 28 stays for one
    // more step.
    EXPECT_EQ(fin[28], fin[27]) << "held on the turn";
    EXPECT_NEAR(fin[29], -2 + 4.0 / 2 * (1.0 / 15) * (1.0 / 15), 1e-9) << "the second swing starts at -2";
    EXPECT_NEAR(fin[58], 2 - 4.0 / 2 * (1.0 / 15) * (1.0 / 15), 1e-9) << "the third comes back from 2";
    // The sign flips at each restart, so three restarts from 1 end at -1.
    EXPECT_EQ(Real(boss, slot::switchAleta1), -1);
}

// With the view at 5000 the limits are 4400 (600 behind) and 6600 (1600 ahead). Both are strict:
// at exactly 4400 or 6600 nothing changes, one pixel further the boss dives or surfaces. The wide
// gap between them is what lets it keep its state while it crosses the view.
TEST_F(JuggerTest, ItDivesBehindTheViewAndSurfacesFarAheadOfIt) {
    ScrollViewTo(5000);
    struct Case {
        float x;
        double startSubmerged, startPermit;
        double submerged, hspeed, vspeed, y, permit;
    };
    // The rows at the limits start in different states, to show that the step keeps whichever
    // state it finds there. In the diving rows y is set outright to 40 + 1100 = 1140, and on
    // surfacing to 40 + 705 = 745.
    const Case cases[] = {
        {4399, 0, 1, 1, 7.5, -0.2, kSea + 1100, 0},  // left behind: dive
        {4399, 1, 0, 1, 7.5, -0.2, kSea + 1100, 0},  // again on every such step
        {4400, 1, 0, 1, 0, 0, 500, 0},               // in between: as it was
        {6600, 0, 1, 0, 0, 0, 500, 1},
        {6601, 1, 0, 0, 5, 0, kSea + 705, 1},        // far ahead: surface
    };
    for (const Case& test : cases) {
        CLiveInstance* boss = BossAt(test.x, 500);
        // Without this the 5 from Create would pass for the surfacing speed, and the rows in
        // between could not expect 0.
        boss->SetSpeed(0);
        SetPermits(boss, test.startPermit);
        Slot(boss, slot::sumergido) = test.startSubmerged;
        StepOnce(boss);
        EXPECT_EQ(Real(boss, slot::sumergido), test.submerged) << test.x;
        EXPECT_NEAR(boss->hspeed, test.hspeed, 1e-6) << test.x;
        EXPECT_NEAR(boss->vspeed, test.vspeed, 1e-6) << test.x;
        EXPECT_FLOAT_EQ(boss->y, static_cast<float>(test.y)) << test.x;
        // Diving and surfacing switch all six permits, the turrets' too. Death, in contrast,
        // leaves the turrets' permits alone.
        EXPECT_EQ(Permits(boss), std::vector<double>(6, test.permit)) << test.x;
        instance_destroy_direct(boss);
    }
}

// The rocket counter goes up once a step and returns to 0 on the launching step. After launches at
// 21 and 42, step 45 leaves it at 3.
TEST_F(JuggerTest, UnderWaterItBubblesAndLaunchesARocketEvery21Steps) {
    ScrollViewTo(4000);  // neither far behind nor far ahead
    CLiveInstance* boss = BossAt(4000, 700);
    Slot(boss, slot::sumergido) = 1;
    std::vector<int> launches;
    for (int step = 1; step <= 45; ++step) {
        // Holds the boss in place so that the offsets of rockets and bubbles can be checked
        // against fixed numbers.
        boss->SetPosition(4000, 700);
        const size_t before = Rockets();
        StepOnce(boss);
        if (Rockets() > before) launches.push_back(step);
    }
    EXPECT_EQ(launches, (std::vector<int>{21, 42}));
    EXPECT_EQ(Real(boss, slot::contadorCobete), 3);
    const std::vector<CLiveInstance*> rockets = InstancesOf(object::Rocket);
    ASSERT_EQ(rockets.size(), 2u);
    for (CLiveInstance* rocket : rockets) {
        EXPECT_FLOAT_EQ(rocket->x, 4050);
        EXPECT_FLOAT_EQ(rocket->y, 700);
        EXPECT_EQ(rocket->depth, boss->depth + 1);
        EXPECT_FLOAT_EQ(rocket->direction, 45);
        EXPECT_GE(rocket->speed, 6);
        EXPECT_LT(rocket->speed, 10);
    }
    // Each launch adds one burst of 50 and 20 single smoke puffs, so two launches make 2 and 40.
    EXPECT_EQ(CountOf(TypeOfCarrier(slot::roce), 50), 2u);
    EXPECT_EQ(CountOf(TypeOfCarrier(slot::humoTrail), 1), 40u);
    const std::vector<std::vector<double>> bubbles = BurstsOfType(kSplash);
    // Five bubbles a step, each a burst of one particle. The exact total also shows that the bow
    // wave, which uses the same particle type, is absent under water.
    EXPECT_EQ(bubbles.size(), 45u * 5);
    for (const std::vector<double>& bubble : bubbles) {
        EXPECT_EQ(bubble[4], 1);
        EXPECT_GE(bubble[1], 4000 - 100);
        EXPECT_LE(bubble[1], 4000 + 220);
        // Bubble heights are measured from the sea reference, giving 915 to 925, and not from the
        // boss, which stands at 700 here.
        EXPECT_GE(bubble[2], kSea + 875);
        EXPECT_LT(bubble[2], kSea + 885);
    }
}

// One step gives a bow burst of 10 particles ahead of the hull and then five single foam bursts
// along its length. Unlike the bubbles, their heights follow the boss's own y.
TEST_F(JuggerTest, OnTheSurfaceItThrowsABowWaveAndFoam) {
    CLiveInstance* boss = BossAt(800, 600);
    StepOnce(boss);
    const std::vector<std::vector<double>> splashes = BurstsOfType(kSplash);
    ASSERT_EQ(splashes.size(), 6u);
    EXPECT_EQ(splashes[0][4], 10);
    EXPECT_GE(splashes[0][1], 800 + 380);
    EXPECT_LE(splashes[0][1], 800 + 440);
    EXPECT_EQ(splashes[0][2], 600 + 180);
    for (size_t i = 1; i < splashes.size(); ++i) {
        EXPECT_EQ(splashes[i][4], 1);
        EXPECT_GE(splashes[i][1], 800 - 400);
        EXPECT_LE(splashes[i][1], 800 + 400);
        EXPECT_GE(splashes[i][2], 600 + 170);
        EXPECT_LT(splashes[i][2], 600 + 180);
    }
    EXPECT_EQ(Rockets(), 0u);
    // A single step is too short for a launch anyway, so the counter staying at 0 is the real
    // proof that rockets are not being prepared on the surface.
    EXPECT_EQ(Real(boss, slot::contadorCobete), 0);
}

// A turret's damage reaches the hull at the boss's next step, both turrets'
// even when the first already takes the hull to 0, none once the hull is dead.
TEST_F(JuggerTest, TheTurretsPassTheirDamageToTheHull) {
    struct Case {
        double life, damage1, damage2;
        double lifeAfter, turret1After, turret2After, tocado;
    };
    // In the fourth row the hull ends at 20 - 50 = -30 and not 10000 lower, so the death check
    // comes before the relay within a step and the boss starts dying one step later. In the last
    // row the turret keeps its -30 because a dead hull no longer collects.
    const Case cases[] = {
        {2000, -30, -20, 1950, 0, 0, 1},
        {2000, 0, -20, 1980, 0, 0, 1},
        {2000, 0, 0, 2000, 0, 0, 0},
        {20, -30, -20, -30, 0, 0, 1},
        {-10001, -30, 0, -10001, -30, 0, 0},
    };
    for (const Case& test : cases) {
        CLiveInstance* boss = BossAt(800, 500);
        Slot(boss, slot::vida) = test.life;
        Slot(Gun(boss, slot::cannon1), slot::vida) = test.damage1;
        Slot(Gun(boss, slot::cannon2), slot::vida) = test.damage2;
        StepOnce(boss);
        EXPECT_EQ(Real(boss, slot::vida), test.lifeAfter) << test.life << " " << test.damage1;
        EXPECT_EQ(Real(Gun(boss, slot::cannon1), slot::vida), test.turret1After) << test.life;
        EXPECT_EQ(Real(Gun(boss, slot::cannon2), slot::vida), test.turret2After) << test.life;
        EXPECT_EQ(Real(boss, slot::tocado), test.tocado) << test.life;
        instance_destroy_direct(boss);
    }
}

// Through the players' own hit handler: a super shot on the rear turret (clear
// of the hull's box) reaches the hull at the boss's next step, with the tint.
TEST_F(JuggerTest, AShotOnATurretReachesTheHullThroughTheRelay) {
    if (!UseTheHitHandler()) GTEST_SKIP() << "the players' hit handler is not written yet";
    CLiveInstance* boss = BossAt(800, 400);
    boss->SetSpeed(0);
    CLiveInstance* turret = Gun(boss, slot::cannon2);
    // On the barrel's pixels, left of the hull's.
    ShotAt(turret->x - 30, turret->y, 1);
    Step();
    EXPECT_EQ(Real(turret, slot::vida), -2) << "the collision stage hit the turret";
    EXPECT_EQ(Real(boss, slot::vida), 2000) << "the hull is clear of the shot";
    // Cleared so that only the relay in the next step can raise it.
    Slot(boss, slot::tocado) = 0;
    Step();
    EXPECT_EQ(Real(boss, slot::vida), 1998);
    EXPECT_EQ(Real(turret, slot::vida), 0);
    EXPECT_EQ(Real(boss, slot::tocado), 1);
    // Drops earlier recorded calls, so that the first draw call found below belongs to this
    // drawing.
    g_StandIns.calls.clear();
    Run(fwl_Object_Jugger_Draw_0, boss);
    EXPECT_EQ(CallsOf("draw_sprite_ext")[0].numbers[7], kHitTint) << "shown in this frame's drawing";
}

// Below 300 the hull smokes, and below 1 it dies. The first dying step takes 10000 off its life,
// so 0.5 becomes -9999.5, and that mark keeps the explosion and the silencing of the guns from
// happening again.
TEST_F(JuggerTest, ItSmokesBelow300AndItsFirstDyingStepSilencesTheGuns) {
    struct Case {
        double life;
        size_t damageSmoke, wreckSmoke;
        bool explodes;
        double lifeAfter, vspeed;
    };
    // Life 1 still counts as alive. The row at -10010 is a boss already dying: it still smokes as
    // a wreck and gains fall speed, but has no second explosion and its guns are left untouched.
    const Case cases[] = {{300, 0, 0, false, 300, 0},          {299, 1, 0, false, 299, 0},
                          {1, 1, 0, false, 1, 0},              {0.5, 0, 1, true, 0.5 - 10000, 0.01},
                          {-10010, 0, 1, false, -10010, 0.01}};
    for (const Case& test : cases) {
        g_StandIns.calls.clear();
        CLiveInstance* boss = BossAt(800, 500);
        boss->SetSpeed(0);
        Slot(boss, slot::vida) = test.life;
        StepOnce(boss);
        size_t damage = 0, wreck = 0;
        for (const std::vector<double>& burst : SingleSmoke()) {
            const double dx = burst[1] - 800;
            const double dy = burst[2] - 500;
            // Wreck smoke may come in either of two particle types, so both are counted together.
            // Other single puffs are taken as damage smoke.
            if (burst[3] == TypeOfCarrier(slot::simpleExplo) || burst[3] == kSimpleHumo) {
                EXPECT_GE(dx, -50);
                EXPECT_LE(dx, 150);
                EXPECT_LE(dy, 0);
                ++wreck;
            } else {
                EXPECT_GE(dx, -150);
                EXPECT_LE(dx, 200);
                ++damage;
            }
        }
        EXPECT_EQ(damage, test.damageSmoke) << test.life;
        EXPECT_EQ(wreck, test.wreckSmoke) << test.life;
        EXPECT_EQ(SoundsPlayed(sound::bigexplo_SFX), test.explodes ? 1u : 0u) << test.life;
        EXPECT_EQ(Real(boss, slot::vida), test.lifeAfter) << test.life;
        EXPECT_NEAR(boss->vspeed, test.vspeed, 1e-6) << test.life;
        const double machinePermit = test.explodes ? 0 : 1;
        // The turrets are not silenced through their permits but get a life of 1000. The exact
        // life expected above shows that this 1000 is not relayed to the hull.
        const double turretLife = test.explodes ? 1000 : 0;
        EXPECT_EQ(Permits(boss), (std::vector<double>{machinePermit, machinePermit, 1, machinePermit, machinePermit, 1}))
            << test.life;
        EXPECT_EQ(Real(Gun(boss, slot::cannon1), slot::vida), turretLife) << test.life;
        EXPECT_EQ(Real(Gun(boss, slot::cannon2), slot::vida), turretLife) << test.life;
        instance_destroy_direct(boss);
    }
}

// With the view at 0 its right edge is at 1080, and the comparison is strict: 1080 does not count,
// 1079 does.
TEST_F(JuggerTest, TheBossFlagRisesOnceItIsLeftOfTheViewsRightEdge) {
    for (const auto& [x, flag] : {std::pair{1500.f, 0.0}, {1080.f, 0.0}, {1079.f, 1.0}}) {
        // Reset for each case, so that a flag raised earlier cannot stand in for this one.
        Global(global::jefeactivado) = 0;
        StepOnce(BossAt(x, 500));
        EXPECT_EQ(Global(global::jefeactivado).Real(), flag) << x;
    }
}

// The level ends only when the boss is both dead and off screen. Sideways that means 889 pixels
// outside the view: -889 on the left, 1080 + 889 = 1969 on the right, while 1968 is still too
// near.
TEST_F(JuggerTest, ADeadBossOffScreenEndsTheLevelAndTakesItsGuns) {
    struct Case {
        float x, y;
        double life;
        bool ends;
    };
    // The row with life 0.5 shows that dying and leaving can fall in the same step: the life drops
    // to -9999.5 first, and the end check after it already sees a dead boss.
    const Case cases[] = {{500, 1000, -10001, false}, {500, 1096, -10001, true}, {500, 1096, 1, false},
                          {-889, 500, 0.5, true},     {1968, 500, -10001, false}, {1969, 500, -10001, true}};
    for (const Case& test : cases) {
        SetScore(100);
        CLiveInstance* boss = BossAt(test.x, test.y);
        std::vector<int32_t> guns;
        // Ids are kept instead of pointers, because the guns may be gone by the time they are
        // checked.
        for (const MountCase& mount : kMounts) guns.push_back(Gun(boss, mount.slot)->id);
        Slot(boss, slot::vida) = test.life;
        StepOnce(boss);
        if (test.ends) {
            ExpectTheLevelsEnd(boss, 100);
            for (int32_t gun : guns) EXPECT_FALSE(Alive(gun)) << test.x;
        } else {
            EXPECT_FALSE(boss->marked) << test.x << " " << test.y;
            EXPECT_EQ(Fader(), nullptr);
            for (int32_t gun : guns) EXPECT_TRUE(Alive(gun)) << test.x;
            instance_destroy_direct(boss);
        }
        // Faders from an ended level must be removed and swept before the next case, which may
        // expect none.
        for (CLiveInstance* fader : InstancesOf(object::MaderFader)) instance_destroy_direct(fader);
        Room_SweepMarkedInstances();
    }
    EXPECT_TRUE(errors.Quiet()) << errors.Text() << "the step goes on after the guns are gone";
}

// Sweeping the second machine gun first leaves the boss holding a gun that no longer exists.
// Destroying the boss must pass over it quietly and still reach the guns that come after it.
TEST_F(JuggerTest, DestroyRemovesTheGunsAndSkipsOneAlreadyGone) {
    CLiveInstance* boss = BossAt(800, 500);
    std::vector<int32_t> guns;
    for (const MountCase& mount : kMounts) guns.push_back(Gun(boss, mount.slot)->id);
    instance_destroy_direct(Gun(boss, slot::machin2));
    Room_SweepMarkedInstances();
    instance_destroy_direct(boss);
    for (int32_t gun : guns) EXPECT_FALSE(Alive(gun));
    EXPECT_TRUE(errors.Quiet()) << errors.Text();
}

// In the running world with the view scrolling at 6 pixels a step: it drifts
// back through the view, dives 600 pixels behind it, races ahead under water
// firing rockets, and surfaces 1600 pixels ahead.
TEST_F(JuggerTest, TheViewScrollingPastItDrivesTheDiveAndSurfaceCycle) {
    CLiveInstance* boss = Boss(500, kY);
    double viewX = 0;
    std::vector<int> dives, surfacings;
    double last = 0, surfacedAt = 0;
    size_t rockets = 0;
    // The cycle needs about 5270 steps to reach its second dive. The limit of 6000 only stops the
    // loop if that dive never comes.
    for (int step = 1; step <= 6000 && dives.size() < 2; ++step) {
        Step();
        ScrollViewTo(viewX += 6);
        const double now = Real(boss, slot::sumergido);
        if (now == 1 && last == 0) dives.push_back(step);
        if (now == 0 && last == 1) {
            surfacings.push_back(step);
            surfacedAt = boss->y;
        }
        last = now;
        // Keeps the highest number seen, since rockets may be gone again by the end of the run.
        rockets = std::max(rockets, Rockets());
        for (const MountCase& mount : kMounts) {
            // Checked on each step, so the guns must also follow through the jumps of diving and
            // surfacing.
            ASSERT_FLOAT_EQ(Gun(boss, mount.slot)->x, boss->x + static_cast<float>(mount.dx)) << step;
        }
    }
    ASSERT_EQ(dives.size(), 2u);
    ASSERT_EQ(surfacings.size(), 1u);
    EXPECT_NEAR(dives[0], 1600, 5) << "falling behind at 1 pixel a step from 1000 ahead to 600 behind";
    EXPECT_NEAR(surfacings[0] - dives[0], 2200 / 1.5, 5) << "gaining 1.5 a step under water";
    EXPECT_NEAR(dives[1] - surfacings[0], 2200, 5);
    EXPECT_GT(rockets, 0u);
    EXPECT_FLOAT_EQ(surfacedAt, kSea + 705) << "back on the surface";
}

// Compares the whole list of draw calls in order, since later sprites cover earlier ones. Mirrored
// parts have a horizontal scale of -1. The core is drawn unmirrored with its angle negated, and
// one fin turns against the other three.
TEST_F(JuggerTest, TheDrawMirrorsTheHullAndShowsTheHatchOnlyUnderWater) {
    CLiveInstance* boss = BossAt(800, 500);
    Slot(boss, slot::rotaNucleo) = 40;
    Slot(boss, slot::rotaAleta1) = 1.5;
    for (const double submerged : {0.0, 1.0}) {
        // The hit tint lasts for one drawing: the draw event uses it and then clears the mark,
        // whether or not it was set.
        for (const double touched : {1.0, 0.0}) {
            g_StandIns.calls.clear();
            Slot(boss, slot::sumergido) = submerged;
            Slot(boss, slot::tocado) = touched;
            Run(fwl_Object_Jugger_Draw_0, boss);
            EXPECT_EQ(Real(boss, slot::tocado), 0);
            const double c = touched == 1 ? kHitTint : kWhite;
            std::vector<std::vector<double>> expected = {
                {sprite::juggerNucleo_SPR, -1, 885, 620, 1, 1, -40, c, 1},
                {sprite::juggerAleta3_SPR, -1, 415, 662, -1, 1, -1.5, c, 1},
                {sprite::juggerAleta3_SPR, -1, 375, 662, -1, 1, -1.5, c, 1},
                {sprite::juggerAleta1_SPR, -1, 650, 470, -1, 1, 1.5, c, 1},
                {sprite::juggerBase_SPR, -1, 800, 500, -1, 1, 0, c, 1},
                {sprite::juggerAleta2_SPR, -1, 855, 540, -1, 1, -1.5, c, 1},
                {sprite::juggerCapa_SPR, -1, 791, 567, -1, 1, 0, c, 1},
            };
            if (submerged == 1) {
                // The hatch goes right after the base, so it covers the hull but lies under the
                // second fin and the top layer.
                expected.insert(expected.begin() + 5, {sprite::juggerTapa_SPR, -1, 760, 424, -1, 1, 0, c, 1});
            }
            std::vector<std::vector<double>> drawn;
            for (const StandInCall& call : CallsOf("draw_sprite_ext")) drawn.push_back(call.numbers);
            EXPECT_EQ(drawn, expected) << submerged << " " << touched;
        }
    }
}

}  // namespace
