// The jungle boss: its start, the pace it keeps against the view, the bob and
// leg-swing tweens, the aim at the nearer craft, the machine-gun and cannon
// cycle, smoke, dust, death, the wreck's drift and the end of the level, the
// boss flag, and its jointed drawing.
#include "BossFixture.h"
#include "code/MathFunctions.h"

namespace {

using namespace boss_test;

// Takes the jungle boss from its creation to the end of the level. Most tests set its counters
// just before an event is due, run the Step event alone with StepOnce and compare the result with
// figures worked out from the boss's position and aim. The tests of the wreck and of the hits run
// the whole world with Step instead, scrolling the view as they go. The attack counter, the gun
// and cannon animation counters and the life are slots on the boss, and the drawing tests read the
// same slots.
class WarakantTest : public BossTest {
protected:
    // Far to the right of the view, so that by default the boss neither hurries nor raises the
    // boss flag.
    static constexpr float kX = 2000, kY = 400;
    CLiveInstance* Boss(float x = kX, float y = kY) { return Create(object::Warakant, x, y); }
    static void StepOnce(CLiveInstance* boss) { Run(fwl_Object_Warakant_Step_0, boss); }
    // Both helpers count what exists in the world, so a shot is noticed by a count that has grown.
    size_t Bullets() const { return InstancesOf(object::Disparo3).size(); }
    size_t Shells() const { return InstancesOf(object::Canonazo).size(); }
};

TEST_F(WarakantTest, CreateSetsItsLifeTweensAndPace) {
    CLiveInstance* boss = Boss();
    EXPECT_EQ(Real(boss, slot::vida), 1800);
    EXPECT_STREQ(Slot(boss, slot::nombre).Text(), "enemigo");
    EXPECT_EQ(Real(boss, slot::tocado), 0);
    EXPECT_EQ(Real(boss, slot::color), kWhite);
    EXPECT_EQ(Real(boss, slot::color_tocado), kHitTint);
    EXPECT_EQ(Real(boss, slot::desfaseY), craft->y);
    EXPECT_FLOAT_EQ(boss->speed, 6);
    EXPECT_FLOAT_EQ(boss->direction, 0);
    // The boss publishes its id in a global when it is created.
    EXPECT_EQ(Global(global::jefeID).Real(), boss->id);
    const Unit me(boss, boss);
    // Two rows of six numbers, all starting at 0.
    EXPECT_EQ(me.Call(fn::array_height_2d, me[slot::tweens]).Real(), 2);
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 6; ++column) EXPECT_EQ(Slot(boss, slot::tweens).At(row, column).Real(), 0);
    }
    // These are the amounts the tweens work with: a bob step of up to 4, and a leg swing that
    // starts at -30 and changes by 60.
    EXPECT_EQ(Real(boss, slot::sw_paso), 4);
    EXPECT_EQ(Real(boss, slot::ini_rota), -30);
    EXPECT_EQ(Real(boss, slot::sw_rota), 60);
    for (int32_t counter : {slot::rotaPata, slot::apunta, slot::contaDisparo, slot::contaBalas, slot::contanimGun,
                            slot::contanimCannon, slot::tempX, slot::tempY}) {
        EXPECT_EQ(Real(boss, counter), 0) << counter;
    }
}

// The body bobs 10.125 pixels down over 8 steps and up over the next 8; the
// legs swing from -30 towards +30 over 16 steps and back.
TEST_F(WarakantTest, TheBodyBobsAndTheLegsSwingInCounterCycles) {
    CLiveInstance* boss = Boss();
    // Each figure is what that step adds to y, not the height reached. They follow a curve that
    // speeds up and slows down towards 4: 1/8, 4/8, 9/8, 2, then 4 - 9/8 and 4 - 4/8. The last two
    // steps of each half add nothing, and the sum is 10.125.
    const double bob[] = {0.125, 0.5, 1.125, 2, 2.875, 3.5, 0, 0};
    double y = kY;
    std::vector<double> swing;
    for (int step = 0; step < 17; ++step) {
        StepOnce(boss);
        swing.push_back(Real(boss, slot::rotaPata));
        if (step < 16) {
            // The upward half takes away the same figures in the same order, so the body returns
            // to its start without drifting.
            y += step < 8 ? bob[step] : -bob[step - 8];
            EXPECT_NEAR(boss->y, y, 1e-3) << "step " << step + 1;
        }
    }
    EXPECT_NEAR(boss->y, kY + 0.125, 1e-3) << "back where it started, and down again";
    // The swing is a cubic curve with its middle at step 8. Step 1 gives -30 + 30 / 512, about
    // -29.9414; step 2 gives -30 + 30 * 8 / 512 = -29.53125; step 8 gives 0.
    EXPECT_NEAR(swing[0], -29.9414, 1e-4);
    EXPECT_NEAR(swing[1], -29.53125, 1e-4);
    EXPECT_NEAR(swing[7], 0, 1e-9);
    EXPECT_NEAR(swing[13], 29.53125, 1e-4);
    // The swing stops short of 30 at step 14 and holds for two steps, then the way back starts
    // from 30 itself, so step 17 reads 29.9414.
    EXPECT_EQ(swing[14], swing[13]) << "held while the swing turns round";
    EXPECT_EQ(swing[15], swing[13]);
    EXPECT_NEAR(swing[16], 29.9414, 1e-4) << "and back";
    // Turning round swaps the signs of both start and change, which lets the same curve serve both
    // directions.
    EXPECT_EQ(Real(boss, slot::sw_rota), -60);
    EXPECT_EQ(Real(boss, slot::ini_rota), 30);
}

TEST_F(WarakantTest, ItSlowsTowardsFourAndCatchesUpWhenTheViewComesClose) {
    struct Case {
        float x;
        double speed, life, after;
    };
    // Two rules add up. Above 4 the speed drops by 0.01 per step; with x below 900 and more than 1
    // life it gains 0.02. So 6 at x 899 gives 6 - 0.01 + 0.02 = 6.01, 900 is already too far for
    // the gain, and a life of 1 gets none.
    const Case cases[] = {
        {2000, 6, 1800, 5.99},  // far ahead of the view
        {2000, 4, 1800, 4},     {899, 4, 1800, 4.02},  {899, 6, 1800, 6.01},
        {900, 4, 1800, 4},      {899, 4, 1, 4},        {899, 5, 0, 4.99},
    };
    for (const Case& test : cases) {
        CLiveInstance* boss = Boss(test.x, kY);
        boss->SetSpeed(static_cast<float>(test.speed));
        Slot(boss, slot::vida) = test.life;
        StepOnce(boss);
        if (test.life > 0) EXPECT_NEAR(boss->speed, test.after, 1e-5) << test.x << " " << test.speed;
        else EXPECT_NEAR(boss->hspeed, test.after - 0.01, 1e-5) << "a wreck also brakes";
        instance_destroy_direct(boss);
    }
}

TEST_F(WarakantTest, TheBossFlagRisesOnceItsOriginIsLeftOfTheViewsRightEdge) {
    // The view is 1080 wide, and the origin has to be strictly inside its right edge: 1080 leaves
    // the flag down and 1079 raises it.
    for (const auto& [x, flag] : {std::pair{1500.f, 0.0}, {1080.f, 0.0}, {1079.f, 1.0}, {-5000.f, 1.0}}) {
        Global(global::jefeactivado) = 0;
        StepOnce(Boss(x, kY));
        EXPECT_EQ(Global(global::jefeactivado).Real(), flag) << x;
    }
}

// With player 2 present the nearer craft is aimed at, player 1 on a tie.
TEST_F(WarakantTest, ItAimsTheTurretAtTheNearerCraft) {
    struct Case {
        bool two;
        float twoX, twoY;
        bool aimsAtTwo;
    };
    craft->SetPosition(500, 300);
    // Seen from the boss, player 1 is about 510 away. Player 2 is nearer at 300 and farther at
    // about 922. The case without player 2 must come first, because nothing in the loop removes
    // that craft again.
    for (const Case& test : {Case{false, 0, 0, false}, Case{true, 1300, 400, true}, Case{true, 100, 600, false}}) {
        if (test.two) PlayerTwoAt(test.twoX, test.twoY);
        CLiveInstance* boss = Boss(1000, kY);
        StepOnce(boss);
        const float tx = test.aimsAtTwo ? test.twoX : 500;
        const float ty = test.aimsAtTwo ? test.twoY : 300;
        // The turret turns about a point 40 to the left of the boss and 70 above it. The stored
        // angle is the direction to the target plus 180, so firing code has to take 180 off again.
        // The boss's position is read after the step, because the aim is taken once the body has
        // bobbed.
        const double expected = point_direction_direct(static_cast<float>(boss->x - 40), static_cast<float>(boss->y - 70),
                                                       tx, ty) + 180;
        EXPECT_NEAR(Real(boss, slot::apunta), expected, 1e-4) << test.twoX;
        EXPECT_EQ(Real(boss, slot::contaDisparo), 1);
        instance_destroy_direct(boss);
    }
}

// The 1001-step cycle: bullets every 7 steps in three gun phases (the count
// carries over between them), shells at 950, 970 and 990, then again.
TEST_F(WarakantTest, TheAttackCycleFiresBulletsInThreePhasesAndThreeShells) {
    craft->SetPosition(500, 300);
    CLiveInstance* boss = Boss(1000, kY);
    std::vector<int> bullets, shells;
    double widestGun = 0, widestCannon = 0;
    for (int t = 1; t <= 1002; ++t) {
        const size_t bulletsBefore = Bullets();
        const size_t shellsBefore = Shells();
        // Holding the boss in place keeps its pace and its bob from changing the conditions during
        // 1002 steps.
        boss->SetPosition(1000, kY);
        StepOnce(boss);
        if (Bullets() > bulletsBefore) bullets.push_back(t);
        if (Shells() > shellsBefore) shells.push_back(t);
        widestGun = std::max(widestGun, Real(boss, slot::contanimGun));
        widestCannon = std::max(widestCannon, Real(boss, slot::contanimCannon));
        if (t == 150) {
            // From step 101 the count grows by 2 and reaches 40 at step 120; 121 sets it to 0, and
            // so does 142. Eight steps later it is 16.
            EXPECT_EQ(Real(boss, slot::contanimGun), 16) << "2 per step, back to 0 on passing 40 (at 121 and 142)";
        }
        if (t == 300) {
            EXPECT_EQ(Real(boss, slot::contanimGun), 0);
            // A gun phase lasts 99 steps, 101 to 199, which is 14 bullets of 7 steps with 1 left
            // over.
            EXPECT_EQ(Real(boss, slot::contaBalas), 1) << "kept between phases";
        }
    }
    ASSERT_EQ(bullets.size(), 42u);
    std::vector<int> first(bullets.begin(), bullets.begin() + 14);
    std::vector<int> expected;
    // The seventh step of the phase fires first, so the bullets come at 107, 114 and so on up to
    // 198, fourteen of them.
    for (int t = 107; t <= 198; t += 7) expected.push_back(t);
    EXPECT_EQ(first, expected);
    // The count carried over makes later phases start sooner: with 1 in hand the bullet due at 407
    // comes at 406. That phase leaves 2, which brings the third one to 605.
    EXPECT_EQ(bullets[14], 406);
    EXPECT_EQ(bullets[27], 497);
    EXPECT_EQ(bullets[28], 605);
    EXPECT_EQ(bullets[41], 696);
    EXPECT_EQ(shells, (std::vector<int>{950, 970, 990}));
    EXPECT_EQ(widestGun, 40);
    EXPECT_EQ(widestCannon, 142);
    // Step 1001 puts the counter back to 0 and step 1002 counts 1.
    EXPECT_EQ(Real(boss, slot::contaDisparo), 1) << "1001 starts over";
}

TEST_F(WarakantTest, ABulletLeavesBesideThePivotStraightAtTheTarget) {
    craft->SetPosition(400, 700);
    CLiveInstance* boss = Boss(1000, kY);
    // In the middle of the first gun phase, with six of seven steps counted, so the very next step
    // fires.
    Slot(boss, slot::contaDisparo) = 150;
    Slot(boss, slot::contaBalas) = 6;
    StepOnce(boss);
    const std::vector<CLiveInstance*> shots = InstancesOf(object::Disparo3);
    ASSERT_EQ(shots.size(), 1u);
    const double aim = Real(boss, slot::apunta);
    // The bullet starts 50 from the pivot along an angle 30 degrees off the barrel. The length is
    // negative because the stored aim points away from the target.
    const double x = boss->x + lengthdir_x_direct(-50, static_cast<float>(aim - 30)) - 40;
    const double y = boss->y + lengthdir_y_direct(-50, static_cast<float>(aim - 30)) - 70;
    EXPECT_NEAR(shots[0]->x, x, 1e-3);
    EXPECT_NEAR(shots[0]->y, y, 1e-3);
    EXPECT_NEAR(Real(boss, slot::tempX), x, 1e-3);
    // The picture keeps the stored aim, while the flight uses the aim less 180.
    EXPECT_NEAR(shots[0]->image_angle, aim, 1e-3);
    const double direction = (aim - 180) * M_PI / 180;
    // The speed is 12 along the aim, and another 6 goes on hspeed alone. Since y grows downwards,
    // the vertical part has its sign turned.
    EXPECT_NEAR(shots[0]->hspeed, 12 * std::cos(direction) + 6, 1e-3);
    EXPECT_NEAR(shots[0]->vspeed, -12 * std::sin(direction), 1e-3);
    EXPECT_EQ(Real(boss, slot::contaBalas), 0);
}

TEST_F(WarakantTest, AShellLeavesTheCannonMouthWithSmokeAndAFlash) {
    craft->SetPosition(400, 700);
    CLiveInstance* boss = Boss(1000, kY);
    // One step before the first shell is due at 950.
    Slot(boss, slot::contaDisparo) = 949;
    Slot(boss, slot::contanimCannon) = 38;
    StepOnce(boss);
    const std::vector<CLiveInstance*> shells = InstancesOf(object::Canonazo);
    ASSERT_EQ(shells.size(), 1u);
    const double aim = Real(boss, slot::apunta);
    // The shell starts 140 from the pivot, straight along the barrel and without the 30 degrees
    // the gun adds.
    const double x = boss->x + lengthdir_x_direct(-140, static_cast<float>(aim)) - 40;
    const double y = boss->y + lengthdir_y_direct(-140, static_cast<float>(aim)) - 70;
    EXPECT_NEAR(shells[0]->x, x, 1e-3);
    EXPECT_NEAR(shells[0]->y, y, 1e-3);
    ASSERT_EQ(CountOf(kSimpleHumo, 6), 1u);
    ASSERT_EQ(CountOf(kBlendExplo, 3), 1u);
    EXPECT_NEAR(BurstsOfType(kBlendExplo)[0][1], x, 1e-3);
    // Launched between 25 degrees clockwise and 10 counter-clockwise of the aim, 10 to 18 fast, then 6 more to the right.
    const double hspeed = shells[0]->hspeed - 6;
    const double vspeed = shells[0]->vspeed;
    const double speed = std::hypot(hspeed, vspeed);
    EXPECT_GE(speed, 10 - 1e-4);
    EXPECT_LT(speed, 18);
    const double launched = Wrapped(std::atan2(-vspeed, hspeed) * 180 / M_PI);
    // Adding 180 before wrapping and taking it off afterwards gives a signed difference, so 350
    // degrees counts as -10 and can be held against the range.
    const double offAim = Wrapped(launched - (aim - 180) + 180) - 180;
    EXPECT_GE(offAim, -25 - 1e-3);
    EXPECT_LE(offAim, 10 + 1e-3);
}

TEST_F(WarakantTest, ItSmokesBelow300AndExplodesOnceWhenItsLifeRunsOut) {
    struct Case {
        double life;
        size_t damageSmoke, wreckSmoke;
        bool explodes;
        double lifeAfter;
    };
    // Damage smoke starts below 300, not at 300. A life of 0.5 still counts as alive and keeps
    // fighting. At 0 the boss explodes once and its life jumps to -10000, which is how a later
    // step knows that the explosion is over.
    const Case cases[] = {{300, 0, 0, false, 300},   {299, 1, 0, false, 299},     {0.5, 1, 0, false, 0.5},
                          {0, 1, 1, true, -10000},   {-10005, 1, 1, false, -10005}};
    for (const Case& test : cases) {
        g_StandIns.calls.clear();
        CLiveInstance* boss = Boss(1000, kY);
        Slot(boss, slot::vida) = test.life;
        Slot(boss, slot::contaDisparo) = 150;
        Slot(boss, slot::contanimGun) = 10;
        Slot(boss, slot::contaBalas) = 3;
        StepOnce(boss);
        const std::vector<std::vector<double>> smoke = SingleSmoke();
        ASSERT_EQ(smoke.size(), test.damageSmoke + test.wreckSmoke) << test.life;
        if (test.damageSmoke == 1) {
            EXPECT_LE(std::abs(smoke[0][1] - boss->x), 100);
            EXPECT_LE(std::abs(smoke[0][2] - boss->y), 50);
        }
        if (test.wreckSmoke == 1) {
            // The wreck's smoke comes after the damage smoke in the log, so it is the last entry.
            const std::vector<double>& wreck = smoke.back();
            // Either of two particle types may come up, at random.
            EXPECT_TRUE(wreck[3] == TypeOfCarrier(slot::simpleExplo) || wreck[3] == kSimpleHumo);
            EXPECT_LE(std::abs(wreck[1] - boss->x), 60);
            EXPECT_LE(wreck[2], boss->y);
            EXPECT_GE(wreck[2], boss->y - 100);
        }
        EXPECT_EQ(SoundsPlayed(sound::bigexplo_SFX), test.explodes ? 1u : 0u) << test.life;
        EXPECT_EQ(Real(boss, slot::vida), test.lifeAfter) << test.life;
        const bool dead = test.life <= 0;
        // A living boss counts on: 150 to 151, the gun animation from 10 to 12, the bullet count
        // from 3 to 4. A dead one has all three cleared, so its guns fall silent.
        EXPECT_EQ(Real(boss, slot::contaDisparo), dead ? 0 : 151) << test.life;
        EXPECT_EQ(Real(boss, slot::contanimGun), dead ? 0 : 12) << test.life;
        EXPECT_EQ(Real(boss, slot::contaBalas), dead ? 0 : 4) << test.life;
        if (test.explodes) {
            const std::vector<StandInCall> pitches = CallsOf("audio_sound_pitch");
            ASSERT_EQ(pitches.size(), 1u);
            EXPECT_GE(pitches[0].numbers[1], 0.7);
            EXPECT_LE(pitches[0].numbers[1], 1.3);
        }
        instance_destroy_direct(boss);
    }
}

TEST_F(WarakantTest, SixtyDustParticlesAtItsFeetEveryStep) {
    CLiveInstance* boss = Boss(1000, kY);
    StepOnce(boss);
    const std::vector<std::vector<double>> dust = BurstsOfType(kSplash);
    // Six bursts of ten particles make the sixty.
    ASSERT_EQ(dust.size(), 6u);
    for (size_t i = 0; i < dust.size(); ++i) {
        EXPECT_EQ(dust[i][0], kSystemFront);
        EXPECT_EQ(dust[i][4], 10);
        EXPECT_NEAR(dust[i][2], boss->y + 265, 1e-9);
        // The bursts alternate between two strips 110 wide, one from 110 to 220 right of the boss
        // and the other from 160 to 50 left of it.
        const double left = boss->x + (i % 2 == 0 ? 110 : -160);
        EXPECT_GE(dust[i][1], left) << i;
        EXPECT_LT(dust[i][1], left + 110) << i;
    }
}

// The wreck brakes, stops and drifts back out of the view on the left; only
// then does the level end, once.
TEST_F(WarakantTest, TheWreckDriftsOutOfTheViewAndEndsTheLevelOnce) {
    SetScore(700);
    CLiveInstance* boss = Boss(900, kY);
    const int32_t id = boss->id;
    Slot(boss, slot::vida) = 0;
    int steps = 0;
    // In spite of its name this holds the farthest x the boss reached, not a speed.
    double fastest = 0;
    double viewX = 0;
    double lastX = boss->x;
    for (; steps < 3000 && Alive(id); ++steps) {
        // The view moves 6 to the right each step, so the braking wreck falls behind it and
        // finally drifts out on the left.
        ScrollViewTo(viewX += 6);
        lastX = boss->x;  // where the step that ends it starts
        Step();
        // A step can free the wreck: read it only while it is still there.
        if (Alive(id)) fastest = std::max(fastest, static_cast<double>(boss->x));
        // The fader may appear only when the wreck is gone, never while it is still in the world.
        ASSERT_TRUE(Fader() == nullptr || !Alive(id));
    }
    ASSERT_FALSE(Alive(id)) << "after " << steps << " steps";
    EXPECT_GT(fastest, 1000) << "it ran on before braking";
    // The last position read before the final step must already be beyond the margin of 224.
    EXPECT_LT(lastX, viewX - 224) << "left of the view widened by its width";
    ExpectTheLevelsEnd(nullptr, 700);
    EXPECT_EQ(SoundsPlayed(sound::bigexplo_SFX), 1u);
}

TEST_F(WarakantTest, OnlyALifeBelowOneOutsideTheWidenedViewEndsTheLevel) {
    struct Case {
        float x, y;
        double life;
        bool ends;
    };
    // The view counts as widened by 224 on its sides: -223 and 1303 are still inside, -500 and
    // 1305 are out, and so is a y of 1200. Being outside is not enough, as a life of 1 keeps the
    // level running and 0.5 ends it.
    const Case cases[] = {{-223, kY, -10001, false}, {-500, kY, -10001, true}, {-500, kY, 1, false},
                          {-500, kY, 0.5, true},     {500, 1200, -10001, true}, {1303, kY, -10001, false},
                          {1305, kY, -10001, true}};
    for (const Case& test : cases) {
        SetScore(0);
        CLiveInstance* boss = Boss(test.x, test.y);
        Slot(boss, slot::vida) = test.life;
        StepOnce(boss);
        if (test.ends) ExpectTheLevelsEnd(boss, 0);
        else EXPECT_FALSE(boss->marked) << test.x << " " << test.life;
        EXPECT_EQ(Score(), test.ends ? 2000 : 0);
        // Faders left over from one case would be found by the check of the next.
        for (CLiveInstance* fader : InstancesOf(object::MaderFader)) instance_destroy_direct(fader);
        instance_destroy_direct(boss);
        Room_SweepMarkedInstances();
    }
}

// Hits as the players' handler deals them, in the running world: the boss
// dies, its wreck leaves the scrolling view and the fade begins.
TEST_F(WarakantTest, ShotsThroughTheHitHandlerKillItAndTheLevelEnds) {
    if (!UseTheHitHandler()) GTEST_SKIP() << "the players' hit handler is not written yet";
    CLiveInstance* boss = Boss(700, kY);
    const int32_t id = boss->id;
    Slot(boss, slot::vida) = 6;
    double viewX = 0;
    int steps = 0;
    for (; steps < 3000 && Fader() == nullptr; ++steps) {
        // One shot per step goes to where the boss is now. The shooting stops once its life is
        // gone, but the loop runs on until the wreck has left and the fader appears.
        if (Alive(id) && Real(boss, slot::vida) > 0) ShotAt(boss->x, boss->y, 1);
        Step();
        ScrollViewTo(viewX += 6);
    }
    ASSERT_NE(Fader(), nullptr) << "after " << steps << " steps";
    EXPECT_FALSE(Alive(id));
    EXPECT_EQ(SoundsPlayed(sound::bigexplo_SFX), 1u);
}

TEST_F(WarakantTest, TheDrawAssemblesFortySevenPartsInOneTint) {
    CLiveInstance* boss = Boss(1000, kY);
    // Touched comes first: drawing clears the mark, so the hit tint lasts for one draw. The second
    // pass sets 0 itself and expects white.
    for (const double touched : {1.0, 0.0}) {
        g_StandIns.calls.clear();
        Slot(boss, slot::tocado) = touched;
        Run(fwl_Object_Warakant_Draw_0, boss);
        EXPECT_EQ(Real(boss, slot::tocado), 0);
        const double tint = touched == 1 ? kHitTint : kWhite;
        const std::vector<StandInCall> draws = CallsOf("draw_sprite_ext");
        ASSERT_EQ(draws.size(), 47u);
        for (const StandInCall& draw : draws) {
            EXPECT_EQ(draw.numbers[4], 1);
            EXPECT_EQ(draw.numbers[5], 1);
            EXPECT_EQ(draw.numbers[7], tint);
            EXPECT_EQ(draw.numbers[8], 1);
        }
    }
    // These counts see the second pass alone, as the log was cleared before it. 18 + 6 + 13 + 6
    // make 43 parts; the body, the turret mount, the cannon and the gun complete the 47.
    EXPECT_EQ(DrawsOf(sprite::pataInt_SPR).size(), 18u);
    EXPECT_EQ(DrawsOf(sprite::pataExt_SPR).size(), 6u);
    EXPECT_EQ(DrawsOf(sprite::tapaInt_SPR).size(), 13u);
    EXPECT_EQ(DrawsOf(sprite::tapaExt_SPR).size(), 6u);
    // A new boss: the rear far leg's first cap, then its knee 165 pixels away at 220 degrees.
    const std::vector<StandInCall> draws = CallsOf("draw_sprite_ext");
    EXPECT_EQ(draws[0].numbers, (std::vector<double>{sprite::tapaInt_SPR, -1, 930, 440, 1, 1, 0, kWhite, 1}));
    // At 220 degrees a length of 165 goes 126.4 to the left and 106.1 down, where the next segment
    // starts.
    const double kneeX = 940.0 + lengthdir_x_direct(165, 220);
    const double kneeY = 440.0 + lengthdir_y_direct(165, 220);
    EXPECT_NEAR(kneeX - 940, -126.4, 0.1);
    EXPECT_NEAR(kneeY - 440, 106.1, 0.1);
    EXPECT_EQ(draws[1].numbers, (std::vector<double>{sprite::tapaInt_SPR, -1, kneeX, kneeY, 1, 1, 0, kWhite, 1}));
    // Each segment of this leg is drawn twice, 10 pixels apart and at the same angle, which gives
    // it thickness.
    EXPECT_EQ(draws[2].numbers, (std::vector<double>{sprite::pataInt_SPR, -1, 940, 440, 1, 1, 220, kWhite, 1}));
    EXPECT_EQ(draws[3].numbers, (std::vector<double>{sprite::pataInt_SPR, -1, 950, 440, 1, 1, 220, kWhite, 1}));
    // The body between the far and the near legs, the hip caps last.
    EXPECT_EQ(draws[24].numbers, (std::vector<double>{sprite::warBody_SPR, -1, 1000, kY, 1, 1, 0, kWhite, 1}));
    EXPECT_EQ(draws[45].numbers, (std::vector<double>{sprite::tapaExt_SPR, -1, 1045, 425, 1, 1, 0, kWhite, 1}));
    EXPECT_EQ(draws[46].numbers, (std::vector<double>{sprite::tapaExt_SPR, -1, 985, 440, 1, 1, 0, kWhite, 1}));
}

TEST_F(WarakantTest, TheLegsFollowTheSwingAndTheGunsTheirAnimation) {
    CLiveInstance* boss = Boss(1000, kY);
    Slot(boss, slot::rotaPata) = 20;
    Slot(boss, slot::apunta) = 200;
    struct Case {
        double cannon, gun, cannonFrame, gunFrame;
    };
    // The picture frame is the counter divided by ten and rounded down: 19 shows frame 1, 30 frame
    // 3 and 120 frame 12.
    for (const Case& test : {Case{0, 0, 0, 0}, Case{19, 30, 1, 3}, Case{120, 40, 12, 4}}) {
        g_StandIns.calls.clear();
        Slot(boss, slot::contanimCannon) = test.cannon;
        Slot(boss, slot::contanimGun) = test.gun;
        Run(fwl_Object_Warakant_Draw_0, boss);
        const std::vector<std::vector<double>> cannon = DrawsOf(sprite::wcannon_SPR);
        const std::vector<std::vector<double>> gun = DrawsOf(sprite::wgun_SPR);
        ASSERT_EQ(cannon.size(), 1u);
        ASSERT_EQ(gun.size(), 1u);
        EXPECT_EQ(cannon[0][1], test.cannonFrame);
        EXPECT_EQ(gun[0][1], test.gunFrame);
        // Cannon and gun share one point, 63 from the pivot at 960, 330. With the stored aim at
        // 200 the negative length points to 20 degrees, giving about 1019.2, 308.5.
        const double bx = 960.0 + lengthdir_x_direct(-63, 200);
        const double by = 330.0 + lengthdir_y_direct(-63, 200);
        EXPECT_EQ(cannon[0], (std::vector<double>{sprite::wcannon_SPR, test.cannonFrame, bx, by, 1, 1, 200, kWhite, 1}));
        EXPECT_EQ(gun[0][2], bx);
        EXPECT_EQ(gun[0][6], 200);
    }
    const std::vector<std::vector<double>> mount = DrawsOf(sprite::warCannon_SPR);
    ASSERT_EQ(mount.size(), 1u);
    EXPECT_EQ(mount[0], (std::vector<double>{sprite::warCannon_SPR, -1, 960, 330, 1, 1, 200, kWhite, 1}));
    // Segment angles of the four legs (upper, middle, foot) at r = 20: far legs first.
    const std::vector<std::vector<double>> far = DrawsOf(sprite::pataInt_SPR);
    // The far legs list each angle twice, once per layer. The near legs have just one layer in
    // this sprite, and their other one uses pataExt. The first angle shows the swing at work: 220
    // at rest, less 20, gives 200.
    const double expected[] = {200, 200, 320, 320, 250, 250,   // rear far
                               350, 350, 250, 250, 300, 300,   // front far
                               240, 280, 290,                  // rear near (far layer)
                               310, 290, 260};                 // front near (far layer)
    ASSERT_EQ(far.size(), 18u);
    for (size_t i = 0; i < far.size(); ++i) EXPECT_EQ(far[i][6], expected[i]) << i;
    const std::vector<std::vector<double>> near = DrawsOf(sprite::pataExt_SPR);
    const double nearAngles[] = {240, 280, 290, 310, 290, 260};
    ASSERT_EQ(near.size(), 6u);
    for (size_t i = 0; i < near.size(); ++i) {
        EXPECT_EQ(near[i][6], nearAngles[i]) << i;
        // Entry 12 is the first segment of the near legs, so the offset pairs each outer segment
        // with its inner twin.
        EXPECT_EQ(near[i][2], far[12 + i][2] + 10) << "the near layer 10 pixels to the right";
    }
}

}  // namespace
